// SPDX-License-Identifier: GPL-3.0-or-later
// One browser client: its WebSocket, seen as a peer of the chat like a TCP connection.
#include "web/WebPeer.h"
#include "core/WireText.h"
#include "net/SocketConnection.h"
#include "web/WebServer.h"

#include <QTimer>

WebPeer::WebPeer(WebServer *server, std::shared_ptr<SocketConnection> connection,
                 qint64 maxMessageBytes, quint32 host)
    : FServer(server), FConnection(std::move(connection)), FReader(maxMessageBytes),
      FDeadline(new QTimer(this)), FPeerAddress(host)
{
    // The server becomes its parent, so the peer goes when the server does.
    setParent(server);
    FDeadline->setSingleShot(true);
    connect(FDeadline, &QTimer::timeout, this, &WebPeer::messageOverdue);
}

WebPeer::~WebPeer() = default;

QString WebPeer::localAddress() const
{
    // Once markClosed has run, the addresses are no longer asked of the connection.
    return FConnected ? FConnection->localAddress() : QString();
}

int WebPeer::localPort() const
{
    return FConnected ? FConnection->localPort() : -1;
}

QString WebPeer::remoteAddress() const
{
    return FConnected ? FConnection->remoteAddress() : QString();
}

int WebPeer::remotePort() const
{
    return FConnected ? FConnection->remotePort() : 0;
}

void WebPeer::close()
{
    FServer->closeConnection(this, WebSocketFrames::DisconnectedByTeacher,
                             WebSocketFrames::DisconnectedByTeacherReason);
}

void WebPeer::readFrames(const QByteArray &bytes, QList<WebSocketFrames::Event> &events)
{
    FReader.feed(bytes, events);
}

void WebPeer::followMessageDeadline(int timeoutMs)
{
    // Started only when not running, so the time counts from the first part of a message and more
    // parts do not extend it.
    if (!FReader.midMessage())
        FDeadline->stop();
    else if (!FDeadline->isActive())
        FDeadline->start(timeoutMs);
}

void WebPeer::restartMessageDeadline(int timeoutMs)
{
    // Starting an active timer starts it over from the full time.
    FDeadline->start(timeoutMs);
}

void WebPeer::markClosed()
{
    FConnected = false;
    FDeadline->stop();
}

qint64 WebPeer::bytesToWrite() const
{
    return FConnection->bytesToWrite();
}

void WebPeer::sendText(const QByteArray &bytes)
{
    sendFrom(0, bytes);
}

void WebPeer::sendFrom(quint64 origin, const QByteArray &bytes)
{
    // Empty bytes send no frame at all, not even an empty one.
    if (!FConnected || bytes.isEmpty())
        return;
    // One message is one frame: the turns of the origins never split a frame.
    FConnection->sendFrom(
        origin, WebSocketFrames::serverFrame(WebSocketFrames::Text, fromWire(bytes).toUtf8()));
}

void WebPeer::sendFrame(const QByteArray &frame)
{
    // The frame is already built, so it goes out as it is.
    if (FConnected)
        FConnection->sendText(frame);
}
