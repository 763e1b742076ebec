// SPDX-License-Identifier: GPL-3.0-or-later
// The server's clients as the protocol walks them: a snapshot that survives leavers.
#include "protocol/ConnectionList.h"
#include "net/ServerSocket.h"

ServerPeers::ServerPeers(const ServerSocket &server, const QList<SocketPeer *> &browsers)
{
    // Both lists are in the order their clients joined: merged, so is the whole.
    FConnections.reserve(server.connectionCount() + browsers.size());
    qsizetype browser = 0;
    for (int i = 0; i < server.connectionCount(); ++i) {
        SocketPeer *connection = server.connection(i);
        while (browser < browsers.size() &&
               browsers.at(browser)->listOrder() < connection->listOrder())
            FConnections.append(browsers.at(browser++));
        FConnections.append(connection);
    }
    while (browser < browsers.size())
        FConnections.append(browsers.at(browser++));
}

int ServerPeers::count() const
{
    return int(FConnections.size());
}

SocketPeer *ServerPeers::peer(int index) const
{
    return FConnections.at(index).data();
}
