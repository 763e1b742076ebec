// SPDX-License-Identifier: GPL-3.0-or-later
// One non-blocking connection: its events, its ends, reading and queued sending.
#pragma once

#include "net/SocketPeer.h"

#include <QByteArray>
#include <QObject>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <sys/types.h>
#include <utility>

class QSocketNotifier;
class ReadShare;
class SocketConnection;
struct sockaddr_in;

// What went wrong, as a socket error event reports it.
enum class SocketErrorEvent
{
    Send,
    Receive,
    Connect,
    Disconnect
};

// How a socket component turns the happenings of its connections into its events. A connection
// calls its owner only while it holds a socket; releasing it ends the calls.
class SocketConnectionOwner
{
public:
    // An attempt to connect has succeeded.
    virtual void connectionEstablished(SocketConnection *connection) = 0;
    // Bytes are pending.
    virtual void connectionReadable(SocketConnection *connection) = 0;
    // The peer closed in order.
    virtual void connectionClosedByPeer(SocketConnection *connection) = 0;
    // A notification carried an error (a failed attempt, a reset); the socket is no longer watched.
    virtual void connectionFailed(SocketConnection *connection, SocketErrorEvent event,
                                  int code) = 0;
    // A send (also of queued bytes) or a read failed; reported inside that call.
    virtual void transferFailed(SocketConnection *connection, SocketErrorEvent event, int code) = 0;
    // The share holds back reads while bytes are pending: the peer sends faster than its share.
    // Raised from the event loop, never inside a read.
    virtual void connectionSlowed(SocketConnection *) {}
    // The program ends the connection in order, its disconnect event inside.
    virtual void closeConnection(SocketConnection *connection) = 0;

protected:
    ~SocketConnectionOwner() = default;
};

// One connection of a socket component: a non-blocking stream socket watched on the GUI thread.
// It lives as long as a component lists it or one of its events runs, so the pointer handed to
// an event handler stays valid for that call.
class SocketConnection : public SocketPeer, public std::enable_shared_from_this<SocketConnection>
{
    Q_OBJECT

public:
    // A peer that leaves more than this waiting to be sent is handled as a failed send.
    static constexpr qint64 MaxQueuedBytes = 4 * 1024 * 1024;
    // One read takes at most this much: a peer that sends as fast as we read cannot keep one
    // read going for ever, and one message relayed to every client stays small; the rest
    // follows with the next read event.
    static constexpr qsizetype MaxReadBytes = 1024 * 1024;

    ~SocketConnection() override;

    // Established and not yet closed; still true while its disconnect event runs.
    bool connected() const override;

    QString localAddress() const override;
    int localPort() const override;
    // The peer as it was when the connection was established; "" and 0 once closed.
    QString remoteAddress() const override;
    int remotePort() const override;

    // The bytes pending now, at most a mebibyte in one go (the rest follows with the next read
    // event); empty when none are pending, when not connected and when the read fails (the
    // error event has then fired inside this call).
    QByteArray receiveText();
    // Hands the bytes to the socket at once; what it does not take waits and follows in order.
    // Sends nothing when not connected. A failure fires the error event inside this call.
    void sendText(const QByteArray &bytes) override;
    // The same for a message of this origin (a client's list order, 0 for the server's own).
    // Waiting messages queue per origin, and the origins take turns by whole messages: a
    // message is never split by another, each origin's own order stays, and a quiet client's
    // line waits behind at most one message of each other origin, not behind a flood's backlog.
    void sendFrom(quint64 origin, const QByteArray &bytes) override;
    // Its owner ends it in order; nothing once the owner has let it go.
    void close() override;
    // Bytes waiting for the socket to take them.
    qint64 bytesToWrite() const { return FQueued; }
    // Every read is charged to this share; while it is spent the socket is not read, so the
    // peer's own sends wait in the system's buffers and nothing is lost. None: read at once.
    void setShare(std::shared_ptr<ReadShare> share);

private:
    friend class ServerSocket;
    friend class ClientSocket;
    // The web port adopts a browser's connection once its WebSocket is open.
    friend class WebServer;
    // Tests and fuzz harnesses drive one connection over a descriptor of their own, such as one
    // end of a socketpair (tests/support/SocketConnectionAccess.h).
    friend struct SocketConnectionAccess;
    // Resumes the connections its host's share holds, in turn.
    friend class HeldReads;

