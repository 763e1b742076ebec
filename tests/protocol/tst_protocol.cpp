// SPDX-License-Identifier: GPL-3.0-or-later
// The chat protocol without a window: the typed line, what a client makes of a read, and which
// message the server sends to which connection.

#include "net/SocketPeer.h"
#include "protocol/ClientReading.h"
#include "protocol/ServerRelay.h"
#include "protocol/WireProtocol.h"
#include "tests/support/protocol/FakePeers.h"

#include <QTest>
#include <memory>
#include <vector>

using Entries = QList<QByteArray>;

// Each data-driven slot runs once per row that its _data function adds, with QFETCH reading that
// row's columns. Each remaining slot is one plain case against the protocol's free functions and
// the fakes from FakePeers.
class ProtocolTest : public QObject
{
    Q_OBJECT

private slots:
    void typedLine_data();
    void typedLine();
    void relayText_data();
    void relayText();
    void lineBreaksCannotMultiplyTheText();
    void splitsReads_data();
    void splitsReads();
    void heldMessagesAreBounded();
    void longClientListsAreCut();
    void relayEchoesToTheSenderOnly();
    void sameRemotePortOnAnotherHostGetsTheRelayedLine();
    void relayPassesEveryByteAndSkipsClosedEntries();
    void serverLineCarriesEachConnectionsOwnAddress();
    void serverLineWithoutClientsIsNeitherSentNorShown();
    void clientListGoesToConnectedEntriesOnly();
};

// The rows show how typedLine builds its result. It keeps only the text after the last line break.
// A single trailing break starts no new line. It cuts at 4096 characters, not bytes. It writes one
// byte per character when every character fits the code page, and UTF-8 for the whole line
// otherwise.
void ProtocolTest::typedLine_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("empty text") << "" << QByteArray();
    QTest::newRow("one line") << "abc" << QByteArray("abc");
    QTest::newRow("last of several") << "one\ntwo" << QByteArray("two");
    QTest::newRow("trailing break begins no line") << "abc\n" << QByteArray("abc");
    QTest::newRow("empty last line") << "abc\n\n" << QByteArray();
    // 5000 characters are cut to 4096. They are all ASCII, so that is 4096 bytes.
    QTest::newRow("5000 characters") << QString(5000, 'x') << QByteArray(4096, 'x');
    QTest::newRow("umlauts in the code page") << QStringLiteral("Gr\u00FC\u00DFe")
                                              << QByteArray("Gr\xFC\xDF"
                                                            "e");
    QTest::newRow("Cyrillic in UTF-8")
        << QStringLiteral("\u041F\u0440\u0438") << QByteArray("\xD0\x9F\xD1\x80\xD0\xB8");
    // The cut counts characters: an emoji is one, whole or not at all.
    QTest::newRow("cut after an emoji") << QString(4095, 'x') + QStringLiteral("\U0001F600y")
                                        << QByteArray(4095, 'x') + QByteArray("\xF0\x9F\x98\x80");
    // The 4096 x's already fill the limit, so the emoji is dropped whole rather than cut. The line
    // that is left is all in the code page.
    QTest::newRow("cut before an emoji")
        << QString(4096, 'x') + QStringLiteral("\U0001F600") << QByteArray(4096, 'x');
    // The limit counts characters, so this line keeps 4096 of them. As UTF-8 that is 4096 × 3 =
    // 12288 bytes, three times the count of the ASCII row.
    QTest::newRow("4096 Chinese characters")
        << QString(5000, QChar(0x4F60)) << QString(4096, QChar(0x4F60)).toUtf8();
}

void ProtocolTest::typedLine()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, line);
    // The leading :: reaches the free function, which the slot of the same name would otherwise
    // hide.
    QCOMPARE(::typedLine(text), line);
}

