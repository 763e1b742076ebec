// SPDX-License-Identifier: GPL-3.0-or-later
// The web port: the chat page for browsers, and each browser client's WebSocket.
#include "web/WebServer.h"
#include "core/ChatError.h"
#include "core/HandlerGuard.h"
#include "core/WireText.h"
#include "net/AddressLimitRule.h"
#include "net/KeepAlive.h"
#include "net/ReadShare.h"
#include "web/HttpGate.h"
#include "web/WebPeer.h"
#include "web/WebSocketFrames.h"

#include <QCryptographicHash>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QHttpServerResponse>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
constexpr int NoLimitOpenPerHost = 256;

// The base64 SHA-256 of what stands between the first open tag and its close tag, as a
// content security policy names an inline script or style.
QByteArray inlineHash(const QByteArray &html, const QByteArray &open, const QByteArray &close)
{
    const qsizetype start = html.indexOf(open);
    if (start < 0)
        return QByteArray();
    const qsizetype from = start + open.size();
    const qsizetype end = html.indexOf(close, from);
    if (end < 0)
        return QByteArray();
    return "'sha256-" +
           QCryptographicHash::hash(html.mid(from, end - from), QCryptographicHash::Sha256)
               .toBase64() +
           "'";
}

// The Host header's host and port, as a same-origin page's Origin ends.
bool sameOrigin(const QWebSocket &socket)
{
    const QString origin = socket.origin();
    // Programs that are no browser send no origin; a browser always does.
    if (origin.isEmpty())
        return true;
    const QUrl url(origin);
    const QByteArray host = socket.request().rawHeader("Host");
    const QString expected =
        url.port() < 0 ? url.host() : url.host() + QLatin1Char(':') + QString::number(url.port());
    return (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")) &&
           QString::fromLatin1(host).compare(expected, Qt::CaseInsensitive) == 0;
}
} // namespace

WebServer::WebServer(QObject *parent)
    : QObject(parent), FHttp(new QHttpServer(this)), FGate(new HttpGate(this))
{
    FHttp->route(QStringLiteral("/"), QHttpServerRequest::Method::Get,
                 [this](const QHttpServerRequest &request) {
                     // The gate looked at the first request of the connection; this is every one.
                     if (!FGate->namesServer(request.value("Host")))
                         return QHttpServerResponse(
                             QHttpServerResponder::StatusCode::MisdirectedRequest);
                     QHttpServerResponse response("text/html; charset=utf-8", FPage);
                     response.setHeader("Content-Security-Policy", FPolicy);
                     response.setHeader("X-Content-Type-Options", "nosniff");
                     response.setHeader("Referrer-Policy", "no-referrer");
                     response.setHeader("Cache-Control", "no-store");
                     return response;
                 });
    FHttp->route(
        IconPath, QHttpServerRequest::Method::Get, [this](const QHttpServerRequest &request) {
            if (!FGate->namesServer(request.value("Host")))
                return QHttpServerResponse(QHttpServerResponder::StatusCode::MisdirectedRequest);
            if (FIcon.isEmpty())
                return QHttpServerResponse(QHttpServerResponder::StatusCode::NotFound);
            QHttpServerResponse response("image/vnd.microsoft.icon", FIcon);
            response.setHeader("X-Content-Type-Options", "nosniff");
            response.setHeader("Cache-Control", "max-age=86400");
            return response;
        });
    // A WebSocket opens where a route takes the request and answers nothing: the upgrade then
    // answers. A plain request at that path finds nothing.
    FHttp->route(WebSocketPath, QHttpServerRequest::Method::Get,
                 [](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
                     if (request.value("Upgrade").compare("websocket", Qt::CaseInsensitive) != 0)
                         responder.write(QHttpServerResponder::StatusCode::NotFound);
                 });
    FHttp->setMissingHandler(
        [](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
            const QString path = request.url().path();
            if (path == QLatin1String("/") || path == IconPath)
                responder.write(QHttpServerResponder::HeaderList{{"Allow", "GET"}},
                                QHttpServerResponder::StatusCode::MethodNotAllowed);
            else
                responder.write(QHttpServerResponder::StatusCode::NotFound);
        });
    connect(FHttp, &QHttpServer::newWebSocketConnection, this,
            guarded([this] { webSocketsArrived(); }));
}

