// SPDX-License-Identifier: GPL-3.0-or-later
// What an endpoint text needs of a connection: its two ends.
#pragma once

#include <QString>

// What the endpoint texts need of a connection: its two ends, as the system reports them.
class SocketEndpoints
{
public:
    virtual ~SocketEndpoints() = default;
    // Dotted-decimal text of the local address; empty without a socket or when the query fails.
    virtual QString localAddress() const = 0;
    // The local port; -1 without a socket or when the query fails.
    virtual int localPort() const = 0;
    // Dotted-decimal text of the peer's address; empty while not established.
    virtual QString remoteAddress() const = 0;
    // The peer's port; 0 while not established.
    virtual int remotePort() const = 0;
};
