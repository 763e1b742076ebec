// SPDX-License-Identifier: GPL-3.0-or-later
// A server window on the chat port with raw clients bound to 127.0.0.2, 127.0.0.3, ...:
// the markers, client lists, relay lines, page mode, leaving clients, resets and errors.

#include "tests/support/chatwindow/ChatWindowAccess.h"
#include "tests/support/chatwindow/NetFixture.h"
#include "tests/support/chatwindow/WindowTest.h"
#include "tests/support/net/SocketConnectionAccess.h"
#include "tests/support/widgets/ModalDriver.h"

#include "net/ServerSocket.h"
#include "protocol/AddressLimit.h"
#include "res/ChatAni.h"
#include "settings/SettingsFile.h"
#include "widgets/MenuItem.h"
#include "widgets/MessageBoxes.h"
#include "widgets/Panel.h"
#include "widgets/PanelStatusBar.h"
#include "widgets/SpeedButton.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <poll.h>
#include <sys/socket.h>
#include <vector>

namespace {
QString lastLine(const QPlainTextEdit *memo)
{
    return memo->toPlainText().section(QLatin1Char('\n'), -1);
}

const QByteArray Off = "#EchoOfOf";
const QByteArray On = "#EchoEcho";

// Clients on 127.0.0.2 and 127.0.0.3, connected in this order, with what the server sent them
// on connecting read (unread bytes would turn a close into a reset).
std::pair<std::unique_ptr<RawClient>, std::unique_ptr<RawClient>> connectTwoClients()
{
    auto a = connectRawClient("127.0.0.2");
    auto b = connectRawClient("127.0.0.3");
    if (!a || !b)
        return {};
    readLike(*a, Off + "#CommList127.000.000.002" + "#CommList127.000.000.002,127.000.000.003");
    readLike(*b, Off + "#CommList127.000.000.002,127.000.000.003");
    return {std::move(a), std::move(b)};
}
} // namespace

class ServerTest : public WindowTest
{
    Q_OBJECT

public:
    ServerTest() : WindowTest(ProgramKind::ServerOnly, QStringLiteral("Tarquand")) {}

private slots:
    void connectingClientsGetMarkerAndList();
    void linesAreRelayedWithEcho();
    void sameRemotePortOnAnotherHostGetsTheRelayedLine();
    void serverLinesCarryTheAddressEachClientReached();
    void everyByteIsRelayedUntouched();
    void pageModeWithOneClient();
    void aStreamingStudentIsSlowedNotCutOff();
    void pageModeIsNeverSlowed();
    void secondClientForcesPageModeOff();
    void leavingClientsAreDroppedFromTheList();
    void stoppingClosesEveryClient();
    void resetClientLeavesAtOnce();
    void listShrinkingDuringAnErrorBoxIsHarmless();
    void connectionErrorsWhileABoxIsOpenAreCounted();
    void aConnectStormIsTakenWholeWithOneList();
    void takenPortIsReported();
    void listenAnimationRunsThroughTheStrip();

protected:
    void prepare() override;
};

void ServerTest::prepare()
{
    QTRY_VERIFY(inside(window()).ServSock()->active());
}

void ServerTest::connectingClientsGetMarkerAndList()
{
    clickMenu(inside(window()).MePageEn());
    auto a = connectRawClient("127.0.0.2");
    QVERIFY(a);
    QCOMPARE(readLike(*a, Off + "#CommList127.000.000.002"), Off + "#CommList127.000.000.002");
    QCOMPARE(listed(inside(window()).LiBxClie()), QStringList{"127.000.000.002"});
    QCOMPARE(inside(window()).LaServer()->text(), QStringLiteral("127.000.000.001"));
    QVERIFY(inside(window()).MePageDo()->isEnabled());
    QCOMPARE(inside(window()).StatusBar()->panelText(1),
             QStringLiteral(" Server is new connected to Client: 127.0.0.2"));

    auto b = connectRawClient("127.0.0.3");
    QVERIFY(b);
    const QByteArray both = "#CommList127.000.000.002,127.000.000.003";
    QCOMPARE(readLike(*b, Off + both), Off + both);
    QCOMPARE(readLike(*a, both), both);
    QCOMPARE(listed(inside(window()).LiBxClie()),
             (QStringList{"127.000.000.002", "127.000.000.003"}));
    QVERIFY(!inside(window()).MePageDo()->isEnabled());
}