WebServer::~WebServer()
{
    close();
}

void WebServer::setPage(const QByteArray &html)
{
    FPage = html;
    // Only the page's own script and style run: nothing it shows can become code, and it
    // loads nothing from anywhere else.
    FPolicy = "default-src 'none'; script-src " + inlineHash(html, "<script>", "</script>") +
              "; style-src " + inlineHash(html, "<style>", "</style>") +
              "; connect-src 'self'; img-src 'self' data:; base-uri 'none'; form-action 'none'; "
              "frame-ancestors 'none'";
}

void WebServer::setMaxClientsPerAddress(int count)
{
    FMaxClientsPerAddress = qMax(count, 0);
    // As many students of one address as may chat may also load the page at once; without a
    // limit, still not without end.
    FGate->setMaxOpenPerHost(FMaxClientsPerAddress == 0
                                 ? NoLimitOpenPerHost
                                 : qMax(FMaxClientsPerAddress, int(HttpGate::DefaultOpenPerHost)));
}

void WebServer::setRequestTimeout(int milliseconds)
{
    FGate->setRequestTimeout(milliseconds);
}

bool WebServer::active() const
{
    return FGate->isListening();
}

bool WebServer::open(QString &errorText)
{
    if (FGate->isListening())
        return true;
    if (FGate->listen(QHostAddress::AnyIPv4, FPort)) {
        // The HTTP server takes its connections from the gate, once that listens.
        if (!std::exchange(FBound, true))
            FHttp->bind(FGate);
        return true;
    }
    errorText = FGate->errorString();
    return false;
}

void WebServer::close()
{
    FGate->close();
    FGate->dropAll();
    const QList<WebPeer *> peers = std::exchange(FPeers, {});
    for (WebPeer *peer : peers) {
        peer->markClosed();
        peer->connection().release();
        peer->deleteLater();
    }
}

SocketPeer *WebServer::connection(int index) const
{
    return FPeers.at(index);
}

WebPeer *WebServer::listed(SocketPeer *peer) const
{
    for (WebPeer *candidate : FPeers) {
        if (candidate == peer)
            return candidate;
    }
    return nullptr;
}

int WebServer::connectionsFrom(quint32 address) const
{
    int count = 0;
    for (const WebPeer *peer : FPeers)
        count += peer->connected() && peer->remoteHost() == address;
    return count;
}

void WebServer::webSocketsArrived()
{
    // Each on its own: a browser whose socket cannot be taken does not keep the others waiting.
    while (FHttp->hasPendingWebSocketConnections()) {
        std::unique_ptr<QWebSocket> socket = FHttp->nextPendingWebSocketConnection();
        if (socket)
            runHandler([&] { takeWebSocket(std::move(socket)); });
    }
}

void WebServer::takeWebSocket(std::unique_ptr<QWebSocket> socket)
{
    // A WebSocket opened by a page from another site (in a student's browser, without the
    // student knowing), or under a name that is not the server's, is no client. (Upgrades
    // elsewhere than at WebSocketPath found no route.)
    const bool welcome = sameOrigin(*socket) &&
                         FGate->namesServer(socket->request().rawHeader("Host")) &&
                         FGate->isListening();
    QByteArray buffered;
    const int descriptor = takeOver(std::move(socket), buffered);
    if (descriptor < 0)
        return;
    if (!welcome) {
        const auto connection = SocketConnection::create(nullptr);
        sockaddr_in peer{};
        connection->adoptAccepted(descriptor, peer);
        connection->sendText(WebSocketFrames::closeFrame(WebSocketFrames::PolicyViolated));
        connection->shutDownInOrder();
        connection->release();
        return;
    }
    admit(descriptor, buffered);
}

