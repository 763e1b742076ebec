// The server program as a teacher runs it headless: it listens by itself, and SIGINT or
// SIGTERM close it as its close button does, settings saved and clients closed, exit code 0.

#include "support/RawClient.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

class ProgramTest : public QObject
{
    Q_OBJECT

private slots:
    void stopSignalEndsTheServerCleanly_data();
    void stopSignalEndsTheServerCleanly();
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
    QTemporaryDir folder;
    const QString program = folder.filePath(QStringLiteral("Tarquand"));
    QVERIFY(QFile::copy(QStringLiteral(SERVER_PROGRAM), program));

    QProcess server;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QStringList arguments;
    if (platformOption) {
        for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            environment.remove(QString::fromLatin1(name));
        arguments = QStringList{QStringLiteral("-platform"), QStringLiteral("offscreen")};
    } else {
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }
    server.setProcessEnvironment(environment);
    server.setWorkingDirectory(folder.path());
    server.start(program, arguments);
    QVERIFY(server.waitForStarted());

    // The server listens once its window is up; a refused connect is tried again.
    std::unique_ptr<RawClient> client;
    for (int attempt = 0; attempt < 100 && !client; ++attempt) {
        client = std::make_unique<RawClient>("127.0.0.2");
        if (!client->connectTo(1024, "127.0.0.1", 200)) {
            client.reset();
            QTest::qWait(100);
        }
    }
    QVERIFY(client);
    QCOMPARE(client->read(9), QByteArray("#EchoOfOf"));

    ::kill(pid_t(server.processId()), signal);
    QVERIFY(server.waitForFinished(20000));
    QCOMPARE(server.exitStatus(), QProcess::NormalExit);
    QCOMPARE(server.exitCode(), 0);
    QVERIFY(client->waitForClose());
    QFile ini(folder.filePath(QStringLiteral("Chat.ini")));
    QVERIFY(ini.open(QIODevice::ReadOnly));
    QVERIFY(ini.readAll().contains("PageEnabled=0"));
}

QTEST_MAIN(ProgramTest)
#include "tst_net_program.moc"
