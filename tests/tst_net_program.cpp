// The server program as a teacher runs it headless: it listens by itself, writes the lesson to
// standard output, meets its file limit calmly, and SIGINT or SIGTERM close it as its close
// button does, settings saved and clients closed, exit code 0.

#include "support/ChatWindowFixture.h"
#include "support/NetFixture.h"
#include "support/RawClient.h"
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
#include <sys/resource.h>
#include <vector>

namespace {
const QByteArray Off = "#EchoOfOf";

// How the server program is started.
struct Start
{
    // The soft and hard limit of open files; 0 keeps the test's own.
    int fileLimit = 0;
    // Headless by Qt's own command-line option instead of the environment.
    bool platformOption = false;
};

// The real server program, copied into a folder of its own (its Chat.ini goes there) and
// started headless.
class ServerProgram
{
public:
    explicit ServerProgram(Start start = {})
    {
        const QString program = FFolder.filePath(QStringLiteral("Tarquand"));
        QFile::copy(QStringLiteral(SERVER_PROGRAM), program);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        QStringList arguments;
        if (start.platformOption) {
            for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
                environment.remove(QString::fromLatin1(name));
            arguments = QStringList{QStringLiteral("-platform"), QStringLiteral("offscreen")};
        } else {
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        }
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(FFolder.path());
        if (const int fileLimit = start.fileLimit; fileLimit > 0) {
            // Soft and hard: the program raises its soft limit to the hard one at start.
            process.setChildProcessModifier([fileLimit] {
                const rlimit limit{rlim_t(fileLimit), rlim_t(fileLimit)};
                ::setrlimit(RLIMIT_NOFILE, &limit);
            });
        }
        process.start(program, arguments);
    }
    ~ServerProgram()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }

    QString folder() const { return FFolder.path(); }

    // A client from host once the server listens: a refused connect is tried again.
    static std::unique_ptr<RawClient> connectWhenListening(const QByteArray &host)
    {
        for (int attempt = 0; attempt < 100; ++attempt) {
            auto client = std::make_unique<RawClient>(host);
            if (client->connectTo(1024, "127.0.0.1", 200))
                return client;
            QTest::qWait(100);
        }
        return nullptr;
    }

    QProcess process;

private:
    QTemporaryDir FFolder;
};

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
    ServerProgram server(Start{0, platformOption});
    QVERIFY(server.process.waitForStarted());
    auto client = ServerProgram::connectWhenListening("127.0.0.2");
    QVERIFY(client);
    QCOMPARE(client->read(9), Off);

    ::kill(pid_t(server.process.processId()), signal);
    QVERIFY(server.process.waitForFinished(20000));
    QCOMPARE(server.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(server.process.exitCode(), 0);
    QVERIFY(client->waitForClose());
    QFile ini(server.folder() + QStringLiteral("/Chat.ini"));
    QVERIFY(ini.open(QIODevice::ReadOnly));
    QVERIFY(ini.readAll().contains("PageEnabled=0"));
}

void ProgramTest::consoleShowsTheLesson()
{
    ServerProgram server;
    QVERIFY(server.process.waitForStarted());
    auto a = ServerProgram::connectWhenListening("127.0.0.2");
    QVERIFY(a);
    QByteArray output;
    outputUntil(server.process, output, "Client 127.000.000.002 joined (1 connected)");
    auto b = ServerProgram::connectWhenListening("127.0.0.3");
    QVERIFY(b);
    outputUntil(server.process, output, "joined (2 connected)");
    QVERIFY(a->send("Gr\xFC\xDF"
                    "e"));
    outputUntil(server.process, output, "C 127.000.000.002:");
    // Bytes left unread would turn the close into a reset.
    QByteArray seen;
    for (int i = 0; i < 100 && !seen.contains("E 127.000.000.002: "); ++i)
        seen += a->read(1, 100) + a->readAvailable();
    a->close();
    outputUntil(server.process, output, "left (1 connected)");
    ::kill(pid_t(server.process.processId()), SIGTERM);
    QVERIFY(server.process.waitForFinished(20000));
    output += server.process.readAllStandardOutput();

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
    QVERIFY2(!server.process.readAllStandardError().contains("QStandardPaths"),
             "Qt's noise on standard error");
}

