// SPDX-License-Identifier: GPL-3.0-or-later
// The server's clients as the protocol walks them: a snapshot that survives leavers.
#pragma once

#include "protocol/ServerRelay.h"

#include <QList>
#include <QPointer>

class ServerSocket;
class SocketPeer;

// The server's clients in the order they joined, taken when it is made, so that a loop survives
// entries that are discarded while a dialog of the loop is open: a discarded entry reads as null.
// The TCP connections of the server socket and the browser clients of the web port are one list.
class ServerPeers : public PeerList
{
public:
    explicit ServerPeers(const ServerSocket &server, const QList<SocketPeer *> &browsers = {});
    int count() const override;
    SocketPeer *peer(int index) const override;

private:
    QList<QPointer<SocketPeer>> FConnections;
};
