// SPDX-License-Identifier: GPL-3.0-or-later
// The socket components on their own: events, their order, queued sending and failures.
#include "core/ChatError.h"
#include "net/ClientSocket.h"
#include "net/KeepAlive.h"
#include "net/ReadShare.h"
#include "net/ServerSocket.h"
#include "tests/support/net/SocketConnectionAccess.h"
#include "tests/support/plain/RawClient.h"
#include "widgets/MessageBoxes.h"

#include <QtTest>
#include <cerrno>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {
constexpr quint16 ChatPort = 1024;

// Indexes the table by the event's integer value, so the names must follow the enumeration's order
// and only the values 0 to 3 are valid; the expected logs such as "error Disconnect" depend on
// this match.
QString eventName(SocketErrorEvent event)
{
    static const char *const names[] = {"Send", "Receive", "Connect", "Disconnect"};
    return QString::fromLatin1(names[int(event)]);
}

QString peerText(const SocketConnection *connection)
{
    return QStringLiteral("'%1:%2' connected=%3")
        .arg(connection->remoteAddress())
        .arg(connection->remotePort())
        .arg(connection->connected());
}

// Gives anything that would wrongly follow (a second event, a spinning notifier) time to show.
void settle()
{
    // Waiting runs the event loop for 100 ms, so any queued or late event lands in the log before
    // the test compares it.
    QTest::qWait(100);
}

// A server listening on the chat port that writes its events to a log.
struct LoggedServer
{
    // Its handlers are set in the constructor before open(), so no event from the first connection
    // can be missed.
    ServerSocket socket;
    // Events in the order they were raised; tests clear it after connecting to drop the connect
    // and accept entries.
    QStringList log;
    // Each error code as the handler received it, before the handler may clear it.
    QList<int> codes;
    // One entry per read event, so the tests can count read events and check what each one took.
    QList<QByteArray> reads;
    // When true the error handler sets the code to 0; when false the code goes back to the
    // component, which then shows a message box (see resetEndsTheConnectionAtOnce).
    bool handleErrors = true;
    // Set by a test only around sendText, so that an error raised synchronously inside the call is
    // logged with " inside send".
    bool sending = false;

    LoggedServer()
    {
        socket.setPort(ChatPort);
        // Logs the list size and whether this connection is the last entry, so "listed 1 last=1"
        // proves the connection was already appended when connect fired.
        socket.onClientConnect = [this](SocketConnection *connection) {
            const int count = socket.connectionCount();
            const bool last = count > 0 && socket.connection(count - 1) == connection;
            log << QStringLiteral("connect %1 listed %2 last=%3")
                       .arg(connection->remoteAddress())
                       .arg(count)
                       .arg(last);
        };
        // In the expected logs this comes right after the connect entry of the same peer.
        socket.onAccept = [this](SocketConnection *connection) {
            log << QStringLiteral("accept ") + connection->remoteAddress();
        };
        // Takes all the text at once; readTakesAllPendingBytes relies on one event holding
        // everything pending.
        socket.onClientRead = [this](SocketConnection *connection) {
            reads << connection->receiveText();
        };
        socket.onClientDisconnect = [this](SocketConnection *connection) {
            log << QStringLiteral("disconnect ") + peerText(connection);
        };
        // Logs the event, keeps the original code, then clears it only when handleErrors is set.
        socket.onClientError = [this](SocketConnection *, SocketErrorEvent event, int &code) {
            log << QStringLiteral("error ") + eventName(event) +
                       (sending ? QStringLiteral(" inside send") : QString());
            codes << code;
            if (handleErrors)
                code = 0;
        };
        // Opening here makes a LoggedServer listen on construction; if the bind fails, the
        // exception leaves the constructor.
        socket.open();
    }
};

// A client socket aimed at the chat port that writes its events to a log.
struct LoggedClient
{
    // Not opened here: the client tests call open() themselves, because they check what happens
    // inside it and after it.
    ClientSocket socket;
    QStringList log;
    // Codes as received; the handler always clears them, so no client test shows a message box.
    QList<int> codes;

    explicit LoggedClient(const QString &address)
    {
        socket.setAddress(address);
        socket.setPort(ChatPort);
        // The tests expect this entry before open() returns.
        socket.onLookup = [this](SocketConnection *) { log << QStringLiteral("lookup"); };
        socket.onConnect = [this](SocketConnection *connection) {
            log << QStringLiteral("connect ") + peerText(connection);
        };
        socket.onDisconnect = [this](SocketConnection *connection) {
            log << QStringLiteral("disconnect ") + peerText(connection);
        };
        socket.onError = [this](SocketConnection *, SocketErrorEvent event, int &code) {
            log << QStringLiteral("error ") + eventName(event);
            codes << code;
            code = 0;
        };
    }
};

