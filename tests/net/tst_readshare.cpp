// SPDX-License-Identifier: GPL-3.0-or-later
// The share of the server each sending host gets: its buckets over a clock of the test's own.
#include "net/ReadShare.h"

#include <QtTest>

namespace {
// 4 lines a second with 2 at once; 1000 bytes a second with 500 at once.
constexpr ShareRule Small{4, 2, 1000, 500};
} // namespace

class ReadShareTest : public QObject
{
    Q_OBJECT

private slots:
    void waitsOnlyOnceTheBurstIsSpent_data();
    void waitsOnlyOnceTheBurstIsSpent();
    void aLongReadRunsIntoDebtAndIsWaitedOff();
    void readsAreSizedToWhatIsLeft();
    void anUnboundedRuleNeverWaits();
    void aNewRuleStartsFull();
    void oneShareForEachHost();
};

// Reads of the given sizes, one after the other at time 0, then the wait at the given time.
void ReadShareTest::waitsOnlyOnceTheBurstIsSpent_data()
{
    QTest::addColumn<QList<int>>("reads");
    QTest::addColumn<qint64>("at");
    QTest::addColumn<qint64>("wait");
    QTest::newRow("first read") << QList<int>{} << qint64(0) << qint64(0);
    QTest::newRow("burst of lines not yet spent") << QList<int>{10} << qint64(0) << qint64(0);
    QTest::newRow("burst of lines spent") << QList<int>{10, 10} << qint64(0) << qint64(250);
    QTest::newRow("half of a line back") << QList<int>{10, 10} << qint64(125) << qint64(125);
    QTest::newRow("a line back") << QList<int>{10, 10} << qint64(250) << qint64(0);
    QTest::newRow("bytes spent exactly") << QList<int>{500} << qint64(0) << qint64(0);
    QTest::newRow("bytes in debt") << QList<int>{700} << qint64(0) << qint64(200);
    QTest::newRow("debt waited off") << QList<int>{700} << qint64(200) << qint64(0);
    QTest::newRow("the longer of both") << QList<int>{10, 1490} << qint64(0) << qint64(1000);
}

void ReadShareTest::waitsOnlyOnceTheBurstIsSpent()
{
    QFETCH(QList<int>, reads);
    QFETCH(qint64, at);
    QFETCH(qint64, wait);
    ReadShare share(Small, 0);
    for (const int bytes : reads)
        share.charge(bytes, 0);
    QCOMPARE(share.waitMs(at), wait);
}

void ReadShareTest::aLongReadRunsIntoDebtAndIsWaitedOff()
{
    ReadShare share(Small, 1000);
    // A paste far beyond the burst is taken whole, and the host then waits its debt off.
    share.charge(10500, 1000);
    QCOMPARE(share.waitMs(1000), qint64(10000));
    QCOMPARE(share.waitMs(6000), qint64(5000));
    QCOMPARE(share.waitMs(11000), qint64(0));
    QVERIFY(!share.rested(11000));
    QVERIFY(share.rested(11500));
}

void ReadShareTest::readsAreSizedToWhatIsLeft()
{
    ReadShare share(Small, 0);
    QCOMPARE(share.bytesAllowed(0), qint64(500));
    share.charge(400, 0);
    QCOMPARE(share.bytesAllowed(0), qint64(100));
    share.charge(400, 0);
    QCOMPARE(share.bytesAllowed(0), qint64(0));
    QCOMPARE(share.bytesAllowed(1000), qint64(500)); // never more than the burst
}

void ReadShareTest::anUnboundedRuleNeverWaits()
{
    ReadShare share(ShareRule{}, 0);
    for (int i = 0; i < 1000; ++i)
        share.charge(1024 * 1024, 0);
    QCOMPARE(share.waitMs(0), qint64(0));
    QCOMPARE(share.bytesAllowed(0), std::numeric_limits<qint64>::max());
    QVERIFY(!ShareRule{}.bounded());
    // Lines alone, bytes alone.
    ReadShare lines(ShareRule{1, 1, 0, 0}, 0);
    lines.charge(1024 * 1024, 0);
    QCOMPARE(lines.waitMs(0), qint64(1000));
    ReadShare bytes(ShareRule{0, 0, 100, 100}, 0);
    for (int i = 0; i < 1000; ++i)
        bytes.charge(0, 0);
    QCOMPARE(bytes.waitMs(0), qint64(0));
}

void ReadShareTest::aNewRuleStartsFull()
{
    ReadShare share(Small, 0);
    share.charge(5000, 0);
    QVERIFY(share.waitMs(0) > 0);
    // Page mode lifts the share; coming back from it does not charge the past.
    share.setRule(ShareRule{}, 10);
    QCOMPARE(share.waitMs(10), qint64(0));
    share.setRule(Small, 20);
    QCOMPARE(share.waitMs(20), qint64(0));
    QCOMPARE(share.bytesAllowed(20), qint64(500));
}

void ReadShareTest::oneShareForEachHost()
{
    ShareTable table;
    table.setRule(Small);
    const auto first = table.forHost(0x0200007f);
    QCOMPARE(table.forHost(0x0200007f), first);
    QVERIFY(table.forHost(0x0300007f) != first);
    // A rule set later reaches the shares handed out before.
    first->charge(5000, ShareTable::nowMs());
    QVERIFY(first->waitMs(ShareTable::nowMs()) > 0);
    table.setRule(ShareRule{});
    QCOMPARE(first->waitMs(ShareTable::nowMs()), qint64(0));
    // A host that left with its share spent finds it spent when it comes back.
    table.setRule(Small);
    table.forHost(0x0400007f)->charge(5000, ShareTable::nowMs());
    for (quint32 host = 1; host <= 300; ++host)
        table.forHost(0x0a000000 + host);
    QVERIFY(table.forHost(0x0400007f)->waitMs(ShareTable::nowMs()) > 0);
}

QTEST_GUILESS_MAIN(ReadShareTest)
#include "tst_readshare.moc"
