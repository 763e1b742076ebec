// SPDX-License-Identifier: GPL-3.0-or-later
// The client socket component: one non-blocking connection and its events.
#pragma once

#include "net/SocketComponent.h"

#include <QString>
#include <memory>

// The client socket component: one connection to a dotted IPv4 address, made without blocking.
// Its events are handlers that the window assigns.
class ClientSocket : public SocketComponent
{
    Q_OBJECT

public:
    explicit ClientSocket(QObject *parent = nullptr);
    ~ClientSocket() override;

    // Read by the inet_addr rules when opening; no name is looked up.
    void setAddress(const QString &address) { FAddress = address; }
    QString address() const { return FAddress; }
    void setPort(quint16 port) { FPort = port; }
    quint16 port() const { return FPort; }
    // A socket exists: an attempt is pending, has failed, or the connection is established.
    bool active() const { return FConnection->hasSocket(); }

    // Creates the socket, raises onLookup inside the call and starts the connect; nothing when
    // already active. A connect that fails at once raises onDisconnect inside the call, releases
    // the socket and throws ESocketError for "connect". Otherwise exactly one of onConnect and
    // onError (Connect) follows from the event loop.
    void open();
    // An established connection raises onDisconnect inside the call, peer still named, and is
    // released; a pending or failed attempt is dropped without any event.
    void close();

    // The current connection, for its endpoints, sending and reading; never null.
    SocketConnection *connection() const { return FConnection.get(); }

    ConnectionEvent onLookup;
    ConnectionEvent onConnect;
    ConnectionEvent onDisconnect;
    ConnectionEvent onRead;
    // A failed attempt, a reset, a failed send or read; the socket is not released. A handler
    // that leaves the code non-zero makes the component raise ESocketError.
    ConnectionErrorEvent onError;

private:
    const ConnectionEvent &readEvent() const override { return onRead; }
    const ConnectionErrorEvent &errorEvent() const override { return onError; }
    void raiseDisconnect(SocketConnection *connection) override;
    void closeConnection(SocketConnection *) override { close(); }
    void connectionEstablished(SocketConnection *connection) override;
    void transferFailed(SocketConnection *connection, SocketErrorEvent event, int code) override;

    QString FAddress;
    quint16 FPort = 0;
    std::shared_ptr<SocketConnection> FConnection;
};
