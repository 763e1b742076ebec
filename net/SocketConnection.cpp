// SPDX-License-Identifier: GPL-3.0-or-later
// One non-blocking connection: its events, its ends, reading and queued sending.
#include "net/SocketConnection.h"
#include "core/ChatError.h"
#include "core/HandlerGuard.h"
#include "net/HeldReads.h"
#include "net/ReadShare.h"

#include <QSocketNotifier>
#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <limits>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
constexpr qsizetype FirstReadChunk = 4096;
constexpr qint64 SlowedTellIntervalMs = 1000;

bool wouldBlock(int code)
{
    return code == EAGAIN || code == EWOULDBLOCK;
}

QString addressText(in_addr_t address)
{
    return QString::fromLatin1(inet_ntoa(in_addr{address}));
}
} // namespace

SocketConnection::SocketConnection(SocketConnectionOwner *owner) : FOwner(owner) {}

std::shared_ptr<SocketConnection> SocketConnection::create(SocketConnectionOwner *owner)
{
    return std::shared_ptr<SocketConnection>(new SocketConnection(owner));
}

SocketConnection::~SocketConnection()
{
    release();
}

bool SocketConnection::connected() const
{
    return FState == State::Connected;
}

bool SocketConnection::localName(sockaddr_in &name) const
{
    socklen_t length = sizeof name;
    return FDescriptor >= 0 &&
           ::getsockname(FDescriptor, reinterpret_cast<sockaddr *>(&name), &length) == 0;
}

QString SocketConnection::localAddress() const
{
    sockaddr_in name{};
    return localName(name) ? addressText(name.sin_addr.s_addr) : QString();
}

int SocketConnection::localPort() const
{
    sockaddr_in name{};
    return localName(name) ? ntohs(name.sin_port) : -1;
}

// The peer is remembered from the moment of establishment: after a reset the system no longer
// names it, yet the disconnect and error texts still need it.
QString SocketConnection::remoteAddress() const
{
    return connected() ? addressText(FPeerAddress) : QString();
}

int SocketConnection::remotePort() const
{
    return connected() ? FPeerPort : 0;
}

void SocketConnection::rememberPeer(const sockaddr_in &peer)
{
    FPeerAddress = peer.sin_addr.s_addr;
    FPeerPort = ntohs(peer.sin_port);
}

void SocketConnection::watch(int descriptor)
{
    // Each message goes out when it is sent: held back to be joined with the next one, two
    // lines would reach the peer as one. A TCP socket that would hold them back is not taken;
    // a local stream socket never holds anything back and does not know the option.
    const int on = 1;
    if (::setsockopt(descriptor, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) && errno != EOPNOTSUPP) {
        const int code = errno;
        ::close(descriptor);
        throw ESocketError::forCall(code, QStringLiteral("setsockopt"));
    }
    FDescriptor = descriptor;
    FReadNotifier = new QSocketNotifier(descriptor, QSocketNotifier::Read, this);
    FReadNotifier->setEnabled(false);
    connect(FReadNotifier, &QSocketNotifier::activated, this, [this] { readNotified(); });
    FWriteNotifier = new QSocketNotifier(descriptor, QSocketNotifier::Write, this);
    FWriteNotifier->setEnabled(false);
    connect(FWriteNotifier, &QSocketNotifier::activated, this, [this] { writeNotified(); });
}

void SocketConnection::adoptAccepted(int descriptor, const sockaddr_in &peer)
{
    watch(descriptor);
    rememberPeer(peer);
    FState = State::Connected;
    FReadWatched = true;
    resumeReads();
}

void SocketConnection::adoptConnecting(int descriptor)
{
    watch(descriptor);
    FState = State::Connecting;
}

void SocketConnection::awaitConnect()
{
    // Writable means the attempt is over; even a connect that succeeded at once is reported
    // from the event loop, never inside the open call.
    FWriteNotifier->setEnabled(true);
}

bool SocketConnection::beginDisconnect()
{
    if (!connected() || FDisconnecting)
        return false;
    FDisconnecting = true;
    return true;
}

void SocketConnection::release()
{
    FOwner = nullptr;
    FState = State::Closed;
    FReadWatched = false;
    FQueue.clear();
    FQueueOffset = 0;
    FQueued = 0;
    if (FDescriptor < 0)
        return;
    // The notifiers stay until the connection goes: one of them may be delivering right now.
    FReadNotifier->setEnabled(false);
    FWriteNotifier->setEnabled(false);
    ::close(FDescriptor);
    FDescriptor = -1;
}

