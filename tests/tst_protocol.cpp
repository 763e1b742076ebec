// The chat protocol without a window: the typed line, what a client makes of a read, and which
// message the server sends to which connection.

#include "platform/SocketPeer.h"
#include "protocol/ClientReading.h"
#include "protocol/ServerRelay.h"
#include "protocol/WireProtocol.h"

#include <QTest>
#include <memory>
#include <vector>

using Entries = QList<QByteArray>;

namespace {
// A connection that records what is sent on it; a closed one sends nothing and names no peer.
struct FakePeer : SocketPeer
{
    FakePeer(QString remoteAddress, int port, QString localAddress = "10.0.0.1")
        : local(std::move(localAddress)), remote(std::move(remoteAddress)), remotePortNumber(port)
    {}
    QString local, remote;
    int remotePortNumber;
    // Setting this to false models a closed connection: remoteAddress becomes empty, remotePort 0,
    // and sendText records nothing.
    bool isConnected = true;
    Entries received;

    QString localAddress() const override { return local; }
    int localPort() const override { return 1024; }
    QString remoteAddress() const override { return isConnected ? remote : QString(); }
    int remotePort() const override { return isConnected ? remotePortNumber : 0; }
    bool connected() const override { return isConnected; }
    // Records a send only while connected and only when the bytes are non-empty, so an empty
    // received list on a closed peer shows that nothing reached it.
    void sendText(const QByteArray &bytes) override
    {
        if (isConnected && !bytes.isEmpty())
            received.append(bytes);
    }
};

// The server's list; an entry set to null has been discarded.
struct FakeList : PeerList
{
    // Owns the peers while entries holds raw pointers, so a test can set an entry to null without
    // destroying the peer it still holds a reference to. The unique_ptr targets stay put when the
    // vector grows, so references returned by add stay valid.
    std::vector<std::unique_ptr<FakePeer>> owned;
    QList<FakePeer *> entries;

    FakePeer &add(const QString &remote, int port, const QString &local = "10.0.0.1")
    {
        owned.push_back(std::make_unique<FakePeer>(remote, port, local));
        entries.append(owned.back().get());
        return *owned.back();
    }
    int count() const override { return int(entries.size()); }
    // May return nullptr for a discarded entry; the relay under test has to skip such entries.
    SocketPeer *peer(int index) const override { return entries.at(index); }
};
} // namespace

class ProtocolTest : public QObject
{
    Q_OBJECT

private slots:
    void typedLine_data();
    void typedLine();
    void readsServerMessages_data();
    void readsServerMessages();
    void pageOnCountsOnlyWithAtMostOneClientListed_data();
    void pageOnCountsOnlyWithAtMostOneClientListed();
    void longClientListsAreCut();
    void relayEchoesToTheSenderOnly();
    void sameRemotePortOnTwoHostsGetsEchoes();
    void relayPassesEveryByteAndSkipsClosedEntries();
    void serverLineCarriesEachConnectionsOwnAddress();
    void serverLineWithoutClientsIsNeitherSentNorShown();
    void clientListGoesToConnectedEntriesOnly();
};

// Expected rows: only the last line counts; a trailing break starts no new line; a line after two
// breaks is empty. 5000 characters are cut to 4096 bytes, and ü and ß become the single code-page
// bytes 0xFC and 0xDF.
void ProtocolTest::typedLine_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("empty text") << "" << QByteArray();
    QTest::newRow("one line") << "abc" << QByteArray("abc");
    QTest::newRow("last of several") << "one\ntwo" << QByteArray("two");
    QTest::newRow("trailing break begins no line") << "abc\n" << QByteArray("abc");
    QTest::newRow("empty last line") << "abc\n\n" << QByteArray();
    QTest::newRow("5000 characters") << QString(5000, 'x') << QByteArray(4096, 'x');
    // The literal is split after \xDF because a hex escape would otherwise take the following 'e'
    // as another hex digit.
    QTest::newRow("umlauts in the code page") << QStringLiteral("Gr\u00FC\u00DFe")
                                              << QByteArray("Gr\xFC\xDF"
                                                            "e");
}

void ProtocolTest::typedLine()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, line);
    // The leading :: calls the free typedLine function instead of this slot of the same name.
    QCOMPARE(::typedLine(text), line);
}