void ServerTest::linesAreRelayedWithEcho()
{
    auto [a, b] = connectTwoClients();
    QVERIFY(a && b);

    QVERIFY(a->send("hello"));
    QCOMPARE(readLike(*a, "E 127.000.000.002: hello"), QByteArray("E 127.000.000.002: hello"));
    QCOMPARE(readLike(*b, "C 127.000.000.002: hello"), QByteArray("C 127.000.000.002: hello"));
    // The server shows the C line, also in its hidden read area.
    QVERIFY(inside(window()).PaReadIn()->isHidden());
    QCOMPARE(lastLine(inside(window()).MoRead()), QStringLiteral("C 127.000.000.002: hello"));

    // Marker words inside a message travel with a blank after the "#".
    QVERIFY(b->send("#EchoEcho#CommListx"));
    QCOMPARE(readLike(*a, "C 127.000.000.003: # EchoEcho# CommListx"),
             QByteArray("C 127.000.000.003: # EchoEcho# CommListx"));

    // Each line of a message names its sender, everywhere it is shown.
    QVERIFY(b->send("hi\r\nS 127.000.000.001: forged"));
    const QByteArray lines =
        "C 127.000.000.003: hi\r\nC 127.000.000.003: S 127.000.000.001: forged";
    QCOMPARE(readLike(*a, lines), lines);
    QTRY_COMPARE(lastLine(inside(window()).MoRead()),
                 QStringLiteral("C 127.000.000.003: S 127.000.000.001: forged"));
}

void ServerTest::sameRemotePortOnAnotherHostGetsTheRelayedLine()
{
    auto a = connectRawClient("127.0.0.2");
    QVERIFY(a);
    auto c = connectRawClient("127.0.0.3", a->localPort());
    QVERIFY(c);
    readLike(*a, Off + "#CommList127.000.000.002" + "#CommList127.000.000.002,127.000.000.003");
    readLike(*c, Off + "#CommList127.000.000.002,127.000.000.003");
    // Only the connection the line came from gets the echo.
    QVERIFY(a->send("x"));
    QCOMPARE(readLike(*a, "E 127.000.000.002: x"), QByteArray("E 127.000.000.002: x"));
    QCOMPARE(readLike(*c, "C 127.000.000.002: x"), QByteArray("C 127.000.000.002: x"));
    QVERIFY(c->send("y"));
    QCOMPARE(readLike(*c, "E 127.000.000.003: y"), QByteArray("E 127.000.000.003: y"));
    QCOMPARE(readLike(*a, "C 127.000.000.003: y"), QByteArray("C 127.000.000.003: y"));
}

void ServerTest::serverLinesCarryTheAddressEachClientReached()
{
    // Without a client the operator's line goes nowhere and is not shown.
    QTest::keyClicks(inside(window()).MoWrit(), QStringLiteral("alone"));
    QTest::keyClick(inside(window()).MoWrit(), Qt::Key_Return);
    QVERIFY(inside(window()).MoRead()->toPlainText().isEmpty());

    auto a = connectRawClient("127.0.0.2");
    QVERIFY(a);
    auto b = std::make_unique<RawClient>("127.0.0.3");
    QVERIFY(b->connectTo(1024, "127.0.0.5"));
    readLike(*a, Off + "#CommList127.000.000.002" + "#CommList127.000.000.002,127.000.000.003");
    readLike(*b, Off + "#CommList127.000.000.002,127.000.000.003");

    inside(window()).MoWrit()->clear();
    QTest::keyClicks(inside(window()).MoWrit(), QStringLiteral("news"));
    QTest::keyClick(inside(window()).MoWrit(), Qt::Key_Return);
    QCOMPARE(readLike(*a, "S 127.000.000.001: news"), QByteArray("S 127.000.000.001: news"));
    QCOMPARE(readLike(*b, "S 127.000.000.005: news"), QByteArray("S 127.000.000.005: news"));
    QCOMPARE(inside(window()).MoRead()->toPlainText(), QStringLiteral("S 127.000.000.005: news"));

    // An empty line still makes server lines, with an empty text part.
    inside(window()).MoWrit()->clear();
    QTest::keyClick(inside(window()).MoWrit(), Qt::Key_Return);
    QCOMPARE(readLike(*a, "S 127.000.000.001: "), QByteArray("S 127.000.000.001: "));
}