void SocketConnection::shutDownInOrder()
{
    if (FDescriptor < 0)
        return;
    ::shutdown(FDescriptor, SHUT_WR);
    char dropped[4096];
    for (int i = 0; i < 64 && ::recv(FDescriptor, dropped, sizeof dropped, MSG_DONTWAIT) > 0; ++i) {
    }
}

void SocketConnection::setShare(std::shared_ptr<ReadShare> share)
{
    FShare = std::move(share);
}

void SocketConnection::resumeReads()
{
    if (FDescriptor < 0 || !connected() || !FReadWatched || FDisconnecting)
        return;
    if (const qint64 wait = FShare ? FShare->waitMs(ShareTable::nowMs()) : 0; wait > 0)
        holdReads(wait);
    else
        FReadNotifier->setEnabled(true);
}

void SocketConnection::holdReads(qint64 waitMs)
{
    FReadNotifier->setEnabled(false);
    if (FHeld)
        return;
    FHeld = true;
    FShare->held().hold(shared_from_this(), waitMs);
    // Told from the event loop, since the owner's read handler is still running; and at most
    // once a second, since a held connection is held again many times a second.
    const qint64 now = ShareTable::nowMs();
    if (now - FSlowedToldMs < SlowedTellIntervalMs || !bytesPending())
        return;
    FSlowedToldMs = now;
    QMetaObject::invokeMethod(
        this,
        [this] {
            const auto self = shared_from_this();
            if (FOwner && connected())
                runHandler([this] { FOwner->connectionSlowed(this); });
        },
        Qt::QueuedConnection);
}

void SocketConnection::resumeHeld()
{
    FHeld = false;
    if (FDescriptor >= 0 && connected() && FReadWatched && !FDisconnecting)
        readNotified();
}

bool SocketConnection::bytesPending() const
{
    char byte;
    return ::recv(FDescriptor, &byte, 1, MSG_PEEK | MSG_DONTWAIT) > 0;
}

void SocketConnection::readNotified()
{
    const auto self = shared_from_this();
    // The read notification is level-triggered: it stays quiet until the handler has read, so
    // a nested event loop in the handler cannot deliver it over and over.
    FReadNotifier->setEnabled(false);
    // Another connection of the same host may have spent the share since this one was read.
    if (!FShare || FShare->waitMs(ShareTable::nowMs()) == 0)
        runHandler([this] { dispatchRead(); });
    resumeReads();
}

void SocketConnection::dispatchRead()
{
    if (!connected() || FDisconnecting || !FOwner)
        return;
    if (FDeferredError) {
        FReadWatched = false;
        FOwner->connectionFailed(this, SocketErrorEvent::Disconnect,
                                 std::exchange(FDeferredError, 0));
        return;
    }
    char byte;
    const ssize_t pending = ::recv(FDescriptor, &byte, 1, MSG_PEEK);
    if (pending > 0) {
        FOwner->connectionReadable(this);
    } else if (pending == 0) {
        FReadWatched = false;
        FOwner->connectionClosedByPeer(this);
    } else if (errno != EINTR && !wouldBlock(errno)) {
        // A dead socket would report itself again and again: it is no longer watched.
        const int code = errno;
        FReadWatched = false;
        FOwner->connectionFailed(this, SocketErrorEvent::Disconnect, code);
    }
}

void SocketConnection::writeNotified()
{
    const auto self = shared_from_this();
    runHandler([this] {
        if (FState == State::Connecting)
            finishConnect();
        else if (connected() && !FSendFailed)
            flushQueue();
        else
            FWriteNotifier->setEnabled(false);
    });
}

void SocketConnection::finishConnect()
{
    FWriteNotifier->setEnabled(false);
    int code = 0;
    socklen_t length = sizeof code;
    if (::getsockopt(FDescriptor, SOL_SOCKET, SO_ERROR, &code, &length))
        code = errno;
    sockaddr_in peer{};
    socklen_t peerLength = sizeof peer;
    if (!code && ::getpeername(FDescriptor, reinterpret_cast<sockaddr *>(&peer), &peerLength))
        code = errno;
    if (code) {
        FState = State::Failed;
        if (FOwner)
            FOwner->connectionFailed(this, SocketErrorEvent::Connect, code);
        return;
    }
    rememberPeer(peer);
    FState = State::Connected;
    FReadWatched = true;
    resumeReads();
    if (FOwner)
        FOwner->connectionEstablished(this);
}