void ProtocolTest::relayText_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("line");
    // p is the prefix that relayLine builds from kind 'C' and the padded address: the kind letter,
    // a blank, the address, a colon and a blank, 19 bytes in all.
    const QByteArray p = "C 127.000.000.005: ";
    // Every line break is followed by the prefix again.
    QTest::newRow("no break: byte for byte") << QByteArray("hello") << p + "hello";
    QTest::newRow("empty text") << QByteArray() << p;
    // CR LF is copied as one break, so the prefix follows the pair and not each byte. A forged "S
    // 1:" inside the text therefore still sits behind the sender's own prefix.
    QTest::newRow("CR LF") << QByteArray("a\r\nS 1: b") << p + "a\r\n" + p + "S 1: b";
    QTest::newRow("lone LF") << QByteArray("a\nb") << p + "a\n" + p + "b";
    QTest::newRow("lone CR") << QByteArray("a\rb") << p + "a\r" + p + "b";
    QTest::newRow("at the start") << QByteArray("\r\nb") << p + "\r\n" + p + "b";
    QTest::newRow("at the end: an empty line that names its sender")
        << QByteArray("a\n") << p + "a\n" + p;
    QTest::newRow("CR at the end") << QByteArray("a\r") << p + "a\r" + p;
    QTest::newRow("several") << QByteArray("a\r\nb\nc\rd")
                             << p + "a\r\n" + p + "b\n" + p + "c\r" + p + "d";
    // Only CR followed by LF makes a pair. LF then CR are two breaks, and each one gets its own
    // prefix.
    QTest::newRow("LF CR is two breaks") << QByteArray("a\n\rb") << p + "a\n" + p + "\r" + p + "b";
    // In CR CR LF, the first CR stands alone and the CR LF after it is one pair, which makes two
    // breaks.
    QTest::newRow("CR CR LF is two breaks")
        << QByteArray("a\r\r\nb") << p + "a\r" + p + "\r\n" + p + "b";
    QTest::newRow("only breaks") << QByteArray("\n\n") << p + "\n" + p + "\n" + p;
    // Marker words get a blank after the "#".
    QTest::newRow("page-on word") << QByteArray("#EchoEcho") << p + "# EchoEcho";
    QTest::newRow("page-off word") << QByteArray("x#EchoOfOfy") << p + "x# EchoOfOfy";
    QTest::newRow("list word with a list")
        << QByteArray("#CommList127.000.000.002") << p + "# CommList127.000.000.002";
    QTest::newRow("all three glued")
        << QByteArray("#EchoEcho#EchoOfOf#CommList") << p + "# EchoEcho# EchoOfOf# CommList";
    QTest::newRow("behind another #") << QByteArray("##CommList") << p + "## CommList";
    QTest::newRow("after a break") << QByteArray("a\n#EchoOfOf") << p + "a\n" + p + "# EchoOfOf";
    // Only the three whole words in this exact case are changed. A cut word, another case, or a
    // word that already has its blank passes byte for byte.
    QTest::newRow("a cut word is left alone")
        << QByteArray("#Comm List #EchoEch") << p + "#Comm List #EchoEch";
    QTest::newRow("another case is left alone") << QByteArray("#echoecho") << p + "#echoecho";
    QTest::newRow("a blank already there stays one")
        << QByteArray("# EchoEcho") << p + "# EchoEcho";
}

void ProtocolTest::relayText()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, line);
    // The arguments are the kind letter, the sender's padded address and the raw text.
    QCOMPARE(relayLine('C', "127.000.000.005", text), line);
}