int WebServer::takeOver(std::unique_ptr<QWebSocket> socket, QByteArray &buffered)
{
    QByteArray early;
    QTcpSocket *tcp = FGate->upgraded(socket->peerAddress(), socket->peerPort(), early);
    // Qt wrote the answer to the upgrade into its socket: it must be out before the descriptor
    // changes hands, or it would be lost.
    int descriptor = -1;
    if (tcp) {
        tcp->flush();
        if (tcp->bytesToWrite() == 0)
            descriptor = ::fcntl(int(tcp->socketDescriptor()), F_DUPFD_CLOEXEC, 0);
    }
    // Qt's WebSocket has read what came behind the upgrade (and would drop it): the gate kept
    // a copy.
    if (descriptor >= 0)
        buffered = early;
    // Closes only Qt's own descriptor: no close frame, no end of the stream.
    socket->abort();
    // Qt's handshake is still on the stack.
    socket.release()->deleteLater();
    return descriptor;
}

void WebServer::admit(int descriptor, const QByteArray &buffered)
{
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (::getpeername(descriptor, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        ::close(descriptor);
        return;
    }
    if (const int code = askWhenSilent(descriptor)) {
        ::close(descriptor);
        throw ESocketError::forCall(code, QStringLiteral("setsockopt"));
    }
    const quint32 host = address.sin_addr.s_addr;
    const bool refused = addressLimitReached(FMaxClientsPerAddress, connectionsFrom(host),
                                             clientsElsewhere ? clientsElsewhere(host) : 0);
    // Never listed when refused, so nothing that happens to it raises an event.
    const auto connection = SocketConnection::create(refused ? nullptr : this);
    if (FShares && !refused)
        connection->setShare(FShares->forHost(host));
    connection->adoptAccepted(descriptor, address);
    auto *peer = new WebPeer(this, connection, MaxMessageBytes, host);
    if (refused) {
        raiseSocketEvent(onClientRefused, peer);
        closeInOrder(peer, WebSocketFrames::TooManyFromAddress,
                     WebSocketFrames::TooManyFromAddressReason);
        peer->markClosed();
        peer->deleteLater();
        return;
    }
    connect(peer, &WebPeer::messageOverdue, this, guarded([this, peer] { deadlinePassed(peer); }));
    FPeers.append(peer);
    QPointer<WebServer> alive(this);
    QPointer<WebPeer> kept(peer);
    raiseSocketEvent(onClientConnect, peer);
    if (alive && kept && peer->connected())
        raiseSocketEvent(onAccept, peer);
    // What the browser sent right behind its upgrade.
    if (alive && kept && !buffered.isEmpty())
        framesArrived(peer, buffered);
}

void WebServer::closeConnection(SocketConnection *connection)
{
    if (WebPeer *peer = peerOf(connection))
        peer->close();
}

WebPeer *WebServer::peerOf(SocketConnection *connection) const
{
    for (WebPeer *peer : FPeers) {
        if (&peer->connection() == connection)
            return peer;
    }
    return nullptr;
}

void WebServer::connectionReadable(SocketConnection *connection)
{
    WebPeer *peer = peerOf(connection);
    const QByteArray bytes = connection->receiveText();
    if (peer && !bytes.isEmpty())
        framesArrived(peer, bytes);
}

void WebServer::framesArrived(WebPeer *peer, const QByteArray &bytes)
{
    using WebSocketFrames::Event;
    QList<Event> events;
    peer->readFrames(bytes, events);
    QPointer<WebServer> alive(this);
    QPointer<WebPeer> kept(peer);
    QByteArray joined;
    for (Event &event : events) {
        if (!alive || !kept || !peer->connected())
            return;
        switch (event.kind) {
        case Event::TextMessage: {
            const QByteArray message = toWire(QString::fromUtf8(event.payload));
            if (message.isEmpty())
                break;
            // A read's messages are one, as long as that stays within one message's bound.
            if (!joined.isEmpty() &&
                (!FFramesJoined || joined.size() + 2 + message.size() > MaxMessageBytes))
                deliver(peer, joined);
            if (!joined.isEmpty())
                joined += "\r\n";
            joined += message;
            break;
        }
        case Event::PingFrame:
            // Through the queue of the chat's lines: a peer that pings and reads nothing meets
            // its bound as one that reads no lines does.
            peer->sendFrame(WebSocketFrames::serverFrame(WebSocketFrames::Pong, event.payload));
            break;
        case Event::PongFrame:
            break;
        case Event::CloseFrame:
            deliver(peer, joined);
            if (alive && kept && peer->connected()) {
                closeInOrder(peer, event.code == WebSocketFrames::NoStatus
                                       ? quint16(WebSocketFrames::NormalClosure)
                                       : event.code);
                raiseDisconnect(peer);
            }
            return;
        case Event::Broken:
            deliver(peer, joined);
            if (alive && kept)
                peerBroke(peer, event.code,
                          event.code == WebSocketFrames::TooBig        ? EMSGSIZE
                          : event.code == WebSocketFrames::InvalidText ? EILSEQ
                                                                       : EPROTO);
            return;
        }
    }
    if (!alive || !kept)
        return;
    deliver(peer, joined);
    if (!alive || !kept || !peer->connected())
        return;
    peer->followMessageDeadline(FMessageTimeoutMs);
}

void WebServer::deliver(WebPeer *peer, QByteArray &joined)
{
    if (joined.isEmpty() || !peer->connected())
        return;
    raiseSocketEvent(onClientRead, peer, std::exchange(joined, QByteArray()));
}

void WebServer::deadlinePassed(WebPeer *peer)
{
    if (!peer->connected() || !peer->midMessage())
        return;
    // Bytes that wait unread are held back by the server (the share), not by the browser: the
    // time counts again once they have been read.
    if (peer->connection().bytesPending()) {
        peer->restartMessageDeadline(FMessageTimeoutMs);
        return;
    }
    peerBroke(peer, WebSocketFrames::PolicyViolated, ETIMEDOUT);
}

void WebServer::peerBroke(WebPeer *peer, quint16 closeCode, int code)
{
    if (!peer->connected() || !listed(peer))
        return;
    closeInOrder(peer, closeCode);
    peerFailed(peer, SocketErrorEvent::Receive, code);
}

void WebServer::connectionClosedByPeer(SocketConnection *connection)
{
    if (WebPeer *peer = peerOf(connection))
        raiseDisconnect(peer);
}

void WebServer::connectionFailed(SocketConnection *connection, SocketErrorEvent event, int code)
{
    transferFailed(connection, event, code);
}

void WebServer::transferFailed(SocketConnection *connection, SocketErrorEvent event, int code)
{
    if (WebPeer *peer = peerOf(connection))
        peerFailed(peer, event, code);
}

void WebServer::connectionSlowed(SocketConnection *connection)
{
    if (WebPeer *peer = peerOf(connection))
        raiseSocketEvent(onClientSlowed, peer);
}

void WebServer::peerFailed(WebPeer *peer, SocketErrorEvent event, int code)
{
    if (!peer->connected() || !listed(peer))
        return;
    QPointer<WebServer> alive(this);
    QPointer<WebPeer> kept(peer);
    int left = code;
    raiseSocketEvent(onClientError, peer, event, left);
    if (alive && kept)
        raiseDisconnect(peer);
}

void WebServer::closeConnection(SocketPeer *peer, quint16 code, QByteArrayView reason)
{
    WebPeer *client = listed(peer);
    if (!client || !client->connected())
        return;
    closeInOrder(client, code, reason);
    raiseDisconnect(client);
}

void WebServer::closeInOrder(WebPeer *peer, quint16 code, QByteArrayView reason)
{
    peer->sendFrame(WebSocketFrames::closeFrame(code, reason));
    peer->connection().shutDownInOrder();
}

void WebServer::raiseDisconnect(WebPeer *peer)
{
    if (!peer->connected() || !listed(peer) || !peer->connection().beginDisconnect())
        return;
    QPointer<WebServer> alive(this);
    QPointer<WebPeer> kept(peer);
    raiseSocketEvent(onClientDisconnect, peer);
    if (alive && kept)
        discard(peer);
}

void WebServer::discard(WebPeer *peer)
{
    peer->markClosed();
    peer->connection().release();
    FPeers.removeOne(peer);
    // Events of it may still be queued; they find it closed.
    peer->deleteLater();
}
