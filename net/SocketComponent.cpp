// SPDX-License-Identifier: GPL-3.0-or-later
// What the client and the server socket component share: connection happenings become events.
#include "net/SocketComponent.h"
#include "core/ChatError.h"

int SocketComponent::raiseError(SocketConnection *connection, SocketErrorEvent event, int code)
{
    // The handler gets code by reference, so what it leaves there is returned; with no handler
    // assigned, the code comes back unchanged and so counts as unhandled.
    raiseSocketEvent(errorEvent(), connection, event, code);
    return code;
}

void SocketComponent::throwUnhandled(SocketErrorEvent event, int code)
{
    switch (event) {
    case SocketErrorEvent::Send:
        throw ESocketError::forCall(code, QStringLiteral("send"));
    case SocketErrorEvent::Receive:
        throw ESocketError::forCall(code, QStringLiteral("recv"));
    default:
        // Connect and Disconnect events land here, as they come from a notification rather than a
        // call.
        throw ESocketError(QStringLiteral("Asynchronous socket error %1").arg(code));
    }
}

void SocketComponent::connectionReadable(SocketConnection *connection)
{
    if (readEvent())
        raiseSocketEvent(readEvent(), connection);
    else
        connection->receiveText();
}

void SocketComponent::connectionClosedByPeer(SocketConnection *connection)
{
    raiseDisconnect(connection);
}

void SocketComponent::connectionFailed(SocketConnection *connection, SocketErrorEvent event,
                                       int code)
{
    // Only a non-zero code is thrown, so a handler that set it to 0 ends the matter here; for
    // example, a left-unchanged ECONNRESET on a Receive event becomes ESocketError for "recv".
    if (const int unhandled = raiseError(connection, event, code))
        throwUnhandled(event, unhandled);
}
