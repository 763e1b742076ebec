// SPDX-License-Identifier: GPL-3.0-or-later
// Where errors that leave an event handler are shown.
#include "core/HandlerGuard.h"

#include <cstdio>

namespace {
void writeToStandardError(const QString &message)
{
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    std::fflush(stderr);
}

// Standard error until a sink is set; setting an empty sink restores it.
HandlerErrorSink currentSink = &writeToStandardError;
} // namespace

void setHandlerErrorSink(HandlerErrorSink sink)
{
    currentSink = sink ? sink : &writeToStandardError;
}

void reportHandlerError(const QString &message)
{
    currentSink(message);
}

QString errorBoxText(const QString &message)
{
    // "Failed" gets a full stop, as letters and digits sort above '.'; text ending in '.', '!' or
    // ')' and empty text stay as they are.
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}
