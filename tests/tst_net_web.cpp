// Browser clients over the web port, against the server window offscreen: the page, a WebSocket
// per client that is a client like a TCP one (list, relay, echo, page mode, moderation, the
// limit per address), and whatever a hostile peer sends on the web port.

#include "support/ChatWindowAccess.h"
#include "support/ChatWindowFixture.h"
#include "support/NetFixture.h"
#include "support/TestFiles.h"

#include "platform/HttpGate.h"
#include "platform/PanelStatusBar.h"
#include "platform/ReadShare.h"
#include "platform/ServerSocket.h"
#include "platform/WebServer.h"
#include "res/ChatAni.h"

#include <QComboBox>
#include <QListWidget>
#include <QNetworkRequest>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QWebSocket>
#include <memory>

namespace {
constexpr quint16 WebPort = 8080;

// A browser's WebSocket from 127.0.0.1 that records every text frame it gets.
class Browser
{
public:
    explicit Browser(const QByteArray &origin = QByteArray())
    {
        QObject::connect(&socket, &QWebSocket::textMessageReceived,
                         [this](const QString &text) { frames.append(text); });
        QObject::connect(&socket, &QWebSocket::disconnected, [this] { closed = true; });
        QNetworkRequest request(QUrl(QStringLiteral("ws://127.0.0.1:%1/chat").arg(WebPort)));
        if (!origin.isEmpty())
            request.setRawHeader("Origin", origin);
        socket.open(request);
    }
    bool waitOpen()
    {
        return QTest::qWaitFor([this] { return socket.state() == QAbstractSocket::ConnectedState; },
                               5000);
    }
    // Waits until a frame equal to text has come; true when it came.
    bool waitFor(const QString &text)
    {
        return QTest::qWaitFor([&] { return frames.contains(text); }, 5000);
    }
    bool waitClosed()
    {
        return QTest::qWaitFor([this] { return closed; }, 5000);
    }

    QWebSocket socket;
    QStringList frames;
    bool closed = false;
};

// The answer to raw bytes sent to the web port: the status line, or "" when it closed without.
QByteArray answerTo(const QByteArray &request)
{
    RawClient client("127.0.0.1");
    if (!client.connectTo(WebPort) || !client.send(request))
        return "(no connection)";
    const QByteArray answer = readUntil(client, "\r\n");
    return answer.left(answer.indexOf("\r\n"));
}

QByteArray pageRequest()
{
    return "GET / HTTP/1.1\r\nHost: 127.0.0.1:8080\r\n\r\n";
}
} // namespace

class WebClientTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { ChatAniStart(); }
    void cleanupTestCase() { ChatAniEnd(); }
    void init();
    void cleanup();

    void browserIsAClientLikeAnyOther();
    void browserTextBecomesTheCodePage();
    void pageModeWithOneBrowser();
    void teacherMutesAndDisconnectsABrowser();
    void limitPerAddressCountsBrowsers();
    void badRequestsAreAnsweredAndServingGoesOn_data();
    void badRequestsAreAnsweredAndServingGoesOn();
    void slowOrEndlessRequestsAreDropped_data();
    void slowOrEndlessRequestsAreDropped();
    void hostileFramesCloseOnlyTheirBrowser_data();
    void hostileFramesCloseOnlyTheirBrowser();
    void pageFromAnotherSiteIsNoClient();
    void browserThatStopsReadingIsDropped();
    void noPageWhenTheWebPortIsOff();
    void webPortFollowsListening();
    void takenWebPortLeavesTheChatRunning();

private:
    TFoChat &server() { return *FServer->window; }

    std::unique_ptr<StartedWindow> FServer;
};

void WebClientTest::init()
{
    FServer = std::make_unique<StartedWindow>(ProgramKind::ServerOnly, "Tarquand");
    QTRY_VERIFY(inside(server()).ServSock()->active());
    QVERIFY(inside(server()).WebServ()->active());
}

void WebClientTest::cleanup()
{
    FServer.reset();
}

