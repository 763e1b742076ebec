// A server window on the chat port with raw clients bound to 127.0.0.2, 127.0.0.3, ...:
// the markers, client lists, relay lines, page mode, leaving clients, resets and errors.

#include "support/ChatWindowFixture.h"
#include "support/ModalDriver.h"
#include "support/NetFixture.h"

#include "platform/MenuItem.h"
#include "platform/MessageBoxes.h"
#include "platform/Panel.h"
#include "platform/PanelStatusBar.h"
#include "platform/ServerSocket.h"
#include "platform/SpeedButton.h"
#include "res/ChatAni.h"

#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Takes the text after the last line break, so a memo without a break gives its whole text and a
// memo ending in a break gives an empty string.
QString lastLine(const QPlainTextEdit *memo)
{
    return memo->toPlainText().section(QLatin1Char('\n'), -1);
}

// The marker a client gets when page mode is off; a new client gets it before its first list.
const QByteArray Off = "#EchoOfOf";
// The marker sent to the client when page mode is switched on.
const QByteArray On = "#EchoEcho";
} // namespace

class ServerTest : public QObject
{
    Q_OBJECT

private slots:
    // Sets up the animation strip once before all tests; cleanupTestCase releases it after the
    // last one.
    void initTestCase() { ChatAniStart(); }
    void cleanupTestCase() { ChatAniEnd(); }
    void init();
    void cleanup();

    void connectingClientsGetMarkerAndList();
    void linesAreRelayedWithEcho();
    void sameRemotePortOnTwoHostsGetsEchoes();
    void serverLinesCarryTheAddressEachClientReached();
    void everyByteIsRelayedUntouched();
    void pageModeWithOneClient();
    void secondClientForcesPageModeOff();
    void leavingClientsAreDroppedFromTheList();
    void stoppingClosesEveryClient();
    void resetClientStaysListedUntilASendFails();
    void listShrinkingDuringAnErrorBoxIsHarmless();
    void takenPortIsReported();
    void listenAnimationRunsThroughTheStrip();

private:
    // Owns the started window and its box recorder; FServer points into it and is valid only
    // between init and cleanup.
    std::unique_ptr<StartedWindow> FStarted;
    TFoChat *FServer = nullptr;
};

void ServerTest::init()
{
    // Each test gets a fresh server-only window, and the wait below holds it back until the
    // listening socket is active.
    FStarted = std::make_unique<StartedWindow>(ProgramKind::ServerOnly, QStringLiteral("Tarquand"));
    FServer = FStarted->window.get();
    QTRY_VERIFY(FServer->ServSock->active());
}

void ServerTest::cleanup()
{
    FStarted.reset();
}

void ServerTest::connectingClientsGetMarkerAndList()
{
    // Page mode is allowed before any client comes, so the page item's enabled state can follow
    // the client count.
    clickMenu(FServer->MePageEn);
    auto a = connectRawClient("127.0.0.2");
    QVERIFY(a);
    QCOMPARE(readLike(*a, Off + "#CommList127.000.000.002"), Off + "#CommList127.000.000.002");
    QCOMPARE(listed(FServer->LiBxClie), QStringList{"127.000.000.002"});
    // With its first client, the label shows the server address that client reached.
    QCOMPARE(FServer->LaServer->text(), QStringLiteral("127.000.000.001"));
    QVERIFY(FServer->MePageDo->isEnabled());
    QCOMPARE(FServer->StatusBar->panelText(1),
             QStringLiteral(" Server is new connected to Client: 127.0.0.2"));

    auto b = connectRawClient("127.0.0.3");
    QVERIFY(b);
    const QByteArray both = "#CommList127.000.000.002,127.000.000.003";
    // The newcomer gets the marker and then the full list in joining order; the client already
    // there gets only the new list.
    QCOMPARE(readLike(*b, Off + both), Off + both);
    QCOMPARE(readLike(*a, both), both);
    QCOMPARE(listed(FServer->LiBxClie), (QStringList{"127.000.000.002", "127.000.000.003"}));
    // Two clients make page mode impossible, so its item is disabled.
    QVERIFY(!FServer->MePageDo->isEnabled());
}