// The pseudo-random bytes of a burst, so that a lost, doubled or swapped piece shows.
QByteArray burstBytes(qsizetype size)
{
    // Every byte is overwritten below, so skipping the initialization is harmless.
    QByteArray bytes(size, Qt::Uninitialized);
    // A fixed seed gives the same sequence on every call, so the sender and the checker build
    // identical bytes independently.
    quint32 state = 12345;
    for (char &byte : bytes) {
        state = state * 1103515245u + 12345u;
        // Takes the top 8 of the 32 state bits, because the low bits of this kind of generator
        // repeat with short periods.
        byte = char(state >> 24);
    }
    return bytes;
}
} // namespace

// The slots fall into three groups: the server side, the client side, and sending with its queue.
class SocketsTest : public QObject
{
    Q_OBJECT

private slots:
    // The observer lambdas capture test locals by reference, so they must be removed before those
    // locals go out of scope.
    void cleanup() { setBoxObserver({}); }

    void acceptListsThenRaisesConnectAndAccept();
    void readTakesAllPendingBytes();
    void peerCloseDisconnectsThenDiscardsAfterPostedEvents_data();
    void peerCloseDisconnectsThenDiscardsAfterPostedEvents();
    void resetEndsTheConnectionAtOnce_data();
    void resetEndsTheConnectionAtOnce();
    void acceptedConnectionsAskSilentPeers();
    void questionsTheSystemRefusesAreReported_data();
    void questionsTheSystemRefusesAreReported();
    void connectionsBeyondTheLimitPerAddressAreRefused();
    void aHostBeyondItsShareIsReadLaterWithNothingLost();
    void connectionsOfOneHostShareOneShare();
    void closeDropsConnectionsWithoutEvents_data();
    void closeDropsConnectionsWithoutEvents();
    void bindOnTakenPortThrows();
    void listensAgainAtOnceAfterClose();

    void openRaisesLookupInsideAndConnectLater();
    void immediateFailureDisconnectsInsideOpenAndThrows();
    void refusedAttemptRaisesConnectError();
    void closeWhilePendingRaisesNothing_data();
    void closeWhilePendingRaisesNothing();
    void disconnectNamesPeerAndSurvivesInnerClose_data();
    void disconnectNamesPeerAndSurvivesInnerClose();
    void resetRaisesErrorAndCloseStillNamesPeer();

    void messageMeetingEmptyQueueGoesOutAtOnce();
    void burstToSlowReaderArrivesWholeAndInOrder();
    void peerThatNeverReadsIsDroppedAsFailedSend();
};

// The second client reuses the first one's local port from another address, and the server must
// keep both connections apart.
void SocketsTest::acceptListsThenRaisesConnectAndAccept()
{
    LoggedServer server;
    RawClient first("127.0.0.2");
    QVERIFY(first.connectTo(ChatPort));
    QTRY_COMPARE(server.socket.connectionCount(), 1);
    // Another host may well use the same port number.
    RawClient second("127.0.0.3", first.localPort());
    QVERIFY(second.connectTo(ChatPort));
    QTRY_COMPARE(server.socket.connectionCount(), 2);

    QCOMPARE(server.log, QStringList({"connect 127.0.0.2 listed 1 last=1", "accept 127.0.0.2",
                                      "connect 127.0.0.3 listed 2 last=1", "accept 127.0.0.3"}));
    for (int index = 0; index < 2; ++index) {
        const SocketConnection *connection = server.socket.connection(index);
        QCOMPARE(connection->remoteAddress(), index ? "127.0.0.3" : "127.0.0.2");
        // Both connections report the same remote port, because the second client was bound to the
        // first one's port.
        QCOMPARE(connection->remotePort(), first.localPort());
        QCOMPARE(connection->localAddress(), "127.0.0.1");
        QCOMPARE(connection->localPort(), ChatPort);
    }
}

