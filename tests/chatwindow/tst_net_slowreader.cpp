// SPDX-License-Identifier: GPL-3.0-or-later
// A client that never reads while others chat: the server keeps its memory bounded, drops the
// slow client as a failed send, and the others go on chatting.

#include "tests/support/chatwindow/ChatWindowAccess.h"
#include "tests/support/chatwindow/ChatWindowFixture.h"
#include "tests/support/chatwindow/NetFixture.h"
#include "tests/support/res/StripTest.h"

#include "net/ReadShare.h"
#include "net/ServerSocket.h"
#include "net/SocketConnection.h"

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
    QTRY_VERIFY(inside(server).ServSock()->active());
    // The sender goes as fast as it can: the slow reader is the point here, not its share.
    liftShare(*server);
    auto slow = connectRawClient("127.0.0.4");
    auto a = connectRawClient("127.0.0.2");
    auto b = connectRawClient("127.0.0.3");
    QVERIFY(slow && a && b);
    QTRY_COMPARE(inside(server).LiBxClie()->count(), 3);

    const QByteArray line(4000, 'x');
    qint64 largestQueue = 0;
    QElapsedTimer clock;
    clock.start();
    int sent = 0;
    // Every byte of the lines reaches the other reader and comes back to the sender.
    qint64 echoed = 0;
    qint64 relayed = 0;
    for (; sent < 20000 && clock.elapsed() < 60000 && inside(server).LiBxClie()->count() == 3;
         ++sent) {
        QVERIFY(a->send(line));
        echoed += a->readAvailable().count('x');
        relayed += b->readAvailable().count('x');
        QCoreApplication::processEvents();
        for (int c = 0; c < inside(server).ServSock()->connectionCount(); ++c)
            largestQueue =
                qMax(largestQueue, inside(server).ServSock()->connection(c)->bytesToWrite());
    }
    QTRY_COMPARE(inside(server).LiBxClie()->count(), 2);
    qInfo("the silent reader was dropped after %d lines of 4000 bytes; its queue held at most "
          "%lld KiB",
          sent, largestQueue / 1024);
    QVERIFY(largestQueue <= SocketConnection::MaxQueuedBytes);
    QVERIFY(largestQueue > 0);
    QCOMPARE(boxes.boxes.size(), 1);
    QCOMPARE(boxes.boxes.front().second, QStringLiteral("No buffer space available"));

    // Nothing of the others' lost, and they chat on.
    const qint64 expected = sent * line.size();
    QElapsedTimer wait;
    wait.start();
    while ((relayed < expected || echoed < expected) && wait.elapsed() < 10000) {
        relayed += b->read(1, 10).count('x') + b->readAvailable().count('x');
        echoed += a->readAvailable().count('x');
    }
    QCOMPARE(relayed, expected);
    QCOMPARE(echoed, expected);
    QVERIFY(a->send("after"));
    const QByteArray after = "C 127.000.000.002: after";
    QCOMPARE(b->read(after.size()), after);
}

QTEST_MAIN(SlowReaderTest)
#include "tst_net_slowreader.moc"
