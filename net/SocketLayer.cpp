// SPDX-License-Identifier: GPL-3.0-or-later
// Start and release of the host's socket library.
#include "net/SocketLayer.h"

#include <sys/resource.h>

namespace {
// Zero until a test sets another code, so start-up succeeds by default.
int startupError = 0;
}

int socketLayerStartup()
{
    return startupError;
}

void socketLayerCleanup() {}

void setSocketLayerStartupErrorForTesting(int code)
{
    startupError = code;
}

void raiseOpenFileLimit()
{
    rlimit limit{};
    // Acts only when the query succeeds and the soft limit is still below the hard one.
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}
