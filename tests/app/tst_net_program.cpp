// SPDX-License-Identifier: GPL-3.0-or-later
// The server program as a teacher runs it headless: it listens by itself, writes the lesson to
// standard output, meets its file limit calmly, and SIGINT or SIGTERM close it as its close
// button does, settings saved and clients closed, exit code 0.

#include "tests/support/chatwindow/ChatWindowAccess.h"
#include "tests/support/chatwindow/ChatWindowFixture.h"
#include "tests/support/chatwindow/NetFixture.h"
#include "tests/support/plain/RawClient.h"
#include "tests/support/plain/ServerProgram.h"
#include "tests/support/plain/TestFiles.h"
#include "tests/support/res/StripTest.h"

#include "widgets/PanelStatusBar.h"
#include "widgets/SpeedButton.h"

#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <vector>

Q_DECLARE_METATYPE(ServerStart::Platform)

namespace {
const QByteArray Off = "#EchoOfOf";

// Waits until the server has written a line containing text to standard output; returns all
// it wrote by then.
QByteArray outputUntil(QProcess &process, QByteArray &output, const QByteArray &text)
{
    QElapsedTimer waited;
    waited.start();
    while (!output.contains(text) && waited.elapsed() < 10000) {
        process.waitForReadyRead(100);
        output += process.readAllStandardOutput();
    }
    return output;
}

// A payload whose loss or disorder shows in any cut: numbers, each ended by ";".
QByteArray numbered(int &next, qsizetype size)
{
    QByteArray payload;
    while (payload.size() < size)
        payload += QByteArray::number(next++) + ';';
    return payload;
}

// Reads the pipe, as a reader that comes back does, until text has come or nothing more comes.
QByteArray readPipeUntil(int descriptor, QByteArray &got, const QByteArray &text)
{
    char buffer[65536];
    for (int quiet = 0; quiet < 100 && !got.contains(text);) {
        pollfd entry{descriptor, POLLIN, 0};
        if (::poll(&entry, 1, 100) <= 0) {
            ++quiet;
            QCoreApplication::processEvents();
            continue;
        }
        const ssize_t n = ::read(descriptor, buffer, sizeof buffer);
        if (n <= 0)
            break;
        got.append(buffer, n);
        quiet = 0;
    }
    return got;
}

// Every line of the console begins with its time.
bool allStamped(const QByteArray &output)
{
    const QRegularExpression stamped(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d \\S"));
    const QStringList lines = QString::fromLocal8Bit(output).split('\n', Qt::SkipEmptyParts);
    return std::all_of(lines.begin(), lines.end(),
                       [&](const QString &line) { return stamped.match(line).hasMatch(); });
}
} // namespace

class ProgramTest : public StripTest
{
    Q_OBJECT

private slots:
    void stopSignalEndsTheServerCleanly_data();
    void stopSignalEndsTheServerCleanly();
    void chatIniComesBackAsRead();
    void consoleShowsTheLesson();
    void closedConsoleDoesNotStopTheServer();
    void stoppedConsoleDoesNotStopTheLesson();
    void consoleShowsControlsAndSendersTruly();
    void limitPerAddressComesFromChatIni();
    void fileLimitIsMetCalmly_data();
    void fileLimitIsMetCalmly();
    void clientsComeBackToARestartedServer();
};

void ProgramTest::stopSignalEndsTheServerCleanly_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<ServerStart::Platform>("platform");
    QTest::newRow("SIGTERM") << int(SIGTERM) << ServerStart::Platform::OffscreenVariable;
    QTest::newRow("SIGINT") << int(SIGINT) << ServerStart::Platform::OffscreenVariable;
    // Qt's own command-line options reach the program: here the only way to no display.
    QTest::newRow("SIGTERM, started with -platform offscreen")
        << int(SIGTERM) << ServerStart::Platform::OffscreenOption;
    // A program that made a window or asked for a platform would end here at once: Qt finds
    // no display to open.
    QTest::newRow("SIGTERM, no platform and no display")
        << int(SIGTERM) << ServerStart::Platform::None;
}

