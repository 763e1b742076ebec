// SPDX-License-Identifier: GPL-3.0-or-later
// The chat server without any window: raw clients on 127.0.0.2, 127.0.0.3, ... join, chat,
// leave, are muted, refused and disconnected; the server's signals tell what a window shows.

#include "tests/support/plain/RawClient.h"

#include "net/ServerSocket.h"
#include "protocol/AddressLimit.h"
#include "protocol/Moderation.h"
#include "protocol/WireProtocol.h"
#include "server/ChatServer.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <memory>

// Lets the client-list argument that a QSignalSpy holds in a QVariant be read back as a
// QList<QByteArray> in lastList.
Q_DECLARE_METATYPE(QList<QByteArray>)

namespace {
// Marker that a joining client reads first while page mode is off, right before its first client
// list.
const QByteArray Off = "#EchoOfOf";
// Marker a client receives once the server turns page mode on.
const QByteArray On = "#EchoEcho";

// Both pointers are null when joinTwo fails, so callers test them before use.
struct TwoClients
{
    std::unique_ptr<RawClient> a;
    std::unique_ptr<RawClient> b;
};

// Clients from 127.0.0.2 and 127.0.0.3, each once it has read the list of both; none otherwise.
TwoClients joinTwo()
{
    // Each client connects from its own loopback address, so the server counts two hosts.
    // connectRawClient gives null when it cannot connect.
    TwoClients two{connectRawClient("127.0.0.2"), connectRawClient("127.0.0.3")};
    const QByteArray joined = "#CommList127.000.000.002,127.000.000.003";
    // Each client must have read up to the list naming both, not only an earlier list of one.
    // Otherwise an empty pair is returned, for the caller's QVERIFY to fail on.
    if (!two.a || !two.b || !readUntil(*two.a, joined).endsWith(joined) ||
        !readUntil(*two.b, joined).endsWith(joined))
        return {};
    return two;
}

// The entries of the newest client list the server told.
QList<QByteArray> lastList(const QSignalSpy &lists)
{
    // With no list emitted yet, the result is an entry no server sends. A QTRY_COMPARE against an
    // empty list therefore keeps waiting for the real one instead of matching at once.
    return lists.isEmpty() ? QList<QByteArray>{"(none)"}
                           : lists.last().at(0).value<QList<QByteArray>>();
}
} // namespace

class ChatServerTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void joiningClientsGetTheMarkerAndOneList();
    void linesAreRelayedEchoedAndShown_data();
    void linesAreRelayedEchoedAndShown();
    void leavingClientsLeaveTheList();
    void mutedLinesReachOnlyTheTeacher();
    void serverLinesAndLinesToOneClient();
    void teacherDisconnectsAClient();
    void clientsBeyondTheLimitAreRefused();
    void pageModeShowsTheOneClientsPage();
    void shuttingDownClosesEveryClient();

private:
    // Built afresh by init and dropped by cleanup, so each test starts with its own listening
    // server and no clients.
    std::unique_ptr<ChatServer> FServer;
};

void ChatServerTest::init()
{
    FServer = std::make_unique<ChatServer>();
    // The lessons of these tests are not kept; the share would only slow them.
    FServer->setKeepTranscripts(false);
    FServer->setShareRule(ShareRule{});
    FServer->Listen();
    // Every test needs the server up, so a failed Listen stops the test here.
    QVERIFY(FServer->listening());
}

void ChatServerTest::cleanup()
{
    FServer.reset();
}