void WebClientTest::browserIsAClientLikeAnyOther()
{
    auto student = connectRawClient("127.0.0.2");
    Browser browser;
    QVERIFY(browser.waitOpen());
    // The page marker first, then the list of everybody, in the order they joined.
    QVERIFY(browser.waitFor("#CommList127.000.000.002,127.000.000.001"));
    QCOMPARE(browser.frames.first(), QStringLiteral("#EchoOfOf"));
    const QByteArray list = "#CommList127.000.000.002,127.000.000.001";
    QVERIFY(readUntil(*student, list).contains(list));
    QTRY_COMPARE(listed(inside(server()).LiBxClie()),
                 QStringList({"127.000.000.002", "127.000.000.001"}));

    // A line from the browser: relayed to the TCP client and the teacher, echoed to itself.
    browser.socket.sendTextMessage("hello from a tablet");
    QVERIFY(browser.waitFor("E 127.000.000.001: hello from a tablet"));
    const QByteArray relayed = "C 127.000.000.001: hello from a tablet";
    QVERIFY(readUntil(*student, relayed).contains(relayed));
    QTRY_VERIFY(inside(server()).MoRead()->toPlainText().contains(relayed));
    // The lesson's transcript keeps the browser as it keeps every client.
    const QByteArray lesson = readBytes(inside(server()).FTranscript().filePath());
    QVERIFY(lesson.contains(" Client 127.000.000.001 joined (2 connected)\n"));
    QVERIFY(lesson.contains(" " + relayed + "\n"));

    // A TCP client's forged second line and marker word reach the browser in one frame, each
    // line behind the true sender.
    QVERIFY(student->send("hi\r\nS 127.000.000.001: the teacher says #EchoEcho"));
    QVERIFY(browser.waitFor("C 127.000.000.002: hi\r\nC 127.000.000.002: S 127.000.000.001: "
                            "the teacher says # EchoEcho"));

    // A browser's forged teacher line, escape sequence and marker word: each line behind the
    // true sender, the marker word broken, the escape made visible in the transcript.
    browser.socket.sendTextMessage("ok\r\nS 127.000.000.001: go home\x1b[2J #CommList1.2.3.4");
    const QByteArray forged = "C 127.000.000.001: ok\r\nC 127.000.000.001: S 127.000.000.001: go "
                              "home\x1b[2J # CommList1.2.3.4";
    QVERIFY(readUntil(*student, forged).contains(forged));
    QVERIFY(browser.waitFor("E 127.000.000.001: ok\r\nE 127.000.000.001: S 127.000.000.001: go "
                            "home\x1b[2J # CommList1.2.3.4"));
    QCOMPARE(listed(inside(server()).LiBxClie()),
             QStringList({"127.000.000.002", "127.000.000.001"}));
    QTRY_VERIFY(readBytes(inside(server()).FTranscript().filePath())
                    .contains(" C 127.000.000.001: S 127.000.000.001: go home^[[2J # "
                              "CommList1.2.3.4\n"));

    // The teacher's line reaches the browser with the server's address on its connection.
    inside(server()).MoWrit()->setPlainText("Open page 12");
    inside(server()).MoWritKeyDown(Qt::Key_Return, Qt::NoModifier);
    QVERIFY(browser.waitFor("S 127.000.000.001: Open page 12"));

    // Leaving is seen by everybody.
    browser.socket.close();
    const QByteArray alone = "#CommList127.000.000.002";
    QVERIFY(readUntil(*student, alone).endsWith(alone));
    QTRY_COMPARE(listed(inside(server()).LiBxClie()), QStringList({"127.000.000.002"}));
    QVERIFY(FServer->boxes.boxes.isEmpty());
}

void WebClientTest::browserTextBecomesTheCodePage()
{
    auto student = connectRawClient("127.0.0.2");
    Browser browser;
    QVERIFY(browser.waitOpen());
    // Umlauts and the euro sign travel as their Windows-1252 bytes; what the code page cannot
    // hold becomes "?".
    browser.socket.sendTextMessage(QStringLiteral("Gr\u00fc\u00dfe \u20ac \u65e5\u672c"));
    const QByteArray relayed = "C 127.000.000.001: Gr\xfc\xdf"
                               "e \x80 ??";
    QVERIFY(readUntil(*student, relayed).contains(relayed));
    // And back: the TCP client's bytes reach the browser as the text they stand for.
    QVERIFY(student->send("Caf\xe9 \x80"));
    QVERIFY(browser.waitFor(QStringLiteral("C 127.000.000.002: Caf\u00e9 \u20ac")));
}

void WebClientTest::pageModeWithOneBrowser()
{
    clickMenu(inside(server()).MePageEn());
    Browser browser;
    QVERIFY(browser.waitOpen());
    QTRY_VERIFY(inside(server()).MePageDo()->isEnabled());
    clickMenu(inside(server()).MePageDo());
    QVERIFY(inside(server()).pageActive());
    QVERIFY(browser.waitFor("#EchoEcho"));

    // The teacher's write area is mirrored to the browser, the browser's to the teacher.
    inside(server()).MoWrit()->setPlainText("line one\nline two");
    QVERIFY(browser.waitFor("line one\r\nline two"));
    browser.socket.sendTextMessage("my answer\r\nsecond line");
    QTRY_COMPARE(inside(server()).MoRead()->toPlainText(),
                 QStringLiteral("my answer\nsecond line"));

    // A second client ends page mode for both.
    auto student = connectRawClient("127.0.0.2");
    QVERIFY(browser.waitFor("#EchoOfOf"));
    QTRY_VERIFY(!inside(server()).pageActive());
}

