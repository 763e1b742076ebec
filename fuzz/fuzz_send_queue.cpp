// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzzes a connection's partial-send queue and reads over a socketpair with a small send buffer.
#include "fuzz/FuzzSupport.h"
#include "net/SocketConnection.h"
#include "tests/support/net/SocketConnectionAccess.h"

#include <QCoreApplication>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {
constexpr int SendBuffer = 16 * 1024;
constexpr int MostSteps = 48;
constexpr int PatientRounds = 2000;
constexpr qint64 MaxQueued = SocketConnection::MaxQueuedBytes;
constexpr qint64 ReadChunk = 256 * 1024;

// The bytes the connection sends are the stream's: a fixed random pattern longer than
// anything that can wait at once, so a chunk lost, doubled or out of order shows.
const QByteArray &pattern()
{
    static const QByteArray bytes = [] {
        QByteArray random(16 * 1024 * 1024, Qt::Uninitialized);
        std::minstd_rand generator(1024);
        for (char &byte : random)
            byte = char(generator() >> 8);
        return random;
    }();
    return bytes;
}

// The stream's bytes from a position on. A large message refers to the pattern instead of
// copying it (the pattern outlives every connection): a fresh mapping of megabytes for each
// message would cost more than the whole run.
QByteArray streamBytes(qint64 from, qint64 size)
{
    constexpr qint64 CopyUpTo = 64 * 1024;
    const qint64 offset = from % pattern().size();
    if (size > CopyUpTo && offset + size <= pattern().size())
        return QByteArray::fromRawData(pattern().constData() + offset, size);
    QByteArray bytes;
    bytes.reserve(size);
    while (size > 0) {
        const qint64 at = from % pattern().size();
        const qint64 length = std::min(size, pattern().size() - at);
        bytes.append(pattern().constData() + at, length);
        from += length;
        size -= length;
    }
    return bytes;
}

bool isStream(const char *bytes, qint64 from, qint64 size)
{
    while (size > 0) {
        const qint64 at = from % pattern().size();
        const qint64 length = std::min(size, pattern().size() - at);
        if (std::memcmp(bytes, pattern().constData() + at, size_t(length)) != 0)
            return false;
        bytes += length;
        from += length;
        size -= length;
    }
    return true;
}

bool isPeerGone(int code)
{
    return code == EPIPE || code == ECONNRESET;
}

// One connection and the peer's end of the pair, with everything that happened to them.
struct QueueRun final : SocketConnectionOwner
{
    std::shared_ptr<SocketConnection> connection;
    int peer = -1;
    bool peerWriteClosed = false;
    bool peerClosed = false;
    qint64 sent = 0;     // bytes the connection took to send, in stream order
    qint64 received = 0; // bytes the peer has read
    QByteArray peerSent; // what the peer wrote to the connection
    qint64 connectionRead = 0;
    int sendFailures = 0;
    int sendFailure = 0;

    QueueRun()
    {
        int ends[2];
        FUZZ_CHECK(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, ends) == 0);
        const int size = SendBuffer;
        ::setsockopt(ends[0], SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
        peer = ends[1];
        sockaddr_in from{};
        from.sin_family = AF_INET;
        from.sin_port = htons(50000);
        connection = SocketConnectionAccess::adopt(this, ends[0], from);
    }
    ~QueueRun()
    {
        SocketConnectionAccess::release(*connection);
        if (peer >= 0)
            ::close(peer);
    }

    bool failed() const { return sendFailures > 0; }

    // An accepted connection is established from the start.
    void closeConnection(SocketConnection *) override
    {
        fuzzCheckFailed("closed by the program", __FILE__, __LINE__);
    }
    void connectionEstablished(SocketConnection *) override
    {
        fuzzCheckFailed("established again", __FILE__, __LINE__);
    }
    void connectionReadable(SocketConnection *reading) override
    {
        // What the peer wrote arrives whole and in order.
        const QByteArray bytes = reading->receiveText();
        FUZZ_CHECK(bytes == peerSent.mid(connectionRead, bytes.size()));
        connectionRead += bytes.size();
    }
    void connectionClosedByPeer(SocketConnection *) override
    {
        FUZZ_CHECK(peerWriteClosed && connectionRead == peerSent.size());
    }
    void connectionFailed(SocketConnection *, SocketErrorEvent, int code) override
    {
        FUZZ_CHECK(peerClosed && isPeerGone(code));
    }
    void transferFailed(SocketConnection *, SocketErrorEvent event, int code) override
    {
        if (event == SocketErrorEvent::Send) {
            ++sendFailures;
            sendFailure = code;
        } else {
            // Only a peer that has gone makes a read fail.
            FUZZ_CHECK(peerClosed && isPeerGone(code));
        }
    }