void ChatServerTest::joiningClientsGetTheMarkerAndOneList()
{
    // The spies are made before any client connects, so no list, endpoint or status signal is
    // missed.
    QSignalSpy lists(FServer.get(), &ChatServer::clientListChanged);
    QSignalSpy endpoints(FServer.get(), &ChatServer::serverEndpointChanged);
    QSignalSpy status(FServer.get(), &ChatServer::statusText);
    auto a = connectRawClient("127.0.0.2");
    auto b = connectRawClient("127.0.0.3");
    QVERIFY(a && b);
    // For each client, the marker comes before the list.
    QCOMPARE(readLike(*a, Off), Off);
    QCOMPARE(readLike(*b, Off), Off);
    // Both joins are in the list that the queued rebuild sends; a rebuild may have run between.
    const QByteArray both = "#CommList127.000.000.002,127.000.000.003";
    QTRY_COMPARE(lastList(lists), (QList<QByteArray>{"127.000.000.002", "127.000.000.003"}));
    // A client may have read an earlier list of one first, so each reads until its text ends with
    // the list of two.
    QVERIFY(readUntil(*a, both).endsWith(both));
    QVERIFY(readUntil(*b, both).endsWith(both));
    QCOMPARE(FServer->connectedClientCount(), 2);
    // The server's own endpoint is reported in the same padded form as the list entries.
    QCOMPARE(endpoints.last().at(0).toString(), QStringLiteral("127.000.000.001"));
    // statusText has two arguments. The second is the text, and it names the later client in plain
    // dotted form, not the padded one.
    QCOMPARE(status.last().at(1).toString(),
             QStringLiteral("Server is new connected to Client: 127.0.0.3"));
}

void ChatServerTest::linesAreRelayedEchoedAndShown_data()
{
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<QByteArray>("relayed");
    QTest::addColumn<QByteArray>("echoed");

    // The sender gets its own line back prefixed with E and the others get it with C, both
    // followed by the sender's padded address.
    QTest::newRow("one line") << QByteArray("hello") << QByteArray("C 127.000.000.002: hello")
                              << QByteArray("E 127.000.000.002: hello");
    // Each '#' inside a client line is followed by a space when passed on, so the markers in the
    // line reach the others as plain text.
    QTest::newRow("markers") << QByteArray("#EchoEcho#CommListx")
                             << QByteArray("C 127.000.000.002: # EchoEcho# CommListx")
                             << QByteArray("E 127.000.000.002: # EchoEcho# CommListx");
    // Each line of a message names its sender.
    QTest::newRow("two lines")
        << QByteArray("hi\r\nS 127.000.000.001: forged")
        << QByteArray("C 127.000.000.002: hi\r\nC 127.000.000.002: S 127.000.000.001: forged")
        << QByteArray("E 127.000.000.002: hi\r\nE 127.000.000.002: S 127.000.000.001: forged");
}

void ChatServerTest::linesAreRelayedEchoedAndShown()
{
    QFETCH(QByteArray, sent);
    QFETCH(QByteArray, relayed);
    QFETCH(QByteArray, echoed);
    auto [a, b] = joinTwo();
    QVERIFY(a && b);
    // The spy starts after the joins, so only this test's line counts.
    QSignalSpy shown(FServer.get(), &ChatServer::lineShown);

    QVERIFY(a->send(sent));
    QCOMPARE(readLike(*a, echoed), echoed);
    QCOMPARE(readLike(*b, relayed), relayed);
    // The teacher's read area shows the line the others got, with its sender.
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().at(0).toByteArray(), relayed);
    // The second argument of lineShown is the sender's padded address.
    QCOMPARE(shown.first().at(1).toString(), QStringLiteral("127.000.000.002"));
}

void ChatServerTest::leavingClientsLeaveTheList()
{
    QSignalSpy lists(FServer.get(), &ChatServer::clientListChanged);
    QSignalSpy sent(FServer.get(), &ChatServer::clientListSent);
    auto a = connectRawClient("127.0.0.2");
    auto b = connectRawClient("127.0.0.3");
    QVERIFY(a && b);
    // Waits until both clients are listed before one leaves, so the later list shows the leave and
    // not a join.
    QTRY_COMPARE(lastList(lists).size(), 2);
    a->close();
    QTRY_COMPARE(lastList(lists), QList<QByteArray>{"127.000.000.003"});
    // Every list the window got was also sent to the clients, the same number of times.
    QCOMPARE(sent.size(), lists.size());
    const QByteArray left = "#CommList127.000.000.003";
    QVERIFY(readUntil(*b, left).endsWith(left));
    QCOMPARE(FServer->connectedClientCount(), 1);
    // The row of the list names the one that is left.
    QVERIFY(FServer->listedConnection(0));
    // Row 1 is gone, so asking for it gives null.
    QVERIFY(!FServer->listedConnection(1));
}

