// The boundary of every event handler: an error leaving it goes to the error box.
#pragma once

#include "platform/ChatError.h"
#include "platform/MessageBoxes.h"

#include <exception>
#include <new>

// The boundary of an event handler: an error that leaves the handler skips the rest of it
// and is shown in the error box; the program goes on.
template <typename Handler> void runHandler(Handler &&handler)
{
    try {
        handler();
    } catch (const ChatError &error) {
        showErrorBox(error.message());
    } catch (const std::bad_alloc &) {
        showErrorBox(QStringLiteral("Out of memory"));
    } catch (const std::exception &error) {
        showErrorBox(QString::fromLocal8Bit(error.what()));
    }
}

// A slot that runs handler behind the boundary, for connect().
template <typename Handler> auto guarded(Handler handler)
{
    return [handler](auto &&...) { runHandler(handler); };
}
