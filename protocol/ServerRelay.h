// SPDX-License-Identifier: GPL-3.0-or-later
// The server's side of the protocol: which message goes to which connection of its list.
#pragma once

#include <QByteArray>
#include <QList>

class SocketPeer;

// The server's connection list, in order of acceptance. An entry discarded while a loop over
// the list runs (a send may open an error box, whose loop goes on handling events) reads as
// null from then on.
class PeerList
{
public:
    virtual ~PeerList() = default;
    virtual int count() const = 0;
    virtual SocketPeer *peer(int index) const = 0;
};

// Sends the message to every entry that is still connected, in list order: the page markers
// and the client list go out this way.
void sendToConnected(const PeerList &peers, const QByteArray &message);

// How many entries are still connected.
int connectedCount(const PeerList &peers);

// The client list as the server shows and sends it: the remote endpoint text of every entry
// that is still connected, in list order.
QList<QByteArray> listedClients(const PeerList &peers, bool showPorts);

// What one message read from a client becomes: the relayed line (C) for everybody else and for
// the server's own read area, the echo line (E) for the sender.
struct Relay
{
    QByteArray relayed;
    QByteArray echo;
    // The connection the message was read from: only compared, never used. Another host may
    // connect from the same port number, so the port does not tell the sender.
    const SocketPeer *sender = nullptr;
    // The sender's list order: the origin its relayed lines are queued under.
    quint64 origin = 0;
};
Relay relayOf(const SocketPeer &sender, const QByteArray &message, bool showPorts);
// Sends the echo line to the sender and the relayed line to all others; a closed entry
// receives nothing. The list is a snapshot taken while the sender was listed, so no other
// entry can be the sender's successor at its address.
void sendRelay(const PeerList &peers, const Relay &relay);

// Sends the operator's line to every entry, each as a server line (S) with the server's own
// address on that connection. Returns the line built for the last entry, which the server's
// read area shows; empty when the list is empty.
QByteArray sendServerLine(const PeerList &peers, const QByteArray &line, bool showPorts);
