// SPDX-License-Identifier: GPL-3.0-or-later
// Test support: plain TCP peers bound to 127.x addresses.
#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <limits>
#include <memory>

// A plain TCP peer for tests that talk to the socket components over 127.0.0.0/8.
//
// It binds to a chosen local address (127.0.0.2, 127.0.0.3, ...: Linux accepts every 127.x
// address), so one test process can act as several hosts; two clients on different addresses
// may even share a port number. Its socket is non-blocking, and every wait is bounded and keeps
// processing the thread's events, so that components under test on the same thread go on
// working while the test waits for them. Nothing here ever blocks the thread.
class RawClient
{
public:
    static constexpr int DefaultWaitMs = 5000;

    // Creates the socket and binds it to localAddress:localPort (0: any free port). Check
    // isOpen(): false when the socket or the bind failed.
    explicit RawClient(const QByteArray &localAddress = "127.0.0.1", quint16 localPort = 0);
    ~RawClient();
    RawClient(const RawClient &) = delete;
    RawClient &operator=(const RawClient &) = delete;

    bool isOpen() const { return FDescriptor >= 0; }
    int descriptor() const { return FDescriptor; }
    // The local port after binding or connecting; 0 without socket.
    quint16 localPort() const;

    // Connects and waits until the connection is established; false when it was refused or
    // did not complete in time.
    bool connectTo(quint16 port, const QByteArray &address = "127.0.0.1",
                   int timeoutMs = DefaultWaitMs);
    // Starts a connect and returns at once; true when it succeeded or is under way.
    bool startConnect(quint16 port, const QByteArray &address = "127.0.0.1");

    // Hands over all bytes, waiting while the socket's buffer is full; false on failure or when
    // time ran out.
    bool send(const QByteArray &bytes, int timeoutMs = DefaultWaitMs);
    // What has arrived by now, at most max bytes; neither waits nor processes events.
    QByteArray readAvailable(qsizetype max = std::numeric_limits<qsizetype>::max());
    // Waits until count bytes have arrived, the peer closed, or time ran out; returns what came.
    QByteArray read(qsizetype count, int timeoutMs = DefaultWaitMs);
    // Reads and drops until the peer closes (in order or by a reset); true when it closed.
    bool waitForClose(int timeoutMs = DefaultWaitMs);
    // True once a read has seen the peer's close or a reset.
    bool peerClosed() const { return FPeerClosed; }

    // Closes in order: the peer reads the end of the stream.
    void close();
    // Leaves as a well-behaved client does: says it is done sending, reads what the peer still
    // sends until the peer closes too, then closes; bytes left unread would make it a reset.
    bool finish(int timeoutMs = DefaultWaitMs);
    // Closes abortively (SO_LINGER with time 0): the peer gets a reset.
    void reset();

    // Takes over a connected socket, such as one that RawListener accepted.
    static std::unique_ptr<RawClient> adopt(int descriptor);

private:
    struct Adopted
    {
    };
    RawClient(int descriptor, Adopted);

    int FDescriptor = -1;
    bool FPeerClosed = false;
};

// Reads from the client until what arrived contains text or a bounded time has passed.
QByteArray readUntil(RawClient &client, const QByteArray &text);
// A raw client bound to localAddress, connected to the chat port.
std::unique_ptr<RawClient> connectRawClient(const QByteArray &localAddress, quint16 localPort = 0);
// Reads exactly as many bytes as expected holds, waiting a bounded time.
QByteArray readLike(RawClient &client, const QByteArray &expected);

// A plain listening socket for tests that need a server end they fully control: to reset a
// connection, or to hold a port with a small backlog that it never accepts from.
class RawListener
{
public:
    explicit RawListener(quint16 port, const QByteArray &address = "127.0.0.1", int backlog = 5);
    ~RawListener();
    RawListener(const RawListener &) = delete;
    RawListener &operator=(const RawListener &) = delete;

    bool isListening() const { return FDescriptor >= 0; }
    // Waits for the next connection; null when none came in time.
    std::unique_ptr<RawClient> accept(int timeoutMs = RawClient::DefaultWaitMs);

private:
    int FDescriptor = -1;
};

// Waits until the descriptor is ready for events (poll flags) or the deadline passes, processing
// the thread's events meanwhile; true when it became ready.
bool waitForDescriptor(int descriptor, short events, QDeadlineTimer deadline);