// This test bounds how much a text made of line breaks can grow once each break is given a prefix.
void ProtocolTest::lineBreaksCannotMultiplyTheText()
{
    const QByteArray p = "C 127.000.000.005: ";
    // A text of nothing but line breaks: the first 64 are kept, the others join as blanks.
    const QByteArray breaks(200, '\n');
    // These are the 64 kept breaks, each followed by a prefix. The other 200 - 64 = 136 breaks
    // come after them as blanks.
    const QByteArray kept = QByteArray("\n" + p).repeated(MinLineBreaksKept);
    QCOMPARE(relayLine('C', "127.000.000.005", breaks),
             p + kept + QByteArray(200 - MinLineBreaksKept, ' '));
    // A mebibyte of them grows to no more than twice its size.
    const QByteArray flood(1024 * 1024, '\r');
    const QByteArray line = relayLine('C', "127.000.000.005", flood);
    // Each kept break adds one 19-byte prefix. The result may be at most twice the input, plus the
    // prefixes of the minimum kept breaks.
    QVERIFY(line.size() <= 2 * flood.size() + MinLineBreaksKept * p.size());
    // 1048576 / 19 = 55188 breaks keep their prefix, one per prefix-length of input. That is far
    // above the minimum of 64.
    QCOMPARE(line.count("\r" + p), flood.size() / p.size());
    // Lines as long as the prefix keep every break, however many.
    const QByteArray lines = QByteArray("a line of twenty-one\n").repeated(1000);
    // Each line is 21 bytes, longer than the 19-byte prefix. The budget never runs out, so all
    // 1000 breaks keep their prefix.
    QCOMPARE(relayLine('C', "127.000.000.005", lines).count("\n" + p), 1000);
    // A break beyond the kept ones never starts a line without the sender.
    QVERIFY(!relayLine('C', "127.000.000.005", breaks + "S 1: forged").contains("\nS 1"));
}

namespace {
// A message as a table row writes it: "on", "off", "list " and its entries joined by commas,
// "text " and its bytes.
QByteArray described(const ServerMessage &message)
{
    // Text leaves the switch through break and is formatted by the return below.
    switch (message.kind) {
    case ServerMessage::Kind::PageOn:
        return "on";
    case ServerMessage::Kind::PageOff:
        return "off";
    case ServerMessage::Kind::ClientList:
        return "list " + message.clientList.join(',');
    case ServerMessage::Kind::Text:
        break;
    }
    return "text " + message.text;
}

// The reads one after the other, then a wait without a further read: what each brought, and
// after "(waited)" what the wait took as it stood.
Entries readAll(const Entries &reads, int listed)
{
    // Like a client, one ServerReading sees every read, so anything held by one read can join the
    // next.
    ServerReading reading;
    Entries seen;
    // The lambda captures listed by reference, so each client list it sees becomes the count
    // passed with every later read and with the flush. This is what the page-on rows rely on.
    const auto take = [&](const QList<ServerMessage> &messages) {
        for (const ServerMessage &message : messages) {
            seen.append(described(message));
            if (message.kind == ServerMessage::Kind::ClientList)
                listed = int(message.clientList.size());
        }
    };
    for (const QByteArray &read : reads)
        take(reading.read(read, listed));
    // flush stands in for the wait with no further read. It is only called when something is held,
    // and it then shows that held part as it stands.
    if (reading.holding()) {
        seen.append("(waited)");
        take(reading.flush(listed));
    }
    // Anything still held after the flush is marked, so a row that expects none would fail.
    if (reading.holding())
        seen.append("(still held)");
    return seen;
}

// These are addresses in the zero-padded form that lists and heads use.
const QByteArray Two = "127.000.000.002";
const QByteArray Three = "127.000.000.003";
} // namespace

