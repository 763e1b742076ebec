// SPDX-License-Identifier: GPL-3.0-or-later
// A connection's queue on the way out, taken in turn by origin, and the reads its host's share
// holds back, resumed in turn: over socketpairs and loopback TCP on a port of the system's
// choosing.
#include "net/HeldReads.h"
#include "net/ReadShare.h"
#include "tests/support/net/SocketConnectionAccess.h"

#include <QtTest>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// Keeps what the connections report; reads what is pending when told.
struct RecordingOwner final : SocketConnectionOwner
{
    RecordingOwner() = default;
    RecordingOwner(const RecordingOwner &) = delete;
    RecordingOwner &operator=(const RecordingOwner &) = delete;
    virtual ~RecordingOwner() = default;
    QHash<SocketConnection *, QByteArray> reads;
    QList<int> sendFailures;

    void connectionEstablished(SocketConnection *) override {}
    void connectionReadable(SocketConnection *connection) override
    {
        reads[connection] += connection->receiveText();
    }
    void connectionClosedByPeer(SocketConnection *) override {}
    void closeConnection(SocketConnection *) override {}
    void connectionFailed(SocketConnection *, SocketErrorEvent, int) override {}
    void transferFailed(SocketConnection *, SocketErrorEvent event, int code) override
    {
        if (event == SocketErrorEvent::Send)
            sendFailures << code;
    }
};

// Both ends non-blocking, the buffers small, so a queue builds up soon: a socketpair, or a TCP
// connection over the loopback.
struct Pair
{
    int ends[2] = {-1, -1};

    explicit Pair(bool tcp = false)
    {
        if (tcp ? !connectOverLoopback()
                : ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, ends))
            qFatal("no pair of sockets: %d", errno);
        const int small = 16 * 1024;
        ::setsockopt(ends[0], SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    }
    bool connectOverLoopback()
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ends[1] = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int small = 16 * 1024;
        ::setsockopt(ends[1], SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        const bool made =
            ::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
            ::listen(listener, 1) == 0 &&
            ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length) == 0 &&
            ::connect(ends[1], reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
            (ends[0] = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK)) >= 0;
        ::close(listener);
        return made && ::fcntl(ends[1], F_SETFL, O_NONBLOCK) == 0;
    }
    ~Pair()
    {
        if (ends[1] >= 0)
            ::close(ends[1]);
    }
    // The connection's end, handed over.
    int take() { return std::exchange(ends[0], -1); }
    // Everything the other end can take now.
    QByteArray drain() const
    {
        QByteArray all;
        char chunk[65536];
        for (ssize_t got; (got = ::read(ends[1], chunk, sizeof chunk)) > 0;)
            all.append(chunk, got);
        return all;
    }
};

// One message of an origin: its letter, its number and a body of its size, ended by '|', so
// that a message cut or interleaved by another shows.
QByteArray message(char origin, int number, int size)
{
    QByteArray text = origin + QByteArray::number(number).rightJustified(5, '0') + ':';
    text += QByteArray(qMax<qsizetype>(size - text.size() - 1, 0), char(origin + 32));
    return text + '|';
}

// Reads until every message has come, running the event loop that flushes the queue.
QList<QByteArray> receiveAll(Pair &pair, qsizetype expectedBytes)
{
    QByteArray received;
    QDeadlineTimer deadline(30000);
    while (received.size() < expectedBytes && !deadline.hasExpired()) {
        received += pair.drain();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    QList<QByteArray> messages = received.split('|');
    messages.removeLast(); // what follows the last '|'
    return messages;
}
} // namespace

class SendQueueTest : public QObject
{
    Q_OBJECT

private slots:
    void aQuietOriginOvertakesAnotherOriginsBacklog_data();
    void aQuietOriginOvertakesAnotherOriginsBacklog();
    void backlogsOfSeveralOriginsTakeTurns();
    void theBoundCountsEveryOrigin();
    void manyHeldConnectionsOfOneHostAreEachReadInTurn();
};

void SendQueueTest::aQuietOriginOvertakesAnotherOriginsBacklog_data()
{
    QTest::addColumn<bool>("tcp");
    QTest::addColumn<int>("backlogSize");
    QTest::addColumn<int>("backlogCount");
    QTest::newRow("many small") << false << 200 << 2000;
    QTest::newRow("few large") << false << 64 * 1024 << 40;
    // The same over TCP, where the system's buffers take part of the backlog first.
    QTest::newRow("tcp, many small") << true << 2000 << 200;
    QTest::newRow("tcp, few large") << true << 64 * 1024 << 40;
}

