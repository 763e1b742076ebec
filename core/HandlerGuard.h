// SPDX-License-Identifier: GPL-3.0-or-later
// The boundary of every event handler: an error leaving it goes to the error box.
#pragma once

#include "core/ChatError.h"
#include <QString>
#include <exception>
#include <new>

// Where an error that leaves a handler is shown. The socket layer needs no window; a program
// with windows shows it in the error box, anything else writes it to standard error.
using HandlerErrorSink = void (*)(const QString &message);
void setHandlerErrorSink(HandlerErrorSink sink);
void reportHandlerError(const QString &message);
// An error's text as the error box and the headless console show it: a full stop is added when
// the last character sorts after ".".
QString errorBoxText(const QString &message);

// The boundary of an event handler: an error that leaves the handler skips the rest of it
// and is shown in the error box; the program goes on.
template <typename Handler> void runHandler(Handler &&handler)
{
    try {
        handler();
    } catch (const ChatError &error) {
        reportHandlerError(error.message());
    } catch (const std::bad_alloc &) {
        reportHandlerError(QStringLiteral("Out of memory"));
    } catch (const std::exception &error) {
        reportHandlerError(QString::fromLocal8Bit(error.what()));
    }
}

// A slot that runs handler behind the boundary, for connect().
template <typename Handler> auto guarded(Handler handler)
{
    return [handler](auto &&...) { runHandler(handler); };
}
