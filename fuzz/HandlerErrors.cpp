// SPDX-License-Identifier: GPL-3.0-or-later
// The error box under a fuzz harness: an error that leaves a socket handler is a finding.
#include "core/HandlerGuard.h"
#include "fuzz/FuzzSupport.h"

// The socket layer's handler boundary shows errors in the error box; no harness has a window,
// and no error may leave a handler here, so one stops the run with its message.
namespace {
void stopOnHandlerError(const QString &message)
{
    std::fprintf(stderr, "error box: %s\n", qPrintable(message));
    fuzzCheckFailed("no error leaves a socket handler", __FILE__, __LINE__);
}

const bool installed = (setHandlerErrorSink(&stopOnHandlerError), true);
} // namespace
