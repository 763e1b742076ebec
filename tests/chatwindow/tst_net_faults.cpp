// SPDX-License-Identifier: GPL-3.0-or-later
// A class attacking the server window, bounded in count and time: thousands of connects and
// closes, a client that streams without pause, one huge message. Nothing is lost for the
// well-behaved clients, and the server's descriptors and memory come back.

#include "tests/support/chatwindow/ChatWindowAccess.h"
#include "tests/support/chatwindow/NetFixture.h"
#include "tests/support/chatwindow/WindowTest.h"
#include "tests/support/plain/ProcessFigures.h"

#include "net/ReadShare.h"
#include "net/ServerSocket.h"
#include "widgets/PanelStatusBar.h"

#include <QElapsedTimer>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextDocument>
#include <vector>

namespace {
const QByteArray Off = "#EchoOfOf";
constexpr qint64 MiB = 1024 * 1024;

// A payload whose order can be checked in any cut: numbers, each ended by ";".
QByteArray numbered(int &next, qsizetype size)
{
    QByteArray payload;
    while (payload.size() < size)
        payload += QByteArray::number(next++) + ';';
    return payload;
}

// Follows what one client reads of a sender's numbered payload, its relay lines' heads taken
// out, without keeping it: every number must come once, in order.
class RelayFollower
{
public:
    explicit RelayFollower(QByteArray head) : FHead(std::move(head)) {}

    // False as soon as a byte is out of place.
    bool feed(const QByteArray &bytes)
    {
        FPending += bytes;
        qsizetype at = 0;
        while (FIntact && at < FPending.size()) {
            const char c = FPending[at];
            if (c == FHead[0]) {
                if (FPending.size() - at < FHead.size())
                    break;
                FIntact = FPending.mid(at, FHead.size()) == FHead;
                at += FHead.size();
            } else if (c == ';') {
                FIntact = FDigits.toInt() == FNext++;
                FDigits.clear();
                ++at;
            } else {
                FDigits += c;
                FIntact = FDigits.size() < 12 && c >= '0' && c <= '9';
                ++at;
            }
        }
        FPending.remove(0, at);
        return FIntact;
    }
    // The next number expected: all before it have come.
    int next() const { return FNext; }

private:
    QByteArray FHead;
    QByteArray FPending;
    QByteArray FDigits;
    int FNext = 0;
    bool FIntact = true;
};
} // namespace

class FaultTest : public WindowTest
{
    Q_OBJECT

public:
    FaultTest() : WindowTest(ProgramKind::ServerOnly, QStringLiteral("Tarquand")) {}

private slots:
    void connectCloseCyclesLeaveNothingBehind();
    void streamAndHugeMessageReachEveryoneWhole();
    void resetClientsLeaveAtOnce();
    void oneAddressCannotFillTheServer_data();
    void oneAddressCannotFillTheServer();

protected:
    void prepare() override;
};

void FaultTest::prepare()
{
    QTRY_VERIFY(inside(window()).ServSock()->active());
}

void FaultTest::connectCloseCyclesLeaveNothingBehind()
{
    // Warm up: the first connects allocate what stays for the whole run.
    for (int i = 0; i < 50; ++i)
        connectRawClient("127.0.3.1");
    QTRY_COMPARE(inside(window()).ServSock()->connectionCount(), 0);
    const int descriptorsBefore = openDescriptors();
    const qint64 residentBefore = residentBytes();

    // Bounded in count, and in time so that a slow machine still ends the loop: what is
    // checked is what the cycles that ran left behind, however many they were.
    constexpr int Cycles = 10000;
    QElapsedTimer clock;
    clock.start();
    int cycles = 0;
    for (; cycles < Cycles && clock.elapsed() < 240000; ++cycles) {
        auto client = connectRawClient("127.0.3." + QByteArray::number(1 + cycles % 200));
        QVERIFY(client);
        switch (cycles % 3) {
        case 0: // orderly, after the greeting
            QCOMPARE(client->read(Off.size()), Off);
            client->finish();
            break;
        case 1: // at once
            client->close();
            break;
        case 2: // with a reset
            client->reset();
            break;
        }
        if (cycles % 100 == 99)
            QCoreApplication::processEvents();
    }
    QVERIFY(cycles > 0);
    // Every client has left by now, the reset ones at once; one more is served as the first.
    auto last = connectRawClient("127.0.3.250");
    QVERIFY(last);
    QTRY_VERIFY_WITH_TIMEOUT(inside(window()).ServSock()->connectionCount() == 1, 20000);
    QVERIFY(last->finish());
    QTRY_VERIFY_WITH_TIMEOUT(inside(window()).ServSock()->connectionCount() == 0, 20000);
    settle(200);

    const qint64 grown = residentBytes() - residentBefore;
    qInfo("%d cycles in %lld s; open descriptors %d before, %d after; resident memory %lld MiB "
          "before, %lld MiB after",
          cycles, clock.elapsed() / 1000, descriptorsBefore, openDescriptors(),
          residentBefore / MiB, (residentBefore + grown) / MiB);
    QCOMPARE(openDescriptors(), descriptorsBefore);
    QVERIFY2(grown < 64 * MiB,
             qPrintable(QStringLiteral("resident memory grew by %1 MiB").arg(grown / MiB)));
    // One box at most for each error while none is open: they answered themselves here.
    QVERIFY(inside(window()).LiBxClie()->count() == 0);
}