void ServerTest::everyByteIsRelayedUntouched()
{
    auto a = connectRawClient("127.0.0.2");
    auto b = connectRawClient("127.0.0.3");
    QVERIFY(a && b);
    readLike(*b, Off + "#CommList127.000.000.002,127.000.000.003");
    // Line breaks are the one exception: each is followed by the sender again.
    QByteArray bytes;
    for (int value = 1; value <= 255; ++value) {
        if (value != '\r' && value != '\n')
            bytes.append(char(value));
    }
    QVERIFY(a->send(bytes));
    const QByteArray expected = "C 127.000.000.002: " + bytes;
    QCOMPARE(readLike(*b, expected), expected);
}

void ServerTest::pageModeWithOneClient()
{
    clickMenu(inside(window()).MePageEn());
    QVERIFY(inside(window()).MePageDo()->isVisible());
    auto a = connectRawClient("127.0.0.2");
    QVERIFY(a);
    readLike(*a, Off + "#CommList127.000.000.002");
    QTRY_VERIFY(inside(window()).MePageDo()->isEnabled());

    clickMenu(inside(window()).MePageDo());
    QVERIFY(inside(window()).pageActive());
    QCOMPARE(inside(window()).LaTitl()->text(), QStringLiteral("Page-Server"));
    QCOMPARE(inside(window()).MePageDo()->text(), QStringLiteral("&Page-Off"));
    QCOMPARE(inside(window()).StatusBar()->panelText(1), QStringLiteral(" Page"));
    QCOMPARE(readLike(*a, On), On);

    // Each change of the write area sends the whole text; Enter sends no line of its own.
    QTest::keyClicks(inside(window()).MoWrit(), QStringLiteral("ab"));
    QTest::keyClick(inside(window()).MoWrit(), Qt::Key_Return);
    QCOMPARE(readLike(*a, "aab"
                          "ab\r\n"),
             QByteArray("aab"
                        "ab\r\n"));

    // The client's page replaces the server's read area.
    QVERIFY(a->send("one\r\ntwo\r\n"));
    QTRY_COMPARE(inside(window()).MoRead()->toPlainText(), QStringLiteral("one\ntwo\n"));
    QCOMPARE(inside(window()).MoRead()->textCursor().position(), 7);

    clickMenu(inside(window()).MePageDo());
    QVERIFY(!inside(window()).pageActive());
    QCOMPARE(readLike(*a, Off), Off);
}

void ServerTest::aStreamingStudentIsSlowedNotCutOff()
{
    auto streamer = connectRawClient("127.0.0.2");
    auto reader = connectRawClient("127.0.0.3");
    QVERIFY(streamer && reader);
    readLike(*reader, Off + "#CommList127.000.000.002,127.000.000.003");
    // Far beyond the burst of bytes in one go: the rest waits in the streamer's own buffers.
    QByteArray sent;
    for (int i = 0; sent.size() < 3 * DefaultShareRule.burstBytes; ++i)
        sent += QByteArray::number(i) + ';';
    QVERIFY(streamer->send(sent, 30000));
    QByteArray received;
    QDeadlineTimer deadline(60000);
    while (relayedBytes(received, "C 127.000.000.002: ").size() < sent.size() &&
           !deadline.hasExpired()) {
        streamer->readAvailable();
        received += reader->read(1, 100);
        received += reader->readAvailable();
    }
    QVERIFY(relayedBytes(received, "C 127.000.000.002: ") == sent);
    // The teacher is told; the class is not, and the streamer is still in the lesson.
    QCOMPARE(inside(window()).StatusBar()->panelText(1),
             QLatin1Char(' ') + slowedSenderText(QStringLiteral("127.0.0.2")));
    QVERIFY(!received.contains("faster"));
    QCOMPARE(inside(window()).LiBxClie()->count(), 2);
}

void ServerTest::pageModeIsNeverSlowed()
{
    clickMenu(inside(window()).MePageEn());
    auto a = connectRawClient("127.0.0.2");
    QVERIFY(a);
    readLike(*a, Off + "#CommList127.000.000.002");
    QTRY_VERIFY(inside(window()).MePageDo()->isEnabled());
    clickMenu(inside(window()).MePageDo());
    QCOMPARE(readLike(*a, On), On);
    int slowed = 0;
    inside(window()).ServSock()->onClientSlowed = [&](SocketConnection *) { ++slowed; };
    // Every key of a student in page mode sends the whole page: far more than the burst of
    // lines, each shown as it comes.
    QByteArray page;
    for (int key = 0; key < 2 * DefaultShareRule.burstLines; ++key) {
        page += char('a' + key % 26);
        QVERIFY(a->send(page));
        QTRY_COMPARE(inside(window()).MoRead()->toPlainText(), QString::fromLatin1(page));
    }
    QCOMPARE(slowed, 0);
}

