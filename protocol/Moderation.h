// The teacher's say in the lesson: who is muted, by host address, and what goes to whom then.
#pragma once

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

class PeerList;
class SocketEndpoints;
class SocketPeer;

// What a moderated client is told, each as an ordinary server line.
inline const QByteArray MutedNotice =
    QByteArrayLiteral("You are muted: your lines reach only the teacher.");
inline const QByteArray UnmutedNotice = QByteArrayLiteral("You may write to the class again.");
inline const QByteArray DisconnectedNotice = QByteArrayLiteral("The teacher has disconnected you.");
// Follows the endpoint text of a muted client in the server's read area and its list box.
inline const QString MutedMark = QStringLiteral(" (muted)");

// A client as the teacher names it: a host address in the fixed-width form of the endpoint
// texts ("192.168.001.023") and, when given, one port of it.
struct ClientAddress
{
    QString host;
    std::optional<int> port;
    bool operator==(const ClientAddress &) const = default;
};
// Reads a dotted IPv4 address ("192.168.1.23") or an endpoint text ("192.168.001.023",
// "192.168.001.023/01234"): four decimal parts of one to three digits up to 255, and a port
// of one to five digits up to 65535. Nothing else is an address.
std::optional<ClientAddress> readClientAddress(QStringView text);
// The host part of a connection's peer, as readClientAddress gives it; empty once closed.
QString clientHost(const SocketEndpoints &peer);
// Whether the connection is one the address names.
bool addressNames(const ClientAddress &address, const SocketEndpoints &peer);

// Who is muted, for as long as the server runs: single host addresses, or everybody (newcomers
// too) but the hosts unmuted one by one since.
class MuteList
{
public:
    bool muted(const QString &host) const;
    bool allMuted() const { return FAllMuted; }
    void setMuted(const QString &host, bool muted);
    // Clears every single mark: after "mute all" nobody is an exception, after "unmute all"
    // nobody stays muted.
    void setAllMuted(bool muted);

private:
    bool FAllMuted = false;
    // The hosts whose state differs from the one for everybody.
    QSet<QString> FExceptions;
};

// One change of the mute list.
enum class MuteChange
{
    Mute,
    Unmute,
    MuteAll,
    UnmuteAll
};
// Applies the change (host names the address for Mute and Unmute) and sends the muted or the
// unmuted notice to every connected entry whose state it changed, as a server line with the
// server's own address on that connection. Returns how many entries were told.
int changeMutes(MuteList &mutes, MuteChange change, const QString &host, const PeerList &peers,
                bool showPorts);
// Tells a newcomer at a muted address that it is muted.
void greetMuted(const MuteList &mutes, SocketPeer &newcomer, bool showPorts);

// The line a muted client's message becomes: relayed to nobody, shown to the teacher as the
// relay line with the mark after the endpoint text.
QByteArray mutedLineOf(const SocketPeer &sender, const QByteArray &message, bool showPorts);

// What a line to one client begins with at the client: it looks like any server line
// otherwise, and the student must not take it for one the class read too.
inline const QByteArray ToOneClientMark = QByteArrayLiteral("(to you alone) ");
// Sends the teacher's line to one client as a server line, marked as the client's alone;
// returns what the server shows for it: "S to <endpoint text>: <text>".
QByteArray sendLineToClient(SocketPeer &client, const QByteArray &line, bool showPorts);

// A client list entry as the server's list box shows it: the endpoint text, marked when its
// host is muted. The entry's host is its text up to an optional "/port".
QString shownClientEntry(const QString &entry, const MuteList &mutes);
