// SPDX-License-Identifier: GPL-3.0-or-later
// The teacher's say in the lesson: who is muted, by host address, and what goes to whom then.
#include "protocol/Moderation.h"
#include "net/SocketPeer.h"
#include "protocol/EndpointText.h"
#include "protocol/ServerRelay.h"
#include "protocol/WireProtocol.h"

#include <vector>

namespace {
// A run of one to maxDigits decimal digits up to maximum; -1 when it is none.
int readNumber(QStringView text, int maxDigits, int maximum)
{
    // Too many digits are refused before any arithmetic, so the value cannot overflow; empty text
    // is refused too.
    if (text.isEmpty() || text.size() > maxDigits)
        return -1;
    int value = 0;
    for (const QChar digit : text) {
        if (digit < QLatin1Char('0') || digit > QLatin1Char('9'))
            return -1;
        value = value * 10 + (digit.unicode() - '0');
    }
    // The maximum is checked only at the end: "256" with maximum 255 gives -1.
    return value <= maximum ? value : -1;
}

QString fixedWidthHost(const int (&octets)[4])
{
    return QString::asprintf("%3.3d.%3.3d.%3.3d.%3.3d", octets[0], octets[1], octets[2], octets[3]);
}
} // namespace

std::optional<ClientAddress> readClientAddress(QStringView text)
{
    ClientAddress address;
    if (const qsizetype slash = text.indexOf(QLatin1Char('/')); slash >= 0) {
        const int port = readNumber(text.mid(slash + 1), 5, 65535);
        if (port < 0)
            return std::nullopt;
        address.port = port;
        text = text.left(slash);
    }
    const QList<QStringView> parts = text.split(QLatin1Char('.'));
    // Exactly four dot-separated parts: "1.2.3" and "1.2.3.4.5" are refused.
    if (parts.size() != 4)
        return std::nullopt;
    int octets[4];
    for (int i = 0; i < 4; ++i) {
        octets[i] = readNumber(parts.at(i), 3, 255);
        if (octets[i] < 0)
            return std::nullopt;
    }
    address.host = fixedWidthHost(octets);
    return address;
}

QString clientHost(const SocketEndpoints &peer)
{
    const QString address = peer.remoteAddress();
    return address.isEmpty() ? QString() : FormatIPv4(address);
}

bool addressNames(const ClientAddress &address, const SocketEndpoints &peer)
{
    const QString host = clientHost(peer);
    // Without a port the address names every connection of the host; with one, only the connection
    // with that remote port.
    return !host.isEmpty() && host == address.host &&
           (!address.port || *address.port == peer.remotePort());
}

bool MuteList::muted(const QString &host) const
{
    // A host is muted when exactly one of these holds: everybody is muted or the host is an
    // exception. After "mute all" and unmuting one host, that host is an exception and reads as
    // unmuted.
    return FAllMuted != FExceptions.contains(host);
}

void MuteList::setMuted(const QString &host, bool muted)
{
    // Giving a host the state everybody has removes it from the set, so the set holds only the
    // hosts that differ.
    if (muted == FAllMuted)
        FExceptions.remove(host);
    else
        FExceptions.insert(host);
}

void MuteList::setAllMuted(bool muted)
{
    FAllMuted = muted;
    FExceptions.clear();
}

int changeMutes(MuteList &mutes, MuteChange change, const QString &host, const PeerList &peers,
                bool showPorts)
{
    // Each entry's state before the change; an entry discarded meanwhile is skipped below.
    std::vector<bool> before;
    before.reserve(size_t(peers.count()));
    for (int i = 0; i < peers.count(); ++i) {
        const SocketPeer *peer = peers.peer(i);
        before.push_back(peer && mutes.muted(clientHost(*peer)));
    }
    switch (change) {
    case MuteChange::Mute:
    case MuteChange::Unmute:
        mutes.setMuted(host, change == MuteChange::Mute);
        break;
    case MuteChange::MuteAll:
    case MuteChange::UnmuteAll:
        mutes.setAllMuted(change == MuteChange::MuteAll);
        break;
    }
    int told = 0;
    // The bound on before keeps the loop inside the states recorded, should the count differ now.
    for (int i = 0; i < peers.count() && size_t(i) < before.size(); ++i) {
        SocketPeer *peer = peers.peer(i);
        if (!peer || !peer->connected())
            continue;
        const bool now = mutes.muted(clientHost(*peer));
        // Only entries whose state changed are told: "mute all" leaves an already muted client
        // untold.
        if (now == before[size_t(i)])
            continue;
        // Each notice carries the server's own address on that connection, as every server line
        // does.
        peer->sendText(relayLine(ServerLineLetter, localEndpointText(*peer, showPorts),
                                 now ? MutedNotice : UnmutedNotice));
        ++told;
    }
    return told;
}

void greetMuted(const MuteList &mutes, SocketPeer &newcomer, bool showPorts)
{
    // Nothing is sent to a newcomer whose host is not muted.
    if (mutes.muted(clientHost(newcomer)))
        newcomer.sendText(
            relayLine(ServerLineLetter, localEndpointText(newcomer, showPorts), MutedNotice));
}

QByteArray mutedLineOf(const SocketPeer &sender, const QByteArray &message, bool showPorts)
{
    return relayLine(RelayedLineLetter, remoteEndpointText(sender, showPorts) + MutedMark, message);
}

QByteArray sendLineToClient(SocketPeer &client, const QByteArray &line, bool showPorts)
{
    const QString endpoint = remoteEndpointText(client, showPorts);
    // The client gets ToOneClientMark before the text; the returned line is what the server itself
    // shows, not what the client received.
    client.sendText(
        relayLine(ServerLineLetter, localEndpointText(client, showPorts), ToOneClientMark + line));
    return relayLine(ServerLineLetter, QStringLiteral("to ") + endpoint, line);
}

QString shownClientEntry(const QString &entry, const MuteList &mutes)
{
    // Only the host decides: a port in the entry is ignored, and an entry that cannot be read is
    // shown without a mark.
    const std::optional<ClientAddress> address = readClientAddress(entry);
    return address && mutes.muted(address->host) ? entry + MutedMark : entry;
}