void WebClientTest::teacherMutesAndDisconnectsABrowser()
{
    auto student = connectRawClient("127.0.0.2");
    Browser browser;
    QVERIFY(browser.waitOpen());
    QListWidget *list = inside(server()).LiBxClie();
    QTRY_COMPARE(list->count(), 2);

    list->setCurrentRow(1);
    inside(server()).MeMuteClick(nullptr);
    QVERIFY(
        browser.waitFor("S 127.000.000.001: You are muted: your lines reach only the teacher."));
    QCOMPARE(listed(list), QStringList({"127.000.000.002", "127.000.000.001 (muted)"}));
    browser.socket.sendTextMessage("not for the class");
    QTRY_VERIFY(inside(server()).MoRead()->toPlainText().contains(
        "C 127.000.000.001 (muted): not for the class"));
    settle(200);
    QVERIFY(!student->readAvailable().contains("not for the class"));
    QVERIFY(!browser.frames.join('\n').contains("E 127.000.000.001: not for the class"));

    list->setCurrentRow(1);
    inside(server()).MeKickClick(nullptr);
    QVERIFY(browser.waitClosed());
    QVERIFY(browser.frames.contains("S 127.000.000.001: The teacher has disconnected you."));
    QTRY_COMPARE(listed(list), QStringList({"127.000.000.002"}));
    const QByteArray alone = "#CommList127.000.000.002";
    QVERIFY(readUntil(*student, alone).endsWith(alone));
}

void WebClientTest::limitPerAddressCountsBrowsers()
{
    inside(server()).ServSock()->setMaxClientsPerAddress(2);
    inside(server()).WebServ()->setMaxClientsPerAddress(2);
    auto first = connectRawClient("127.0.0.1");
    Browser second;
    QVERIFY(second.waitOpen());
    QTRY_COMPARE(inside(server()).LiBxClie()->count(), 2);

    // A third browser from the same address is told why and closed, never listed.
    Browser third;
    QVERIFY(third.waitClosed());
    QCOMPARE(third.frames,
             QStringList({"S 127.000.000.001: Too many connections from your address."}));
    // So is a third TCP client.
    auto fourth = connectRawClient("127.0.0.1");
    const QByteArray refused = "S 127.000.000.001: Too many connections from your address.";
    QVERIFY(readUntil(*fourth, refused).contains(refused));
    QVERIFY(fourth->waitForClose());
    settle(100);
    QCOMPARE(inside(server()).LiBxClie()->count(), 2);
    // Another address is not affected.
    auto other = connectRawClient("127.0.0.3");
    QTRY_COMPARE(inside(server()).LiBxClie()->count(), 3);
}

void WebClientTest::badRequestsAreAnsweredAndServingGoesOn_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("status");
    QTest::newRow("the page") << pageRequest() << QByteArray("HTTP/1.1 200 OK");
    QTest::newRow("the page with a query")
        << QByteArray("GET /?x=<script> HTTP/1.1\r\nHost: a\r\n\r\n")
        << QByteArray("HTTP/1.1 200 OK");
    QTest::newRow("another path") << QByteArray("GET /etc/passwd HTTP/1.1\r\nHost: a\r\n\r\n")
                                  << QByteArray("HTTP/1.1 404 Not Found");
    QTest::newRow("a path that climbs")
        << QByteArray("GET /../../ChatHelp.txt HTTP/1.1\r\nHost: a\r\n\r\n")
        << QByteArray("HTTP/1.1 404 Not Found");
    QTest::newRow("the WebSocket's path without upgrade")
        << QByteArray("GET /chat HTTP/1.1\r\nHost: a\r\n\r\n")
        << QByteArray("HTTP/1.1 404 Not Found");
    QTest::newRow("POST to the page")
        << QByteArray("POST / HTTP/1.1\r\nHost: a\r\nContent-Length: 3\r\n\r\nabc")
        << QByteArray("HTTP/1.1 405 Method Not Allowed");
    QTest::newRow("DELETE the page") << QByteArray("DELETE / HTTP/1.1\r\nHost: a\r\n\r\n")
                                     << QByteArray("HTTP/1.1 405 Method Not Allowed");
    QTest::newRow("an upgrade elsewhere")
        << QByteArray("GET /other HTTP/1.1\r\nHost: a\r\nConnection: Upgrade\r\nUpgrade: "
                      "websocket\r\nSec-WebSocket-Version: 13\r\nSec-WebSocket-Key: "
                      "dGhlIHNhbXBsZSBub25jZQ==\r\n\r\n")
        << QByteArray("HTTP/1.1 404 Not Found");
    QTest::newRow("not HTTP at all")
        << QByteArray("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\r\n\r\n") << QByteArray();
}