    void send(qint64 size)
    {
        const qint64 waiting = connection->bytesToWrite();
        const int failuresBefore = sendFailures;
        connection->sendText(streamBytes(sent, size));
        if (failuresBefore > 0 || size == 0) {
            // An empty message sends nothing, and a connection whose send failed sends nothing
            // more and reports no more.
            FUZZ_CHECK(sendFailures == failuresBefore && connection->bytesToWrite() == waiting);
            return;
        }
        if (waiting > 0 && waiting + size > MaxQueued) {
            // The peer left more than the queue may hold: a failed send, the queue dropped.
            FUZZ_CHECK(sendFailures == 1 && sendFailure == ENOBUFS);
            FUZZ_CHECK(connection->bytesToWrite() == 0);
            return;
        }
        if (failed()) {
            FUZZ_CHECK(peerClosed && isPeerGone(sendFailure) && connection->bytesToWrite() == 0);
            return;
        }
        sent += size;
        // Joining the queue never takes it past its bound; a message that met an empty queue
        // waits whole at most.
        FUZZ_CHECK(connection->bytesToWrite() <= (waiting > 0 ? MaxQueued : size));
        FUZZ_CHECK(connection->bytesToWrite() >= waiting);
    }

    // Reads at most limit bytes at the peer; false when none were there.
    bool peerRead(qint64 limit)
    {
        if (peerClosed)
            return false;
        static std::vector<char> buffer(ReadChunk);
        const size_t wanted = size_t(std::min<qint64>(limit, ReadChunk));
        const ssize_t got = ::recv(peer, buffer.data(), wanted, MSG_DONTWAIT);
        if (got <= 0) {
            FUZZ_CHECK(got == 0 || errno == EAGAIN || errno == EWOULDBLOCK);
            return false;
        }
        // Every byte in order: the stream's next bytes, never more than was taken to send.
        FUZZ_CHECK(received + got <= sent);
        FUZZ_CHECK(isStream(buffer.data(), received, got));
        received += got;
        return true;
    }
    void peerReadAll()
    {
        for (int round = 0; round < PatientRounds && peerRead(ReadChunk); ++round) {
        }
    }

    void peerWrite(const QByteArray &bytes)
    {
        if (peerWriteClosed || bytes.isEmpty())
            return;
        const ssize_t written =
            ::send(peer, bytes.constData(), size_t(bytes.size()), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (written > 0)
            peerSent += bytes.left(written);
    }
    void peerShutWrite()
    {
        if (!peerWriteClosed)
            ::shutdown(peer, SHUT_WR);
        peerWriteClosed = true;
    }
    void peerClose()
    {
        if (peerClosed)
            return;
        ::close(peer);
        peer = -1;
        peerClosed = peerWriteClosed = true;
    }

    void settle(int rounds)
    {
        for (int i = 0; i < rounds; ++i)
            QCoreApplication::processEvents();
        // A send fails once at most, and leaves nothing waiting.
        FUZZ_CHECK(sendFailures <= 1 && (!failed() || connection->bytesToWrite() == 0));
    }

    // At the end every byte taken to send has reached the peer, unless the send failed.
    void drain()
    {
        int idle = 0;
        const auto pending = [this] {
            return connection->bytesToWrite() > 0 ||
                   (!peerClosed && (received < sent || connectionRead < peerSent.size()));
        };
        while (!failed() && idle < PatientRounds && pending()) {
            const qint64 before = received + connectionRead;
            settle(1);
            peerReadAll();
            idle = received + connectionRead > before ? 0 : idle + 1;
        }
        if (failed()) {
            // What got through before the failure is still a whole prefix of the stream.
            peerReadAll();
            return;
        }
        if (peerClosed) {
            // Bytes that had no reader left are reported as a failed send, not kept.
            FUZZ_CHECK(connection->bytesToWrite() == 0);
            return;
        }
        FUZZ_CHECK(connection->bytesToWrite() == 0 && received == sent);
        FUZZ_CHECK(connectionRead == peerSent.size());
    }
};
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Qt's own dispatcher polls the socket notifiers with less overhead than GLib's.
    qputenv("QT_NO_GLIB", "1");
    static QCoreApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput input(data, size);
    QueueRun run;
    for (int step = 0; step < MostSteps && input.remaining() > 0; ++step) {
        switch (input.choose(10)) {
        case 0:
            run.send(input.choose(300));
            break;
        case 1:
            run.send(input.choose(70000));
            break;
        case 2:
            run.send(1 + input.choose(2 * 1024 * 1024));
            break;
        case 3:
            // Right at the queue's bound: one byte under it, on it, or over it.
            run.send(std::max<qint64>(0, MaxQueued - run.connection->bytesToWrite() +
                                             input.choose(3) - 1));
            break;
        case 4:
            run.peerRead(1 + input.choose(65536));
            break;
        case 5:
            run.peerReadAll();
            break;
        case 6:
            run.settle(1 + int(input.choose(4)));
            break;
        case 7:
            run.peerWrite(input.string(200));
            break;
        case 8:
            run.peerShutWrite();
            break;
        default:
            run.peerClose();
            break;
        }
    }
    run.drain();
    return 0;
}
