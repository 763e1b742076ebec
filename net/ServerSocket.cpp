// SPDX-License-Identifier: GPL-3.0-or-later
// The listening socket component: accepts clients and keeps their connections in order.
#include "net/ServerSocket.h"
#include "core/ChatError.h"
#include "core/HandlerGuard.h"
#include "net/AddressLimitRule.h"
#include "net/KeepAlive.h"
#include "net/ReadShare.h"

#include <QPointer>
#include <QScopeGuard>
#include <QSocketNotifier>
#include <QTimer>
#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// A class that connects in the same second must find room in the queue of waiting connects: a
// full queue makes the kernel drop them, and their systems retry only after 1 s, 3 s, 7 s ...
constexpr int ListenBacklog = SOMAXCONN;
// Connections taken in one go when the listener reports waiting clients.
constexpr int AcceptBatch = 64;
// While the host has no memory or descriptors to spare, waiting clients wait this long.
constexpr int AcceptPauseMs = 100;

bool outOfDescriptors(int code)
{
    return code == EMFILE || code == ENFILE;
}

bool lacksMemory(int code)
{
    return code == ENOBUFS || code == ENOMEM;
}

// Descriptors kept free for the program itself.
constexpr int SpareDescriptors = 32;

// Clients get descriptors below this number only.
int descriptorCeiling()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
        limit.rlim_cur > rlim_t(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return std::max(int(limit.rlim_cur) - SpareDescriptors, 0);
}

// A descriptor held in reserve, so that a client can still be taken and told "no" when the
// process has no other descriptor left.
int openReserve()
{
    return ::open("/dev/null", O_RDONLY | O_CLOEXEC);
}

// Takes what a refused peer has sent already, so that closing is an orderly end and the line
// sent before it reaches the peer (unread bytes would turn the close into a reset).
void dropPending(int descriptor)
{
    constexpr int MaxReads = 16;
    char scratch[4096];
    for (int i = 0; i<MaxReads && ::recv(descriptor, scratch, sizeof scratch, 0)> 0; ++i) {
    }
}

// Closes the half-made listener and raises the failure of the call.
[[noreturn]] void failListening(int descriptor, const char *api)
{
    const int code = errno;
    ::close(descriptor);
    throw ESocketError::forCall(code, QString::fromLatin1(api));
}
} // namespace

ServerSocket::ServerSocket(QObject *parent) : SocketComponent(parent) {}

ServerSocket::~ServerSocket()
{
    close();
}

void ServerSocket::open()
{
    if (active())
        return;
    const int descriptor = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (descriptor < 0)
        throw ESocketError::forCall(errno, QStringLiteral("socket"));
    // A teacher who stops and restarts listening must not wait for old connections to time
    // out; a port that another socket listens on still fails to bind.
    const int on = 1;
    if (::setsockopt(descriptor, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on))
        failListening(descriptor, "setsockopt");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(FPort);
    if (::bind(descriptor, reinterpret_cast<const sockaddr *>(&address), sizeof address))
        failListening(descriptor, "bind");
    if (::listen(descriptor, ListenBacklog))
        failListening(descriptor, "listen");
    FListener = descriptor;
    FReserve = openReserve();
    FDescriptorCeiling = descriptorCeiling();
    FOutOfDescriptors = false;
    FAcceptNotifier = new QSocketNotifier(descriptor, QSocketNotifier::Read, this);
    connect(FAcceptNotifier, &QSocketNotifier::activated, this, [this] { acceptNotified(); });
}

void ServerSocket::close()
{
    if (FAcceptNotifier) {
        // Closing may happen inside the accept events, while the notifier delivers.
        FAcceptNotifier->setEnabled(false);
        FAcceptNotifier->deleteLater();
        FAcceptNotifier = nullptr;
    }
    if (FListener >= 0) {
        ::close(FListener);
        FListener = -1;
    }
    if (FReserve >= 0) {
        ::close(FReserve);
        FReserve = -1;
    }
    const auto connections = std::exchange(FConnections, {});
    for (const auto &connection : connections)
        connection->release();
}

void ServerSocket::acceptNotified()
{
    // Everybody waiting is taken in one go, up to a batch: the events of one batch share the
    // work they post (one client list for all of them), and the listener is asked again soon.
    const QPointer<ServerSocket> alive(this);
    const int listener = FListener;
    bool more = true;
    for (int taken = 0; more && taken < AcceptBatch && alive && FListener == listener; ++taken)
        runHandler([&] { more = acceptOne(); });
}

