// One browser client: its WebSocket, seen as a peer of the chat like a TCP connection.
#include "platform/WebPeer.h"
#include "platform/Ansi.h"
#include "platform/SocketConnection.h"
#include "platform/WebServer.h"

#include <QHostAddress>
#include <QTimer>
#include <QWebSocket>
#include <QtEndian>
#include <cerrno>

WebPeer::WebPeer(std::unique_ptr<QWebSocket> socket, WebServer *owner)
    : FSocket(std::move(socket)), FOwner(owner)
{
    // The server listens on IPv4 only, so both ends have IPv4 addresses.
    FPeerAddress = qToBigEndian(FSocket->peerAddress().toIPv4Address());
    FPeerPort = FSocket->peerPort();
    FLocalAddress = QHostAddress(FSocket->localAddress().toIPv4Address()).toString();
    FLocalPort = FSocket->localPort();
}

namespace {
// A browser that does not answer the close in this time is cut off.
constexpr int CloseWaitMs = 5000;
} // namespace

WebPeer::~WebPeer()
{
    if (!FSocket)
        return;
    FSocket->disconnect(this);
    if (FSocket->state() == QAbstractSocket::UnconnectedState)
        return;
    // A WebSocket closed in order sends what it was given, then the close frame; it goes once
    // the browser has answered, or after a while without an answer.
    QWebSocket *closing = FSocket.release();
    QObject::connect(closing, &QWebSocket::disconnected, closing, &QObject::deleteLater);
    QTimer::singleShot(CloseWaitMs, closing, [closing] {
        closing->abort();
        closing->deleteLater();
    });
}

QString WebPeer::localAddress() const
{
    return FConnected ? FLocalAddress : QString();
}

int WebPeer::localPort() const
{
    return FConnected ? FLocalPort : -1;
}

QString WebPeer::remoteAddress() const
{
    return FConnected ? QHostAddress(qFromBigEndian(FPeerAddress)).toString() : QString();
}

int WebPeer::remotePort() const
{
    return FConnected ? FPeerPort : 0;
}

qint64 WebPeer::bytesToWrite() const
{
    return FSocket ? FSocket->bytesToWrite() : 0;
}

void WebPeer::sendText(const QByteArray &bytes)
{
    if (!FConnected || bytes.isEmpty())
        return;
    FSocket->sendTextMessage(fromAnsi(bytes));
    if (FSocket->bytesToWrite() > SocketConnection::MaxQueuedBytes && FOwner)
        FOwner->peerFailed(this, SocketErrorEvent::Send, ENOBUFS);
}

void WebPeer::closeInOrder()
{
    FSocket->close();
}

void WebPeer::abort()
{
    FSocket->abort();
}
