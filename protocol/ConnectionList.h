// The server socket's connection list as the protocol walks it: a snapshot that survives leavers.
#pragma once

#include "protocol/ServerRelay.h"

#include <QList>
#include <QPointer>

class ServerSocket;
class SocketConnection;

// The server's connections in list order, taken when it is made, so that a loop survives
// entries that are discarded while a dialog of the loop is open: a discarded entry reads as null.
class ServerPeers : public PeerList
{
public:
    explicit ServerPeers(const ServerSocket &server);
    int count() const override;
    SocketPeer *peer(int index) const override;

private:
    QList<QPointer<SocketConnection>> FConnections;
};