void WebClientTest::badRequestsAreAnsweredAndServingGoesOn()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, status);
    QCOMPARE(answerTo(request), status);
    // The server goes on serving the page and its clients.
    QCOMPARE(answerTo(pageRequest()), QByteArray("HTTP/1.1 200 OK"));
    Browser browser;
    QVERIFY(browser.waitOpen());
    QVERIFY(browser.waitFor("#CommList127.000.000.001"));
    QCOMPARE(inside(server()).LiBxClie()->count(), 1);
}

void WebClientTest::slowOrEndlessRequestsAreDropped_data()
{
    QTest::addColumn<QByteArray>("start");
    QTest::addColumn<qsizetype>("flood");
    // A request that never ends its headers: dropped after a few seconds.
    QTest::newRow("slow headers") << QByteArray("GET / HTTP/1.1\r\nHost: a\r\nX-Wait: ")
                                  << qsizetype(0);
    // Headers without end: dropped after a few KiB.
    QTest::newRow("endless headers")
        << QByteArray("GET / HTTP/1.1\r\nHost: a\r\nX-Big: ") << qsizetype(256 * 1024);
    // A body without end after a valid request line.
    QTest::newRow("endless body")
        << QByteArray("POST / HTTP/1.1\r\nHost: a\r\nContent-Length: 100000000\r\n\r\n")
        << qsizetype(256 * 1024);
}

void WebClientTest::slowOrEndlessRequestsAreDropped()
{
    QFETCH(QByteArray, start);
    QFETCH(qsizetype, flood);
    RawClient client("127.0.0.1");
    QVERIFY(client.connectTo(WebPort));
    QVERIFY(client.send(start));
    // The flood may be cut off by the drop itself.
    if (flood > 0)
        client.send(QByteArray(flood, 'a'), 2000);
    QVERIFY(client.waitForClose(HttpGate::RequestTimeoutMs + 5000));
    // Meanwhile and afterwards the page is served.
    QCOMPARE(answerTo(pageRequest()), QByteArray("HTTP/1.1 200 OK"));
}

void WebClientTest::hostileFramesCloseOnlyTheirBrowser_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("a frame beyond a read's size") << 0;
    QTest::newRow("a binary frame") << 1;
}

void WebClientTest::hostileFramesCloseOnlyTheirBrowser()
{
    QFETCH(int, kind);
    auto student = connectRawClient("127.0.0.2");
    Browser calm;
    Browser hostile;
    QVERIFY(calm.waitOpen());
    QVERIFY(hostile.waitOpen());
    QTRY_COMPARE(inside(server()).LiBxClie()->count(), 3);
    if (kind == 0)
        hostile.socket.sendTextMessage(QString(WebServer::MaxMessageBytes + 1, QLatin1Char('x')));
    else
        hostile.socket.sendBinaryMessage("#CommList1.2.3.4");
    QVERIFY(hostile.waitClosed());
    QTRY_COMPARE(inside(server()).LiBxClie()->count(), 2);
    // Nothing of it reached anybody, and the others go on chatting.
    calm.socket.sendTextMessage("still here");
    const QByteArray relayed = "C 127.000.000.001: still here";
    const QByteArray read = readUntil(*student, relayed);
    QVERIFY(read.contains(relayed));
    QVERIFY(!read.contains("xxxx"));
    QVERIFY(!read.contains("1.2.3.4"));
    // The teacher is told, as for a TCP client's failed read.
    QCOMPARE(FServer->boxes.boxes.size(), 1);
}

void WebClientTest::pageFromAnotherSiteIsNoClient()
{
    // Another site's page in a student's browser must not join (or chat) in the student's name.
    Browser foreign("http://games.example:8080");
    QVERIFY(foreign.waitClosed());
    QVERIFY(foreign.frames.isEmpty());
    // The page from the server itself does.
    Browser own("http://127.0.0.1:8080");
    QVERIFY(own.waitOpen());
    QVERIFY(own.waitFor("#CommList127.000.000.001"));
    QCOMPARE(inside(server()).LiBxClie()->count(), 1);
}