// All three pieces are sent before the event loop runs, so the server's first read event finds
// 60000 bytes waiting and must take them in one call.
void SocketsTest::readTakesAllPendingBytes()
{
    LoggedServer server;
    RawClient client("127.0.0.2");
    QVERIFY(client.connectTo(ChatPort));
    QTRY_COMPARE(server.socket.connectionCount(), 1);

    const QByteArray pieces[] = {QByteArray(20000, 'a'), QByteArray(20000, 'b'),
                                 QByteArray(20000, 'c')};
    for (const QByteArray &piece : pieces)
        QVERIFY(client.send(piece));
    QTRY_COMPARE(server.reads.size(), 1);
    // QTRY stops at the first read event, so this checks that the first event alone held all three
    // pieces in order.
    QCOMPARE(server.reads.first(), pieces[0] + pieces[1] + pieces[2]);
}

void SocketsTest::peerCloseDisconnectsThenDiscardsAfterPostedEvents_data()
{
    QTest::addColumn<bool>("nestedLoop");
    QTest::newRow("plain handler") << false;
    QTest::newRow("handler runs a modal loop") << true;
}

// The disconnect handler posts a queued call, optionally after spinning a 50 ms nested loop. The
// posted call still sees the entry listed (count 1) but already emptied (':0', connected=0). So
// removal waits until events posted from the handler have run, even when the handler re-enters the
// event loop.
void SocketsTest::peerCloseDisconnectsThenDiscardsAfterPostedEvents()
{
    QFETCH(bool, nestedLoop);
    LoggedServer server;
    QObject window;
    server.socket.onClientDisconnect = [&](SocketConnection *connection) {
        server.log << QStringLiteral("disconnect ") + peerText(connection);
        if (nestedLoop) {
            QEventLoop loop;
            QTimer::singleShot(50, &loop, &QEventLoop::quit);
            loop.exec();
        }
        // What the window posts here runs while the closed entry is still listed.
        QMetaObject::invokeMethod(
            &window,
            [&] {
                const int count = server.socket.connectionCount();
                server.log << QStringLiteral("posted listed %1 ").arg(count) +
                                  (count ? peerText(server.socket.connection(0)) : QString());
            },
            Qt::QueuedConnection);
    };
    RawClient client("127.0.0.2");
    QVERIFY(client.connectTo(ChatPort));
    QTRY_COMPARE(server.socket.connectionCount(), 1);
    const QString peer = QStringLiteral("'127.0.0.2:%1' connected=1").arg(client.localPort());
    // Only the events after the close are compared.
    server.log.clear();

    client.close();
    QTRY_COMPARE(server.socket.connectionCount(), 0);
    settle();
    QCOMPARE(server.log, QStringList({QStringLiteral("disconnect ") + peer,
                                      "posted listed 1 ':0' connected=0"}));
}

void SocketsTest::resetEndsTheConnectionAtOnce_data()
{
    QTest::addColumn<bool>("handled");
    QTest::newRow("handler clears the code") << true;
    QTest::newRow("handler leaves the code") << false;
}

// An abortive close raises the Disconnect error with ECONNRESET and then the ordinary disconnect.
// If the handler leaves the code at 104, a box with that number appears; if it clears it, no box
// appears. Either way the entry leaves the list and nothing further is raised.
void SocketsTest::resetEndsTheConnectionAtOnce()
{
    QFETCH(bool, handled);
    QStringList boxes;
    setBoxObserver([&](BoxKind, const QString &text) { boxes << text; });
    LoggedServer server;
    server.handleErrors = handled;
    RawClient client("127.0.0.2");
    QVERIFY(client.connectTo(ChatPort));
    QTRY_COMPARE(server.socket.connectionCount(), 1);
    const QString peer = QStringLiteral("'127.0.0.2:%1' connected=1").arg(client.localPort());
    server.log.clear();

    // The error first, then the end as after an orderly close; the entry leaves the list.
    client.reset();
    // Waits for both entries, because the error and the disconnect may arrive in separate event
    // loop passes.
    QTRY_COMPARE(server.log.size(), 2);
    QCOMPARE(server.log, QStringList({"error Disconnect", QStringLiteral("disconnect ") + peer}));
    QCOMPARE(server.codes, QList<int>({ECONNRESET}));
    QCOMPARE(boxes, handled ? QStringList() : QStringList({"Asynchronous socket error 104."}));
    QTRY_COMPARE(server.socket.connectionCount(), 0);
    settle();
    // After settling, the log still has two entries: no second error or disconnect follows the
    // reset.
    QCOMPARE(server.log.size(), 2);
}

