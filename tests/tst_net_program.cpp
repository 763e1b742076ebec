// The server program as a teacher runs it headless: it listens by itself, writes the lesson to
// standard output, meets its file limit calmly, and SIGINT or SIGTERM close it as its close
// button does, settings saved and clients closed, exit code 0.

#include "support/ChatWindowAccess.h"
#include "support/ChatWindowFixture.h"
#include "support/NetFixture.h"
#include "support/RawClient.h"
#include "support/ServerProgram.h"
#include "support/StripTest.h"

#include "platform/PanelStatusBar.h"
#include "platform/SpeedButton.h"

#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <vector>

namespace {
// The page-off marker, 9 bytes, which each newly accepted client reads first in these tests.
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
} // namespace

class ProgramTest : public StripTest
{
    Q_OBJECT

private slots:
    void stopSignalEndsTheServerCleanly_data();
    void stopSignalEndsTheServerCleanly();
    void consoleShowsTheLesson();
    void closedConsoleDoesNotStopTheServer();
    void fileLimitIsMetCalmly();
    void clientsComeBackToARestartedServer();
};

void ProgramTest::stopSignalEndsTheServerCleanly_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<bool>("platformOption");
    QTest::newRow("SIGTERM") << int(SIGTERM) << false;
    QTest::newRow("SIGINT") << int(SIGINT) << false;
    // Qt's own command-line options reach Qt: here the only way to a platform without display.
    QTest::newRow("SIGTERM, started with -platform offscreen") << int(SIGTERM) << true;
}

void ProgramTest::stopSignalEndsTheServerCleanly()
{
    QFETCH(int, signal);
    QFETCH(bool, platformOption);
    ServerProgram server(QStringLiteral(SERVER_PROGRAM));
    // The second field follows the data row that starts the program with -platform offscreen.
    QVERIFY(server.start({0, platformOption}));
    auto client = connectWhenListening("127.0.0.2");
    QVERIFY(client);
    QCOMPARE(client->read(9), Off);

    // The signal must end the process normally with code 0, close the client and save Chat.ini
    // with page mode off, the same as the close button.
    server.signal(signal);
    QVERIFY(server.process().waitForFinished(20000));
    QCOMPARE(server.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(server.process().exitCode(), 0);
    QVERIFY(client->waitForClose());
    QFile ini(server.filePath(QStringLiteral("Chat.ini")));
    QVERIFY(ini.open(QIODevice::ReadOnly));
    QVERIFY(ini.readAll().contains("PageEnabled=0"));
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
    // "e" is split off because \xDFe would be one hex escape.
    QVERIFY(a->send("Gr\xFC\xDF"
                    "e"));
    outputUntil(server.process(), output, "C 127.000.000.002:");
    // Bytes left unread would turn the close into a reset.
    QByteArray seen;
    // Up to 100 tries of 100 ms each, until the server's echo of the line has been read.
    for (int i = 0; i < 100 && !seen.contains("E 127.000.000.002: "); ++i)
        seen += a->read(1, 100) + a->readAvailable();
    a->close();
    outputUntil(server.process(), output, "left (1 connected)");
    server.signal(SIGTERM);
    QVERIFY(server.process().waitForFinished(20000));
    output += server.process().readAllStandardOutput();

    // Decoded with the local 8-bit encoding so the umlaut line can be compared as text.
    const QStringList lines = QString::fromLocal8Bit(output).split('\n', Qt::SkipEmptyParts);
    // Every output line must begin with an hh:mm:ss stamp followed by a non-space.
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
    // No one reads the server's standard output from here on; the server must keep relaying and
    // stay running.
    server.process().closeReadChannel(QProcess::StandardOutput);
    auto a = connectWhenListening("127.0.0.2");
    auto b = connectWhenListening("127.0.0.3");
    QVERIFY(a && b);
    QCOMPARE(b->read(9), Off);
    for (int i = 0; i < 20; ++i)
        QVERIFY(a->send("line " + QByteArray::number(i)));
    // b must receive lines relayed from a, even with the console gone.
    QVERIFY(b->read(1000, 2000).contains("C 127.000.000.002: line"));
    QCOMPARE(server.process().state(), QProcess::Running);
    server.signal(SIGTERM);
    QVERIFY(server.process().waitForFinished(20000));
    QCOMPARE(server.process().exitCode(), 0);
}

void ProgramTest::fileLimitIsMetCalmly()
{
    constexpr int FileLimit = 64;
    // 64 descriptors cannot hold 114 sockets, so at least 50 connects must be refused.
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
        // Each bool adds 0 or 1; a client that is neither served nor refused breaks the sum
        // checked next.
        served += first == Off;
        refused += first.isEmpty() && client->peerClosed();
    }
    QCOMPARE(served + refused, Clients);
    QVERIFY(refused >= 50);
    QVERIFY(served > 0);
    QCOMPARE(server.process().state(), QProcess::Running);

    // When they leave, the server serves again.
    for (const auto &client : clients)
        client->finish();
    clients.clear();
    auto late = connectWhenListening("127.0.0.3");
    QVERIFY(late);
    QCOMPARE(late->read(9), Off);

    QByteArray output;
    outputUntil(server.process(), output, "Client 127.000.000.003 joined");
    // The limit is logged only once, however many connects were refused.
    QCOMPARE(output.count("Server-Error accepting Clients: Too many open files"), 1);
}

void ProgramTest::clientsComeBackToARestartedServer()
{
    auto server = std::make_unique<ServerProgram>(QStringLiteral(SERVER_PROGRAM));
    QVERIFY(server->start());
    // The probe confirms the server is listening before the windows try to connect.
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

    // A kill gives no orderly close; each window must still release its button, clear the server
    // label and name the address in panel 1.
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
    // The first window lists 4 clients: the probe and the three windows.
    QTRY_COMPARE(inside(windows.front()).LiBxClie()->count(), 4);
}

QTEST_MAIN(ProgramTest)
#include "tst_net_program.moc"