// Expected rows: markers count only at the start of a read and in the order on, then off.
// "#EchoOfOf#EchoEcho" gives pageOff with "#EchoEcho" left as text, because an on marker behind an
// off is not taken. A list takes the rest of the read. Entries split at commas and blanks: quotes
// group "a b", a doubled quote gives one quote, an empty middle entry is kept, and a trailing
// comma adds none. A marker anywhere but the start, or cut short, stays text.
void ProtocolTest::readsServerMessages_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<bool>("pageOn");
    QTest::addColumn<bool>("pageOff");
    QTest::addColumn<bool>("isList");
    QTest::addColumn<Entries>("list");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("relay line") << QByteArray("C 1: hi") << false << false << false << Entries{}
                                << QByteArray("C 1: hi");
    QTest::newRow("empty read") << QByteArray() << false << false << false << Entries{}
                                << QByteArray();
    QTest::newRow("on alone: an empty page")
        << QByteArray("#EchoEcho") << true << false << false << Entries{} << QByteArray();
    QTest::newRow("off alone") << QByteArray("#EchoOfOf") << false << true << false << Entries{}
                               << QByteArray();
    QTest::newRow("on behind off is text") << QByteArray("#EchoOfOf#EchoEcho") << false << true
                                           << false << Entries{} << QByteArray("#EchoEcho");
    QTest::newRow("on, off, on") << QByteArray("#EchoEcho#EchoOfOf#EchoEcho") << true << true
                                 << false << Entries{} << QByteArray("#EchoEcho");
    QTest::newRow("on twice then list") << QByteArray("#EchoEcho#EchoEcho#CommLista,b") << true
                                        << false << true << Entries{"a", "b"} << QByteArray();
    QTest::newRow("marker then list, as a connect brings them")
        << QByteArray("#EchoOfOf#CommList127.000.000.002") << false << true << true
        << Entries{"127.000.000.002"} << QByteArray();
    QTest::newRow("empty list") << QByteArray("#CommList") << false << false << true << Entries{}
                                << QByteArray();
    QTest::newRow("list then relay line: read as entries")
        << QByteArray("#CommList127.000.000.002C 127.000.000.003: hi there") << false << false
        << true << Entries{"127.000.000.002C", "127.000.000.003:", "hi", "there"} << QByteArray();
    QTest::newRow("relay line then list: one line")
        << QByteArray("C 1: x#CommList2") << false << false << false << Entries{}
        << QByteArray("C 1: x#CommList2");
    QTest::newRow("two lines glued") << QByteArray("C 1: aC 2: b") << false << false << false
                                     << Entries{} << QByteArray("C 1: aC 2: b");
    QTest::newRow("quoted entries")
        << QByteArray("#CommList \"a b\",\"c\"\"d\",,e,") << false << false << true
        << Entries{"a b", "c\"d", "", "e"} << QByteArray();
    QTest::newRow("marker cut by the read")
        << QByteArray("#EchoEc") << false << false << false << Entries{} << QByteArray("#EchoEc");
    QTest::newRow("marker inside a line is text")
        << QByteArray("C 127.000.000.002: #EchoEcho") << false << false << false << Entries{}
        << QByteArray("C 127.000.000.002: #EchoEcho");
}

void ProtocolTest::readsServerMessages()
{
    QFETCH(QByteArray, message);
    QFETCH(bool, pageOn);
    QFETCH(bool, pageOff);
    QFETCH(bool, isList);
    QFETCH(Entries, list);
    QFETCH(QByteArray, text);
    // The 1 is the number of clients listed so far, which decides whether a page-on marker counts.
    const ServerMessage read = readServerMessage(message, 1);
    QCOMPARE(read.pageOn, pageOn);
    QCOMPARE(read.pageOff, pageOff);
    QCOMPARE(read.isClientList, isList);
    QCOMPARE(read.clientList, list);
    QCOMPARE(read.text, text);
}

// Rows: with 0 or 1 clients listed the marker turns page mode on and is stripped, leaving "x".
// With 2 or more the whole read, marker included, is plain text.
void ProtocolTest::pageOnCountsOnlyWithAtMostOneClientListed_data()
{
    QTest::addColumn<int>("listed");
    QTest::addColumn<bool>("pageOn");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("no list yet, as on connecting in page mode") << 0 << true << QByteArray("x");
    QTest::newRow("the one client") << 1 << true << QByteArray("x");
    QTest::newRow("two clients: a student's text") << 2 << false << QByteArray("#EchoEchox");
    QTest::newRow("a class") << 30 << false << QByteArray("#EchoEchox");
}

void ProtocolTest::pageOnCountsOnlyWithAtMostOneClientListed()
{
    QFETCH(int, listed);
    QFETCH(bool, pageOn);
    QFETCH(QByteArray, text);
    // The trailing "x" shows what follows an accepted marker becomes text, or stays behind the
    // marker when it is not accepted.
    const ServerMessage read = readServerMessage("#EchoEchox", listed);
    QCOMPARE(read.pageOn, pageOn);
    QCOMPARE(read.text, text);
    // Page-off markers and lists count whatever the list held.
    QVERIFY(readServerMessage("#EchoOfOf#CommLista", listed).pageOff);
    QCOMPARE(readServerMessage("#EchoOfOf#CommLista", listed).clientList, Entries{"a"});
}