// Reads the keepalive settings back from the socket of an accepted connection.
void SocketsTest::acceptedConnectionsAskSilentPeers()
{
    LoggedServer server;
    RawClient client("127.0.0.2");
    QVERIFY(client.connectTo(ChatPort));
    QTRY_COMPARE(server.socket.connectionCount(), 1);
    const int descriptor = SocketConnectionAccess::descriptor(*server.socket.connection(0));
    // Returns -1 when getsockopt fails, which none of the expected values can match.
    auto option = [descriptor](int level, int name) {
        int value = -1;
        socklen_t length = sizeof value;
        return ::getsockopt(descriptor, level, name, &value, &length) ? -1 : value;
    };
    QCOMPARE(option(SOL_SOCKET, SO_KEEPALIVE), 1);
    // 30 s of silence, then questions every 10 s, 3 of them: a dead peer is found after about 60
    // s.
    QCOMPARE(option(IPPROTO_TCP, TCP_KEEPIDLE), 30);
    QCOMPARE(option(IPPROTO_TCP, TCP_KEEPINTVL), 10);
    QCOMPARE(option(IPPROTO_TCP, TCP_KEEPCNT), 3);
}

void SocketsTest::questionsTheSystemRefusesAreReported_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("code");
    QTest::newRow("a TCP socket takes them") << int(SOCK_STREAM) << 0;
    QTest::newRow("a UDP socket has no TCP questions") << int(SOCK_DGRAM) << ENOPROTOOPT;
    QTest::newRow("a pipe is no socket") << -1 << ENOTSOCK;
}

// askWhenSilent returns 0 or the error number of the option the system refused. Both descriptors
// are closed before the comparison, so a failing QCOMPARE, which returns at once, leaves none
// open.
void SocketsTest::questionsTheSystemRefusesAreReported()
{
    QFETCH(int, type);
    QFETCH(int, code);
    int descriptors[2] = {-1, -1};
    // pipe fills both slots; the socket branch leaves the second slot at -1, which the close loop
    // skips.
    if (type < 0)
        QCOMPARE(::pipe(descriptors), 0);
    else
        descriptors[0] = ::socket(AF_INET, type, 0);
    QVERIFY(descriptors[0] >= 0);
    const int failed = askWhenSilent(descriptors[0]);
    for (int descriptor : descriptors)
        if (descriptor >= 0)
            ::close(descriptor);
    QCOMPARE(failed, code);
}

namespace {
// Numbered tokens, so that a loss, a repeat or a swap shows.
QByteArray numberedTokens(int &next, qsizetype bytes)
{
    // Appends "n;" tokens until the size reaches the target, so it overshoots by less than one
    // token; next carries on across calls.
    QByteArray text;
    while (text.size() < bytes)
        text += QByteArray::number(next++) + ';';
    return text;
}

// Bytes the system holds for the server on its end of the connection, not yet read.
int unreadOnServer(const SocketConnection &connection)
{
    // FIONREAD gives the bytes the kernel still holds for this socket, which are unread by the
    // server.
    int pending = -1;
    ::ioctl(SocketConnectionAccess::descriptor(connection), FIONREAD, &pending);
    return pending;
}
} // namespace

// With a 16 KiB burst and 64 KiB a second, the 256 KiB take about (256 - 16) / 64 = 3.75 s to
// read, well inside the 30 s deadline.
void SocketsTest::aHostBeyondItsShareIsReadLaterWithNothingLost()
{
    // Lines are no bound here; 64 KiB a second with 16 KiB at once.
    constexpr ShareRule Rule{0, 0, 64 * 1024, 16 * 1024};
    ShareTable shares;
    shares.setRule(Rule);
    LoggedServer server;
    server.socket.setShareTable(&shares);
    QList<int> unreadWhenSlowed;
    server.socket.onClientSlowed = [&](SocketConnection *connection) {
        unreadWhenSlowed << unreadOnServer(*connection);
    };
    RawClient client("127.0.0.2");
    QVERIFY(client.connectTo(ChatPort));
    QTRY_COMPARE(server.socket.connectionCount(), 1);
    server.log.clear();

    int next = 0;
    const QByteArray sent = numberedTokens(next, 256 * 1024);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(client.send(sent, 30000));
    QByteArray read;
    qint64 mostAhead = 0;
    QDeadlineTimer deadline(30000);
    // Polls in steps of at most 10 ms and records by how much the read bytes ever run ahead of the
    // share's allowance.
    while (read.size() < sent.size() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        while (!server.reads.isEmpty())
            read += server.reads.takeFirst();
        // The share's own bound: its burst, what its rate gave since, and one small read.
        const qint64 allowed = Rule.burstBytes + Rule.bytesPerSecond * clock.elapsed() / 1000;
        // For example, at 1000 ms the allowance is 16384 + 65536 = 81920 bytes; a total read of
        // 84000 would make mostAhead 2080.
        mostAhead = qMax(mostAhead, read.size() - allowed);
    }
    // Every byte, in order, and the host is still connected: it was read later, not cut off.
    QVERIFY(read == sent);
    // An empty log means there was no error and no disconnect: the connection was throttled, not
    // dropped.
    QVERIFY2(server.log.isEmpty(), qPrintable(server.log.join(", ")));
    QCOMPARE(server.socket.connection(0)->connected(), true);
    // Beyond the share by at most one small read (and the clocks' rounding to milliseconds).
    QVERIFY2(mostAhead <= 2 * 4096, qPrintable(QString::number(mostAhead)));
    // Held back while its bytes waited in the system's buffer, not in the server.
    QVERIFY(!unreadWhenSlowed.isEmpty());
    // The first slowdown happened while bytes were still waiting unread in the kernel, so the
    // server stopped reading instead of buffering them.
    QVERIFY(unreadWhenSlowed.first() > 0);
}

