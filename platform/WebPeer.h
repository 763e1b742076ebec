// One browser client: its WebSocket, seen as a peer of the chat like a TCP connection.
#pragma once

#include "platform/SocketPeer.h"

#include <QByteArray>
#include <memory>

class QWebSocket;
class WebServer;

// One browser client's WebSocket. The chat's messages travel one per text frame: bytes become
// text with the ANSI code page (Windows-1252) on the way out, and the browser's text becomes
// bytes of it on the way in, with "?" for what the code page cannot hold.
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
    // than the bound of a TCP client unsent fails as a TCP client's send does.
    void sendText(const QByteArray &bytes) override;
    // Bytes waiting for the browser to take them.
    qint64 bytesToWrite() const;

private:
    friend class WebServer;

    WebPeer(std::unique_ptr<QWebSocket> socket, WebServer *owner);
    // Closes the WebSocket in order: what it was sent goes out first, then the close frame.
    void closeInOrder();
    // Ends the connection at once, without a close frame.
    void abort();

    std::unique_ptr<QWebSocket> FSocket;
    WebServer *FOwner;
    bool FConnected = true;
    quint32 FPeerAddress = 0; // network byte order
    quint16 FPeerPort = 0;
    QString FLocalAddress;
    int FLocalPort = -1;
};
