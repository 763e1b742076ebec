// SPDX-License-Identifier: GPL-3.0-or-later
// A client that vanishes without a word (switched off, cable pulled) leaves the server's list once
// keepalive finds it gone, as a reset one does; the others stay. The test runs in a network
// namespace of its own, where a routing rule drops everything to the vanished client's address.
#include "net/ServerSocket.h"
#include "tests/support/net/SocketConnectionAccess.h"
#include "tests/support/plain/RawClient.h"

#include <QProcess>
#include <QtTest>
#include <cerrno>
#include <netinet/tcp.h>
#include <sched.h>

namespace {
constexpr quint16 Port = 1024;

// Runs the ip tool; true when it succeeded.
bool ip(const QString &arguments)
{
    QProcess tool;
    tool.start(QStringLiteral("ip"), arguments.split(QLatin1Char(' ')));
    return tool.waitForFinished(10000) && tool.exitStatus() == QProcess::NormalExit &&
           tool.exitCode() == 0;
}

// Packets to this address go nowhere from now on: the local table is looked up after a rule
// that sends them into a black hole, in this namespace only.
bool vanish(const QString &address)
{
    return ip(QStringLiteral("rule add pref 100 table local")) &&
           ip(QStringLiteral("rule del pref 0")) &&
           ip(QStringLiteral("rule add pref 10 to %1 blackhole").arg(address));
}

// The system's questions to a silent peer, much sooner than the server's own 30 s and 3 times
// 10 s, which tst_net_sockets reads back from every accepted connection.
void askSoon(const SocketConnection &connection)
{
    const int descriptor = SocketConnectionAccess::descriptor(connection);
    const int second = 1;
    const int probes = 2;
    ::setsockopt(descriptor, IPPROTO_TCP, TCP_KEEPIDLE, &second, sizeof second);
    ::setsockopt(descriptor, IPPROTO_TCP, TCP_KEEPINTVL, &second, sizeof second);
    ::setsockopt(descriptor, IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof probes);
}
} // namespace

class KeepaliveTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void vanishedPeerLeaves();
};

void KeepaliveTest::initTestCase()
{
    if (::unshare(CLONE_NEWNET) != 0)
        QSKIP("no network namespace of its own (needs root)");
    QVERIFY(ip(QStringLiteral("link set lo up")));
}

void KeepaliveTest::vanishedPeerLeaves()
{
    ServerSocket server;
    server.setPort(Port);
    QStringList log;
    QList<int> codes;
    server.onClientDisconnect = [&](SocketConnection *connection) {
        log << QStringLiteral("disconnect ") + connection->remoteAddress();
    };
    server.onClientError = [&](SocketConnection *connection, SocketErrorEvent, int &code) {
        log << QStringLiteral("error ") + connection->remoteAddress();
        codes << code;
        code = 0;
    };
    server.open();
    RawClient gone("127.0.0.7");
    RawClient staying("127.0.0.8");
    QVERIFY(gone.connectTo(Port));
    QVERIFY(staying.connectTo(Port));
    QTRY_COMPARE(server.connectionCount(), 2);
    for (int i = 0; i < server.connectionCount(); ++i)
        askSoon(*server.connection(i));

    QVERIFY(vanish(QStringLiteral("127.0.0.7")));
    // Bounded, not timed: the system gives up after its questions went unanswered.
    QTRY_VERIFY_WITH_TIMEOUT(log.size() == 2, 60000);
    QCOMPARE(log, QStringList({"error 127.0.0.7", "disconnect 127.0.0.7"}));
    QCOMPARE(codes, QList<int>({ETIMEDOUT}));
    QTRY_COMPARE(server.connectionCount(), 1);
    QCOMPARE(server.connection(0)->remoteAddress(), QStringLiteral("127.0.0.8"));
    // The one who stayed answers the questions and is still served.
    QTest::qWait(3000);
    QCOMPARE(server.connectionCount(), 1);
    server.connection(0)->sendText("still here");
    QCOMPARE(staying.read(10), QByteArray("still here"));
}

QTEST_GUILESS_MAIN(KeepaliveTest)
#include "tst_net_keepalive.moc"