// The first host's single connection uses up its one line, and its second connection must then
// wait about a second. The other host's line is read at once, and the slowed event fires exactly
// once.
void SocketsTest::connectionsOfOneHostShareOneShare()
{
    // One line at a time, a line a second: a host cannot win a larger share by opening more
    // connections, while another host is read at once.
    ShareTable shares;
    // The first two fields make one line at a time and one line a second; the zero byte fields put
    // no byte limit on reads.
    shares.setRule(ShareRule{1, 1, 0, 0});
    LoggedServer server;
    server.socket.setShareTable(&shares);
    int slowed = 0;
    server.socket.onClientSlowed = [&](SocketConnection *) { ++slowed; };
    RawClient first("127.0.0.2"), second("127.0.0.2"), other("127.0.0.3");
    QVERIFY(first.connectTo(ChatPort) && second.connectTo(ChatPort) && other.connectTo(ChatPort));
    QTRY_COMPARE(server.socket.connectionCount(), 3);
    QVERIFY(first.send("a"));
    QTRY_COMPARE(server.reads, QList<QByteArray>({"a"}));
    QVERIFY(second.send("b"));
    QVERIFY(other.send("c"));
    // The other host's line comes first; the second connection of the first host waits its turn.
    QTRY_COMPARE(server.reads, QList<QByteArray>({"a", "c"}));
    QTRY_COMPARE(slowed, 1);
    QTRY_COMPARE(server.reads, QList<QByteArray>({"a", "c", "b"}));
}

void SocketsTest::connectionsBeyondTheLimitPerAddressAreRefused()
{
    LoggedServer server;
    server.socket.setMaxClientsPerAddress(2);
    server.socket.onClientRefused = [&](SocketConnection *connection) {
        server.log << QStringLiteral("refused ") + peerText(connection);
        connection->sendText("no");
    };
    std::vector<std::unique_ptr<RawClient>> clients;
    for (const char *host : {"127.0.0.2", "127.0.0.2", "127.0.0.2", "127.0.0.3"}) {
        clients.push_back(std::make_unique<RawClient>(host));
        QVERIFY(clients.back()->connectTo(ChatPort));
        // An accepted client adds two entries and the refused one adds one, so after n clients
        // there are at least 2n - 1: 2, 3, 5, then 7. Each client is thus handled before the next
        // connects, which keeps the indices stable.
        QTRY_VERIFY(server.log.size() >= 2 * int(clients.size()) - 1);
    }
    QTRY_COMPARE(server.socket.connectionCount(), 3);
    // The third from one address is told and closed without being listed or joining.
    QCOMPARE(clients[2]->read(10), QByteArray("no"));
    QVERIFY(clients[2]->waitForClose());
    QCOMPARE(server.log.filter("refused").size(), 1);
    QVERIFY(server.log.filter("refused").front().startsWith("refused '127.0.0.2:"));
    QCOMPARE(server.log.filter("accept").size(), 3);
    settle();
    // Neither the refused connection nor the listed ones raise a disconnect.
    QCOMPARE(server.log.filter("disconnect").size(), 0);

    // One leaves: there is room for its address again.
    clients[0]->close();
    QTRY_COMPARE(server.socket.connectionCount(), 2);
    RawClient again("127.0.0.2");
    QVERIFY(again.connectTo(ChatPort));
    QTRY_COMPARE(server.socket.connectionCount(), 3);
    // The new connection from the freed address is listed, and no second refusal is logged.
    QCOMPARE(server.log.filter("refused").size(), 1);
}

