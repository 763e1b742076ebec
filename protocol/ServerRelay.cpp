// SPDX-License-Identifier: GPL-3.0-or-later
// The server's side of the protocol: which message goes to which connection of its list.
#include "protocol/ServerRelay.h"
#include "net/SocketPeer.h"
#include "protocol/EndpointText.h"
#include "protocol/WireProtocol.h"

// Entries discarded since the list was taken read as null and are skipped, as are those no longer
// connected.
void sendToConnected(const PeerList &peers, const QByteArray &message)
{
    for (int i = 0; i < peers.count(); ++i) {
        if (SocketPeer *peer = peers.peer(i); peer && peer->connected())
            peer->sendText(message);
    }
}

int connectedCount(const PeerList &peers)
{
    int connected = 0;
    for (int i = 0; i < peers.count(); ++i) {
        if (const SocketPeer *peer = peers.peer(i); peer && peer->connected())
            ++connected;
    }
    return connected;
}

QList<QByteArray> listedClients(const PeerList &peers, bool showPorts)
{
    QList<QByteArray> entries;
    for (int i = 0; i < peers.count(); ++i) {
        // The Latin-1 conversion keeps the entry as is, since endpoint texts hold only digits,
        // dots and "/".
        if (const SocketPeer *peer = peers.peer(i); peer && peer->connected())
            entries.append(remoteEndpointText(*peer, showPorts).toLatin1());
    }
    return entries;
}

Relay relayOf(const SocketPeer &sender, const QByteArray &message, bool showPorts)
{
    const QString endpoint = remoteEndpointText(sender, showPorts);
    // Both lines are built once: the sender gets the echo line, every other entry the relayed one.
    return {relayLine(RelayedLineLetter, endpoint, message),
            relayLine(EchoLineLetter, endpoint, message), &sender, sender.listOrder()};
}

void sendRelay(const PeerList &peers, const Relay &relay)
{
    for (int i = 0; i < peers.count(); ++i) {
        // Unlike sendToConnected there is no connected check here; the sender is found by pointer
        // comparison.
        if (SocketPeer *peer = peers.peer(i))
            peer->sendFrom(relay.origin, peer == relay.sender ? relay.echo : relay.relayed);
    }
}

QByteArray sendServerLine(const PeerList &peers, const QByteArray &line, bool showPorts)
{
    QByteArray last;
    for (int i = 0; i < peers.count(); ++i) {
        SocketPeer *peer = peers.peer(i);
        if (!peer)
            continue;
        // Each line carries the server's own address on that connection, which can differ between
        // connections, so it is built again per entry; the last one built is returned, and it is
        // empty when no entry is left.
        last = relayLine(ServerLineLetter, localEndpointText(*peer, showPorts), line);
        peer->sendText(last);
    }
    return last;
}
