// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzzes the server's handling of a client's bytes: relays, server lines and client lists.
#include "fuzz/FuzzSupport.h"
#include "net/SocketPeer.h"
#include "protocol/ClientReading.h"
#include "protocol/ServerRelay.h"
#include "protocol/WireProtocol.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {
constexpr uint32_t MostPeers = 8;
constexpr int ServerPort = 1024;

enum class Effect
{
    None,
    Close,
    Discard
};

struct FakeList;

// A connection of the server's list that records what it is sent. Its send may close or
// discard an entry, as handlers running inside an error box's loop may do.
struct FakePeer : SocketPeer
{
    quint8 local[4] = {};
    quint8 remote[4] = {};
    int port = 0;
    bool open = true;
    Effect effect = Effect::None;
    int target = 0;
    FakeList *list = nullptr;
    QList<QByteArray> received;

    QString localAddress() const override { return dotted(local); }
    int localPort() const override { return ServerPort; }
    QString remoteAddress() const override { return open ? dotted(remote) : QString(); }
    int remotePort() const override { return open ? port : 0; }
    bool connected() const override { return open; }
    void sendText(const QByteArray &bytes) override;
    void close() override { open = false; }

    static QString dotted(const quint8 (&octets)[4])
    {
        return QStringLiteral("%1.%2.%3.%4")
            .arg(octets[0])
            .arg(octets[1])
            .arg(octets[2])
            .arg(octets[3]);
    }
};

// The list as a loop sees it: a discarded entry reads as null.
struct FakeList : PeerList
{
    std::vector<std::unique_ptr<FakePeer>> owned;
    QList<FakePeer *> entries;

    int count() const override { return int(entries.size()); }
    SocketPeer *peer(int index) const override { return entries.at(index); }
    void apply(Effect effect, int index)
    {
        if (effect == Effect::Close && entries[index])
            entries[index]->open = false;
        else if (effect == Effect::Discard)
            entries[index] = nullptr;
    }
};

void FakePeer::sendText(const QByteArray &bytes)
{
    if (!open || bytes.isEmpty())
        return;
    received.append(bytes);
    list->apply(effect, target);
}

// The endpoint text written independently: zero-filled octets, and the port when shown.
QByteArray endpointText(const quint8 (&octets)[4], int port, bool showPorts)
{
    QString text =
        QString::asprintf("%03u.%03u.%03u.%03u", octets[0], octets[1], octets[2], octets[3]);
    if (showPorts)
        text += QString::asprintf("/%05d", port);
    return text.toLatin1();
}

void setUp(FuzzInput &input, FakeList &list)
{
    const uint32_t count = 1 + input.choose(MostPeers);
    for (uint32_t i = 0; i < count; ++i) {
        auto peer = std::make_unique<FakePeer>();
        peer->list = &list;
        // Few ports, so that equal ports on different hosts come up often.
        peer->port = input.flag() ? 50000 + int(input.choose(3)) : 1 + int(input.choose(65535));
        for (quint8 &octet : peer->remote)
            octet = quint8(input.choose(256));
        peer->local[0] = 127;
        peer->local[3] = quint8(1 + input.choose(3));
        peer->effect = Effect(input.choose(3));
        peer->target = int(input.choose(count));
        list.entries.append(peer.get());
        list.owned.push_back(std::move(peer));
    }
    // Closed and discarded entries before the loop starts.
    for (uint32_t i = 0; i < count; ++i)
        list.apply(Effect(input.choose(3)), int(i));
}

// What a loop over the list should do: build(peer) for every entry still listed when the loop
// reaches it, sent to those still open, with the entries' effects on the way.
struct LoopOutcome
{
    QList<QList<QByteArray>> received;
    QByteArray lastBuilt;
};

template <typename Build> LoopOutcome expectedLoop(const FakeList &list, Build build)
{
    QList<FakePeer *> entries = list.entries;
    std::vector<bool> open;
    for (const auto &peer : list.owned)
        open.push_back(peer->open);
    LoopOutcome outcome;
    outcome.received.resize(entries.size());
    for (qsizetype i = 0; i < entries.size(); ++i) {
        FakePeer *peer = entries[i];
        if (!peer)
            continue;
        outcome.lastBuilt = build(*peer);
        if (!open[i])
            continue;
        outcome.received[i].append(outcome.lastBuilt);
        if (peer->effect == Effect::Close && entries[peer->target])
            open[peer->target] = false;
        else if (peer->effect == Effect::Discard)
            entries[peer->target] = nullptr;
    }
    return outcome;
}

// Runs one loop and compares every entry's bytes with what it should have received.
template <typename Loop> void checkLoop(FakeList &list, const LoopOutcome &expected, Loop loop)
{
    for (const auto &peer : list.owned)
        peer->received.clear();
    loop();
    for (size_t i = 0; i < list.owned.size(); ++i)
        FUZZ_CHECK(list.owned[i]->received == expected.received[qsizetype(i)]);
}