    enum class State
    {
        Closed,
        Connecting,
        Connected,
        Failed
    };

    explicit SocketConnection(SocketConnectionOwner *owner);
    static std::shared_ptr<SocketConnection> create(SocketConnectionOwner *owner);

    bool hasSocket() const { return FDescriptor >= 0; }
    bool disconnecting() const { return FDisconnecting; }
    // Takes a socket that an accept has just given. A TCP socket that would hold messages back
    // to join them is closed, and the failed call raised (ESocketError).
    void adoptAccepted(int descriptor, const sockaddr_in &peer);
    // Takes a fresh socket on which a connect is about to start; fails as adoptAccepted does.
    void adoptConnecting(int descriptor);
    // The connect has started: its outcome arrives through the event loop.
    void awaitConnect();
    // The connect failed at once.
    void failConnect() { FState = State::Failed; }
    // Marks the start of the disconnect event; false when it is not connected or already in it.
    bool beginDisconnect();
    // Closes the socket without any event and cuts the ties to the owner.
    void release();
    // Ends the stream in order before a release: what the socket has taken goes out first, and
    // what the peer sent meanwhile is dropped, so that the close does not become a reset.
    void shutDownInOrder();

    void watch(int descriptor);
    void rememberPeer(const sockaddr_in &peer);
    void readNotified();
    void writeNotified();
    void dispatchRead();
    void finishConnect();
    void flushQueue();
    void resumeReads();
    // Stops reading until the share allows again: the connection waits for its turn among the
    // host's held connections.
    void holdReads(qint64 waitMs);
    // Its turn has come: reads at once if the share allows, else waits again.
    void resumeHeld();
    bool bytesPending() const;
    void enqueue(quint64 origin, const QByteArray &bytes, qsizetype offset);
    // One send call, tried again when a signal interrupts it; what ::send returns.
    ssize_t sendSome(const char *bytes, size_t size);
    // The socket's own address; false when it has none (closed, or the call failed).
    bool localName(sockaddr_in &name) const;
    void failSend(int code);

    SocketConnectionOwner *FOwner;
    int FDescriptor = -1;
    State FState = State::Closed;
    quint32 FPeerAddress = 0; // network byte order
    quint16 FPeerPort = 0;
    QSocketNotifier *FReadNotifier = nullptr;
    QSocketNotifier *FWriteNotifier = nullptr;
    bool FReadWatched = false;
    bool FDisconnecting = false;
    bool FSendFailed = false;
    // An error that ended a read after bytes had arrived; reported by the next notification.
    int FDeferredError = 0;
    // The messages of one origin that wait, in its order.
    struct OriginQueue
    {
        quint64 origin;
        std::deque<QByteArray> messages;
    };
    // The origins with waiting messages in turn; the front one's first message goes next.
    std::deque<OriginQueue> FQueue;
    qsizetype FQueueOffset = 0; // bytes of the front origin's first message already sent
    qint64 FQueued = 0;
    std::shared_ptr<ReadShare> FShare;
    // Waiting in the share's list of held connections.
    bool FHeld = false;
    qint64 FSlowedToldMs = std::numeric_limits<qint64>::min() / 2;
};

// Runs an event handler from a copy, so that the handler may reassign its own event or destroy
// the component while it runs.
template <typename Handler, typename... Arguments>
void raiseSocketEvent(const Handler &handler, Arguments &&...arguments)
{
    if (!handler)
        return;
    const Handler copy = handler;
    copy(std::forward<Arguments>(arguments)...);
}

// The events of the socket components: one about a connection, and an error with a code that
// the handler may change (0 marks it handled).
using ConnectionEvent = std::function<void(SocketConnection *)>;
using ConnectionErrorEvent = std::function<void(SocketConnection *, SocketErrorEvent, int &code)>;
