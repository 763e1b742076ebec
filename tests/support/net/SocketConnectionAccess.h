// SPDX-License-Identifier: GPL-3.0-or-later
// A socket connection over a descriptor of the test's own, without a listening socket.
#pragma once

#include "net/SocketConnection.h"

#include <memory>
#include <netinet/in.h>
#include <utility>

// Builds a connection as the server's accept does, over a descriptor that the test made (one
// end of a socketpair, non-blocking), so that the queue and the reads can be driven directly.
struct SocketConnectionAccess
{
    // With a share, the connection is read within it from the start.
    static std::shared_ptr<SocketConnection> adopt(SocketConnectionOwner *owner, int descriptor,
                                                   const sockaddr_in &peer,
                                                   std::shared_ptr<ReadShare> share = nullptr)
    {
        const auto connection = SocketConnection::create(owner);
        connection->setShare(std::move(share));
        connection->adoptAccepted(descriptor, peer);
        return connection;
    }
    // The socket itself, to read its options.
    static int descriptor(const SocketConnection &connection) { return connection.FDescriptor; }
    // Closes the socket without events, as the owning component does when it lets go.
    static void release(SocketConnection &connection) { connection.release(); }
};
