// SPDX-License-Identifier: GPL-3.0-or-later
// Browser clients over the web port, against the server window offscreen: the page, a WebSocket
// per client that is a client like a TCP one (list, relay, echo, page mode, moderation, the
// limit per address), and whatever a hostile peer sends on the web port.

#include "tests/support/chatwindow/ChatWindowAccess.h"
#include "tests/support/chatwindow/ChatWindowFixture.h"
#include "tests/support/chatwindow/NetFixture.h"
#include "tests/support/plain/TestFiles.h"

#include "net/ReadShare.h"
#include "net/ServerSocket.h"
#include "protocol/AddressLimit.h"
#include "res/ChatAni.h"
#include "settings/SettingsFile.h"
#include "tests/support/net/SocketConnectionAccess.h"
#include "web/HttpGate.h"
#include "web/WebPeer.h"
#include "web/WebServer.h"
#include "web/WebSocketFrames.h"
#include "widgets/PanelStatusBar.h"

#include <QComboBox>
#include <QListWidget>
#include <QNetworkRequest>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QWebSocket>
#include <QtEndian>
#include <memory>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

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
    bool waitFor(const QString &text, int timeoutMs = 5000)
    {
        return QTest::qWaitFor([&] { return frames.contains(text); }, timeoutMs);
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

QByteArray upgradeRequest(const QByteArray &host = "127.0.0.1:8080",
                          const QByteArray &origin = QByteArray())
{
    return "GET /chat HTTP/1.1\r\nHost: " + host +
           "\r\nConnection: Upgrade\r\nUpgrade: websocket\r\nSec-WebSocket-Version: 13\r\n" +
           (origin.isEmpty() ? QByteArray() : "Origin: " + origin + "\r\n") +
           "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n\r\n";
}

// One frame from the server: its opcode and payload.
struct ServerFrame
{
    int opcode = -1;
    QByteArray payload;
};

// A browser made of raw bytes, to send what no browser would: it reads the server's frames
// itself, and reads nothing unless asked.
class RawBrowser
{
public:
    explicit RawBrowser(const QByteArray &localAddress) : client(localAddress) {}
    // Connects and sends the upgrade with what follows it in the same send; true on "101".
    bool open(const QByteArray &behind = QByteArray())
    {
        if (!client.connectTo(WebPort) || !client.send(upgradeRequest() + behind))
            return false;
        stream = readUntil(client, "\r\n\r\n");
        const qsizetype end = stream.indexOf("\r\n\r\n");
        const bool switched = stream.startsWith("HTTP/1.1 101 ") && end >= 0;
        stream.remove(0, end + 4);
        return switched;
    }
    // The next whole frame, waiting a bounded time; opcode -1 when none came.
    ServerFrame next()
    {
        ServerFrame frame;
        QDeadlineTimer deadline(RawClient::DefaultWaitMs);
        while (!take(frame) && !deadline.hasExpired() && !client.peerClosed())
            stream += client.read(1, int(qMax<qint64>(deadline.remainingTime(), 1)));
        return frame;
    }
    // Reads frames until a text frame contains text; true when one came.
    bool waitForText(const QByteArray &text)
    {
        for (int i = 0; i < 1000; ++i) {
            const ServerFrame frame = next();
            if (frame.opcode < 0)
                return false;
            if (frame.opcode == WebSocketFrames::Text && frame.payload.contains(text))
                return true;
        }
        return false;
    }
    // Reads frames until a close frame; its code, or -1 when the stream ended without one.
    int closeCode()
    {
        for (int i = 0; i < 1000; ++i) {
            const ServerFrame frame = next();
            if (frame.opcode < 0)
                return -1;
            if (frame.opcode == WebSocketFrames::Close && frame.payload.size() >= 2)
                return quint8(frame.payload[0]) << 8 | quint8(frame.payload[1]);
        }
        return -1;
    }

    // Reads frames until a close frame and returns it, the text frames before it in texts;
    // opcode -1 when the stream ended without one.
    ServerFrame closeFrame(QList<QByteArray> &texts)
    {
        for (int i = 0; i < 1000; ++i) {
            const ServerFrame frame = next();
            if (frame.opcode < 0 || frame.opcode == WebSocketFrames::Close)
                return frame;
            if (frame.opcode == WebSocketFrames::Text)
                texts.append(frame.payload);
        }
        return ServerFrame();
    }

    RawClient client;
    QByteArray stream;

private:
    bool take(ServerFrame &frame)
    {
        if (stream.size() < 2)
            return false;
        qint64 size = quint8(stream[1]) & 0x7F;
        qsizetype head = 2;
        if (size >= 126) {
            const int bytes = size == 126 ? 2 : 8;
            if (stream.size() < 2 + bytes)
                return false;
            size = 0;
            for (int i = 0; i < bytes; ++i)
                size = size << 8 | quint8(stream[2 + i]);
            head += bytes;
        }
        if (stream.size() - head < size)
            return false;
        frame.opcode = quint8(stream[0]) & 0x0F;
        frame.payload = stream.mid(head, size);
        stream.remove(0, head + size);
        return true;
    }
};

QByteArray textFrame(const QByteArray &text)
{
    return WebSocketFrames::clientFrame(WebSocketFrames::Text, text);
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
    void browserTextTravelsByTheWireRule();
    void pageModeWithOneBrowser();
    void teacherMutesAndDisconnectsABrowser();
    void limitPerAddressCountsBrowsers();
    void browserIsToldWhyTheServerCloses_data();
    void browserIsToldWhyTheServerCloses();
    void badRequestsAreAnsweredAndServingGoesOn_data();
    void badRequestsAreAnsweredAndServingGoesOn();
    void slowOrEndlessRequestsAreDropped_data();
    void slowOrEndlessRequestsAreDropped();
    void hostileFramesCloseOnlyTheirBrowser_data();
    void hostileFramesCloseOnlyTheirBrowser();
    void pageFromAnotherSiteIsNoClient();
    void browserThatStopsReadingIsDropped();
    void pingsWithoutReadingMeetTheBound();
    void browsersThatReadStayBesideAFastSender();
    void framesAgainstTheRulesAreClosedWithTheirCode_data();
    void framesAgainstTheRulesAreClosedWithTheirCode();
    void foreignHostGetsNoPageAndNoWebSocket_data();
    void foreignHostGetsNoPageAndNoWebSocket();
    void browsersAreAskedWhenSilent();
    void connectionCloseEndsAfterTheAnswer();
    void iconIsTheProgramsPicture();
    void smallFramesOfOneReadAreOneMessage();
    void longMessageHeldBackByTheShareIsNoUnfinishedOne();
    void aStreamingBrowserIsSlowedNotCutOff();
    void noPageWhenTheWebPortIsOff();
    void webPortFollowsListening();
    void takenWebPortLeavesTheChatRunning();

private:
    TFoChat &server() { return *FServer->window; }
    // Every sender read at once, also after a change of page mode.
    void shareOff() { liftShare(server()); }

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

void WebClientTest::browserTextTravelsByTheWireRule()
{
    auto student = connectRawClient("127.0.0.2");
    Browser browser;
    QVERIFY(browser.waitOpen());
    // Umlauts and the euro sign travel as their Windows-1252 bytes, as ever.
    browser.socket.sendTextMessage(QStringLiteral("Gr\u00fc\u00dfe \u20ac"));
    const QByteArray codePage = "C 127.000.000.001: Gr\xfc\xdf"
                                "e \x80";
    QVERIFY(readUntil(*student, codePage).contains(codePage));
    // What the code page cannot hold travels as UTF-8, the whole message.
    browser.socket.sendTextMessage(
        QStringLiteral("\u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac \u2713 \u00fc"));
    const QByteArray utf8 = "C 127.000.000.001: \xce\x95\xce\xbb\xce\xbb\xce\xb7\xce\xbd\xce\xb9"
                            "\xce\xba\xce\xac \xe2\x9c\x93 \xc3\xbc";
    QVERIFY(readUntil(*student, utf8).contains(utf8));
    // And back: the TCP client's bytes reach the browser as the text they stand for, by the
    // same rule.
    QVERIFY(student->send("Caf\xe9 \x80"));
    QVERIFY(browser.waitFor(QStringLiteral("C 127.000.000.002: Caf\u00e9 \u20ac")));
    QVERIFY(
        student->send("\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82, \xe4\xbd\xa0\xe5\xa5\xbd "
                      "\xf0\x9f\x98\x80"));
    QVERIFY(browser.waitFor(QStringLiteral(
        "C 127.000.000.002: \u041f\u0440\u0438\u0432\u0435\u0442, \u4f60\u597d \U0001F600")));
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

void WebClientTest::browserIsToldWhyTheServerCloses_data()
{
    QTest::addColumn<bool>("kicked");
    QTest::addColumn<QByteArray>("notice");
    QTest::addColumn<QByteArray>("closePayload");
    QTest::newRow("disconnected by the teacher")
        << true << QByteArray("S 127.000.000.001: The teacher has disconnected you.")
        << QByteArray("\x0f\xa0"
                      "disconnected by the teacher");
    QTest::newRow("refused by the limit per address")
        << false << QByteArray("S 127.000.000.001: Too many connections from your address.")
        << QByteArray("\x0f\xa1"
                      "too many connections from your address");
}

void WebClientTest::browserIsToldWhyTheServerCloses()
{
    QFETCH(bool, kicked);
    QFETCH(QByteArray, notice);
    QFETCH(QByteArray, closePayload);
    inside(server()).ServSock()->setMaxClientsPerAddress(1);
    inside(server()).WebServ()->setMaxClientsPerAddress(1);
    auto student = connectRawClient("127.0.0.2");
    RawBrowser first("127.0.0.3");
    QVERIFY(first.open());
    QTRY_COMPARE(inside(server()).LiBxClie()->count(), 2);
    RawBrowser second("127.0.0.3");
    RawBrowser *closed = &first;
    if (kicked) {
        inside(server()).LiBxClie()->setCurrentRow(1);
        inside(server()).MeKickClick(nullptr);
    } else {
        QVERIFY(second.open());
        closed = &second;
    }
    // The line a TCP client gets goes first, then the close with the code and reason that the
    // page knows, then the end of the stream.
    QList<QByteArray> texts;
    const ServerFrame close = closed->closeFrame(texts);
    QCOMPARE(close.opcode, int(WebSocketFrames::Close));
    QCOMPARE(close.payload, closePayload);
    QVERIFY(!texts.isEmpty());
    QCOMPARE(texts.last(), notice);
    QVERIFY(closed->client.waitForClose());
    QTRY_COMPARE(inside(server()).LiBxClie()->count(), kicked ? 1 : 2);
}

void WebClientTest::badRequestsAreAnsweredAndServingGoesOn_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("status");
    QTest::newRow("the page") << pageRequest() << QByteArray("HTTP/1.1 200 OK");
    QTest::newRow("the page with a query")
        << QByteArray("GET /?x=<script> HTTP/1.1\r\nHost: 127.0.0.1:8080\r\n\r\n")
        << QByteArray("HTTP/1.1 200 OK");
    QTest::newRow("the icon") << QByteArray(
                                     "GET /favicon.ico HTTP/1.1\r\nHost: 127.0.0.1:8080\r\n\r\n")
                              << QByteArray("HTTP/1.1 200 OK");
    QTest::newRow("POST to the icon")
        << QByteArray("POST /favicon.ico HTTP/1.1\r\nHost: 127.0.0.1:8080\r\nContent-Length: "
                      "0\r\n\r\n")
        << QByteArray("HTTP/1.1 405 Method Not Allowed");
    QTest::newRow("another path") << QByteArray(
                                         "GET /etc/passwd HTTP/1.1\r\nHost: 127.0.0.1:8080\r\n\r\n")
                                  << QByteArray("HTTP/1.1 404 Not Found");
    QTest::newRow("a path that climbs")
        << QByteArray("GET /../../ChatHelp.txt HTTP/1.1\r\nHost: 127.0.0.1:8080\r\n\r\n")
        << QByteArray("HTTP/1.1 404 Not Found");
    QTest::newRow("the WebSocket's path without upgrade")
        << QByteArray("GET /chat HTTP/1.1\r\nHost: 127.0.0.1:8080\r\n\r\n")
        << QByteArray("HTTP/1.1 404 Not Found");
    QTest::newRow("POST to the page")
        << QByteArray("POST / HTTP/1.1\r\nHost: 127.0.0.1:8080\r\nContent-Length: 3\r\n\r\nabc")
        << QByteArray("HTTP/1.1 405 Method Not Allowed");
    QTest::newRow("DELETE the page")
        << QByteArray("DELETE / HTTP/1.1\r\nHost: 127.0.0.1:8080\r\n\r\n")
        << QByteArray("HTTP/1.1 405 Method Not Allowed");
    QTest::newRow("an upgrade elsewhere")
        << QByteArray(
               "GET /other HTTP/1.1\r\nHost: 127.0.0.1:8080\r\nConnection: Upgrade\r\nUpgrade: "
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
    QTest::newRow("slow headers") << QByteArray(
                                         "GET / HTTP/1.1\r\nHost: 127.0.0.1:8080\r\nX-Wait: ")
                                  << qsizetype(0);
    // Headers without end: dropped after a few KiB.
    QTest::newRow("endless headers")
        << QByteArray("GET / HTTP/1.1\r\nHost: 127.0.0.1:8080\r\nX-Big: ") << qsizetype(256 * 1024);
    // A body without end after a valid request line.
    QTest::newRow("endless body")
        << QByteArray(
               "POST / HTTP/1.1\r\nHost: 127.0.0.1:8080\r\nContent-Length: 100000000\r\n\r\n")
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
    // The bound, without the share that reads a long message slowly.
    shareOff();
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
    // It got the upgrade, then the close that says why.
    QCOMPARE(int(foreign.socket.closeCode()), int(WebSocketFrames::PolicyViolated));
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
    shareOff();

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

void WebClientTest::pingsWithoutReadingMeetTheBound()
{
    // The bound on what a peer leaves unread, without the share that slows the sender.
    shareOff();
    // Pings whose pongs are never read: the pongs wait in the same bounded queue as lines do,
    // so the browser is dropped as one that reads nothing, and the queue never outgrows it.
    RawBrowser pinger("127.0.0.3");
    const int small = 4096;
    ::setsockopt(pinger.client.descriptor(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    QVERIFY(pinger.open());
    QTRY_COMPARE(inside(server()).LiBxClie()->count(), 1);
    const auto *peer = qobject_cast<const WebPeer *>(inside(server()).WebServ()->connection(0));
    QVERIFY(peer);
    const QPointer<const WebPeer> watched(peer);
    QByteArray pings;
    for (int i = 0; i < 1000; ++i)
        pings += WebSocketFrames::clientFrame(WebSocketFrames::Ping, QByteArray(125, 'p'));
    qint64 mostQueued = 0;
    for (int i = 0; i < 2000 && watched && pinger.client.send(pings, 2000); ++i)
        mostQueued = qMax(mostQueued, watched->bytesToWrite());
    QTRY_COMPARE(inside(server()).LiBxClie()->count(), 0);
    QVERIFY(mostQueued <= SocketConnection::MaxQueuedBytes);
    QVERIFY(FServer->boxes.texts().join('\n').contains("buffer"));
}

void WebClientTest::browsersThatReadStayBesideAFastSender()
{
    // The bound on what a peer leaves unread, without the share that slows the sender.
    shareOff();
    std::vector<std::unique_ptr<Browser>> browsers;
    for (int i = 0; i < 3; ++i) {
        browsers.push_back(std::make_unique<Browser>());
        QVERIFY(browsers.back()->waitOpen());
    }
    auto sender = connectRawClient("127.0.0.2");
    QTRY_COMPARE(inside(server()).LiBxClie()->count(), 4);
    // Several MiB as fast as the sender can, while the browsers read what comes: what the
    // server has not handed to the system yet does not count against them.
    const QByteArray chunk(256 * 1024, 'f');
    for (int i = 0; i < 40; ++i) {
        QVERIFY(sender->send(chunk));
        sender->readAvailable();
    }
    QVERIFY(sender->send("the end"));
    // Each browser works off several MiB of frames first.
    for (const auto &browser : browsers)
        QVERIFY(browser->waitFor("C 127.000.000.002: the end", 60000));
    QCOMPARE(inside(server()).LiBxClie()->count(), 4);
    for (const auto &browser : browsers)
        QVERIFY(!browser->closed);
    QVERIFY(FServer->boxes.boxes.isEmpty());
}

void WebClientTest::framesAgainstTheRulesAreClosedWithTheirCode_data()
{
    using namespace WebSocketFrames;
    QTest::addColumn<QByteArray>("frames");
    QTest::addColumn<int>("code");
    QTest::newRow("unmasked") << clientFrame(Text, "#CommList1.2.3.4", true, false)
                              << int(ProtocolError);
    QTest::newRow("reserved bit") << clientFrame(Text, "hi", true, true, 0x01020304, 4)
                                  << int(ProtocolError);
    QTest::newRow("a ping beyond 125 bytes")
        << clientFrame(Ping, QByteArray(126, 'p')) << int(ProtocolError);
    QTest::newRow("not UTF-8") << clientFrame(Text, "caf\xe9") << int(InvalidText);
    QTest::newRow("a binary frame")
        << clientFrame(Binary, "#CommList1.2.3.4") << int(UnsupportedData);
    // Fragments that grow beyond one message's bound end at the bound.
    const QByteArray half(WebServer::MaxMessageBytes / 2 + 1, 'x');
    QTest::newRow("fragments beyond the bound")
        << clientFrame(Text, half, false) + clientFrame(Continuation, half, false) << int(TooBig);
    // A message begun and never finished: closed at its deadline.
    QTest::newRow("unfinished fragments")
        << clientFrame(Text, "begun", false) + clientFrame(Continuation, "and on", false)
        << int(PolicyViolated);
    QTest::newRow("an unfinished frame")
        << clientFrame(Text, "cut").chopped(1) << int(PolicyViolated);
}

void WebClientTest::framesAgainstTheRulesAreClosedWithTheirCode()
{
    QFETCH(QByteArray, frames);
    QFETCH(int, code);
    // The rules of the framing, not the share: a mebibyte goes in at once.
    shareOff();
    inside(server()).WebServ()->setMessageTimeout(200);
    auto student = connectRawClient("127.0.0.2");
    RawBrowser hostile("127.0.0.3");
    QVERIFY(hostile.open());
    QTRY_COMPARE(inside(server()).LiBxClie()->count(), 2);
    QVERIFY(hostile.client.send(frames));
    QCOMPARE(hostile.closeCode(), code);
    QVERIFY(hostile.client.waitForClose());
    QTRY_COMPARE(inside(server()).LiBxClie()->count(), 1);
    // Nothing of it reached the class; the teacher is told, as for a TCP client's failed read.
    QVERIFY(student->send("still here"));
    const QByteArray read = readUntil(*student, "E 127.000.000.002: still here");
    QVERIFY(read.contains("E 127.000.000.002: still here"));
    QVERIFY(!read.contains("C 127.000.000.003: "));
    QCOMPARE(FServer->boxes.boxes.size(), 1);
}

void WebClientTest::foreignHostGetsNoPageAndNoWebSocket_data()
{
    QTest::addColumn<QList<QByteArray>>("pieces");
    QTest::addColumn<QByteArray>("status");
    const QByteArray evil = "evil.example:8080";
    // A name of another site that was made to lead here (DNS rebinding), with its own origin.
    QTest::newRow("page under another name")
        << QList<QByteArray>{"GET / HTTP/1.1\r\nHost: " + evil + "\r\n\r\n"}
        << QByteArray("HTTP/1.1 421 Misdirected Request");
    QTest::newRow("WebSocket under another name")
        << QList<QByteArray>{upgradeRequest(evil, "http://" + evil)}
        << QByteArray("HTTP/1.1 421 Misdirected Request");
    QTest::newRow("WebSocket under another port")
        << QList<QByteArray>{upgradeRequest("127.0.0.1:9090", "http://127.0.0.1:9090")}
        << QByteArray("HTTP/1.1 421 Misdirected Request");
    QTest::newRow("head in pieces")
        << QList<QByteArray>{"GET / HTTP/1.1\r\nHo", "st: " + evil + "\r\n", "\r\n"}
        << QByteArray("HTTP/1.1 421 Misdirected Request");
    QTest::newRow("two Host headers")
        << QList<QByteArray>{"GET / HTTP/1.1\r\nHost: 127.0.0.1:8080\r\nHost: " + evil + "\r\n\r\n"}
        << QByteArray("HTTP/1.1 421 Misdirected Request");
    QTest::newRow("no Host") << QList<QByteArray>{"GET / HTTP/1.1\r\n\r\n"}
                             << QByteArray("HTTP/1.1 421 Misdirected Request");
    QTest::newRow("localhost") << QList<QByteArray>{"GET / HTTP/1.1\r\nHost: LocalHost\r\n\r\n"}
                               << QByteArray("HTTP/1.1 200 OK");
    QTest::newRow("another loopback address")
        << QList<QByteArray>{"GET / HTTP/1.1\r\nHost: 127.0.0.9:8080\r\n\r\n"}
        << QByteArray("HTTP/1.1 200 OK");
}

void WebClientTest::foreignHostGetsNoPageAndNoWebSocket()
{
    QFETCH(QList<QByteArray>, pieces);
    QFETCH(QByteArray, status);
    RawClient client("127.0.0.1");
    QVERIFY(client.connectTo(WebPort));
    for (const QByteArray &piece : pieces) {
        QVERIFY(client.send(piece));
        // Each piece arrives on its own: the server reads before the next one is sent.
        settle(50);
    }
    const QByteArray answer = readUntil(client, "\r\n\r\n");
    QCOMPARE(answer.left(answer.indexOf("\r\n")), status);
    // A refused request's connection ends after the answer.
    if (!status.endsWith(" OK"))
        QVERIFY(client.waitForClose());
    QCOMPARE(inside(server()).LiBxClie()->count(), 0);
}

void WebClientTest::browsersAreAskedWhenSilent()
{
    Browser browser;
    QVERIFY(browser.waitOpen());
    QTRY_COMPARE(inside(server()).WebServ()->connectionCount(), 1);
    const auto *peer = qobject_cast<const WebPeer *>(inside(server()).WebServ()->connection(0));
    QVERIFY(peer);
    const int descriptor = SocketConnectionAccess::descriptor(peer->socket());
    int value = 0;
    socklen_t length = sizeof value;
    QCOMPARE(::getsockopt(descriptor, SOL_SOCKET, SO_KEEPALIVE, &value, &length), 0);
    QCOMPARE(value, 1);
    QCOMPARE(::getsockopt(descriptor, IPPROTO_TCP, TCP_KEEPIDLE, &value, &length), 0);
    QCOMPARE(value, 30);
    QCOMPARE(::getsockopt(descriptor, IPPROTO_TCP, TCP_NODELAY, &value, &length), 0);
    QCOMPARE(value, 1);
}

void WebClientTest::connectionCloseEndsAfterTheAnswer()
{
    // Without the request's wish the connection would live this long.
    inside(server()).WebServ()->setRequestTimeout(600000);
    RawClient client("127.0.0.1");
    QVERIFY(client.connectTo(WebPort));
    QVERIFY(client.send("GET / HTTP/1.1\r\nHost: 127.0.0.1:8080\r\nConnection: close\r\n\r\n"));
    QByteArray answer;
    QDeadlineTimer deadline(10000);
    while (!client.peerClosed() && !deadline.hasExpired())
        answer += client.read(1 << 20, 1000);
    QVERIFY(client.peerClosed());
    QVERIFY(answer.startsWith("HTTP/1.1 200 OK"));
    QVERIFY(answer.trimmed().endsWith("</html>"));
}

void WebClientTest::iconIsTheProgramsPicture()
{
    RawClient client("127.0.0.1");
    QVERIFY(client.connectTo(WebPort));
    QVERIFY(client.send(
        "GET /favicon.ico HTTP/1.1\r\nHost: 127.0.0.1:8080\r\nConnection: close\r\n\r\n"));
    QByteArray answer;
    QDeadlineTimer deadline(10000);
    while (!client.peerClosed() && !deadline.hasExpired())
        answer += client.read(1 << 20, 1000);
    QVERIFY(client.peerClosed());
    const qsizetype end = answer.indexOf("\r\n\r\n");
    QVERIFY(end > 0);
    const QByteArray head = answer.left(end).toLower();
    QVERIFY(answer.startsWith("HTTP/1.1 200 OK"));
    QVERIFY2(head.contains("\r\ncontent-type: image/vnd.microsoft.icon"), head.constData());
    // An ICO file whose entries are the pictures of the desktop menus, as PNG.
    const QByteArray ico = answer.mid(end + 4);
    QVERIFY(ico.startsWith(QByteArray("\0\0\1\0\3\0", 6)));
    const QByteArray png = "\x89PNG\r\n\x1a\n";
    const int sizes[] = {16, 32, 48};
    for (int entry = 0; entry < 3; ++entry) {
        const char *at = ico.constData() + 6 + 16 * entry;
        QCOMPARE(int(quint8(at[0])), sizes[entry]);
        const quint32 size = qFromLittleEndian<quint32>(at + 8);
        const quint32 offset = qFromLittleEndian<quint32>(at + 12);
        QVERIFY(offset + size <= quint32(ico.size()));
        QVERIFY(ico.mid(offset, size).startsWith(png));
    }
}

void WebClientTest::smallFramesOfOneReadAreOneMessage()
{
    auto student = connectRawClient("127.0.0.2");
    // Frames right behind the upgrade, in the same send: Qt has read them before the
    // connection is handed over, and they count as that read's.
    QByteArray frames;
    QByteArray expected;
    for (int i = 0; i < 50; ++i) {
        const QByteArray line = "line " + QByteArray::number(i);
        frames += textFrame(line);
        expected += (i ? "\r\nC 127.000.000.003: " : "C 127.000.000.003: ") + line;
    }
    RawBrowser browser("127.0.0.3");
    QVERIFY(browser.open(frames));
    // No close frame went out when Qt let go of the connection: the page marker comes first.
    const ServerFrame first = browser.next();
    QCOMPARE(first.opcode, int(WebSocketFrames::Text));
    QCOMPARE(first.payload, QByteArray("#EchoOfOf"));
    const QByteArray got = readUntil(*student, expected);
    QVERIFY2(got.contains(expected), got.right(300).constData());
    // And again over the connection of our own, a ping among them answered with its pong.
    QVERIFY(browser.client.send(textFrame("one") +
                                WebSocketFrames::clientFrame(WebSocketFrames::Ping, "are you") +
                                textFrame("two")));
    const QByteArray again = "C 127.000.000.003: one\r\nC 127.000.000.003: two";
    QVERIFY(readUntil(*student, again).contains(again));
    ServerFrame pong;
    for (int i = 0; i < 100 && pong.opcode != WebSocketFrames::Pong; ++i)
        pong = browser.next();
    QCOMPARE(pong.payload, QByteArray("are you"));
    QCOMPARE(inside(server()).LiBxClie()->count(), 2);
}

void WebClientTest::longMessageHeldBackByTheShareIsNoUnfinishedOne()
{
    // A long paste is read within the share, long after its deadline would have passed: the
    // time the server holds it back is not the browser's.
    inside(server()).WebServ()->setMessageTimeout(200);
    auto student = connectRawClient("127.0.0.2");
    Browser browser;
    QVERIFY(browser.waitOpen());
    QTRY_COMPARE(inside(server()).LiBxClie()->count(), 2);
    const QString paste(700 * 1024, QLatin1Char('p'));
    browser.socket.sendTextMessage(paste + QStringLiteral("end"));
    QByteArray read;
    QDeadlineTimer deadline(60000);
    while (!read.contains("pend") && !deadline.hasExpired() && !student->peerClosed() &&
           !browser.closed)
        read += student->read(1 << 20, 1000);
    QVERIFY(read.contains("C 127.000.000.001: pppp"));
    QVERIFY(read.contains("pend"));
    QVERIFY(!browser.closed);
    QCOMPARE(inside(server()).LiBxClie()->count(), 2);
}

void WebClientTest::aStreamingBrowserIsSlowedNotCutOff()
{
    auto reader = connectRawClient("127.0.0.2");
    RawBrowser streamer("127.0.0.3");
    QVERIFY(streamer.open());
    const QByteArray list = "#CommList127.000.000.002,127.000.000.003";
    QVERIFY(readUntil(*reader, list).endsWith(list));
    // Small frames far beyond the share's burst, sent as fast as the system takes them: the
    // rest waits in the browser's own buffers, and every frame arrives, in order.
    QByteArray sent;
    QByteArray frames;
    for (int i = 0; sent.size() < 3 * DefaultShareRule.burstBytes; ++i) {
        const QByteArray text = QByteArray::number(i) + ';';
        sent += text;
        frames += textFrame(text);
    }
    QVERIFY(streamer.client.send(frames, 60000));
    const QByteArray head = "C 127.000.000.003: ";
    // The last frame's text, behind a head or a blank.
    const QByteArray last = ' ' + sent.mid(sent.lastIndexOf(';', sent.size() - 2) + 1);
    QByteArray received;
    QDeadlineTimer deadline(60000);
    while (!received.endsWith(last) && !deadline.hasExpired()) {
        streamer.client.readAvailable();
        received += reader->read(1, 100);
        received += reader->readAvailable();
    }
    // A read's frames are one message; its lines beyond the relay's bound of line breaks
    // arrive joined with blanks.
    const QByteArray relayed =
        relayedBytes(received, head).replace("\r\n", "").replace(' ', QByteArray());
    QCOMPARE(relayed.size(), sent.size());
    QVERIFY(relayed == sent);
    // The teacher is told; the browser is still in the lesson.
    QCOMPARE(inside(server()).StatusBar()->panelText(1),
             QLatin1Char(' ') + slowedSenderText(QStringLiteral("127.0.0.3")));
    QCOMPARE(inside(server()).LiBxClie()->count(), 2);
    QVERIFY(FServer->boxes.boxes.isEmpty());
}

QTEST_MAIN(WebClientTest)
#include "tst_net_web.moc"