void ProtocolTest::splitsReads_data()
{
    // Each row gives the reads in order, the number of clients listed before the first read, and
    // the described messages expected.
    QTest::addColumn<Entries>("reads");
    QTest::addColumn<int>("listed");
    QTest::addColumn<Entries>("messages");

    // Glued in one read.
    QTest::newRow("a line") << Entries{"C " + Two + ": hi"} << 1
                            << Entries{"text C " + Two + ": hi"};
    QTest::newRow("a marker alone") << Entries{"#EchoOfOf"} << 1 << Entries{"off"};
    // A list at the very end of a read is held, because the next read could add more entries. It
    // only goes out at the wait.
    QTest::newRow("marker and list, as a connect brings them: the list waits for more")
        << Entries{"#EchoOfOf#CommList" + Two} << 0 << Entries{"off", "(waited)", "list " + Two};
    QTest::newRow("list, then a line")
        << Entries{"#CommList" + Two + "," + Three + "C " + Three + ": hi"} << 1
        << Entries{"list " + Two + "," + Three, "text C " + Three + ": hi"};
    QTest::newRow("list with ports, then a line")
        << Entries{"#CommList" + Two + "/05001," + Three + "/05002S 127.000.000.001: x"} << 1
        << Entries{"list " + Two + "/05001," + Three + "/05002", "text S 127.000.000.001: x"};
    // The line goes out at once, but the list that ends the read is held until the wait.
    QTest::newRow("a line, then a list")
        << Entries{"C " + Two + ": bye#CommList" + Three} << 2
        << Entries{"text C " + Two + ": bye", "(waited)", "list " + Three};
    QTest::newRow("list, then a marker")
        << Entries{"#CommList" + Two + "#EchoEcho"} << 2 << Entries{"list " + Two, "on"};
    QTest::newRow("on twice, then a list")
        << Entries{"#EchoEcho#EchoEcho#CommList" + Two + "E " + Two + ": x"} << 1
        << Entries{"on", "on", "list " + Two, "text E " + Two + ": x"};
    QTest::newRow("off, then on: both count")
        << Entries{"#EchoOfOf#EchoEcho"} << 1 << Entries{"off", "on"};
    QTest::newRow("a marker inside a line") << Entries{"C " + Two + ": a#EchoOfOfb"} << 1
                                            << Entries{"text C " + Two + ": a", "off", "text b"};
    // A list with no entries still counts as a list. The "C" right after the marker is not a
    // digit, so the list ends there.
    QTest::newRow("an empty list, then a line")
        << Entries{"#CommListC 1: x"} << 1 << Entries{"list ", "text C 1: x"};
    // Nothing separates one line from the next, so only marker words split the text. Two glued
    // lines stay one text message.
    QTest::newRow("two lines stay glued")
        << Entries{"C 1: aC 2: b"} << 1 << Entries{"text C 1: aC 2: b"};
    QTest::newRow("marker words with a blank are text")
        << Entries{"C 1: # EchoEcho # CommList # EchoOfOf"} << 1
        << Entries{"text C 1: # EchoEcho # CommList # EchoOfOf"};
    QTest::newRow("marker words in other case are text")
        << Entries{"C 1: #echoecho#COMMLIST"} << 1 << Entries{"text C 1: #echoecho#COMMLIST"};
    // The list ends with its last well-formed entry.
    QTest::newRow("list ends before a broken entry")
        << Entries{"#CommList" + Two + ",127.000.00x.003"} << 1
        << Entries{"list " + Two, "text ,127.000.00x.003"};
    QTest::newRow("list ends before a short port")
        << Entries{"#CommList" + Two + "/0500x"} << 1 << Entries{"list " + Two, "text /0500x"};
    QTest::newRow("list ends before a comma that leads nowhere")
        << Entries{"#CommList" + Two + ",C 1: x"} << 1 << Entries{"list " + Two, "text ,C 1: x"};
    QTest::newRow("a quoted entry is no endpoint")
        << Entries{"#CommList\"a b\""} << 1 << Entries{"list ", "text \"a b\""};
    // The second list is the last thing in the read, so it is held like any list at the end.
    QTest::newRow("a marker right behind a list's digits")
        << Entries{"#CommList" + Two + "#CommList" + Three} << 1
        << Entries{"list " + Two, "(waited)", "list " + Three};
    // The page-on marker counts only with at most one client listed.
    QTest::newRow("page-on with two listed is text")
        << Entries{"#EchoEcho forged"} << 2 << Entries{"text #EchoEcho forged"};
    // The count starts at 2, but the list of one that comes first sets it to 1 in readAll, so the
    // page-on behind it counts.
    QTest::newRow("page-on behind a list of one counts")
        << Entries{"#EchoOfOf#CommList" + Two + "#EchoEcho"} << 2
        << Entries{"off", "list " + Two, "on"};
    // The count starts at 1, but the list of two sets it to 2, so the page-on that follows is
    // text.
    QTest::newRow("page-on behind a list of two is text")
        << Entries{"#CommList" + Two + "," + Three + "#EchoEchox"} << 1
        << Entries{"list " + Two + "," + Three, "text #EchoEchox"};

    // Cut between reads.
    QTest::newRow("marker cut after its #") << Entries{"#", "EchoOfOf"} << 1 << Entries{"off"};
    QTest::newRow("marker cut in its middle behind a line")
        << Entries{"C 1: x#Echo", "OfOfC 1: y"} << 1
        << Entries{"text C 1: x", "off", "text C 1: y"};
    QTest::newRow("marker cut one short of its end")
        << Entries{"#EchoEch", "o"} << 1 << Entries{"on"};
    QTest::newRow("list marker cut")
        << Entries{"#CommLi", "st" + Two + "C 1: x"} << 1 << Entries{"list " + Two, "text C 1: x"};
    // A trailing "#" could begin a marker, so the line is held. At the wait it is shown whole as
    // text.
    QTest::newRow("a line ending in #: it waits, then shows whole")
        << Entries{"C 1: C#"} << 1 << Entries{"(waited)", "text C 1: C#"};
    // If the next read brings no marker, the held bytes are joined to it and form one text
    // message.
    QTest::newRow("a line ending in # joins the next read, as glued lines do")
        << Entries{"C 1: C#", "C 2: x"} << 1 << Entries{"text C 1: C#C 2: x"};
    QTest::newRow("list cut inside an entry")
        << Entries{"#CommList" + Two + ",127.0", "00.000.003E 1: x"} << 1
        << Entries{"list " + Two + "," + Three, "text E 1: x"};
    QTest::newRow("list cut before a comma")
        << Entries{"#CommList" + Two, "," + Three + "C 1: x"} << 1
        << Entries{"list " + Two + "," + Three, "text C 1: x"};
    // An entry whose port could still follow is held too. The wait then shows the entry with the
    // port the second read added.
    QTest::newRow("list cut before its port") << Entries{"#CommList" + Two, "/05001"} << 1
                                              << Entries{"(waited)", "list " + Two + "/05001"};
    QTest::newRow("list cut inside its port")
        << Entries{"#CommList" + Two + "/05", "001C 1: x"} << 1
        << Entries{"list " + Two + "/05001", "text C 1: x"};
    // At the wait, the list keeps its whole entries. The unfinished entry goes out as text.
    QTest::newRow("list cut and its rest never comes")
        << Entries{"#CommList" + Two + ",127.00"} << 1
        << Entries{"(waited)", "list " + Two, "text ,127.00"};
    // The list of one is held and sets the count to 1 only when it goes out, which is before the
    // page-on in the next read is judged.
    QTest::newRow("a held list lets a marker behind it count")
        << Entries{"#CommList" + Two, "#EchoEcho"} << 2 << Entries{"list " + Two, "on"};
    // A UTF-8 character cut by the read: the line waits for its rest and comes whole.
    QTest::newRow("UTF-8 character cut") << Entries{"C 1: \xD0\x9F\xD1", "\x80\xD0\xB8"} << 1
                                         << Entries{"text C 1: \xD0\x9F\xD1\x80\xD0\xB8"};
    // The earlier "\xFC" does not stop the wait, because the held tail is judged from the last
    // line's head ("C " + Three) onward.
    QTest::newRow("emoji cut behind a glued code page line")
        << Entries{"C " + Two + ": \xFC" + "C " + Three + ": \xF0\x9F", "\x98\x80"} << 1
        << Entries{"text C " + Two + ": \xFC" + "C " + Three + ": \xF0\x9F\x98\x80"};
    // "\xE9" could start a UTF-8 sequence, so the line is held. At the wait it is shown as it is.
    QTest::newRow("code page line ending in a lead byte waits, then shows whole")
        << Entries{"C 1: caf\xE9"} << 1 << Entries{"(waited)", "text C 1: caf\xE9"};
    // "\xFC" can never appear in UTF-8, so this line cannot be UTF-8. The trailing lead byte is
    // not held, and the next read becomes a line of its own.
    QTest::newRow("code page line is no UTF-8: its last byte does not wait")
        << Entries{"C 1: \xFC\xC3", "C 1: x"} << 1 << Entries{"text C 1: \xFC\xC3", "text C 1: x"};
    // Without a held tail, each read gives its own text message. The second one has no head.
    QTest::newRow("a line cut anywhere else is two lines")
        << Entries{"C 1: he", "llo"} << 1 << Entries{"text C 1: he", "text llo"};
    // Empty reads leave any held bytes as they are, so the marker split across them still joins.
    QTest::newRow("empty reads change nothing")
        << Entries{"", "#Echo", "", "OfOf", ""} << 1 << Entries{"off"};
}