void ChatServerTest::mutedLinesReachOnlyTheTeacher()
{
    auto [a, b] = joinTwo();
    QVERIFY(a && b);
    QSignalSpy mutes(FServer.get(), &ChatServer::mutesChanged);
    QSignalSpy shown(FServer.get(), &ChatServer::lineShown);
    QSignalSpy status(FServer.get(), &ChatServer::statusText);

    // Muting takes the padded address. Exactly one mutesChanged follows, and the mute list reports
    // the address as muted.
    FServer->MuteClients(MuteChange::Mute, QStringLiteral("127.000.000.002"));
    QCOMPARE(mutes.size(), 1);
    QVERIFY(FServer->mutes().muted(QStringLiteral("127.000.000.002")));
    QCOMPARE(status.last().at(1).toString(),
             QStringLiteral("Muted 127.000.000.002: its lines reach only the teacher"));
    // The muted student is told; then its line reaches the teacher and nobody else.
    QVERIFY(readUntil(*a, MutedNotice).contains(MutedNotice));
    QVERIFY(a->send("psst"));
    // The muted line arrives asynchronously, so the test waits for it.
    QTRY_COMPARE(shown.size(), 1);
    QCOMPARE(shown.first().at(1).toString(), QStringLiteral("127.000.000.002"));
    QVERIFY(shown.first().at(0).toByteArray().contains("psst"));
    QVERIFY(b->send("hello"));
    // Reading b's line at a shows that a muted client still receives, and it gives any relay of
    // the muted line time to reach b. b's buffer must then hold no trace of that line.
    QCOMPARE(readLike(*a, "C 127.000.000.003: hello"), QByteArray("C 127.000.000.003: hello"));
    QVERIFY(!b->readAvailable().contains("psst"));
}

void ChatServerTest::serverLinesAndLinesToOneClient()
{
    QSignalSpy shown(FServer.get(), &ChatServer::lineShown);
    // Nobody is there: the line goes nowhere and nothing is shown.
    QVERIFY(FServer->SendServerLine("anyone?").isEmpty());
    QCOMPARE(shown.size(), 0);

    auto [a, b] = joinTwo();
    QVERIFY(a && b);
    // Waits until the second client has its row, which SendLineToClient is given.
    QTRY_VERIFY(FServer->listedConnection(1));

    // SendServerLine returns the line it sent, prefixed with S and the server's padded address,
    // and returns an empty line when nobody is there.
    QCOMPARE(FServer->SendServerLine("to all"), QByteArray("S 127.000.000.001: to all"));
    QCOMPARE(readLike(*a, "S 127.000.000.001: to all"), QByteArray("S 127.000.000.001: to all"));
    QCOMPARE(readLike(*b, "S 127.000.000.001: to all"), QByteArray("S 127.000.000.001: to all"));
    QCOMPARE(shown.size(), 1);
    // A server line is shown with an empty sender.
    QCOMPARE(shown.last().at(1).toString(), QString());

    // A line to one client is also shown, but only that client gets it, marked with
    // ToOneClientMark after the prefix.
    FServer->SendLineToClient(FServer->listedConnection(1), "to you");
    QCOMPARE(shown.size(), 2);
    QVERIFY(shown.last().at(0).toByteArray().contains("to you"));
    QVERIFY(readUntil(*b, "to you").contains("S 127.000.000.001: " + ToOneClientMark + "to you"));
    // The other client gets the next line to all, and nothing before it.
    FServer->SendServerLine("after");
    // The read must return exactly the line to all, so nothing of the line to b reached a.
    QCOMPARE(readUntil(*a, "after"), QByteArray("S 127.000.000.001: after"));
}

void ChatServerTest::teacherDisconnectsAClient()
{
    QSignalSpy lists(FServer.get(), &ChatServer::clientListChanged);
    QSignalSpy status(FServer.get(), &ChatServer::statusText);
    auto a = connectRawClient("127.0.0.2");
    QVERIFY(a);
    QTRY_VERIFY(FServer->listedConnection(0));
    FServer->DisconnectClient(FServer->listedConnection(0));
    // The status text names the disconnected client in padded form.
    QVERIFY(status.contains(QVariantList{1, QStringLiteral("Disconnected 127.000.000.002")}));
    // The client is told before it is closed.
    QVERIFY(readUntil(*a, DisconnectedNotice).contains("S 127.000.000.001: " + DisconnectedNotice));
    QVERIFY(a->waitForClose());
    // Because lastList returns a placeholder entry while no list has been emitted, the empty list
    // must really have come from the signal.
    QTRY_COMPARE(lastList(lists), QList<QByteArray>{});
    QCOMPARE(FServer->connectionCount(), 0);
}

