// The server socket's connection list as the protocol walks it: a snapshot that survives leavers.
#include "protocol/ConnectionList.h"
#include "platform/ServerSocket.h"

ServerPeers::ServerPeers(const ServerSocket &server)
{
    FConnections.reserve(server.connectionCount());
    for (int i = 0; i < server.connectionCount(); ++i)
        FConnections.append(server.connection(i));
}

int ServerPeers::count() const
{
    return int(FConnections.size());
}

SocketPeer *ServerPeers::peer(int index) const
{
    return FConnections.at(index).data();
}