// A relay line written independently: marker words get a blank after their "#"; the text is
// cut into lines at its LFs and each line at its CRs, where a CR that ends a line before an LF
// joins that LF; the first breaks, as many as the text's size over the prefix's or at least
// MinLineBreaksKept, are followed by the prefix, and every later one becomes a blank.
QByteArray expectedLine(const QByteArray &prefix, const QByteArray &message)
{
    QByteArray text = message;
    for (const QByteArray &word :
         {QByteArray("#EchoEcho"), QByteArray("#EchoOfOf"), QByteArray("#CommList")})
        text.replace(word, "# " + word.mid(1));
    QList<std::pair<QByteArray, QByteArray>> lines; // text, and the break behind it
    const QByteArrayList pieces = text.split('\n');
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const QByteArrayList parts = pieces[i].split('\r');
        const bool lfFollows = i + 1 < pieces.size();
        const bool crLf = lfFollows && parts.size() > 1 && parts.back().isEmpty();
        const qsizetype kept = crLf ? parts.size() - 1 : parts.size();
        for (qsizetype j = 0; j < kept; ++j) {
            QByteArray lineBreak = j + 1 < kept ? "\r" : (crLf ? "\r\n" : lfFollows ? "\n" : "");
            lines.append({parts[j], lineBreak});
        }
    }
    qsizetype left = std::max<qsizetype>(MinLineBreaksKept, message.size() / prefix.size());
    QByteArray line = prefix;
    for (const auto &[part, lineBreak] : lines) {
        line += part;
        if (lineBreak.isEmpty())
            continue;
        line += left-- > 0 ? lineBreak + prefix : QByteArray(" ");
    }
    return line;
}

void checkRelay(FakeList &list, const FakePeer &sender, const QByteArray &message, bool showPorts)
{
    const Relay relay = relayOf(sender, message, showPorts);
    const QByteArray endpoint = endpointText(sender.remote, sender.port, showPorts);
    // Every line of the client's bytes names the sender; no marker word is left in them.
    FUZZ_CHECK(relay.relayed == expectedLine("C " + endpoint + ": ", message));
    FUZZ_CHECK(relay.echo == expectedLine("E " + endpoint + ": ", message));
    if (!message.contains('\r') && !message.contains('\n') && !message.contains("#Echo") &&
        !message.contains("#CommList"))
        FUZZ_CHECK(relay.relayed == "C " + endpoint + ": " + message);
    // The sender gets the echo, every other entry the relayed line, whatever its port.
    const auto expected = expectedLoop(
        list, [&](const FakePeer &peer) { return &peer == &sender ? relay.echo : relay.relayed; });
    checkLoop(list, expected, [&] { sendRelay(list, relay); });
}

void checkServerLine(FakeList &list, const QByteArray &line, bool showPorts)
{
    const auto build = [&](const FakePeer &peer) {
        return expectedLine("S " + endpointText(peer.local, ServerPort, showPorts) + ": ", line);
    };
    const auto expected = expectedLoop(list, build);
    QByteArray shown;
    checkLoop(list, expected, [&] { shown = sendServerLine(list, line, showPorts); });
    // The read area shows the line built for the last entry still listed, closed or not.
    FUZZ_CHECK(shown == expected.lastBuilt);
}

void checkClientList(FakeList &list, bool showPorts)
{
    QList<QByteArray> expected;
    for (FakePeer *peer : list.entries) {
        if (peer && peer->open)
            expected.append(endpointText(peer->remote, peer->port, showPorts));
    }
    const QList<QByteArray> entries = listedClients(list, showPorts);
    FUZZ_CHECK(entries == expected);
    // Endpoint texts need no quotes: the list travels as its entries joined by commas, and a
    // client reads it back whole.
    const QByteArray message = clientListMessage(entries);
    FUZZ_CHECK(message == CommListMarker + expected.join(','));
    ServerReading reading;
    QList<ServerMessage> read = reading.read(message, int(expected.size()));
    read += reading.flush(int(expected.size()));
    FUZZ_CHECK(read.size() == 1 && read[0].kind == ServerMessage::Kind::ClientList &&
               read[0].clientList == expected);

    const auto sent = expectedLoop(list, [&](const FakePeer &) { return message; });
    checkLoop(list, sent, [&] { sendToConnected(list, message); });
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput input(data, size);
    FakeList list;
    setUp(input, list);
    const bool showPorts = input.flag();
    const uint32_t senderChoice = input.choose(uint32_t(list.owned.size()));
    const QByteArray line = input.string(64);
    const QByteArray message = input.rest();

    // The sender is open: its bytes were just read from it.
    FakePeer &sender = *list.owned[senderChoice];
    sender.open = true;
    list.entries[senderChoice] = &sender;
    checkRelay(list, sender, message, showPorts);
    checkServerLine(list, line, showPorts);
    checkClientList(list, showPorts);
    return 0;
}