void ServerTest::linesAreRelayedWithEcho()
{
    auto a = connectRawClient("127.0.0.2");
    auto b = connectRawClient("127.0.0.3");
    QVERIFY(a && b);
    // Reading away the markers and both lists leaves only relay lines to read later; a gets two
    // lists because it was connected when b joined.
    readLike(*a, Off + "#CommList127.000.000.002" + "#CommList127.000.000.002,127.000.000.003");
    readLike(*b, Off + "#CommList127.000.000.002,127.000.000.003");

    QVERIFY(a->send("hello"));
    // The sender gets its own line back as an E line, and every other client gets it as a C line.
    QCOMPARE(readLike(*a, "E 127.000.000.002: hello"), QByteArray("E 127.000.000.002: hello"));
    QCOMPARE(readLike(*b, "C 127.000.000.002: hello"), QByteArray("C 127.000.000.002: hello"));
    // The server shows the C line, also in its hidden read area.
    QVERIFY(FServer->PaReadIn->isHidden());
    // The server's read area takes the C line even while its panel is hidden.
    QCOMPARE(lastLine(FServer->MoRead), QStringLiteral("C 127.000.000.002: hello"));

    // Markers and list texts inside a message are relayed as text.
    QVERIFY(b->send("#EchoEcho#CommListx"));
    // Only the start of the stream marks a marker or list; inside a relayed line they stay plain
    // text.
    QCOMPARE(readLike(*a, "C 127.000.000.003: #EchoEcho#CommListx"),
             QByteArray("C 127.000.000.003: #EchoEcho#CommListx"));
}

void ServerTest::sameRemotePortOnTwoHostsGetsEchoes()
{
    auto a = connectRawClient("127.0.0.2");
    QVERIFY(a);
    // c binds the same local port as a, on another address; the test expects both of them to get
    // a's line in its E form.
    auto c = connectRawClient("127.0.0.3", a->localPort());
    QVERIFY(c);
    readLike(*a, Off + "#CommList127.000.000.002" + "#CommList127.000.000.002,127.000.000.003");
    readLike(*c, Off + "#CommList127.000.000.002,127.000.000.003");
    QVERIFY(a->send("x"));
    QCOMPARE(readLike(*a, "E 127.000.000.002: x"), QByteArray("E 127.000.000.002: x"));
    QCOMPARE(readLike(*c, "E 127.000.000.002: x"), QByteArray("E 127.000.000.002: x"));
}

void ServerTest::serverLinesCarryTheAddressEachClientReached()
{
    // Without a client the operator's line goes nowhere and is not shown.
    QTest::keyClicks(FServer->MoWrit, QStringLiteral("alone"));
    QTest::keyClick(FServer->MoWrit, Qt::Key_Return);
    // With no clients, the operator's line is neither sent nor added to the read area.
    QVERIFY(FServer->MoRead->toPlainText().isEmpty());

    auto a = connectRawClient("127.0.0.2");
    QVERIFY(a);
    auto b = std::make_unique<RawClient>("127.0.0.3");
    QVERIFY(b->connectTo(1024, "127.0.0.5"));
    readLike(*a, Off + "#CommList127.000.000.002" + "#CommList127.000.000.002,127.000.000.003");
    readLike(*b, Off + "#CommList127.000.000.002,127.000.000.003");

    // Clearing first drops any text left from the earlier line, so the new line is only "news".
    FServer->MoWrit->clear();
    QTest::keyClicks(FServer->MoWrit, QStringLiteral("news"));
    QTest::keyClick(FServer->MoWrit, Qt::Key_Return);
    QCOMPARE(readLike(*a, "S 127.000.000.001: news"), QByteArray("S 127.000.000.001: news"));
    QCOMPARE(readLike(*b, "S 127.000.000.005: news"), QByteArray("S 127.000.000.005: news"));
    // The read area ends up with one S line, the one that carries b's address.
    QCOMPARE(FServer->MoRead->toPlainText(), QStringLiteral("S 127.000.000.005: news"));

    // An empty line still makes server lines, with an empty text part.
    FServer->MoWrit->clear();
    QTest::keyClick(FServer->MoWrit, Qt::Key_Return);
    QCOMPARE(readLike(*a, "S 127.000.000.001: "), QByteArray("S 127.000.000.001: "));
}