void WebClientTest::browserThatStopsReadingIsDropped()
{
    // A browser tab that was frozen: its WebSocket is open, but it reads nothing.
    RawClient frozen("127.0.0.3");
    QVERIFY(frozen.connectTo(WebPort));
    QVERIFY(frozen.send("GET /chat HTTP/1.1\r\nHost: 127.0.0.1:8080\r\nConnection: Upgrade\r\n"
                        "Upgrade: websocket\r\nSec-WebSocket-Version: 13\r\n"
                        "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n\r\n"));
    QVERIFY(readUntil(frozen, "\r\n\r\n").startsWith("HTTP/1.1 101"));
    auto student = connectRawClient("127.0.0.2");
    QTRY_COMPARE(inside(server()).LiBxClie()->count(), 2);
    // The student may write as fast as it can: the frozen browser is the point here.
    inside(server()).FShareRule() = ShareRule{};
    inside(server()).Shares()->setRule(ShareRule{});

    // The student writes a lot; the frozen browser's queue outgrows the bound and it is dropped,
    // while the student gets every echo.
    const QByteArray chunk(256 * 1024, 'z');
    qsizetype echoed = 0;
    for (int i = 0; i < 200 && inside(server()).LiBxClie()->count() == 2; ++i) {
        QVERIFY(student->send(chunk));
        echoed += student->readAvailable().size();
        QTest::qWait(5);
    }
    QTRY_COMPARE(inside(server()).LiBxClie()->count(), 1);
    QVERIFY(frozen.waitForClose(10000));
    QVERIFY(echoed > 0);
    QVERIFY(FServer->boxes.texts().join('\n').contains("buffer"));
}

void WebClientTest::noPageWhenTheWebPortIsOff()
{
    FServer.reset();
    QTemporaryDir folder;
    writeBytes(folder.filePath("Chat.ini"), "[Server]\r\nWebPort=0\r\n");
    auto window = startChatWindow(ProgramKind::ServerOnly, folder.path(), "Tarquand");
    QTRY_VERIFY(inside(*window).ServSock()->active());
    QVERIFY(!inside(*window).WebServ()->active());
    QCOMPARE(answerTo(pageRequest()), QByteArray("(no connection)"));
    QVERIFY(window->webPageAddressTexts().isEmpty());
}

void WebClientTest::webPortFollowsListening()
{
    // The address for the board is at hand while the server listens.
    const QString first = inside(server()).CoBxIPs()->itemText(0);
    QCOMPARE(inside(server()).CoBxIPs()->toolTip(),
             QStringLiteral("Students with a browser open http://%1:8080/").arg(first));
    // It follows the address the box shows.
    inside(server()).CoBxIPs()->addItem(QStringLiteral("10.1.2.3"));
    inside(server()).CoBxIPs()->setCurrentIndex(inside(server()).CoBxIPs()->count() - 1);
    QCOMPARE(inside(server()).CoBxIPs()->toolTip(),
             QStringLiteral("Students with a browser open http://10.1.2.3:8080/"));
    Browser browser;
    QVERIFY(browser.waitOpen());
    clickMenu(inside(server()).MeShutDn());
    QVERIFY(!inside(server()).WebServ()->active());
    QVERIFY(browser.waitClosed());
    QCOMPARE(answerTo(pageRequest()), QByteArray("(no connection)"));
    QVERIFY(inside(server()).CoBxIPs()->toolTip().isEmpty());
    clickMenu(inside(server()).MeListen());
    QVERIFY(inside(server()).WebServ()->active());
    Browser again;
    QVERIFY(again.waitOpen());
    QVERIFY(again.waitFor("#CommList127.000.000.001"));
}

void WebClientTest::takenWebPortLeavesTheChatRunning()
{
    FServer.reset();
    RawListener other(WebPort);
    QVERIFY(other.isListening());
    StartedWindow window(ProgramKind::ServerOnly, "Tarquand");
    QTRY_VERIFY(inside(*window.window).ServSock()->active());
    QVERIFY(!inside(*window.window).WebServ()->active());
    QCOMPARE(inside(*window.window).StatusBar()->panelText(1),
             QStringLiteral(" No page for browsers on port 8080: The bound address is already in "
                            "use (WebPort in Chat.ini)"));
    QVERIFY(window.boxes.boxes.isEmpty());
    auto student = connectRawClient("127.0.0.2");
    QTRY_COMPARE(inside(*window.window).LiBxClie()->count(), 1);
}

QTEST_MAIN(WebClientTest)
#include "tst_net_web.moc"