void FaultTest::streamAndHugeMessageReachEveryoneWhole()
{
    // What the stream and the huge message do to the server's memory, with no share to slow the
    // streamer down (its share is tested on its own).
    liftShare(*window());
    auto streamer = connectRawClient("127.0.0.2");
    auto a = connectRawClient("127.0.0.3");
    auto b = connectRawClient("127.0.0.4");
    QVERIFY(streamer && a && b);
    QTRY_COMPARE(inside(window()).LiBxClie()->count(), 3);
    readLike(*a, Off + "#CommList127.000.000.002,127.000.000.003" +
                     "#CommList127.000.000.002,127.000.000.003,127.000.000.004");
    readLike(*b, Off + "#CommList127.000.000.002,127.000.000.003,127.000.000.004");
    const qint64 residentBefore = residentBytes();

    RelayFollower toA("C 127.000.000.002: ");
    RelayFollower toB("C 127.000.000.002: ");
    bool intact = true;
    auto drain = [&] {
        streamer->readAvailable();
        intact = toA.feed(a->readAvailable()) && toB.feed(b->readAvailable()) && intact;
    };
    // The clients read while the streamer writes, as real ones do; a stream has no message
    // boundaries, so the 10 MB message goes out in the same slices.
    int next = 0;
    qint64 sent = 0;
    auto stream = [&](const QByteArray &bytes) {
        for (qsizetype at = 0; at < bytes.size(); at += 64 * 1024) {
            if (!streamer->send(bytes.mid(at, 64 * 1024)))
                return false;
            drain();
        }
        sent += bytes.size();
        return true;
    };
    // Ten seconds without pause, then one message of 10 MB.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 10000)
        QVERIFY(stream(numbered(next, 64 * 1024)));
    QVERIFY(stream(numbered(next, 10 * 1000 * 1000)));

    QElapsedTimer waited;
    waited.start();
    while (intact && (toA.next() < next || toB.next() < next) && waited.elapsed() < 60000) {
        drain();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    QVERIFY2(intact, "a client read bytes out of order");
    QCOMPARE(toA.next(), next);
    QCOMPARE(toB.next(), next);
    // The read area let the oldest lines go and stays within its bound.
    QVERIFY(inside(window()).MoRead()->document()->characterCount() <=
            TFoChat::MaxReadAreaCharacters);
    const qint64 grown = residentBytes() - residentBefore;
    qInfo("streamed %lld MiB to two readers, every number in order; resident memory %lld MiB "
          "before, grew by %lld MiB",
          sent / MiB, residentBefore / MiB, grown / MiB);
    QVERIFY2(grown < 256 * MiB,
             qPrintable(QStringLiteral("resident memory grew by %1 MiB").arg(grown / MiB)));
}

void FaultTest::resetClientsLeaveAtOnce()
{
    auto stays = connectRawClient("127.0.0.2");
    QVERIFY(stays);
    QTRY_COMPARE(inside(window()).LiBxClie()->count(), 1);
    const int descriptorsBefore = openDescriptors();
    constexpr int Count = 30;
    std::vector<std::unique_ptr<RawClient>> clients;
    for (int i = 1; i <= Count; ++i) {
        clients.push_back(connectRawClient("127.0.4." + QByteArray::number(i)));
        QVERIFY(clients.back());
    }
    QTRY_COMPARE(inside(window()).LiBxClie()->count(), Count + 1);

    // Crashed programs, closed lids: resets, and no line relayed to them afterwards.
    for (const auto &client : clients)
        client->reset();
    QTRY_COMPARE(inside(window()).ServSock()->connectionCount(), 1);
    QTRY_COMPARE(inside(window()).LiBxClie()->count(), 1);
    QCOMPARE(inside(window()).LiBxClie()->item(0)->text(), QStringLiteral("127.000.000.002"));
    QCOMPARE(openDescriptors(), descriptorsBefore);
    // The one who stayed was told each time; its last list names itself alone.
    const QByteArray alone = "#CommList127.000.000.002";
    QByteArray seen;
    for (int i = 0; i < 200 && !seen.endsWith(alone); ++i)
        seen += stays->read(1, 50) + stays->readAvailable();
    QVERIFY2(seen.endsWith(alone), seen.right(200).constData());
}

void FaultTest::oneAddressCannotFillTheServer_data()
{
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("flood");
    QTest::addColumn<int>("served");
    // Without Chat.ini the limit is the default.
    QTest::newRow("the default, 40") << -1 << 45 << 40;
    QTest::newRow("0, no limit") << 0 << 45 << 45;
}

void FaultTest::oneAddressCannotFillTheServer()
{
    QFETCH(int, limit);
    QFETCH(int, flood);
    QFETCH(int, served);
    if (limit >= 0)
        inside(window()).ServSock()->setMaxClientsPerAddress(limit);
    const QByteArray told = "S 127.000.000.001: Too many connections from your address.";
    std::vector<std::unique_ptr<RawClient>> clients;
    int refused = 0;
    for (int i = 0; i < flood; ++i) {
        clients.push_back(connectRawClient("127.0.0.2"));
        QVERIFY(clients.back());
        // Each is either served (its page marker comes) or told why and closed.
        const QByteArray first = clients.back()->read(Off.size());
        if (first == Off)
            continue;
        QCOMPARE(first + clients.back()->read(told.size() - Off.size()), told);
        QVERIFY(clients.back()->waitForClose());
        ++refused;
    }
    QCOMPARE(refused, flood - served);
    // Another machine is served as ever, and the refused never appear in list or count.
    auto other = connectRawClient("127.0.0.3");
    QVERIFY(other);
    QCOMPARE(other->read(Off.size()), Off);
    QTRY_COMPARE(inside(window()).LiBxClie()->count(), served + 1);
    QCOMPARE(inside(window()).ServSock()->connectionCount(), served + 1);
    QCOMPARE(inside(window()).StatusBar()->panelText(1),
             QStringLiteral(" Server is new connected to Client: 127.0.0.3"));
    QVERIFY(boxes().boxes.isEmpty());
}

QTEST_MAIN(FaultTest)
#include "tst_net_faults.moc"
