// SPDX-License-Identifier: GPL-3.0-or-later
// A connection as the code that talks over it sees it: its ends, whether it stands, sending.
#pragma once

#include "net/SocketEndpoints.h"

#include <QByteArray>
#include <QObject>

// One connection to a peer: its two ends, whether it is established, and sending bytes on it.
// A chat client reaches the server over TCP or, from a browser, over a WebSocket; both kinds
// are peers, and a QPointer to one reads as null once it has been discarded.
class SocketPeer : public QObject, public SocketEndpoints
{
    Q_OBJECT

public:
    SocketPeer();
    // Established and not yet closed.
    virtual bool connected() const = 0;
    // Hands the bytes to the connection as one message; sends nothing when not connected.
    virtual void sendText(const QByteArray &bytes) = 0;
    // Its server ends it in order: what was sent before goes out first, then its disconnect
    // event runs inside the call. A browser is told that the teacher closed it.
    virtual void close() = 0;
    // The same for a message that came from another client, named by its list order (0: the
    // server's own): a connection that queues serves its messages in turn with those of other
    // origins, so one client's flood does not hold back everyone else's lines.
    virtual void sendFrom(quint64 origin, const QByteArray &bytes)
    {
        Q_UNUSED(origin);
        sendText(bytes);
    }
    // Peers made later have a larger number: the server lists its clients of both kinds in the
    // order they joined.
    quint64 listOrder() const { return FListOrder; }

private:
    quint64 FListOrder;
};