void SocketsTest::closeDropsConnectionsWithoutEvents_data()
{
    QTest::addColumn<bool>("insideReadHandler");
    QTest::newRow("from outside") << false;
    QTest::newRow("inside a read handler") << true;
}

// Closing the server drops every connection without raising disconnect, whether it is called from
// outside or from inside a read handler. In the second case the handler's connection pointer stays
// usable but is emptied, and sending on it raises nothing.
void SocketsTest::closeDropsConnectionsWithoutEvents()
{
    QFETCH(bool, insideReadHandler);
    LoggedServer server;
    RawClient first("127.0.0.2");
    RawClient second("127.0.0.3");
    QVERIFY(first.connectTo(ChatPort));
    QVERIFY(second.connectTo(ChatPort));
    QTRY_COMPARE(server.socket.connectionCount(), 2);
    server.log.clear();

    if (insideReadHandler) {
        server.socket.onClientRead = [&](SocketConnection *connection) {
            connection->receiveText();
            server.socket.close();
            // The connection handed to the handler outlives the close.
            connection->sendText("lost");
            server.log << QStringLiteral("read done ") + peerText(connection);
        };
        QVERIFY(first.send("x"));
        QTRY_VERIFY(!server.socket.active());
    } else {
        server.socket.close();
    }
    QVERIFY(!server.socket.active());
    QCOMPARE(server.socket.connectionCount(), 0);
    QVERIFY(first.waitForClose());
    QVERIFY(second.waitForClose());
    settle();
    // Only the handler's own entry appears, and it shows the connection already emptied by the
    // close.
    QCOMPARE(server.log,
             insideReadHandler ? QStringList({"read done ':0' connected=0"}) : QStringList());
}

// The second socket must throw with the same message as a bind that failed with EADDRINUSE, stay
// inactive, and leave the first one listening.
void SocketsTest::bindOnTakenPortThrows()
{
    LoggedServer holder;
    ServerSocket second;
    second.setPort(ChatPort);
    try {
        second.open();
        QFAIL("listening on a taken port succeeded");
    } catch (const ESocketError &error) {
        QCOMPARE(error.message(), ESocketError::forCall(EADDRINUSE, "bind").message());
    }
    QVERIFY(!second.active());
    QVERIFY(holder.socket.active());
}

// Reopening right after a close, with the old connection still closing, must not throw.
void SocketsTest::listensAgainAtOnceAfterClose()
{
    LoggedServer server;
    RawClient client("127.0.0.2");
    QVERIFY(client.connectTo(ChatPort));
    QTRY_COMPARE(server.socket.connectionCount(), 1);
    server.socket.close();
    QVERIFY(client.waitForClose());
    client.close();

    // The closed connection still occupies the port number for a while.
    try {
        server.socket.open();
    } catch (const ESocketError &error) {
        QFAIL(qPrintable(error.message()));
    }
    RawClient again("127.0.0.2");
    QVERIFY(again.connectTo(ChatPort));
    QTRY_COMPARE(server.socket.connectionCount(), 1);
}

// open() raises lookup before it returns; connect arrives later from the event loop. The server's
// view of the peer port must equal the client's local port.
void SocketsTest::openRaisesLookupInsideAndConnectLater()
{
    ServerSocket server;
    server.setPort(ChatPort);
    server.open();
    LoggedClient client("127.0.0.1");

    client.socket.open();
    client.log << "open returned";
    QTRY_COMPARE(client.log.size(), 3);
    QCOMPARE(client.log,
             QStringList({"lookup", "open returned", "connect '127.0.0.1:1024' connected=1"}));
    const SocketConnection *connection = client.socket.connection();
    QCOMPARE(connection->localAddress(), "127.0.0.1");
    QTRY_COMPARE(server.connectionCount(), 1);
    QCOMPARE(server.connection(0)->remotePort(), connection->localPort());
}

// The address cannot be parsed, so the failure happens inside open(). lookup comes first, then a
// disconnect with an emptied peer, then the throw naming connect. No error event is raised.
void SocketsTest::immediateFailureDisconnectsInsideOpenAndThrows()
{
    LoggedClient client("999.1.1.1");
    try {
        client.socket.open();
        QFAIL("no error");
    } catch (const ESocketError &error) {
        client.log << "threw";
        QVERIFY2(error.message().endsWith("on API 'connect'"), qPrintable(error.message()));
    }
    QVERIFY(!client.socket.active());
    settle();
    QCOMPARE(client.log, QStringList({"lookup", "disconnect ':0' connected=0", "threw"}));
}

