// SPDX-License-Identifier: GPL-3.0-or-later
// What the client and the server socket component share: connection happenings become events.
#pragma once

#include "net/SocketConnection.h"

#include <QObject>

// The part of a socket component that turns what happens on its connections into its events:
// pending bytes raise its read event, an orderly close by the peer its disconnect event, and a
// failure its error event, whose handler marks the error handled by setting the code to 0.
class SocketComponent : public QObject, protected SocketConnectionOwner
{
    Q_OBJECT

public:
    using QObject::QObject;

protected:
    virtual const ConnectionEvent &readEvent() const = 0;
    virtual const ConnectionErrorEvent &errorEvent() const = 0;
    // Raises the disconnect event of an established connection, once.
    virtual void raiseDisconnect(SocketConnection *connection) = 0;

    // Raises the error event and returns the code as its handler left it.
    int raiseError(SocketConnection *connection, SocketErrorEvent event, int code);
    // The error a component raises for an error event left unhandled: the failed call's own for
    // a send or a read, "Asynchronous socket error %d" for a notification.
    [[noreturn]] static void throwUnhandled(SocketErrorEvent event, int code);

    // Without a read handler the pending bytes are read and dropped, so that the notification
    // does not come back at once.
    void connectionReadable(SocketConnection *connection) override;
    void connectionClosedByPeer(SocketConnection *connection) override;
    // A failed notification, send or read raises the error event; an unhandled one is thrown.
    void connectionFailed(SocketConnection *connection, SocketErrorEvent event, int code) override;
};