void ServerTest::everyByteIsRelayedUntouched()
{
    auto a = connectRawClient("127.0.0.2");
    auto b = connectRawClient("127.0.0.3");
    QVERIFY(a && b);
    readLike(*b, Off + "#CommList127.000.000.002,127.000.000.003");
    QByteArray bytes;
    // Builds every byte value from 1 to 255, leaving out zero, so the relay has to pass control
    // and high bytes as they are.
    for (int value = 1; value <= 255; ++value)
        bytes.append(char(value));
    QVERIFY(a->send(bytes));
    const QByteArray expected = "C 127.000.000.002: " + bytes;
    // b gets the sender prefix followed by the 255 bytes, unchanged.
    QCOMPARE(readLike(*b, expected), expected);
}

void ServerTest::pageModeWithOneClient()
{
    clickMenu(FServer->MePageEn);
    // Enabling page mode shows the item that switches it on and off.
    QVERIFY(FServer->MePageDo->isVisible());
    auto a = connectRawClient("127.0.0.2");
    QVERIFY(a);
    readLike(*a, Off + "#CommList127.000.000.002");
    // The item is enabled only when exactly one client is connected, and it gets there once the
    // connection has been handled.
    QTRY_VERIFY(FServer->MePageDo->isEnabled());

    clickMenu(FServer->MePageDo);
    QVERIFY(FServer->pageActive());
    QCOMPARE(FServer->LaTitl->text(), QStringLiteral("Page-Server"));
    QCOMPARE(FServer->MePageDo->text(), QStringLiteral("&Page-Off"));
    QCOMPARE(FServer->StatusBar->panelText(1), QStringLiteral(" Page"));
    // Switching page mode on sends the On marker to the one client.
    QCOMPARE(readLike(*a, On), On);

    // Each change of the write area sends the whole text; Enter sends no line of its own.
    QTest::keyClicks(FServer->MoWrit, QStringLiteral("ab"));
    QTest::keyClick(FServer->MoWrit, Qt::Key_Return);
    // Typing "a" sends "a", then "ab"; Return turns the text into "ab" plus a line break, which
    // goes out as "ab\r\n", so the stream reads "a"+"ab"+"ab\r\n".
    QCOMPARE(readLike(*a, "aab"
                          "ab\r\n"),
             QByteArray("aab"
                        "ab\r\n"));

    // The client's page replaces the server's read area.
    QVERIFY(a->send("one\r\ntwo\r\n"));
    // CR LF pairs from the client become single line breaks in the read area.
    QTRY_COMPARE(FServer->MoRead->toPlainText(), QStringLiteral("one\ntwo\n"));
    // "one\ntwo\n" has 8 characters; the cursor stands at 7, right after "two".
    QCOMPARE(FServer->MoRead->textCursor().position(), 7);

    clickMenu(FServer->MePageDo);
    QVERIFY(!FServer->pageActive());
    // Switching page mode off sends the Off marker.
    QCOMPARE(readLike(*a, Off), Off);
}

void ServerTest::secondClientForcesPageModeOff()
{
    clickMenu(FServer->MePageEn);
    auto a = connectRawClient("127.0.0.2");
    QVERIFY(a);
    readLike(*a, Off + "#CommList127.000.000.002");
    QTRY_VERIFY(FServer->MePageDo->isEnabled());
    clickMenu(FServer->MePageDo);
    QCOMPARE(readLike(*a, On), On);

    auto b = connectRawClient("127.0.0.3");
    QVERIFY(b);
    const QByteArray list = "#CommList127.000.000.002,127.000.000.003";
    // b joins while page mode is on, so it gets On first; the second client then forces Off and
    // the new list.
    QCOMPARE(readLike(*b, On + Off + list), On + Off + list);
    QCOMPARE(readLike(*a, Off + list), Off + list);
    QVERIFY(!FServer->pageActive());
    // The wish for page mode is cleared too, so one client leaving does not switch it back on.
    QVERIFY(!FServer->pageWanted());
    QVERIFY(!FServer->MePageDo->isEnabled());
    // After the forced switch, the first panel is blank and the second still says Page.
    QCOMPARE(FServer->StatusBar->panelText(0), QStringLiteral(" "));
    QCOMPARE(FServer->StatusBar->panelText(1), QStringLiteral(" Page"));
}

