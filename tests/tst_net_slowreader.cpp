// A client that never reads while others chat: the server keeps its memory bounded, drops the
// slow client as a failed send, and the others go on chatting.

#include "support/ChatWindowFixture.h"
#include "support/NetFixture.h"
#include "support/StripTest.h"

#include "platform/ServerSocket.h"
#include "platform/SocketConnection.h"

#include <QElapsedTimer>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>

class SlowReaderTest : public StripTest
{
    Q_OBJECT

private slots:
    void slowReaderIsDroppedAndOthersGoOn();
};

void SlowReaderTest::slowReaderIsDroppedAndOthersGoOn()
{
    QTemporaryDir folder;
    BoxRecorder boxes;
    auto server =
        startChatWindow(ProgramKind::ServerOnly, folder.path(), QStringLiteral("Tarquand"));
    QTRY_VERIFY(server->ServSock->active());
    // slow connects first and never reads, so only its write queue on the server can grow.
    auto slow = connectRawClient("127.0.0.4");
    auto a = connectRawClient("127.0.0.2");
    auto b = connectRawClient("127.0.0.3");
    QVERIFY(slow && a && b);
    QTRY_COMPARE(server->LiBxClie->count(), 3);

    // Lines of 4000 bytes fill the slow client's queue after fewer rounds.
    const QByteArray line(4000, 'x');
    qint64 largestQueue = 0;
    QElapsedTimer clock;
    clock.start();
    // The loop stops after 20000 lines, after 60 seconds, or as soon as one of the three clients
    // is dropped.
    for (int i = 0; i < 20000 && clock.elapsed() < 60000 && server->LiBxClie->count() == 3; ++i) {
        QVERIFY(a->send(line));
        // a and b drain their sockets so that their own queues stay small and only slow backs up.
        a->readAvailable();
        b->readAvailable();
        QCoreApplication::processEvents();
        // Records the largest pending write queue of any connection after each round.
        for (int c = 0; c < server->ServSock->connectionCount(); ++c)
            largestQueue = qMax(largestQueue, server->ServSock->connection(c)->bytesToWrite());
    }
    QTRY_COMPARE(server->LiBxClie->count(), 2);
    // The queue never grew past the bound, and it was used at all.
    QVERIFY(largestQueue <= SocketConnection::MaxQueuedBytes);
    QVERIFY(largestQueue > 0);
    QCOMPARE(boxes.boxes.size(), 1);
    // The slow client was dropped like a failed send, with exactly one box carrying the system's
    // buffer error.
    QCOMPARE(boxes.boxes.front().second, QStringLiteral("No buffer space available"));

    // The others chat on.
    a->readAvailable();
    b->readAvailable();
    QTest::qWait(50);
    b->readAvailable();
    QVERIFY(a->send("after"));
    QByteArray seen;
    QElapsedTimer wait;
    wait.start();
    // Reads one byte at a time with a 100 ms wait, keeping only the last 64 bytes plus the new
    // ones, so a line split across reads is still found.
    while (!seen.contains("C 127.000.000.002: after") && wait.elapsed() < 10000) {
        seen = seen.right(64) + b->read(1, 100);
        seen += b->readAvailable();
    }
    QVERIFY(seen.contains("C 127.000.000.002: after"));
}

QTEST_MAIN(SlowReaderTest)
#include "tst_net_slowreader.moc"
