// SPDX-License-Identifier: GPL-3.0-or-later
// One browser client: its WebSocket, seen as a peer of the chat like a TCP connection.
#pragma once

#include "net/SocketPeer.h"
#include "web/WebSocketFrames.h"

#include <QByteArray>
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

private:
    friend class WebServer;

    // The server that made it owns it.
    WebPeer(WebServer *server, std::shared_ptr<SocketConnection> connection,
            qint64 maxMessageBytes);
    // Sends a control frame through the same queue as the chat's lines.
    void sendFrame(const QByteArray &frame);

    WebServer *FServer;
    std::shared_ptr<SocketConnection> FConnection;
    WebSocketFrames::Reader FReader;
    // An unfinished message must be completed before it runs out.
    QTimer *FDeadline;
    bool FConnected = true;
    quint32 FPeerAddress = 0; // network byte order
};
