// The web port: the chat page for browsers, and each browser client's WebSocket.
#include "platform/WebServer.h"
#include "platform/Ansi.h"
#include "platform/HandlerGuard.h"
#include "platform/HttpGate.h"
#include "platform/WebPeer.h"

#include <QCryptographicHash>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QHttpServerResponse>
#include <QPointer>
#include <QUrl>
#include <QWebSocket>
#include <QtEndian>
#include <cerrno>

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
    FHttp->route(QStringLiteral("/"), QHttpServerRequest::Method::Get, [this] {
        QHttpServerResponse response("text/html; charset=utf-8", FPage);
        response.setHeader("Content-Security-Policy", FPolicy);
        response.setHeader("X-Content-Type-Options", "nosniff");
        response.setHeader("Referrer-Policy", "no-referrer");
        response.setHeader("Cache-Control", "no-store");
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
            if (request.url().path() == QLatin1String("/"))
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
        peer->FConnected = false;
        peer->FOwner = nullptr;
        peer->abort();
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
    while (FHttp->hasPendingWebSocketConnections()) {
        std::unique_ptr<QWebSocket> socket = FHttp->nextPendingWebSocketConnection();
        if (socket)
            takeWebSocket(std::move(socket));
    }
}

void WebServer::takeWebSocket(std::unique_ptr<QWebSocket> socket)
{
    FGate->upgraded(socket->peerAddress(), socket->peerPort());
    if (!FGate->isListening()) {
        socket->abort();
        return;
    }
    // A WebSocket opened by a page from another site (in a student's browser, without the
    // student knowing) is no client. (Upgrades elsewhere than at WebSocketPath found no route.)
    if (!sameOrigin(*socket)) {
        socket->close(QWebSocketProtocol::CloseCodePolicyViolated);
        socket.release()->deleteLater();
        return;
    }
    socket->setMaxAllowedIncomingFrameSize(MaxMessageBytes);
    socket->setMaxAllowedIncomingMessageSize(MaxMessageBytes);
    auto *peer = new WebPeer(std::move(socket), this);
    const quint32 host = peer->remoteHost();
    if (FMaxClientsPerAddress > 0 &&
        connectionsFrom(host) + (clientsElsewhere ? clientsElsewhere(host) : 0) >=
            FMaxClientsPerAddress) {
        // Never listed, so nothing that happens to it raises an event.
        peer->FOwner = nullptr;
        raiseSocketEvent(onClientRefused, peer);
        peer->FConnected = false;
        peer->closeInOrder();
        peer->deleteLater();
        return;
    }
    QWebSocket *webSocket = peer->FSocket.get();
    connect(webSocket, &QWebSocket::textMessageReceived, peer,
            [this, peer](const QString &text) { runHandler([&] { messageArrived(peer, text); }); });
    // A binary frame is no message of the chat: the page never sends one.
    connect(webSocket, &QWebSocket::binaryMessageReceived, peer, [this, peer] {
        runHandler([&] { peerFailed(peer, SocketErrorEvent::Receive, EPROTO); });
    });
    connect(webSocket, &QWebSocket::disconnected, peer,
            [this, peer] { runHandler([&] { peerClosed(peer); }); });
    FPeers.append(peer);
    QPointer<WebServer> alive(this);
    QPointer<WebPeer> kept(peer);
    raiseSocketEvent(onClientConnect, peer);
    if (alive && kept && peer->connected())
        raiseSocketEvent(onAccept, peer);
}

void WebServer::messageArrived(WebPeer *peer, const QString &text)
{
    if (!peer->connected() || text.isEmpty())
        return;
    raiseSocketEvent(onClientRead, peer, toAnsi(text));
}

void WebServer::peerClosed(WebPeer *peer)
{
    if (!peer->connected())
        return;
    const QWebSocketProtocol::CloseCode code = peer->FSocket->closeCode();
    // A frame beyond the bound, or one that breaks the protocol, closes the WebSocket from our
    // side: that is an error of the connection, as a failed read is for a TCP client.
    if (code == QWebSocketProtocol::CloseCodeTooMuchData)
        peerFailed(peer, SocketErrorEvent::Receive, EMSGSIZE);
    else if (code == QWebSocketProtocol::CloseCodeProtocolError ||
             code == QWebSocketProtocol::CloseCodeWrongDatatype)
        peerFailed(peer, SocketErrorEvent::Receive, EPROTO);
    else
        raiseDisconnect(peer);
}

void WebServer::peerFailed(WebPeer *peer, SocketErrorEvent event, int code)
{
    if (!peer->connected() || !listed(peer))
        return;
    QPointer<WebServer> alive(this);
    QPointer<WebPeer> kept(peer);
    int left = code;
    raiseSocketEvent(onClientError, peer, event, left);
    if (alive && kept) {
        // Its own close must not raise a second leave while this one runs.
        peer->FSocket->disconnect(peer);
        peer->abort();
        raiseDisconnect(peer);
    }
}

void WebServer::closeConnection(SocketPeer *peer)
{
    WebPeer *client = listed(peer);
    if (!client || !client->connected())
        return;
    client->closeInOrder();
    raiseDisconnect(client);
}

void WebServer::raiseDisconnect(WebPeer *peer)
{
    if (!peer->connected() || !listed(peer))
        return;
    QPointer<WebServer> alive(this);
    QPointer<WebPeer> kept(peer);
    raiseSocketEvent(onClientDisconnect, peer);
    if (alive && kept)
        discard(peer);
}

void WebServer::discard(WebPeer *peer)
{
    peer->FConnected = false;
    FPeers.removeOne(peer);
    // Events of it may still be queued; they find it closed.
    peer->deleteLater();
}