void ProtocolTest::splitsReads()
{
    QFETCH(Entries, reads);
    QFETCH(int, listed);
    QFETCH(Entries, messages);
    QCOMPARE(readAll(reads, listed), messages);
}

// MaxHeldBytes caps what a reader holds, so a peer cannot grow the held part without end by
// repeatedly ending reads with "#".
void ProtocolTest::heldMessagesAreBounded()
{
    // A line ending in "#" that is already as long as a held message may be goes out at once.
    const QByteArray longLine = QByteArray(MaxHeldBytes, 'x') + "#";
    QCOMPARE(readAll({longLine}, 1), Entries{"text " + longLine});
    // A held line that grows past the bound with the next read goes out then.
    QCOMPARE(readAll({"C 1: #", QByteArray(MaxHeldBytes, 'y') + "#"}, 1),
             Entries{"text C 1: #" + QByteArray(MaxHeldBytes, 'y') + "#"});
}

void ProtocolTest::longClientListsAreCut()
{
    QByteArray message = "#CommList";
    // i / 1000 gives 100–104 for the third part. i % 1000 % 900 keeps the fourth part in 100–999,
    // so every entry is well-formed. For example, i = 1234 gives 010.000.101.334.
    for (int i = 0; i < 5000; ++i)
        message += (i ? "," : "") + QByteArray("010.000.") + QByteArray::number(100 + i / 1000) +
                   "." + QByteArray::number(100 + i % 1000 % 900);
    ServerReading reading;
    // The list and the line after it are parsed in one read. The count of 30 passed here is not
    // used in any check.
    const QList<ServerMessage> read = reading.read(message + "C 1: after", 30);
    QCOMPARE(read.size(), 2);
    // Only the first MaxClientListEntries entries are kept, starting with entry 0.
    QCOMPARE(read[0].clientList.size(), MaxClientListEntries);
    QCOMPARE(read[0].clientList.front(), QByteArray("010.000.100.100"));
    // The entries beyond are not kept, but the list still ends where they end.
    QCOMPARE(read[1].text, QByteArray("C 1: after"));
}