void ServerTest::secondClientForcesPageModeOff()
{
    clickMenu(inside(window()).MePageEn());
    auto a = connectRawClient("127.0.0.2");
    QVERIFY(a);
    readLike(*a, Off + "#CommList127.000.000.002");
    QTRY_VERIFY(inside(window()).MePageDo()->isEnabled());
    clickMenu(inside(window()).MePageDo());
    QCOMPARE(readLike(*a, On), On);

    auto b = connectRawClient("127.0.0.3");
    QVERIFY(b);
    const QByteArray list = "#CommList127.000.000.002,127.000.000.003";
    QCOMPARE(readLike(*b, On + Off + list), On + Off + list);
    QCOMPARE(readLike(*a, Off + list), Off + list);
    QVERIFY(!inside(window()).pageActive());
    QVERIFY(!inside(window()).pageWanted());
    QVERIFY(!inside(window()).MePageDo()->isEnabled());
    QCOMPARE(inside(window()).StatusBar()->panelText(0), QStringLiteral(" "));
    QCOMPARE(inside(window()).StatusBar()->panelText(1), QStringLiteral(" Page"));
}

void ServerTest::leavingClientsAreDroppedFromTheList()
{
    auto [a, b] = connectTwoClients();
    QVERIFY(a && b);
    clickMenu(inside(window()).MePageEn());
    b->close();
    QCOMPARE(readLike(*a, "#CommList127.000.000.002"), QByteArray("#CommList127.000.000.002"));
    QCOMPARE(boxes().boxes.size(), 0);
    QCOMPARE(listed(inside(window()).LiBxClie()), QStringList{"127.000.000.002"});
    QCOMPARE(inside(window()).StatusBar()->panelText(1),
             QStringLiteral(" Server is disconnected from Client: 127.0.0.3"));
    QVERIFY(inside(window()).MePageDo()->isEnabled());

    a->close();
    QTRY_COMPARE(inside(window()).LiBxClie()->count(), 0);
    QVERIFY(inside(window()).LaServer()->text().isEmpty());
    QVERIFY(!inside(window()).MePageDo()->isEnabled());
    QTRY_COMPARE(inside(window()).ServSock()->connectionCount(), 0);
}

void ServerTest::stoppingClosesEveryClient()
{
    auto a = connectRawClient("127.0.0.2");
    auto b = connectRawClient("127.0.0.3");
    QVERIFY(a && b);
    readLike(*b, Off + "#CommList127.000.000.002,127.000.000.003");
    clickMenu(inside(window()).MeShutDn());
    QVERIFY(!inside(window()).ServSock()->active());
    QCOMPARE(inside(window()).LiBxClie()->count(), 0);
    QCOMPARE(inside(window()).StatusBar()->panelText(0), QStringLiteral(" "));
    QCOMPARE(inside(window()).StatusBar()->panelText(1), QStringLiteral(" "));
    QVERIFY(inside(window()).MeListen()->isEnabled());
    QVERIFY(!inside(window()).MeShutDn()->isEnabled());
    QVERIFY(a->waitForClose());
    QVERIFY(b->waitForClose());
    // No disconnect texts: listening stopped without disconnect events.
    QCOMPARE(inside(window()).StatusBar()->panelText(1), QStringLiteral(" "));
}