bool ServerSocket::acceptOne()
{
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    const int descriptor = ::accept4(FListener, reinterpret_cast<sockaddr *>(&peer), &length,
                                     SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (descriptor < 0) {
        const int code = errno;
        if (outOfDescriptors(code)) {
            refuseWithReserve();
            reportOutOfDescriptors(code);
        } else if (lacksMemory(code)) {
            pauseAccepting();
        }
        return false;
    }
    // The system hands out the lowest free descriptor: one this high means that hardly any
    // are left for what the program itself still opens (a new thread's event loop, the
    // settings file at exit), and running out there would end the program.
    if (descriptor >= FDescriptorCeiling) {
        ::close(descriptor);
        reportOutOfDescriptors(EMFILE);
        return true;
    }
    FOutOfDescriptors = false;
    if (const int code = askWhenSilent(descriptor)) {
        ::close(descriptor);
        throw ESocketError::forCall(code, QStringLiteral("setsockopt"));
    }
    const quint32 address = peer.sin_addr.s_addr;
    if (addressLimitReached(FMaxClientsPerAddress, connectionsFrom(address),
                            clientsElsewhere ? clientsElsewhere(address) : 0)) {
        refuseOverLimit(descriptor, peer);
        return true;
    }
    const auto connection = SocketConnection::create(this);
    if (FShares)
        connection->setShare(FShares->forHost(address));
    connection->adoptAccepted(descriptor, peer);
    FConnections.append(connection);
    QPointer<ServerSocket> alive(this);
    raiseSocketEvent(onClientConnect, connection.get());
    if (alive && connection->connected())
        raiseSocketEvent(onAccept, connection.get());
    return true;
}

int ServerSocket::connectionsFrom(quint32 address) const
{
    int count = 0;
    for (const auto &connection : FConnections)
        count += connection->connected() && connection->FPeerAddress == address;
    return count;
}

void ServerSocket::refuseOverLimit(int descriptor, const sockaddr_in &peer)
{
    // Without an owner nothing that happens to it (a failed send) raises an event: it never
    // joined, so it cannot leave either.
    const auto connection = SocketConnection::create(nullptr);
    connection->adoptAccepted(descriptor, peer);
    const auto finish = qScopeGuard([&] {
        dropPending(descriptor);
        connection->release();
    });
    raiseSocketEvent(onClientRefused, connection.get());
}

// A waiting client is taken with the reserve descriptor and closed at once: it learns that the
// server is full instead of waiting unserved, and the listener does not report it over and
// over. Accepting goes on by itself once descriptors are free again.
void ServerSocket::refuseWithReserve()
{
    if (FReserve >= 0) {
        ::close(FReserve);
        const int refused = ::accept4(FListener, nullptr, nullptr, SOCK_CLOEXEC);
        if (refused >= 0)
            ::close(refused);
        FReserve = openReserve();
    }
    if (FReserve < 0)
        pauseAccepting();
}

void ServerSocket::reportOutOfDescriptors(int code)
{
    if (!std::exchange(FOutOfDescriptors, true))
        raiseSocketEvent(onAcceptError, code);
}

void ServerSocket::pauseAccepting()
{
    QSocketNotifier *const notifier = FAcceptNotifier;
    if (!notifier)
        return;
    notifier->setEnabled(false);
    QTimer::singleShot(AcceptPauseMs, this, [this, notifier] {
        if (FAcceptNotifier == notifier)
            notifier->setEnabled(true);
    });
}

void ServerSocket::raiseDisconnect(SocketConnection *connection)
{
    if (!connection->beginDisconnect())
        return;
    const auto kept = connection->shared_from_this();
    QPointer<ServerSocket> alive(this);
    // Closed once the handler is done, however it ends; it leaves the list only after what the
    // handler posted (the rebuild of the client list) has run, so the rebuild skips it.
    const auto finish = qScopeGuard([kept, alive] {
        kept->release();
        if (alive)
            QMetaObject::invokeMethod(
                alive, [list = alive, kept] { list->FConnections.removeOne(kept); },
                Qt::QueuedConnection);
    });
    raiseSocketEvent(onClientDisconnect, connection);
}

void ServerSocket::connectionFailed(SocketConnection *connection, SocketErrorEvent event, int code)
{
    transferFailed(connection, event, code);
}

void ServerSocket::connectionSlowed(SocketConnection *connection)
{
    raiseSocketEvent(onClientSlowed, connection);
}

void ServerSocket::closeConnection(SocketConnection *connection)
{
    if (!connection->connected() || connection->disconnecting())
        return;
    connection->shutDownInOrder();
    raiseDisconnect(connection);
}

void ServerSocket::transferFailed(SocketConnection *connection, SocketErrorEvent event, int code)
{
    QPointer<ServerSocket> alive(this);
    const int unhandled = raiseError(connection, event, code);
    if (alive)
        raiseDisconnect(connection);
    if (unhandled)
        throwUnhandled(event, unhandled);
}