void ServerTest::leavingClientsAreDroppedFromTheList()
{
    auto a = connectRawClient("127.0.0.2");
    auto b = connectRawClient("127.0.0.3");
    QVERIFY(a && b);
    readLike(*a, Off + "#CommList127.000.000.002" + "#CommList127.000.000.002,127.000.000.003");
    // Unread bytes would turn the close into a reset.
    readLike(*b, Off + "#CommList127.000.000.002,127.000.000.003");
    // Page mode is enabled here so the test can see the item become usable again once only one
    // client is left.
    clickMenu(FServer->MePageEn);
    b->close();
    // The client that stays gets the shrunk list.
    QCOMPARE(readLike(*a, "#CommList127.000.000.002"), QByteArray("#CommList127.000.000.002"));
    // A clean close shows no message box.
    QCOMPARE(FStarted->boxes.boxes.size(), 0);
    QCOMPARE(listed(FServer->LiBxClie), QStringList{"127.000.000.002"});
    QCOMPARE(FServer->StatusBar->panelText(1),
             QStringLiteral(" Server is disconnected from Client: 127.0.0.3"));
    // One client is left, so page mode can be switched on again.
    QVERIFY(FServer->MePageDo->isEnabled());

    a->close();
    QTRY_COMPARE(FServer->LiBxClie->count(), 0);
    // With no clients the server address label is empty.
    QVERIFY(FServer->LaServer->text().isEmpty());
    QVERIFY(!FServer->MePageDo->isEnabled());
    // The connection objects themselves are also released, a little later than the list entries.
    QTRY_COMPARE(FServer->ServSock->connectionCount(), 0);
}

void ServerTest::stoppingClosesEveryClient()
{
    auto a = connectRawClient("127.0.0.2");
    auto b = connectRawClient("127.0.0.3");
    QVERIFY(a && b);
    readLike(*b, Off + "#CommList127.000.000.002,127.000.000.003");
    // Stopping the server closes the listening socket and every client connection at once.
    clickMenu(FServer->MeShutDn);
    QVERIFY(!FServer->ServSock->active());
    QCOMPARE(FServer->LiBxClie->count(), 0);
    // Both status panels are cleared.
    QCOMPARE(FServer->StatusBar->panelText(0), QStringLiteral(" "));
    QCOMPARE(FServer->StatusBar->panelText(1), QStringLiteral(" "));
    QVERIFY(FServer->MeListen->isEnabled());
    QVERIFY(!FServer->MeShutDn->isEnabled());
    // Each raw client sees its connection closed from the server side.
    QVERIFY(a->waitForClose());
    QVERIFY(b->waitForClose());
    // No disconnect texts: listening stopped without disconnect events.
    QCOMPARE(FServer->StatusBar->panelText(1), QStringLiteral(" "));
}