// relayOf builds both forms from the sender's address: "C" for the others and "E" as the sender's
// echo. sendRelay then gives each connection one of them.
void ProtocolTest::relayEchoesToTheSenderOnly()
{
    FakeList list;
    FakePeer &first = list.add("127.0.0.2", 5001);
    FakePeer &sender = list.add("127.0.0.3", 5002);
    FakePeer &third = list.add("127.0.0.4", 5003);
    const Relay relay = relayOf(sender, "hello", false);
    QCOMPARE(relay.relayed, QByteArray("C 127.000.000.003: hello"));
    QCOMPARE(relay.echo, QByteArray("E 127.000.000.003: hello"));
    sendRelay(list, relay);
    QCOMPARE(first.received, Entries{"C 127.000.000.003: hello"});
    QCOMPARE(sender.received, Entries{"E 127.000.000.003: hello"});
    QCOMPARE(third.received, Entries{"C 127.000.000.003: hello"});

    // When the last argument is true, the sender's remote port is added as five zero-padded digits
    // behind a slash.
    QCOMPARE(relayOf(sender, "x", true).relayed, QByteArray("C 127.000.000.003/05002: x"));
}

// The two connections share port 6000 but not their host. Only the sender gets the echo, and the
// other gets the relayed line.
void ProtocolTest::sameRemotePortOnAnotherHostGetsTheRelayedLine()
{
    FakeList list;
    FakePeer &a = list.add("127.0.0.2", 6000);
    FakePeer &b = list.add("127.0.0.3", 6000);
    sendRelay(list, relayOf(a, "hi", false));
    QCOMPARE(a.received, Entries{"E 127.000.000.002: hi"});
    QCOMPARE(b.received, Entries{"C 127.000.000.002: hi"});
}