// With nothing listening, the refusal arrives later as a Connect error with ECONNREFUSED, and the
// socket stays active until the test closes it.
void SocketsTest::refusedAttemptRaisesConnectError()
{
    LoggedClient client("127.0.0.1");
    client.socket.open();
    client.log << "open returned";
    QTRY_COMPARE(client.log.size(), 3);
    settle();
    QCOMPARE(client.log, QStringList({"lookup", "open returned", "error Connect"}));
    QCOMPARE(client.codes, QList<int>({ECONNREFUSED}));
    // The component leaves releasing to the handler; closing the failed attempt says nothing.
    QVERIFY(client.socket.active());
    client.socket.close();
    QVERIFY(!client.socket.active());
    settle();
    // Closing the failed attempt raised no disconnect.
    QCOMPARE(client.log.size(), 3);
}

void SocketsTest::closeWhilePendingRaisesNothing_data()
{
    QTest::addColumn<bool>("serverListens");
    QTest::newRow("attempt would succeed") << true;
    QTest::newRow("attempt would be refused") << false;
}

// Closing before the event loop runs cancels the attempt: only lookup is logged, whether the
// attempt would have been accepted or refused.
void SocketsTest::closeWhilePendingRaisesNothing()
{
    QFETCH(bool, serverListens);
    ServerSocket server;
    server.setPort(ChatPort);
    if (serverListens)
        server.open();
    LoggedClient client("127.0.0.1");
    client.socket.open();
    client.socket.close();
    QVERIFY(!client.socket.active());
    settle();
    QCOMPARE(client.log, QStringList({"lookup"}));
}

void SocketsTest::disconnectNamesPeerAndSurvivesInnerClose_data()
{
    QTest::addColumn<bool>("serverCloses");
    QTest::newRow("client closes") << false;
    QTest::newRow("server closes") << true;
}

// The handler calls close() again from inside the disconnect. Both log lines still name the peer,
// so the connection is emptied only after the handler returns. When the client closes, the event
// is raised inside its close() call; when the server closes, it comes from the event loop.
void SocketsTest::disconnectNamesPeerAndSurvivesInnerClose()
{
    QFETCH(bool, serverCloses);
    ServerSocket server;
    server.setPort(ChatPort);
    server.open();
    LoggedClient client("127.0.0.1");
    client.socket.onDisconnect = [&](SocketConnection *connection) {
        client.log << QStringLiteral("disconnect ") + peerText(connection);
        client.socket.close(); // as the window's own disconnect command does
        client.log << QStringLiteral("closed again ") + peerText(connection);
    };
    client.socket.open();
    // Waits for two entries: lookup and connect.
    QTRY_COMPARE(client.log.size(), 2);
    QTRY_COMPARE(server.connectionCount(), 1);
    client.log.clear();

    if (serverCloses) {
        server.close();
        QTRY_VERIFY(!client.socket.active());
    } else {
        client.socket.close();
        client.log << "close returned";
    }
    QStringList expected = {"disconnect '127.0.0.1:1024' connected=1",
                            "closed again '127.0.0.1:1024' connected=1"};
    if (!serverCloses)
        expected << "close returned";
    QCOMPARE(client.log, expected);
    QVERIFY(!client.socket.active());
    // After the handler, the connection is emptied.
    QCOMPARE(peerText(client.socket.connection()), "':0' connected=0");
}

// A reset raises only the Disconnect error with ECONNRESET and keeps the socket active. The later
// close() raises the disconnect synchronously, still naming the peer.
void SocketsTest::resetRaisesErrorAndCloseStillNamesPeer()
{
    RawListener listener(ChatPort);
    QVERIFY(listener.isListening());
    LoggedClient client("127.0.0.1");
    client.socket.open();
    const auto peer = listener.accept();
    QVERIFY(peer);
    QTRY_COMPARE(client.log.size(), 2);
    client.log.clear();

    peer->reset();
    QTRY_VERIFY(!client.log.isEmpty());
    settle();
    QCOMPARE(client.log, QStringList({"error Disconnect"}));
    QCOMPARE(client.codes, QList<int>({ECONNRESET}));
    QVERIFY(client.socket.active());

    client.socket.close();
    QCOMPARE(client.log,
             QStringList({"error Disconnect", "disconnect '127.0.0.1:1024' connected=1"}));
    QVERIFY(!client.socket.active());
}