void ServerTest::resetClientStaysListedUntilASendFails()
{
    auto a = connectRawClient("127.0.0.2");
    auto b = connectRawClient("127.0.0.3");
    QVERIFY(a && b);
    readLike(*b, Off + "#CommList127.000.000.002,127.000.000.003");
    // A reset instead of a close goes down the error path.
    a->reset();
    // The reset shows one message box with the system text and an error status, but the client is
    // not removed.
    QTRY_COMPARE(FStarted->boxes.boxes.size(), 1);
    QCOMPARE(FStarted->boxes.boxes.front().first, BoxKind::Message);
    QCOMPARE(FStarted->boxes.boxes.front().second, QStringLiteral("Connection reset by peer"));
    QCOMPARE(FServer->StatusBar->panelText(1),
             QStringLiteral(" Server-Error connecting to Client: 127.0.0.2"));
    settle();
    // Even after pending events are handled, the reset client stays listed.
    QCOMPARE(FServer->LiBxClie->count(), 2);

    // The next send to it fails, which reports once more and drops it.
    QVERIFY(b->send("hi"));
    // The sender's echo still arrives, because it does not depend on the send to the reset client.
    QCOMPARE(readLike(*b, "E 127.000.000.003: hi"), QByteArray("E 127.000.000.003: hi"));
    QTRY_COMPARE(FServer->LiBxClie->count(), 1);
    QCOMPARE(FStarted->boxes.boxes.size(), 2);
    // Once the failed client is dropped, the remaining client gets the list with only itself.
    QCOMPARE(readLike(*b, "#CommList127.000.000.003"), QByteArray("#CommList127.000.000.003"));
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
    b->reset();
    // Only the error box from the reset is expected before the modal part starts.
    QTRY_COMPARE(FStarted->boxes.boxes.size(), 1);

    // The marker loop's send to the reset client fails and shows a real box; while it is
    // open, a client before it in the list leaves and is discarded.
    setBoxesAnswerThemselves(false);
    bool discarded = false;
    ModalDriver::whenModal([&](QWidget *box) {
        // a comes before b in the list, so it already got its Off marker before the send to b
        // failed.
        readLike(*a, Off);
        a->close();
        // While the box is open, a's close must be handled, leaving two connections: the failed b
        // and c.
        discarded = QTest::qWaitFor([this] { return FServer->ServSock->connectionCount() == 2; });
        ModalDriver::pressKey(box, Qt::Key_Return);
    });
    // Sending the Off marker to every client in list order reaches a, fails on b and opens the
    // box.
    FServer->SetPageMode(false);
    QVERIFY(discarded);
    QCOMPARE(FStarted->boxes.boxes.size(), 2);
    // a and b are both gone, leaving only c listed.
    QTRY_COMPARE(FServer->LiBxClie->count(), 1);
    // The client after the failed one still gets its marker, behind the list that the
    // rebuild sent while the box was open.
    const QByteArray expected = "#CommList127.000.000.003,127.000.000.004" + Off;
    // c gets the list that was rebuilt while the box was open, then its Off marker, which the loop
    // sent after the box closed.
    QCOMPARE(readLike(*c, expected), expected);
}

void ServerTest::takenPortIsReported()
{
    clickMenu(FServer->MeShutDn);
    // Holding port 1024 on every local address makes the next listen fail at bind.
    RawListener holder(1024, "0.0.0.0");
    QVERIFY(holder.isListening());
    clickMenu(FServer->MeListen);
    // A failed bind leaves the server not listening and shows one error box with the socket error
    // text.
    QVERIFY(!FServer->ServSock->active());
    QCOMPARE(FStarted->boxes.boxes.size(), 1);
    QCOMPARE(FStarted->boxes.boxes.front().first, BoxKind::Error);
    QCOMPARE(FStarted->boxes.boxes.front().second,
             QStringLiteral("Windows socket error: Address already in use (98), on API 'bind'"));
    // Not listening: the button and its menu twins say so.
    QVERIFY(!FServer->SpBuListen->down());
    // The listen item is enabled again and shutdown is disabled, so the operator can retry.
    QVERIFY(FServer->MeListen->isEnabled());
    QVERIFY(!FServer->MeShutDn->isEnabled());
}

void ServerTest::listenAnimationRunsThroughTheStrip()
{
    // Each tick moves the frame on, wrapping after 4, and the button face is cut from the strip at
    // 24 pixels per frame, so frame 2 starts at x 48.
    const int before = FServer->aniFrame();
    // The timer handler is called directly, so the test does not depend on timer timing.
    FServer->TimerTimer(nullptr);
    QCOMPARE(FServer->aniFrame(), (before + 1) % 4);
    QCOMPARE(FServer->SpBuListen->face(), copyStripArea(FServer->aniFrame() * 24, 0));
    clickMenu(FServer->MeShutDn);
    // Once stopped, the button shows a fixed face from the strip, not an animation frame.
    QCOMPARE(FServer->SpBuListen->face(), copyStripArea(25, 1));
    const int stopped = FServer->aniFrame();
    clickMenu(FServer->MeListen);
    FServer->TimerTimer(nullptr);
    // The frame counter survives stop and restart; the next tick continues from where it stopped.
    QCOMPARE(FServer->aniFrame(), (stopped + 1) % 4);
}

QTEST_MAIN(ServerTest)
#include "tst_net_server.moc"