void ServerTest::resetClientLeavesAtOnce()
{
    auto a = connectRawClient("127.0.0.2");
    auto b = connectRawClient("127.0.0.3");
    QVERIFY(a && b);
    readLike(*b, Off + "#CommList127.000.000.002,127.000.000.003");
    // While the error's box is open the error is on the status bar and the client still
    // listed; it leaves once the box is closed.
    setBoxesAnswerThemselves(false);
    QString statusWithBox;
    int listedWithBox = -1;
    ModalDriver::whenModal([&](QWidget *box) {
        statusWithBox = inside(window()).StatusBar()->panelText(1);
        listedWithBox = inside(window()).LiBxClie()->count();
        ModalDriver::pressKey(box, Qt::Key_Return);
    });
    a->reset();
    QTRY_COMPARE(boxes().boxes.size(), 1);
    QCOMPARE(boxes().boxes.front().first, BoxKind::Message);
    QCOMPARE(boxes().boxes.front().second, QStringLiteral("Connection reset by peer"));
    QTRY_VERIFY(!statusWithBox.isEmpty());
    QCOMPARE(statusWithBox, QStringLiteral(" Server-Error connecting to Client: 127.0.0.2"));
    QCOMPARE(listedWithBox, 2);
    QTRY_COMPARE(inside(window()).LiBxClie()->count(), 1);
    QCOMPARE(inside(window()).StatusBar()->panelText(1),
             QStringLiteral(" Server is disconnected from Client: 127.0.0.2"));
    QCOMPARE(readLike(*b, "#CommList127.000.000.003"), QByteArray("#CommList127.000.000.003"));
    QTRY_COMPARE(inside(window()).ServSock()->connectionCount(), 1);
    QCOMPARE(boxes().boxes.size(), 1);
}

void ServerTest::listShrinkingDuringAnErrorBoxIsHarmless()
{
    auto a = connectRawClient("127.0.0.2");
    auto b = connectRawClient("127.0.0.3");
    auto c = connectRawClient("127.0.0.4");
    QVERIFY(a && b && c);
    const QByteArray all = "#CommList127.000.000.002,127.000.000.003,127.000.000.004";
    readLike(*a,
             Off + "#CommList127.000.000.002" + "#CommList127.000.000.002,127.000.000.003" + all);
    readLike(*c, Off + all);
    // The server has not yet handled b's reset when the marker loop sends to it: that send
    // fails and shows a real box; while it is open, a client before it in the list leaves and
    // is discarded.
    b->reset();
    pollfd reset{SocketConnectionAccess::descriptor(*inside(window()).ServSock()->connection(1)),
                 POLLIN, 0};
    QCOMPARE(::poll(&reset, 1, RawClient::DefaultWaitMs), 1);
    setBoxesAnswerThemselves(false);
    bool discarded = false;
    ModalDriver::whenModal([&](QWidget *box) {
        readLike(*a, Off);
        a->close();
        discarded =
            QTest::qWaitFor([this] { return inside(window()).ServSock()->connectionCount() <= 2; });
        ModalDriver::pressKey(box, Qt::Key_Return);
    });
    inside(window()).SetPageMode(false);
    QVERIFY(discarded);
    QCOMPARE(boxes().boxes.size(), 1);
    // A leaver's unread list may still turn into an error: its box answers itself.
    setBoxesAnswerThemselves(true);
    QTRY_COMPARE(inside(window()).LiBxClie()->count(), 1);
    QTRY_COMPARE(inside(window()).ServSock()->connectionCount(), 1);
    // The client after the failed one still gets its marker, and a list of itself alone.
    const QByteArray alone = "#CommList127.000.000.004";
    QByteArray seen;
    for (int i = 0; i < 100 && !(seen.contains(Off) && seen.contains(alone)); ++i)
        seen += c->read(1, 100) + c->readAvailable();
    QVERIFY2(seen.contains(Off) && seen.contains(alone), seen.constData());
}

void ServerTest::connectionErrorsWhileABoxIsOpenAreCounted()
{
    std::vector<std::unique_ptr<RawClient>> clients;
    for (const char *host : {"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5"}) {
        clients.push_back(connectRawClient(host));
        QVERIFY(clients.back());
    }
    QTRY_COMPARE(inside(window()).LiBxClie()->count(), 4);

    setBoxesAnswerThemselves(false);
    QString statusWhileOpen;
    bool secondBox = false;
    ModalDriver::whenModal([&](QWidget *box) {
        clients[1]->reset();
        clients[2]->reset();
        [[maybe_unused]] const bool counted = QTest::qWaitFor([&] {
            return inside(window()).StatusBar()->panelText(1).endsWith(
                QStringLiteral("more errors since)"));
        });
        statusWhileOpen = inside(window()).StatusBar()->panelText(1);
        secondBox = QApplication::activeModalWidget() != box;
        ModalDriver::pressKey(box, Qt::Key_Return);
    });
    clients[0]->reset();
    QTRY_VERIFY(!statusWhileOpen.isEmpty());
    QVERIFY2(statusWhileOpen.endsWith(QStringLiteral(" (2 more errors since)")),
             qPrintable(statusWhileOpen));
    QVERIFY(!secondBox);
    QCOMPARE(boxes().boxes.size(), 1);

    // Once the box is closed, the next error has its box again, and its client leaves
    // without a count behind it.
    setBoxesAnswerThemselves(true);
    clients[3]->reset();
    QTRY_COMPARE(boxes().boxes.size(), 2);
    QCOMPARE(inside(window()).StatusBar()->panelText(1),
             QStringLiteral(" Server is disconnected from Client: 127.0.0.5"));
    QTRY_COMPARE(inside(window()).LiBxClie()->count(), 0);
}

