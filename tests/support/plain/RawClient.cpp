// SPDX-License-Identifier: GPL-3.0-or-later
// Test support: plain TCP peers bound to 127.x addresses.
#include "tests/support/plain/RawClient.h"

#include <QCoreApplication>
#include <arpa/inet.h>
#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// Short enough that the events of the components under test flow while a test waits.
constexpr int PollSliceMs = 5;

sockaddr_in ipv4(const QByteArray &address, quint16 port)
{
    sockaddr_in result{};
    result.sin_family = AF_INET;
    result.sin_port = htons(port);
    ::inet_pton(AF_INET, address.constData(), &result.sin_addr);
    return result;
}

int newSocket()
{
    // Non-blocking so that connect, send and recv return at once and every wait goes through
    // waitForDescriptor; close-on-exec keeps the descriptor out of child processes.
    return ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
}
} // namespace

// Alternates event processing with 5 ms polls so the components under test, on the same thread,
// keep running. It returns true on any reported event, errors and hangups included, since poll
// reports those even when not asked. The deadline is checked only after a poll, so at least one
// poll runs even when it has already expired, and a failing poll just loops.
bool waitForDescriptor(int descriptor, short events, QDeadlineTimer deadline)
{
    for (;;) {
        QCoreApplication::processEvents();
        pollfd entry{descriptor, events, 0};
        if (::poll(&entry, 1, PollSliceMs) > 0)
            return true;
        if (deadline.hasExpired())
            return false;
    }
}

RawClient::RawClient(const QByteArray &localAddress, quint16 localPort) : FDescriptor(newSocket())
{
    const sockaddr_in local = ipv4(localAddress, localPort);
    // A failed bind closes the socket and leaves -1, which every method treats as closed.
    if (FDescriptor >= 0 &&
        ::bind(FDescriptor, reinterpret_cast<const sockaddr *>(&local), sizeof local)) {
        ::close(FDescriptor);
        FDescriptor = -1;
    }
}

// The tag keeps this constructor apart from the binding one; it takes over a descriptor that is
// already connected.
RawClient::RawClient(int descriptor, Adopted) : FDescriptor(descriptor) {}

RawClient::~RawClient()
{
    close();
}

std::unique_ptr<RawClient> RawClient::adopt(int descriptor)
{
    return std::unique_ptr<RawClient>(new RawClient(descriptor, Adopted{}));
}

quint16 RawClient::localPort() const
{
    sockaddr_in name{};
    socklen_t length = sizeof name;
    // Returns 0 when closed or when getsockname fails; with a local port of 0 at construction it
    // tells which port the system picked.
    if (FDescriptor < 0 || ::getsockname(FDescriptor, reinterpret_cast<sockaddr *>(&name), &length))
        return 0;
    return ntohs(name.sin_port);
}

bool RawClient::startConnect(quint16 port, const QByteArray &address)
{
    const sockaddr_in peer = ipv4(address, port);
    // A non-blocking connect normally fails with EINPROGRESS, which counts as started; an
    // immediate success counts too.
    return FDescriptor >= 0 &&
           (!::connect(FDescriptor, reinterpret_cast<const sockaddr *>(&peer), sizeof peer) ||
            errno == EINPROGRESS);
}

bool RawClient::connectTo(quint16 port, const QByteArray &address, int timeoutMs)
{
    if (!startConnect(port, address) ||
        !waitForDescriptor(FDescriptor, POLLOUT, QDeadlineTimer(timeoutMs)))
        return false;
    int code = 0;
    socklen_t length = sizeof code;
    // Writability says only that the attempt has ended; SO_ERROR tells whether it worked, so a
    // refused connection gives ECONNREFUSED here and false.
    return !::getsockopt(FDescriptor, SOL_SOCKET, SO_ERROR, &code, &length) && code == 0;
}