// With an empty queue, sendText writes straight to the socket and nothing is queued.
void SocketsTest::messageMeetingEmptyQueueGoesOutAtOnce()
{
    LoggedServer server;
    RawClient client("127.0.0.2");
    QVERIFY(client.connectTo(ChatPort));
    QTRY_COMPARE(server.socket.connectionCount(), 1);

    server.socket.connection(0)->sendText("hello");
    QCOMPARE(server.socket.connection(0)->bytesToWrite(), 0);
    // Read without running the event loop: nothing was held back for later.
    QCOMPARE(client.readAvailable(), "hello");
}

// Sends 20 MiB in pieces of cycling sizes: index 0 sends 1 byte, index 3 sends 200000, and index 6
// starts again at 1. The last piece is clipped to what remains. The reader takes at most 16 KiB a
// round, so the queue grows. It is drained in 256 KiB chunks only above 2 MiB, and it must never
// pass MaxQueuedBytes.
void SocketsTest::burstToSlowReaderArrivesWholeAndInOrder()
{
    LoggedServer server;
    RawClient client("127.0.0.2");
    QVERIFY(client.connectTo(ChatPort));
    QTRY_COMPARE(server.socket.connectionCount(), 1);
    SocketConnection *connection = server.socket.connection(0);
    server.log.clear();

    constexpr qsizetype Total = 20 * 1024 * 1024;
    constexpr qsizetype CatchUpAbove = 2 * 1024 * 1024;
    const qsizetype sizes[] = {1, 100, 65536, 200000, 3000, 50000};
    const QByteArray expected = burstBytes(Total);
    QByteArray received;
    qint64 mostQueued = 0;
    for (qsizetype sent = 0, index = 0; sent < Total; ++index) {
        const qsizetype size = qMin(sizes[index % std::size(sizes)], Total - sent);
        connection->sendText(expected.mid(sent, size));
        sent += size;
        mostQueued = qMax(mostQueued, connection->bytesToWrite());
        QVERIFY(connection->bytesToWrite() <= SocketConnection::MaxQueuedBytes);
        // The reader takes less than the writer gives, and catches up only when far behind.
        received += client.readAvailable(16 * 1024);
        QCoreApplication::processEvents();
        while (connection->bytesToWrite() > CatchUpAbove) {
            const QByteArray chunk = client.read(256 * 1024);
            QVERIFY2(!chunk.isEmpty(), "the queue is not flushed");
            received += chunk;
        }
    }
    // Takes the rest, waiting up to 30 s for the queue to flush.
    received += client.read(Total - received.size(), 30000);
    QCOMPARE(received.size(), Total);
    QVERIFY(received == expected);
    // A non-zero peak proves the queue was actually used, not only direct writes.
    QVERIFY(mostQueued > 0);
    // No error and no disconnect while the queue was full.
    QCOMPARE(server.log, QStringList());
}

// The client never reads, so the queue fills until a send fails. That failure is raised inside
// sendText as a Send error with ENOBUFS, followed by the disconnect. The 64 MiB cap bounds the
// loop at 256 sends of 256 KiB.
void SocketsTest::peerThatNeverReadsIsDroppedAsFailedSend()
{
    LoggedServer server;
    RawClient client("127.0.0.2");
    QVERIFY(client.connectTo(ChatPort));
    QTRY_COMPARE(server.socket.connectionCount(), 1);
    SocketConnection *connection = server.socket.connection(0);
    const QString peer = QStringLiteral("'127.0.0.2:%1' connected=1").arg(client.localPort());
    server.log.clear();

    const QByteArray message(256 * 1024, 'x');
    for (qint64 sent = 0; server.log.isEmpty() && sent < 64 * 1024 * 1024; sent += message.size()) {
        server.sending = true;
        connection->sendText(message);
        server.sending = false;
        if (server.log.isEmpty())
            QVERIFY(connection->bytesToWrite() <= SocketConnection::MaxQueuedBytes);
        QCoreApplication::processEvents();
    }
    QCOMPARE(server.log,
             QStringList({"error Send inside send", QStringLiteral("disconnect ") + peer}));
    QCOMPARE(server.codes, QList<int>({ENOBUFS}));
    // The entry leaves the list after the failed send.
    QTRY_COMPARE(server.socket.connectionCount(), 0);
}

QTEST_MAIN(SocketsTest)
#include "tst_net_sockets.moc"
