// The server program as a teacher runs it headless: it listens by itself, and SIGINT or
// SIGTERM close it as its close button does, settings saved and clients closed, exit code 0.

#include "support/ServerProgram.h"

#include <QFile>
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
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
}

void ProgramTest::stopSignalEndsTheServerCleanly()
{
    QFETCH(int, signal);
    ServerProgram server(QStringLiteral(SERVER_PROGRAM));
    QVERIFY(server.start());
    auto client = connectWhenListening("127.0.0.2");
    QVERIFY(client);
    QCOMPARE(client->read(9), QByteArray("#EchoOfOf"));

    server.signal(signal);
    QVERIFY(server.process().waitForFinished(20000));
    QCOMPARE(server.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(server.process().exitCode(), 0);
    QVERIFY(client->waitForClose());
    QFile ini(server.filePath(QStringLiteral("Chat.ini")));
    QVERIFY(ini.open(QIODevice::ReadOnly));
    QVERIFY(ini.readAll().contains("PageEnabled=0"));
}

QTEST_MAIN(ProgramTest)
#include "tst_net_program.moc"
