// SPDX-License-Identifier: GPL-3.0-or-later
// The students' example client (docs/examples/chat_client.py) against the real server program:
// a line goes both ways, in Windows-1252, and the client ends cleanly.

#include "tests/support/plain/ServerProgram.h"

#include <QProcess>
#include <QTest>

namespace {
constexpr int WaitMs = 10000;
} // namespace

class ExampleClientTest : public QObject
{
    Q_OBJECT

private slots:
    void lineGoesBothWays_data();
    void lineGoesBothWays();
};

void ExampleClientTest::lineGoesBothWays_data()
{
    QTest::addColumn<bool>("serverStops");
    QTest::newRow("the student ends the input") << false;
    QTest::newRow("the server stops") << true;
}

void ExampleClientTest::lineGoesBothWays()
{
    QFETCH(bool, serverStops);
    ServerProgram server(QStringLiteral(SERVER_PROGRAM));
    QVERIFY(server.start());
    auto classmate = connectWhenListening("127.0.0.2");
    QVERIFY(classmate);
    QByteArray received;
    QTRY_VERIFY_WITH_TIMEOUT((received += classmate->readAvailable()).contains("#EchoOfOf"),
                             WaitMs);

    QProcess example;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PYTHONIOENCODING"), QStringLiteral("utf-8"));
    example.setProcessEnvironment(environment);
    example.start(QStringLiteral(PYTHON3_PROGRAM),
                  {QStringLiteral(EXAMPLE_CLIENT), QStringLiteral("127.0.0.1")});
    QVERIFY(example.waitForStarted());
    QByteArray shown;
    const auto shows = [&](const QByteArray &text) {
        shown += example.readAllStandardOutput();
        return shown.contains(text);
    };
    // Both are listed once the example client is in.
    QTRY_VERIFY_WITH_TIMEOUT(shows("[clients: 127.000.000.002, 127.000.000.001]"), WaitMs);

    // A classmate's line, with an umlaut and the euro sign in Windows-1252.
    QVERIFY(classmate->send("Gr\xFC\xDF"
                            "e \x80 5"));
    QTRY_VERIFY_WITH_TIMEOUT(shows("C 127.000.000.002: Grüße € 5\n"), WaitMs);

    // The student's typed line: no line break on the wire, Windows-1252 bytes.
    example.write("Hallo Klasse, schön!\n");
    QTRY_VERIFY_WITH_TIMEOUT((received += classmate->readAvailable())
                                 .contains("C 127.000.000.001: Hallo Klasse, sch\xF6n!"),
                             WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(shows("E 127.000.000.001: Hallo Klasse, schön!\n"), WaitMs);
    // The server sent the classmate its line before the echo, so all of it is here by now.
    received += classmate->readAvailable();
    QVERIFY(received.endsWith("C 127.000.000.001: Hallo Klasse, sch\xF6n!"));

    if (serverStops)
        server.stop();
    else
        example.closeWriteChannel();
    QVERIFY(example.waitForFinished(WaitMs));
    shown += example.readAllStandardOutput();
    QVERIFY(shown.endsWith("[the server closed the connection]\n"));
    QCOMPARE(example.exitStatus(), QProcess::NormalExit);
    QCOMPARE(example.exitCode(), 0);
    QCOMPARE(example.readAllStandardError(), QByteArray());
}

QTEST_MAIN(ExampleClientTest)
#include "tst_net_example.moc"