void ProtocolTest::relayPassesEveryByteAndSkipsClosedEntries()
{
    // Every byte but the line breaks passes as it is; marker words get their blank.
    QByteArray every;
    // CR and LF are left out because relayLine would turn them into prefixed breaks. Every other
    // byte value should pass through unchanged.
    for (int byte = 0; byte < 256; ++byte) {
        if (byte != '\r' && byte != '\n')
            every.append(char(byte));
    }
    FakeList list;
    FakePeer &sender = list.add("127.0.0.2", 5001);
    FakePeer &closed = list.add("127.0.0.3", 5002);
    closed.isConnected = false;
    list.add("127.0.0.4", 5003);
    // A null entry stands for a connection removed during the relay. sendRelay skips it, as it
    // skips the disconnected one, and still reaches the entries after it.
    list.entries[2] = nullptr; // discarded while the relay ran
    FakePeer &last = list.add("127.0.0.5", 5004);
    sendRelay(list, relayOf(sender, every + "#EchoEcho#CommList", false));
    QCOMPARE(sender.received, Entries{"E 127.000.000.002: " + every + "# EchoEcho# CommList"});
    QVERIFY(closed.received.isEmpty());
    QCOMPARE(last.received, Entries{"C 127.000.000.002: " + every + "# EchoEcho# CommList"});
}

void ProtocolTest::serverLineCarriesEachConnectionsOwnAddress()
{
    FakeList list;
    // The third argument is the connection's local address. Each server line is built from the
    // address the receiving connection sees for the server.
    FakePeer &a = list.add("127.0.0.2", 5001, "127.0.0.1");
    FakePeer &b = list.add("192.168.1.21", 5002, "192.168.1.10");
    // The returned line matches b's, the last one sent.
    QCOMPARE(sendServerLine(list, "news", false), QByteArray("S 192.168.001.010: news"));
    QCOMPARE(a.received, Entries{"S 127.000.000.001: news"});
    QCOMPARE(b.received, Entries{"S 192.168.001.010: news"});
    // An empty line still makes server lines, with an empty text part.
    QCOMPARE(sendServerLine(list, "", true), QByteArray("S 192.168.001.010/01024: "));
    // The operator's lines follow the same rules as a client's.
    QCOMPARE(sendServerLine(list, "a\nb#EchoOfOf", false),
             QByteArray("S 192.168.001.010: a\nS 192.168.001.010: b# EchoOfOf"));
}

void ProtocolTest::serverLineWithoutClientsIsNeitherSentNorShown()
{
    FakeList list;
    // With no connections nothing is sent, and the empty result means there is no line to show.
    QVERIFY(sendServerLine(list, "news", false).isEmpty());
}

void ProtocolTest::clientListGoesToConnectedEntriesOnly()
{
    FakeList list;
    FakePeer &a = list.add("127.0.0.2", 5001);
    FakePeer &closed = list.add("127.0.0.3", 5002);
    closed.isConnected = false;
    FakePeer &c = list.add("127.0.0.4", 5003);
    // listedClients skips the disconnected entry. Its second argument adds the padded port.
    const Entries entries = listedClients(list, false);
    QCOMPARE(entries, (Entries{"127.000.000.002", "127.000.000.004"}));
    QCOMPARE(listedClients(list, true),
             (Entries{"127.000.000.002/05001", "127.000.000.004/05003"}));
    // sendToConnected skips the closed entry, so it gets neither this list nor anything else.
    sendToConnected(list, clientListMessage(entries));
    const QByteArray expected = "#CommList127.000.000.002,127.000.000.004";
    QCOMPARE(a.received, Entries{expected});
    QVERIFY(closed.received.isEmpty());
    QCOMPARE(c.received, Entries{expected});
    // An empty list is the marker alone, which ServerReading reads as a list with no entries.
    QCOMPARE(clientListMessage({}), QByteArray("#CommList"));
}

// APPLESS creates no application object, since these tests use no event loop. The .moc include is
// needed because the Q_OBJECT class is declared in this .cpp.
QTEST_APPLESS_MAIN(ProtocolTest)
#include "tst_protocol.moc"