bool RawClient::send(const QByteArray &bytes, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    qsizetype done = 0;
    // Loops over partial sends, waiting for room on EAGAIN or EINTR; MSG_NOSIGNAL turns a closed
    // peer into an EPIPE error instead of SIGPIPE. False if the deadline passes before every byte
    // went out.
    while (FDescriptor >= 0 && done < bytes.size()) {
        const ssize_t sent =
            ::send(FDescriptor, bytes.constData() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (sent > 0)
            done += sent;
        else if (errno != EAGAIN && errno != EINTR)
            return false;
        else if (!waitForDescriptor(FDescriptor, POLLOUT, deadline))
            return false;
    }
    return done == bytes.size();
}

QByteArray RawClient::readAvailable(qsizetype max)
{
    QByteArray result;
    // Reads until max bytes, until the peer closes, or until EAGAIN says nothing more is there;
    // any error other than EAGAIN or EINTR also sets FPeerClosed, so a reset peer looks closed,
    // and EINTR simply retries.
    char buffer[65536];
    while (FDescriptor >= 0 && !FPeerClosed && result.size() < max) {
        const ssize_t got = ::recv(FDescriptor, buffer,
                                   size_t(qMin<qsizetype>(sizeof buffer, max - result.size())), 0);
        if (got > 0)
            result.append(buffer, got);
        else if (got == 0 || (errno != EAGAIN && errno != EINTR))
            FPeerClosed = true;
        else if (errno == EAGAIN)
            break;
    }
    return result;
}

QByteArray RawClient::read(qsizetype count, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    // Takes what is already there, then waits for more until count is reached, the peer closes, or
    // the deadline passes; it can return fewer than count bytes.
    QByteArray result = readAvailable(count);
    while (result.size() < count && !FPeerClosed && FDescriptor >= 0 &&
           waitForDescriptor(FDescriptor, POLLIN, deadline))
        result += readAvailable(count - result.size());
    return result;
}

bool RawClient::waitForClose(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    // Reads and discards incoming data until end of stream or an error; true only if one of those
    // came before the deadline.
    readAvailable();
    while (!FPeerClosed && FDescriptor >= 0 && waitForDescriptor(FDescriptor, POLLIN, deadline))
        readAvailable();
    return FPeerClosed;
}

void RawClient::close()
{
    // Can be called repeatedly; after the first call the descriptor is -1 and nothing further
    // happens.
    if (FDescriptor >= 0)
        ::close(FDescriptor);
    FDescriptor = -1;
}

bool RawClient::finish(int timeoutMs)
{
    if (FDescriptor < 0)
        return false;
    ::shutdown(FDescriptor, SHUT_WR);
    const bool closed = waitForClose(timeoutMs);
    close();
    return closed;
}

void RawClient::reset()
{
    if (FDescriptor < 0)
        return;
    // Linger on with a zero timeout makes the close send RST instead of FIN and drop any unsent
    // data.
    const linger abort{1, 0};
    ::setsockopt(FDescriptor, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    close();
}

RawListener::RawListener(quint16 port, const QByteArray &address, int backlog)
    : FDescriptor(newSocket())
{
    const int on = 1;
    const sockaddr_in local = ipv4(address, port);
    // SO_REUSEADDR lets a port left in TIME_WAIT by an earlier test be bound again; a failure at
    // any of the three steps closes the socket and leaves -1.
    if (FDescriptor >= 0 &&
        (::setsockopt(FDescriptor, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) ||
         ::bind(FDescriptor, reinterpret_cast<const sockaddr *>(&local), sizeof local) ||
         ::listen(FDescriptor, backlog))) {
        ::close(FDescriptor);
        FDescriptor = -1;
    }
}

RawListener::~RawListener()
{
    if (FDescriptor >= 0)
        ::close(FDescriptor);
}

std::unique_ptr<RawClient> RawListener::accept(int timeoutMs)
{
    if (FDescriptor < 0 || !waitForDescriptor(FDescriptor, POLLIN, QDeadlineTimer(timeoutMs)))
        return nullptr;
    // accept4 gives the new socket the same flags newSocket uses, set in the same call.
    const int descriptor = ::accept4(FDescriptor, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    return descriptor < 0 ? nullptr : RawClient::adopt(descriptor);
}

std::unique_ptr<RawClient> connectRawClient(const QByteArray &localAddress, quint16 localPort)
{
    auto client = std::make_unique<RawClient>(localAddress, localPort);
    // Connects to port 1024 with connectTo's default address and timeout; on a failed bind or
    // connect the client is destroyed, closing its socket, and null is returned.
    if (!client->isOpen() || !client->connectTo(1024))
        return nullptr;
    return client;
}

QByteArray readLike(RawClient &client, const QByteArray &expected)
{
    // Reads as many bytes as expected has without comparing them; the caller compares.
    return client.read(expected.size());
}

QByteArray readUntil(RawClient &client, const QByteArray &text)
{
    QByteArray got;
    // Up to 50 rounds, each waiting up to 100 ms for one byte and then taking whatever else is
    // there; it stops once text has arrived, keeps any bytes read after it, and returns all it
    // read even when text never came.
    for (int i = 0; i < 50 && !got.contains(text); ++i) {
        // One after the other: the order of a sum's operands is not fixed.
        got += client.read(1, 100);
        got += client.readAvailable();
    }
    return got;
}