void ProgramTest::closedConsoleDoesNotStopTheServer()
{
    ServerProgram server;
    QVERIFY(server.process.waitForStarted());
    server.process.closeReadChannel(QProcess::StandardOutput);
    auto a = ServerProgram::connectWhenListening("127.0.0.2");
    auto b = ServerProgram::connectWhenListening("127.0.0.3");
    QVERIFY(a && b);
    QCOMPARE(b->read(9), Off);
    for (int i = 0; i < 20; ++i)
        QVERIFY(a->send("line " + QByteArray::number(i)));
    QVERIFY(b->read(1000, 2000).contains("C 127.000.000.002: line"));
    QCOMPARE(server.process.state(), QProcess::Running);
    ::kill(pid_t(server.process.processId()), SIGTERM);
    QVERIFY(server.process.waitForFinished(20000));
    QCOMPARE(server.process.exitCode(), 0);
}

void ProgramTest::fileLimitIsMetCalmly()
{
    constexpr int FileLimit = 64;
    constexpr int Clients = FileLimit + 50;
    ServerProgram server(Start{FileLimit});
    QVERIFY(server.process.waitForStarted());
    std::vector<std::unique_ptr<RawClient>> clients;
    clients.push_back(ServerProgram::connectWhenListening("127.0.0.2"));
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
    QCOMPARE(server.process.state(), QProcess::Running);

    // When they leave, the server serves again.
    for (const auto &client : clients)
        client->finish();
    clients.clear();
    auto late = ServerProgram::connectWhenListening("127.0.0.3");
    QVERIFY(late);
    QCOMPARE(late->read(9), Off);

    QByteArray output;
    outputUntil(server.process, output, "Client 127.000.000.003 joined");
    QCOMPARE(output.count("Server-Error accepting Clients: Too many open files"), 1);
}

void ProgramTest::clientsComeBackToARestartedServer()
{
    auto server = std::make_unique<ServerProgram>();
    QVERIFY(server->process.waitForStarted());
    auto probe = ServerProgram::connectWhenListening("127.0.0.9");
    QVERIFY(probe);
    BoxRecorder boxes;
    QTemporaryDir clientFolder;
    std::vector<std::unique_ptr<TFoChat>> windows;
    for (int i = 0; i < 3; ++i) {
        windows.push_back(startChatWindow(ProgramKind::ClientOnly, clientFolder.path(),
                                          QStringLiteral("Ombrelin")));
        connectThroughDialog(*windows.back(), QStringLiteral("127.0.0.1"));
        QTRY_VERIFY(!windows.back()->LaServer->text().isEmpty());
    }

    server->process.kill();
    QVERIFY(server->process.waitForFinished());
    for (const auto &window : windows) {
        QTRY_VERIFY(!window->SpBuConnect->down());
        QVERIFY(window->LaServer->text().isEmpty());
        QVERIFY(window->StatusBar->panelText(1).contains(QStringLiteral("127.0.0.1")));
    }

    server = std::make_unique<ServerProgram>();
    QVERIFY(server->process.waitForStarted());
    probe = ServerProgram::connectWhenListening("127.0.0.9");
    QVERIFY(probe);
    for (const auto &window : windows) {
        connectThroughDialog(*window, QStringLiteral("127.0.0.1"));
        QTRY_COMPARE(window->LaServer->text(), QStringLiteral("127.000.000.001"));
    }
    QTRY_COMPARE(windows.front()->LiBxClie->count(), 4);
}

QTEST_MAIN(ProgramTest)
#include "tst_net_program.moc"