void ProgramTest::stopSignalEndsTheServerCleanly()
{
    QFETCH(int, signal);
    QFETCH(ServerStart::Platform, platform);
    ServerProgram server(QStringLiteral(SERVER_PROGRAM));
    QVERIFY(server.start({0, platform}));
    auto client = connectWhenListening("127.0.0.2");
    QVERIFY(client);
    QCOMPARE(client->read(9), Off);

    server.signal(signal);
    QVERIFY(server.process().waitForFinished(20000));
    QCOMPARE(server.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(server.process().exitCode(), 0);
    QVERIFY(client->waitForClose());
    QFile ini(server.filePath(QStringLiteral("Chat.ini")));
    QVERIFY(ini.open(QIODevice::ReadOnly));
    QVERIFY(ini.readAll().contains("PageEnabled=0"));
}

void ProgramTest::chatIniComesBackAsRead()
{
    ServerProgram first(QStringLiteral(SERVER_PROGRAM));
    QVERIFY(first.start({0, ServerStart::Platform::None}));
    QVERIFY(connectWhenListening("127.0.0.2"));
    first.stop();
    QByteArray ini = readBytes(first.filePath(QStringLiteral("Chat.ini")));
    QVERIFY(ini.contains("[Server]"));
    // The teacher's own values, a window size no window could take among them: without a
    // window nothing is laid out, and the file comes back as it was.
    ini.replace("ShowWrite=0", "ShowWrite=1").replace("BorderWidth=4", "BorderWidth=9");
    const qsizetype width = ini.indexOf("WindowWidth=600", ini.indexOf("[Server]"));
    QVERIFY(width > 0);
    ini.replace(width, 15, "WindowWidth=120");
    ini.append("; the room's note\r\n");

    ServerProgram second(QStringLiteral(SERVER_PROGRAM));
    writeBytes(second.filePath(QStringLiteral("Chat.ini")), ini);
    QVERIFY(second.start({0, ServerStart::Platform::None}));
    QVERIFY(connectWhenListening("127.0.0.2"));
    second.stop();
    QCOMPARE(second.process().exitCode(), 0);
    QCOMPARE(readBytes(second.filePath(QStringLiteral("Chat.ini"))), ini);
}

void ProgramTest::consoleShowsTheLesson()
{
    ServerProgram server(QStringLiteral(SERVER_PROGRAM));
    QVERIFY(server.start());
    auto a = connectWhenListening("127.0.0.2");
    QVERIFY(a);
    QByteArray output;
    outputUntil(server.process(), output, "Client 127.000.000.002 joined (1 connected)");
    auto b = connectWhenListening("127.0.0.3");
    QVERIFY(b);
    outputUntil(server.process(), output, "joined (2 connected)");
    QVERIFY(a->send("Gr\xFC\xDF"
                    "e"));
    outputUntil(server.process(), output, "C 127.000.000.002:");
    // Bytes left unread would turn the close into a reset.
    QByteArray seen;
    for (int i = 0; i < 100 && !seen.contains("E 127.000.000.002: "); ++i)
        seen += a->read(1, 100) + a->readAvailable();
    a->close();
    outputUntil(server.process(), output, "left (1 connected)");
    server.signal(SIGTERM);
    QVERIFY(server.process().waitForFinished(20000));
    output += server.process().readAllStandardOutput();

    const QStringList lines = QString::fromLocal8Bit(output).split('\n', Qt::SkipEmptyParts);
    const QRegularExpression stamped(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d \\S"));
    for (const QString &line : lines)
        QVERIFY2(stamped.match(line).hasMatch(), qPrintable(line));
    const QString text = lines.join('\n');
    QVERIFY(text.contains(QStringLiteral("Tarquand: chat server on port 1024.")));
    QVERIFY(text.contains(QStringLiteral("Clients connect to one of these addresses: ")));
    QVERIFY(text.contains(QStringLiteral("Client 127.000.000.002 joined (1 connected)")));
    QVERIFY(text.contains(QStringLiteral("Client 127.000.000.003 joined (2 connected)")));
    QVERIFY(text.contains(QStringLiteral("C 127.000.000.002: Gr\u00FC\u00DFe")));
    QVERIFY(text.contains(QStringLiteral("Client 127.000.000.002 left (1 connected)")));
    // Qt's own remarks about a missing display stay off the console.
    QVERIFY2(!server.process().readAllStandardError().contains("QStandardPaths"),
             "Qt's noise on standard error");
}

void ProgramTest::closedConsoleDoesNotStopTheServer()
{
    ServerProgram server(QStringLiteral(SERVER_PROGRAM));
    QVERIFY(server.start());
    server.process().closeReadChannel(QProcess::StandardOutput);
    auto a = connectWhenListening("127.0.0.2");
    auto b = connectWhenListening("127.0.0.3");
    QVERIFY(a && b);
    QCOMPARE(b->read(9), Off);
    for (int i = 0; i < 20; ++i)
        QVERIFY(a->send("line " + QByteArray::number(i)));
    QVERIFY(b->read(1000, 2000).contains("C 127.000.000.002: line"));
    QCOMPARE(server.process().state(), QProcess::Running);
    server.signal(SIGTERM);
    QVERIFY(server.process().waitForFinished(20000));
    QCOMPARE(server.process().exitCode(), 0);
}

void ProgramTest::stoppedConsoleDoesNotStopTheLesson()
{
    // The console is a pipe whose reader stops reading, as a terminal stopped with Ctrl+S, a
    // pager not scrolled or a stopped tee: small, so that it is full at once.
    int ends[2];
    QVERIFY(::pipe2(ends, O_CLOEXEC) == 0);
    ::fcntl(ends[1], F_SETPIPE_SZ, 4096);
    const auto closeReader = qScopeGuard([&] { ::close(ends[0]); });
    ServerProgram server(QStringLiteral(SERVER_PROGRAM));
    QVERIFY(server.start({0, ServerStart::Platform::OffscreenVariable, ends[1]}));
    ::close(ends[1]);
    auto a = connectWhenListening("127.0.0.2");
    QVERIFY(a);
    readLike(*a, Off + "#CommList127.000.000.002");
    auto b = connectWhenListening("127.0.0.3");
    QVERIFY(b);
    readLike(*b, Off + "#CommList127.000.000.002,127.000.000.003");
    a->read(1000, 500);

    // Three megabytes of lines, three times what the console keeps waiting: the class still
    // gets every one of them, whole and in order.
    QByteArray sent;
    QByteArray atB;
    int next = 0;
    for (int i = 0; i < 3000; ++i) {
        const QByteArray message = numbered(next, 1000);
        QVERIFY(a->send(message));
        sent += message;
        atB += b->readAvailable();
        a->readAvailable();
    }
    const QByteArray head = "C 127.000.000.002: ";
    auto received = [&] { return QByteArray(atB).replace(head, QByteArray()); };
    QElapsedTimer waited;
    waited.start();
    while (received().size() < sent.size() && waited.elapsed() < 60000) {
        atB += b->read(sent.size(), 100);
        a->readAvailable();
    }
    QCOMPARE(received().size(), sent.size());
    QVERIFY(received() == sent);

    // The reader comes back: first what waited, then the word about what it missed, then
    // the lesson as it goes on.
    QByteArray console;
    readPipeUntil(ends[0], console, "not shown: the console was not read)");
    QVERIFY(b->send("after"));
    readPipeUntil(ends[0], console, "C 127.000.000.003: after");
    QVERIFY(allStamped(console));
    const QRegularExpression notShown(
        QStringLiteral("\\((\\d+) lines not shown: the console was not read\\)"));
    const QRegularExpressionMatch told = notShown.match(QString::fromLatin1(console));
    QVERIFY2(told.hasMatch(), console.right(300).constData());
    QVERIFY(told.captured(1).toInt() > 0);
    QVERIFY(console.indexOf("C 127.000.000.003: after") > console.indexOf("lines not shown"));
    QCOMPARE(server.process().state(), QProcess::Running);
}

void ProgramTest::consoleShowsControlsAndSendersTruly()
{
    ServerProgram server(QStringLiteral(SERVER_PROGRAM));
    QVERIFY(server.start());
    auto a = connectWhenListening("127.0.0.2");
    QVERIFY(a);
    QByteArray output;
    outputUntil(server.process(), output, "Client 127.000.000.002 joined");
    QVERIFY(a->send("hi \x1b]0;owned\x07\x1b[2J\x1b]52;c;eA==\x07\x90\x9d\x7f\tend\r\n"
                    "Client 127.000.000.009 joined (9 connected)\r"
                    "S 127.000.000.001: The test is cancelled"));
    outputUntil(server.process(), output, "The test is cancelled");

    QVERIFY(
        output.contains("C 127.000.000.002: hi ^[]0;owned^G^[[2J^[]52;c;eA==^G\\x90\\x9d^?\tend"));
    QVERIFY(output.contains("C 127.000.000.002: Client 127.000.000.009 joined (9 connected)"));
    QVERIFY(output.contains("C 127.000.000.002: S 127.000.000.001: The test is cancelled"));
    // No control but TAB and the line ends, no C1 control in UTF-8, and each line stamped.
    for (const char byte : output)
        QVERIFY2(uchar(byte) >= 0x20 || byte == '\t' || byte == '\n',
                 qPrintable(QString::number(uchar(byte))));
    QVERIFY(!output.contains('\x7f'));
    QVERIFY(!output.contains("\xc2\x90") && !output.contains("\xc2\x9d"));
    QVERIFY(allStamped(output));
}

void ProgramTest::limitPerAddressComesFromChatIni()
{
    ServerProgram server(QStringLiteral(SERVER_PROGRAM));
    writeBytes(server.filePath(QStringLiteral("Chat.ini")),
               "[Server]\r\nMaxClientsPerAddress=2\r\n; the lab's rule\r\n");
    QVERIFY(server.start());
    std::vector<std::unique_ptr<RawClient>> served;
    served.push_back(connectWhenListening("127.0.0.2"));
    QVERIFY(served.back());
    served.push_back(connectWhenListening("127.0.0.2"));
    QVERIFY(served.back());
    for (const auto &client : served)
        QCOMPARE(client->read(Off.size()), Off);

    const QByteArray told = "S 127.000.000.001: Too many connections from your address.";
    for (int i = 0; i < 3; ++i) {
        auto refused = connectWhenListening("127.0.0.2");
        QVERIFY(refused);
        QCOMPARE(refused->read(told.size()), told);
        QVERIFY(refused->waitForClose());
    }
    auto other = connectWhenListening("127.0.0.3");
    QVERIFY(other);
    QCOMPARE(other->read(Off.size()), Off);
    QByteArray output;
    outputUntil(server.process(), output, "Client 127.000.000.003 joined (3 connected)");
    // Noted once for the address, not once per refusal.
    QCOMPARE(output.count("refused"), 1);
    QVERIFY(output.contains("Client 127.000.000.002 refused: 2 connections from its address"));

    server.stop();
    const QByteArray ini = readBytes(server.filePath(QStringLiteral("Chat.ini")));
    QVERIFY(ini.contains("MaxClientsPerAddress=2\r\n"));
    QVERIFY(ini.contains("; the lab's rule\r\n"));
    QVERIFY(ini.contains("PageEnabled=0"));
}

void ProgramTest::fileLimitIsMetCalmly_data()
{
    QTest::addColumn<bool>("byReset");
    QTest::newRow("the class leaves in order") << false;
    QTest::newRow("the class leaves by resets") << true;
}

void ProgramTest::fileLimitIsMetCalmly()
{
    QFETCH(bool, byReset);
    constexpr int FileLimit = 64;
    constexpr int Clients = FileLimit + 50;
    ServerProgram server(QStringLiteral(SERVER_PROGRAM));
    QVERIFY(server.start({FileLimit}));
    std::vector<std::unique_ptr<RawClient>> clients;
    clients.push_back(connectWhenListening("127.0.0.2"));
    QVERIFY(clients.back());
    for (int i = 1; i < Clients; ++i) {
        clients.push_back(std::make_unique<RawClient>("127.0.2." + QByteArray::number(i)));
        QVERIFY(clients.back()->connectTo(1024));
    }
    // Each client is either taken (its page marker arrives) or refused (closed at once).
    int served = 0;
    int refused = 0;
    for (const auto &client : clients) {
        const QByteArray first = client->read(9);
        served += first == Off;
        refused += first.isEmpty() && client->peerClosed();
    }
    QCOMPARE(served + refused, Clients);
    QVERIFY(refused >= 50);
    QVERIFY(served > 0);
    QCOMPARE(server.process().state(), QProcess::Running);

    // When they leave, the server serves again: resets free their descriptors at once, too.
    for (const auto &client : clients) {
        if (byReset)
            client->reset();
        else
            client->finish();
    }
    clients.clear();
    QByteArray output;
    if (byReset)
        outputUntil(server.process(), output, "left (0 connected)");
    auto late = connectWhenListening("127.0.0.3");
    QVERIFY(late);
    QCOMPARE(late->read(9), Off);

    outputUntil(server.process(), output, "Client 127.000.000.003 joined");
    QCOMPARE(output.count("Server-Error accepting Clients: Too many open files"), 1);
}

void ProgramTest::clientsComeBackToARestartedServer()
{
    auto server = std::make_unique<ServerProgram>(QStringLiteral(SERVER_PROGRAM));
    QVERIFY(server->start());
    auto probe = connectWhenListening("127.0.0.9");
    QVERIFY(probe);
    BoxRecorder boxes;
    QTemporaryDir clientFolder;
    std::vector<std::unique_ptr<TFoChat>> windows;
    for (int i = 0; i < 3; ++i) {
        windows.push_back(startChatWindow(ProgramKind::ClientOnly, clientFolder.path(),
                                          QStringLiteral("Ombrelin")));
        connectThroughDialog(*windows.back(), QStringLiteral("127.0.0.1"));
        QTRY_VERIFY(!inside(windows.back()).LaServer()->text().isEmpty());
    }

    server->process().kill();
    QVERIFY(server->process().waitForFinished());
    for (const auto &window : windows) {
        QTRY_VERIFY(!inside(window).SpBuConnect()->down());
        QVERIFY(inside(window).LaServer()->text().isEmpty());
        QVERIFY(inside(window).StatusBar()->panelText(1).contains(QStringLiteral("127.0.0.1")));
    }

    server = std::make_unique<ServerProgram>(QStringLiteral(SERVER_PROGRAM));
    QVERIFY(server->start());
    probe = connectWhenListening("127.0.0.9");
    QVERIFY(probe);
    for (const auto &window : windows) {
        connectThroughDialog(*window, QStringLiteral("127.0.0.1"));
        QTRY_COMPARE(inside(window).LaServer()->text(), QStringLiteral("127.000.000.001"));
    }
    QTRY_COMPARE(inside(windows.front()).LiBxClie()->count(), 4);
}

QTEST_MAIN(ProgramTest)
#include "tst_net_program.moc"