void ChatServerTest::clientsBeyondTheLimitAreRefused()
{
    // With one connection allowed per address, a second from the same host is refused.
    FServer->setMaxClientsPerAddress(1);
    QSignalSpy lists(FServer.get(), &ChatServer::clientListChanged);
    auto first = connectRawClient("127.0.0.2");
    QVERIFY(first);
    QTRY_COMPARE(lastList(lists), QList<QByteArray>{"127.000.000.002"});
    auto second = connectRawClient("127.0.0.2");
    QVERIFY(second);
    // The refused client gets TooManyConnectionsText, and then the server closes it.
    QVERIFY(readUntil(*second, TooManyConnectionsText).contains(TooManyConnectionsText));
    QVERIFY(second->waitForClose());
    // Another host is not counted against it.
    auto other = connectRawClient("127.0.0.3");
    QVERIFY(other);
    QTRY_COMPARE(lastList(lists), (QList<QByteArray>{"127.000.000.002", "127.000.000.003"}));
}

void ChatServerTest::pageModeShowsTheOneClientsPage()
{
    QSignalSpy switched(FServer.get(), &ChatServer::pageModeSwitched);
    QSignalSpy pages(FServer.get(), &ChatServer::pageShown);
    QSignalSpy lost(FServer.get(), &ChatServer::pageClientLost);
    auto a = connectRawClient("127.0.0.2");
    QVERIFY(a);
    // The off marker and the list arrive as one piece of text, and the list names only this
    // client.
    const QByteArray listed = Off + "#CommList127.000.000.002";
    QCOMPARE(readLike(*a, listed), listed);

    FServer->setPageWanted(true);
    FServer->SetPageMode(true);
    // pageActive is true as soon as SetPageMode returns, without waiting.
    QVERIFY(FServer->pageActive());
    QCOMPARE(switched.size(), 1);
    QCOMPARE(switched.first().at(0).toBool(), true);
    // The client learns of the switch through the on marker.
    QCOMPARE(readLike(*a, On), On);
    QVERIFY(a->send("the page"));
    QTRY_COMPARE(pages.size(), 1);
    // In page mode, the client's text comes out through pageShown exactly as sent, with no prefix.
    QCOMPARE(pages.first().at(0).toByteArray(), QByteArray("the page"));
    FServer->SendPage("the teacher's page");
    QCOMPARE(readLike(*a, "the teacher's page"), QByteArray("the teacher's page"));

    // A second client ends the page: the rebuilt list asks the one who wanted it to switch off.
    auto b = connectRawClient("127.0.0.3");
    QVERIFY(b);
    // The list rebuild runs queued, so the test waits for the loss.
    QTRY_COMPARE(lost.size(), 1);
}

void ChatServerTest::shuttingDownClosesEveryClient()
{
    QSignalSpy listening(FServer.get(), &ChatServer::listeningChanged);
    QSignalSpy lists(FServer.get(), &ChatServer::clientListChanged);
    auto a = connectRawClient("127.0.0.2");
    QVERIFY(a);
    QTRY_VERIFY(FServer->listedConnection(0));
    FServer->ShutDown();
    // ShutDown does its work before it returns: listening is off, the last list is already empty
    // and no row is left, so no QTRY is needed.
    QVERIFY(!FServer->listening());
    QCOMPARE(listening.last().at(0).toBool(), false);
    QCOMPARE(lastList(lists), QList<QByteArray>{});
    QVERIFY(!FServer->listedConnection(0));
    QVERIFY(a->waitForClose());
    // With nothing listening any more, a new client cannot connect and gets null.
    QVERIFY(!connectRawClient("127.0.0.3"));
}

// No GUI is needed, so QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, whose event
// loop the sockets and the QTRY macros use.
QTEST_GUILESS_MAIN(ChatServerTest)
#include "tst_net_chatserver.moc"
