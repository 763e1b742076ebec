// SPDX-License-Identifier: GPL-3.0-or-later
// The listening socket component: accepts clients and keeps their connections in order.
#pragma once

#include "net/SocketComponent.h"

#include <QList>
#include <memory>

class QSocketNotifier;
class ShareTable;
struct sockaddr_in;

// The listening socket component: accepts clients on all local IPv4 addresses and keeps their
// connections in order of acceptance. Its events are handlers that the window assigns.
class ServerSocket : public SocketComponent
{
    Q_OBJECT

public:
    explicit ServerSocket(QObject *parent = nullptr);
    ~ServerSocket() override;

    void setPort(quint16 port) { FPort = port; }
    quint16 port() const { return FPort; }
    // At most this many connections from one host address; 0 for no limit.
    void setMaxClientsPerAddress(int count) { FMaxClientsPerAddress = qMax(count, 0); }
    int maxClientsPerAddress() const { return FMaxClientsPerAddress; }
    // How many listed connections the host at this address (network byte order) holds.
    int connectionsFrom(quint32 address) const;
    // How many clients the host at this address holds elsewhere (in a browser): the limit
    // counts them too.
    std::function<int(quint32 address)> clientsElsewhere;
    bool active() const { return FListener >= 0; }
    // Each connection is read within the share of its host address; none: read at once.
    void setShareTable(ShareTable *shares) { FShares = shares; }

    // Starts listening; nothing when it already listens. Throws ESocketError naming the failing
    // call ("socket", "bind" or "listen").
    void open();
    // Stops listening and closes every connection at once, without disconnect events.
    void close();
    // Closes one connection in order, as if its peer had left: its disconnect event runs, and
    // what it was sent before goes out ahead of the end of the stream (bytes still waiting in
    // its queue for a peer that does not read are dropped).
    void closeConnection(SocketConnection *connection) override;

    // A connection stays listed for a while after it has closed: it is discarded from the event
    // queue, after what its disconnect handler posted has run.
    int connectionCount() const { return int(FConnections.size()); }
    SocketConnection *connection(int index) const { return FConnections.at(index).get(); }

    // Raised for each accepted connection in this order, once it has been listed.
    ConnectionEvent onClientConnect;
    ConnectionEvent onAccept;
    // Bytes are pending on the connection.
    ConnectionEvent onClientRead;
    // The connection is ending; it still counts as connected and names its peer.
    ConnectionEvent onClientDisconnect;
    // A handler that leaves the code non-zero makes the component raise ESocketError.
    ConnectionErrorEvent onClientError;
    // A connection beyond the limit per address: raised before it is closed, without its ever
    // being listed or raising another event, so that its handler may tell the peer why.
    ConnectionEvent onClientRefused;
    // The process or the system has no descriptor left for a new client: raised once when
    // that begins; meanwhile waiting clients are refused (closed at once).
    std::function<void(int code)> onAcceptError;
    // The connection's host sends faster than its share: its reads wait.
    ConnectionEvent onClientSlowed;

private:
    void acceptNotified();
    // Takes one waiting client; false when none was taken.
    bool acceptOne();
    void refuseWithReserve();
    void refuseOverLimit(int descriptor, const sockaddr_in &peer);
    void reportOutOfDescriptors(int code);
    void pauseAccepting();
    const ConnectionEvent &readEvent() const override { return onClientRead; }
    const ConnectionErrorEvent &errorEvent() const override { return onClientError; }
    void raiseDisconnect(SocketConnection *connection) override;
    // Accepted connections are established from the start.
    void connectionEstablished(SocketConnection *) override {}
    // A failed send, read or notification (a reset, a peer that keepalive found gone) ends the
    // connection after the error event: it leaves the list and frees its descriptor at once.
    void transferFailed(SocketConnection *connection, SocketErrorEvent event, int code) override;
    void connectionFailed(SocketConnection *connection, SocketErrorEvent event, int code) override;
    void connectionSlowed(SocketConnection *connection) override;

    quint16 FPort = 0;
    ShareTable *FShares = nullptr;
    int FMaxClientsPerAddress = 0;
    int FListener = -1;
    int FReserve = -1;
    int FDescriptorCeiling = 0;
    bool FOutOfDescriptors = false;
    QSocketNotifier *FAcceptNotifier = nullptr;
    QList<std::shared_ptr<SocketConnection>> FConnections;
};