void SendQueueTest::aQuietOriginOvertakesAnotherOriginsBacklog()
{
    QFETCH(bool, tcp);
    QFETCH(int, backlogSize);
    QFETCH(int, backlogCount);
    RecordingOwner owner;
    Pair pair(tcp);
    const auto connection = SocketConnectionAccess::adopt(&owner, pair.take(), {});
    QByteArray expected;
    for (int i = 0; i < backlogCount; ++i) {
        const QByteArray flood = message('A', i, backlogSize);
        connection->sendFrom(1, flood);
        expected += flood;
    }
    // The whole backlog cannot have gone: most of it waits in the queue.
    const qint64 queued = connection->bytesToWrite();
    QVERIFY(queued > 2 * backlogSize);
    // The server's own line and a quiet client's line, each behind the flood's backlog.
    connection->sendText(message('S', 0, 40));
    connection->sendFrom(2, message('Q', 0, 40));
    connection->sendFrom(2, message('Q', 1, 40));
    const QList<QByteArray> messages = receiveAll(pair, expected.size() + 3 * 40);

    QCOMPARE(messages.size(), backlogCount + 3);
    int nextFlood = 0, nextQuiet = 0, floodAfterQuiet = 0;
    for (const QByteArray &text : messages) {
        const char origin = text.at(0);
        const int number = text.mid(1, 5).toInt();
        // Each message whole, each origin in its own order.
        const int size = origin == 'A' ? backlogSize : 40;
        QCOMPARE(text + '|', message(origin, number, size));
        if (origin == 'A') {
            QCOMPARE(number, nextFlood++);
            floodAfterQuiet += nextQuiet > 0;
        } else if (origin == 'Q') {
            QCOMPARE(number, nextQuiet++);
        }
    }
    // The quiet line waited behind at most the flood's message being sent and the one after
    // it, not behind the queued backlog.
    QVERIFY2(floodAfterQuiet >= queued / backlogSize - 3,
             qPrintable(QStringLiteral("%1 of the flood after the quiet line, %2 bytes queued")
                            .arg(floodAfterQuiet)
                            .arg(queued)));
    QCOMPARE(connection->bytesToWrite(), 0);
    QVERIFY(owner.sendFailures.isEmpty());
}

void SendQueueTest::backlogsOfSeveralOriginsTakeTurns()
{
    RecordingOwner owner;
    Pair pair;
    const auto connection = SocketConnectionAccess::adopt(&owner, pair.take(), {});
    // The first fills what the system takes, then three origins queue 100 messages each.
    constexpr int Count = 100;
    constexpr int Size = 1000;
    int sentFirst = 0;
    while (connection->bytesToWrite() == 0 && sentFirst < 10000)
        connection->sendFrom(1, message('A', sentFirst++, Size));
    const int kernelHeld = sentFirst - 1;
    for (int i = 0; i < Count; ++i) {
        connection->sendFrom(1, message('A', sentFirst + i, Size));
        connection->sendFrom(2, message('B', i, Size));
        connection->sendFrom(3, message('C', i, Size));
    }
    const QList<QByteArray> messages = receiveAll(pair, qsizetype(sentFirst + 3 * Count) * Size);
    QCOMPARE(messages.size(), sentFirst + 3 * Count);
    // Past what the system held and the message begun, the origins alternate A, B, C, A, ...
    // each in its own order.
    QByteArray turns;
    QHash<char, int> next;
    for (int i = 0; i < messages.size(); ++i) {
        const char origin = messages[i].at(0);
        QCOMPARE(messages[i] + '|', message(origin, next[origin]++, Size));
        if (i > kernelHeld)
            turns += origin;
    }
    QCOMPARE(turns, QByteArray("BCA").repeated(Count));
}

void SendQueueTest::theBoundCountsEveryOrigin()
{
    RecordingOwner owner;
    Pair pair;
    const auto connection = SocketConnectionAccess::adopt(&owner, pair.take(), {});
    // Origins that each stay far below the bound fill it together; the peer never reads.
    const QByteArray part(64 * 1024, 'x');
    for (int i = 0; i < 1000 && owner.sendFailures.isEmpty(); ++i) {
        connection->sendFrom(quint64(i % 7), part);
        QVERIFY(connection->bytesToWrite() <= SocketConnection::MaxQueuedBytes);
    }
    QCOMPARE(owner.sendFailures, QList<int>({ENOBUFS}));
    QCOMPARE(connection->bytesToWrite(), 0);
}

void SendQueueTest::manyHeldConnectionsOfOneHostAreEachReadInTurn()
{
    // One read at a time, 200 a second: the host's connections are held almost all the time.
    constexpr int Connections = 60;
    constexpr int Lines = 3;
    const auto share = std::make_shared<ReadShare>(ShareRule{200, 1, 0, 0}, ShareTable::nowMs());
    RecordingOwner owner;
    std::vector<Pair> pairs(Connections);
    std::vector<std::shared_ptr<SocketConnection>> connections;
    for (Pair &pair : pairs)
        connections.push_back(SocketConnectionAccess::adopt(&owner, pair.take(), {}, share));
    // Each connection sends its lines one after the other, each once the previous was read.
    QHash<SocketConnection *, int> written;
    QDeadlineTimer deadline(60000);
    bool allRead = false;
    qsizetype mostWaiting = 0;
    while (!allRead && !deadline.hasExpired()) {
        allRead = true;
        for (int i = 0; i < Connections; ++i) {
            SocketConnection *connection = connections[size_t(i)].get();
            const QByteArray line =
                QByteArray::number(i) + '.' + QByteArray::number(written[connection]) + ';';
            if (written[connection] < Lines &&
                owner.reads[connection].count(';') == written[connection]) {
                QCOMPARE(::write(pairs[size_t(i)].ends[1], line.constData(), line.size()),
                         line.size());
                ++written[connection];
            }
            allRead = allRead && owner.reads[connection].count(';') == Lines;
        }
        mostWaiting = qMax(mostWaiting, share->held().waiting());
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    // Every line of every connection, in its order; and they did wait for the share together.
    for (int i = 0; i < Connections; ++i) {
        QByteArray expected;
        for (int line = 0; line < Lines; ++line)
            expected += QByteArray::number(i) + '.' + QByteArray::number(line) + ';';
        QCOMPARE(owner.reads[connections[size_t(i)].get()], expected);
    }
    QVERIFY(mostWaiting > 1);
}

QTEST_MAIN(SendQueueTest)
#include "tst_sendqueue.moc"