QByteArray SocketConnection::receiveText()
{
    if (!connected())
        return QByteArray();
    const auto self = shared_from_this();
    QByteArray text;
    qsizetype chunk = FirstReadChunk;
    int code = 0;
    // A peer beyond its share is read in small pieces, so its lines reach the class evenly
    // instead of a mebibyte at a time.
    const qsizetype most =
        FShare ? qsizetype(qBound<qint64>(FirstReadChunk, FShare->bytesAllowed(ShareTable::nowMs()),
                                          MaxReadBytes))
               : MaxReadBytes;
    while (text.size() < most) {
        const qsizetype used = text.size();
        const qsizetype wanted = qMin(chunk, most - used);
        text.resize(used + wanted);
        const ssize_t got = ::recv(FDescriptor, text.data() + used, wanted, 0);
        text.resize(used + qMax<ssize_t>(got, 0));
        if (got > 0) {
            if (got == wanted)
                chunk *= 2;
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && !wouldBlock(errno))
            code = errno;
        break;
    }
    if (code && !text.isEmpty()) {
        // The bytes that came before the error are handed over; the error follows as a
        // notification, as it would have had they been read a moment earlier.
        FDeferredError = code;
        code = 0;
    }
    if (code) {
        FReadWatched = false;
        if (FOwner)
            FOwner->transferFailed(this, SocketErrorEvent::Receive, code);
        return QByteArray();
    }
    if (FShare && !text.isEmpty())
        FShare->charge(text.size(), ShareTable::nowMs());
    resumeReads();
    return text;
}

void SocketConnection::close()
{
    if (FOwner)
        FOwner->closeConnection(this);
}

void SocketConnection::sendText(const QByteArray &bytes)
{
    sendFrom(0, bytes);
}

void SocketConnection::sendFrom(quint64 origin, const QByteArray &bytes)
{
    if (!connected() || FSendFailed || bytes.isEmpty())
        return;
    const auto self = shared_from_this();
    if (!FQueue.empty()) {
        // Joining the queue keeps the order; a peer that lets it grow too far is given up.
        if (FQueued + bytes.size() > MaxQueuedBytes)
            failSend(ENOBUFS);
        else
            enqueue(origin, bytes, 0);
        return;
    }
    // A message that meets an empty queue goes out in a send call of its own, so that the peer
    // sees it as the protocol intends.
    const ssize_t sent = sendSome(bytes.constData(), bytes.size());
    if (sent < 0 && !wouldBlock(errno))
        failSend(errno);
    else if (sent < bytes.size())
        enqueue(origin, bytes, qMax<ssize_t>(sent, 0));
}

ssize_t SocketConnection::sendSome(const char *bytes, size_t size)
{
    ssize_t sent;
    do
        sent = ::send(FDescriptor, bytes, size, MSG_NOSIGNAL);
    while (sent < 0 && errno == EINTR);
    return sent;
}

void SocketConnection::enqueue(quint64 origin, const QByteArray &bytes, qsizetype offset)
{
    if (FQueue.empty())
        FQueueOffset = offset;
    // An origin with messages waiting keeps its place in the turns; a new one joins at the end.
    auto queue = std::find_if(FQueue.begin(), FQueue.end(), [origin](const OriginQueue &entry) {
        return entry.origin == origin;
    });
    if (queue == FQueue.end())
        queue = FQueue.insert(FQueue.end(), OriginQueue{origin, {}});
    queue->messages.push_back(bytes);
    FQueued += bytes.size() - offset;
    FWriteNotifier->setEnabled(true);
}

void SocketConnection::flushQueue()
{
    while (!FQueue.empty()) {
        OriginQueue &turn = FQueue.front();
        const QByteArray &message = turn.messages.front();
        const ssize_t sent =
            sendSome(message.constData() + FQueueOffset, size_t(message.size() - FQueueOffset));
        if (sent < 0) {
            if (!wouldBlock(errno))
                failSend(errno);
            return;
        }
        FQueued -= sent;
        FQueueOffset += sent;
        // A message begun is finished before any other: the stream has no frames of its own.
        if (FQueueOffset < message.size())
            continue;
        FQueueOffset = 0;
        turn.messages.pop_front();
        // The next origin's turn; this one goes to the back while it has more.
        if (!turn.messages.empty())
            FQueue.push_back(std::move(turn));
        FQueue.pop_front();
    }
    FWriteNotifier->setEnabled(false);
}

void SocketConnection::failSend(int code)
{
    FSendFailed = true;
    FQueue.clear();
    FQueueOffset = 0;
    FQueued = 0;
    FWriteNotifier->setEnabled(false);
    if (FOwner)
        FOwner->transferFailed(this, SocketErrorEvent::Send, code);
}
