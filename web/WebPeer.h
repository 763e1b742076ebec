// SPDX-License-Identifier: GPL-3.0-or-later
// One browser client: its WebSocket, seen as a peer of the chat like a TCP connection.
#pragma once

#include "net/SocketPeer.h"
#include "web/WebSocketFrames.h"

#include <QByteArray>
#include <QList>
#include <memory>

class QTimer;
class SocketConnection;
class WebServer;

// One browser client's WebSocket over a connection of our own, with a TCP client's bounded
// queue, keepalive and reads. The chat's messages travel one per text frame: bytes become text
// with the ANSI code page (Windows-1252) on the way out, and the browser's text becomes bytes of
// it on the way in, with "?" for what the code page cannot hold.
class WebPeer : public SocketPeer
{
    Q_OBJECT

public:
    ~WebPeer() override;

    bool connected() const override { return FConnected; }
    QString localAddress() const override;
    int localPort() const override;
    // The peer as it was when the WebSocket was opened; "" and 0 once closed.
    QString remoteAddress() const override;
    int remotePort() const override;
    // The host address in network byte order, as the limit per address counts it.
    quint32 remoteHost() const { return FPeerAddress; }

    // Sends the bytes as one text frame; nothing when not connected. A browser that leaves more
    // than the bound of a TCP client unread fails as a TCP client's send does.
    void sendText(const QByteArray &bytes) override;
    // The same, queued in turn with the messages of other origins (see SocketConnection).
    void sendFrom(quint64 origin, const QByteArray &bytes) override;
    // Its server ends it with the close frame that tells the page that the teacher closed it.
    void close() override;
    // Bytes waiting for the browser to take them.
    qint64 bytesToWrite() const;
    // The connection the WebSocket travels over.
    const SocketConnection &socket() const { return *FConnection; }

signals:
    // An unfinished message was not completed in time.
    void messageOverdue();

private:
    // Its server makes, reads, closes and discards it; each through the calls below.
    friend class WebServer;

    // The server that made it owns it; host in network byte order.
    WebPeer(WebServer *server, std::shared_ptr<SocketConnection> connection, qint64 maxMessageBytes,
            quint32 host);
    // Sends a control frame through the same queue as the chat's lines.
    void sendFrame(const QByteArray &frame);
    SocketConnection &connection() const { return *FConnection; }
    // Reads the frames that bytes complete.
    void readFrames(const QByteArray &bytes, QList<WebSocketFrames::Event> &events);
    bool midMessage() const { return FReader.midMessage(); }
    // An unfinished message runs out timeoutMs after its first part; a finished one has no
    // deadline. Restarted, the deadline counts anew.
    void followMessageDeadline(int timeoutMs);
    void restartMessageDeadline(int timeoutMs);
    // No longer connected (refused, given up or discarded): no deadline runs.
    void markClosed();

    WebServer *FServer;
    std::shared_ptr<SocketConnection> FConnection;
    WebSocketFrames::Reader FReader;
    // An unfinished message must be completed before it runs out.
    QTimer *FDeadline;
    bool FConnected = true;
    quint32 FPeerAddress; // network byte order
};