// Builds "#CommList0,1,...,4999". The result keeps the first MaxClientListEntries entries in
// order, so the last one kept is the number MaxClientListEntries - 1.
void ProtocolTest::longClientListsAreCut()
{
    QByteArray message = "#CommList";
    for (int i = 0; i < 5000; ++i)
        message += (i ? "," : "") + QByteArray::number(i);
    const ServerMessage read = readServerMessage(message, 30);
    QCOMPARE(read.clientList.size(), MaxClientListEntries);
    QCOMPARE(read.clientList.front(), QByteArray("0"));
    QCOMPARE(read.clientList.back(), QByteArray::number(MaxClientListEntries - 1));
}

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

    QCOMPARE(relayOf(sender, "x", true).relayed, QByteArray("C 127.000.000.003/05002: x"));
}

// The two peers differ only in remote address and both get the echo line, so sendRelay does not
// tell the sender apart by address.
void ProtocolTest::sameRemotePortOnTwoHostsGetsEchoes()
{
    FakeList list;
    FakePeer &a = list.add("127.0.0.2", 6000);
    FakePeer &b = list.add("127.0.0.3", 6000);
    sendRelay(list, relayOf(a, "hi", false));
    QCOMPARE(a.received, Entries{"E 127.000.000.002: hi"});
    QCOMPARE(b.received, Entries{"E 127.000.000.002: hi"});
}

// All 256 byte values, marker words and CRLF go through unchanged behind the head. A closed entry
// and a null entry are skipped, and the peer after the null entry still gets the line, so a null
// entry does not end the loop.
void ProtocolTest::relayPassesEveryByteAndSkipsClosedEntries()
{
    QByteArray every;
    for (int byte = 0; byte < 256; ++byte)
        every.append(char(byte));
    every += "#EchoEcho#CommList\r\n";
    FakeList list;
    FakePeer &sender = list.add("127.0.0.2", 5001);
    FakePeer &closed = list.add("127.0.0.3", 5002);
    closed.isConnected = false;
    list.add("127.0.0.4", 5003);
    // The entry is nulled but the peer stays owned, the way a connection freed during the relay
    // leaves a null slot.
    list.entries[2] = nullptr; // discarded while the relay ran
    FakePeer &last = list.add("127.0.0.5", 5004);
    sendRelay(list, relayOf(sender, every, false));
    QCOMPARE(sender.received, Entries{"E 127.000.000.002: " + every});
    QVERIFY(closed.received.isEmpty());
    QCOMPARE(last.received, Entries{"C 127.000.000.002: " + every});
}

// Each peer gets "S " plus its own local address. The returned line matches the last peer's,
// 192.168.001.010. With the port flag it ends with /01024, from FakePeer's fixed local port 1024.
void ProtocolTest::serverLineCarriesEachConnectionsOwnAddress()
{
    FakeList list;
    FakePeer &a = list.add("127.0.0.2", 5001, "127.0.0.1");
    FakePeer &b = list.add("192.168.1.21", 5002, "192.168.1.10");
    QCOMPARE(sendServerLine(list, "news", false), QByteArray("S 192.168.001.010: news"));
    QCOMPARE(a.received, Entries{"S 127.000.000.001: news"});
    QCOMPARE(b.received, Entries{"S 192.168.001.010: news"});
    // An empty line still makes server lines, with an empty text part.
    QCOMPARE(sendServerLine(list, "", true), QByteArray("S 192.168.001.010/01024: "));
}

// With no peers there is no connection to take an address from, so the returned line is empty.
void ProtocolTest::serverLineWithoutClientsIsNeitherSentNorShown()
{
    FakeList list;
    QVERIFY(sendServerLine(list, "news", false).isEmpty());
}

// listedClients keeps only connected peers, in list order, with the port added as /05001 when
// asked. clientListMessage joins the entries with commas behind "#CommList", and an empty list
// gives the bare marker. sendToConnected skips the closed peer.
void ProtocolTest::clientListGoesToConnectedEntriesOnly()
{
    FakeList list;
    FakePeer &a = list.add("127.0.0.2", 5001);
    FakePeer &closed = list.add("127.0.0.3", 5002);
    closed.isConnected = false;
    FakePeer &c = list.add("127.0.0.4", 5003);
    const Entries entries = listedClients(list, false);
    QCOMPARE(entries, (Entries{"127.000.000.002", "127.000.000.004"}));
    QCOMPARE(listedClients(list, true),
             (Entries{"127.000.000.002/05001", "127.000.000.004/05003"}));
    sendToConnected(list, clientListMessage(entries));
    const QByteArray expected = "#CommList127.000.000.002,127.000.000.004";
    QCOMPARE(a.received, Entries{expected});
    QVERIFY(closed.received.isEmpty());
    QCOMPARE(c.received, Entries{expected});
    QCOMPARE(clientListMessage({}), QByteArray("#CommList"));
}

// No application object is created, since these tests use no widgets or event loop. The moc
// include supplies the Q_OBJECT code for a class declared in a .cpp file.
QTEST_APPLESS_MAIN(ProtocolTest)
#include "tst_protocol.moc"