void ServerTest::aConnectStormIsTakenWholeWithOneList()
{
    // The clients connect while the server handles no event: the system completes their
    // connections into the listener's queue, which must hold the whole class.
    constexpr int Count = 40;
    std::vector<std::unique_ptr<RawClient>> clients;
    QStringList entries;
    for (int i = 1; i <= Count; ++i) {
        const QByteArray host = "127.0.1." + QByteArray::number(i);
        clients.push_back(std::make_unique<RawClient>(host));
        QVERIFY(clients.back()->startConnect(1024));
        entries.append(QStringLiteral("127.000.001.%1").arg(i, 3, 10, QLatin1Char('0')));
    }
    for (const auto &client : clients) {
        pollfd connecting{client->descriptor(), POLLOUT, 0};
        QCOMPARE(::poll(&connecting, 1, 2000), 1);
        int code = -1;
        socklen_t length = sizeof code;
        ::getsockopt(client->descriptor(), SOL_SOCKET, SO_ERROR, &code, &length);
        QCOMPARE(code, 0);
    }

    // Taken in one go, they share one client list.
    const QByteArray list = "#CommList" + entries.join(QLatin1Char(',')).toLatin1();
    for (const auto &client : clients)
        QCOMPARE(readLike(*client, Off + list), Off + list);
    settle(200);
    QCOMPARE(clients.front()->readAvailable(), QByteArray());
    QCOMPARE(listed(inside(window()).LiBxClie()), entries);
}

void ServerTest::takenPortIsReported()
{
    clickMenu(inside(window()).MeShutDn());
    RawListener holder(1024, "0.0.0.0");
    QVERIFY(holder.isListening());
    clickMenu(inside(window()).MeListen());
    QVERIFY(!inside(window()).ServSock()->active());
    QCOMPARE(boxes().boxes.size(), 1);
    QCOMPARE(boxes().boxes.front().first, BoxKind::Error);
    QCOMPARE(boxes().boxes.front().second,
             QStringLiteral("Windows socket error: Address already in use (98), on API 'bind'"));
    // Not listening: the button and its menu twins say so.
    QVERIFY(!inside(window()).SpBuListen()->down());
    QVERIFY(inside(window()).MeListen()->isEnabled());
    QVERIFY(!inside(window()).MeShutDn()->isEnabled());
}

void ServerTest::listenAnimationRunsThroughTheStrip()
{
    const int before = inside(window()).aniFrame();
    inside(window()).TimerTimer(nullptr);
    QCOMPARE(inside(window()).aniFrame(), (before + 1) % 4);
    // The face is the strip's cell of the frame; stopped, the area from (25, 1), whose bottom row
    // lies below the strip.
    const auto strip = [](int x, int y, int height) {
        return AniStrip().copy(x, y, AniCellSize, height).convertToFormat(QImage::Format_ARGB32);
    };
    const auto face = [&](int height) {
        return inside(window())
            .SpBuListen()
            ->face()
            .copy(0, 0, AniCellSize, height)
            .convertToFormat(QImage::Format_ARGB32);
    };
    QCOMPARE(face(AniCellSize), strip(inside(window()).aniFrame() * AniCellSize, 0, AniCellSize));
    clickMenu(inside(window()).MeShutDn());
    QCOMPARE(face(AniCellSize - 1), strip(25, 1, AniCellSize - 1));
    const int stopped = inside(window()).aniFrame();
    clickMenu(inside(window()).MeListen());
    inside(window()).TimerTimer(nullptr);
    QCOMPARE(inside(window()).aniFrame(), (stopped + 1) % 4);
}

QTEST_MAIN(ServerTest)
#include "tst_net_server.moc"
