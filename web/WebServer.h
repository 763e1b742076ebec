// SPDX-License-Identifier: GPL-3.0-or-later
// The web port: the chat page for browsers, and each browser client's WebSocket.
#pragma once

#include "net/SocketConnection.h"
#include "web/WebSocketFrames.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class HttpGate;
class ShareTable;
class QHttpServer;
class QWebSocket;
class WebPeer;

// The events of the web port's clients, as the server socket's events are for TCP clients.
using PeerEvent = std::function<void(SocketPeer *)>;
using PeerMessageEvent = std::function<void(SocketPeer *, const QByteArray &)>;
using PeerErrorEvent = std::function<void(SocketPeer *, SocketErrorEvent, int &code)>;

// Serves one page at "/" and the program's icon at IconPath, and takes one WebSocket per browser
// client at WebSocketPath, on all local IPv4 addresses, for requests whose Host names the server.
// Any other path is "404 Not Found", any other method for the page or the icon "405 Method Not
// Allowed". Once a WebSocket is open its connection is the server's own, as a TCP client's is:
// the same bounded queue, keepalive and reads. The clients are kept in the order they joined. A
// text message is at most MaxMessageBytes long; the text messages of one read are one message of
// the chat, their texts joined with CR LF, as the same bytes over TCP would be. A client beyond
// the limit per address is closed with TooManyFromAddress.
class WebServer : public QObject, private SocketConnectionOwner
{
    Q_OBJECT

public:
    static inline const QString WebSocketPath = QStringLiteral("/chat");
    static inline const QString IconPath = QStringLiteral("/favicon.ico");
    // As much as one read of a TCP client.
    static constexpr qint64 MaxMessageBytes = SocketConnection::MaxReadBytes;
    // A message begun must be whole within this time, as an HTTP request must.
    static constexpr int MessageTimeoutMs = 5000;

    explicit WebServer(QObject *parent = nullptr);
    ~WebServer() override;

    void setPort(quint16 port) { FPort = port; }
    quint16 port() const { return FPort; }
    // The page, an HTML file whose script and style are inline: only those may run in it.
    void setPage(const QByteArray &html);
    // The program's icon, an ICO file, served at IconPath; none: that path finds nothing.
    void setIcon(const QByteArray &ico) { FIcon = ico; }
    // At most this many clients from one host address, counted with those elsewhere; 0 for no
    // limit.
    void setMaxClientsPerAddress(int count);
    bool active() const;
    // Whether the text messages of one read become one message (the default), or each its own:
    // in page mode every message is the whole page.
    void setFramesJoined(bool joined) { FFramesJoined = joined; }
    // Each browser is read within the share of its host address; none: read at once.
    void setShareTable(ShareTable *shares) { FShares = shares; }
    // The time allowed for an unfinished message, for tests.
    void setMessageTimeout(int milliseconds) { FMessageTimeoutMs = milliseconds; }
    // The life of an HTTP connection that is no WebSocket, for tests.
    void setRequestTimeout(int milliseconds);

    // Starts listening; true when it listens. Otherwise the system's reason is in errorText.
    bool open(QString &errorText);
    // Stops listening and closes every connection at once, without disconnect events.
    void close();
    // Closes one client in order, as if it had left: its disconnect event runs, and what it was
    // sent before goes out ahead of the close frame with the code and reason.
    void closeConnection(SocketPeer *peer, quint16 code = WebSocketFrames::NormalClosure,
                         QByteArrayView reason = {});

    int connectionCount() const { return int(FPeers.size()); }
    SocketPeer *connection(int index) const;
    // How many clients the host at this address (network byte order) holds here.
    int connectionsFrom(quint32 address) const;
    // How many clients the host holds elsewhere (over TCP): the limit counts them too.
    std::function<int(quint32 address)> clientsElsewhere;

    // Raised for each client in this order, once it is listed.
    PeerEvent onClientConnect;
    PeerEvent onAccept;
    // One message from the client, as bytes of the ANSI code page; never empty.
    PeerMessageEvent onClientRead;
    // The client is leaving; it still counts as connected and names its peer.
    PeerEvent onClientDisconnect;
    // A failure on the client's connection; the client leaves after it.
    PeerErrorEvent onClientError;
    // A client beyond the limit per address: raised before it is closed, never listed.
    PeerEvent onClientRefused;
    // The client's host sends faster than its share: its reads wait.
    PeerEvent onClientSlowed;

private:
    void webSocketsArrived();
    void takeWebSocket(std::unique_ptr<QWebSocket> socket);
    // Takes the connection from Qt once the upgrade's answer has gone out: a descriptor of our
    // own, and what Qt had already read; -1 when it cannot be taken.
    int takeOver(std::unique_ptr<QWebSocket> socket, QByteArray &buffered);
    void admit(int descriptor, const QByteArray &buffered);
    // Reads the frames in bytes and hands on what they complete.
    void framesArrived(WebPeer *peer, const QByteArray &bytes);
    void deliver(WebPeer *peer, QByteArray &joined);
    void deadlinePassed(WebPeer *peer);
    // A broken rule of the protocol: the close frame that says so, the error, then leaving.
    void peerBroke(WebPeer *peer, quint16 closeCode, int code);
    void peerFailed(WebPeer *peer, SocketErrorEvent event, int code);
    // Sends a close frame and ends the stream after it: what was sent before goes out first.
    void closeInOrder(WebPeer *peer, quint16 code, QByteArrayView reason = {});
    void raiseDisconnect(WebPeer *peer);
    void discard(WebPeer *peer);
    WebPeer *listed(SocketPeer *peer) const;
    WebPeer *peerOf(SocketConnection *connection) const;

    void connectionEstablished(SocketConnection *) override {}
    void connectionReadable(SocketConnection *connection) override;
    void connectionClosedByPeer(SocketConnection *connection) override;
    void connectionFailed(SocketConnection *connection, SocketErrorEvent event, int code) override;
    void transferFailed(SocketConnection *connection, SocketErrorEvent event, int code) override;
    void connectionSlowed(SocketConnection *connection) override;
    // A browser's own connection ends as the browser's peer does.
    void closeConnection(SocketConnection *connection) override;

    QHttpServer *FHttp = nullptr;
    HttpGate *FGate = nullptr;
    bool FBound = false;
    QByteArray FPage;
    QByteArray FIcon;
    QByteArray FPolicy;
    quint16 FPort = 0;
    int FMaxClientsPerAddress = 0;
    ShareTable *FShares = nullptr;
    bool FFramesJoined = true;
    int FMessageTimeoutMs = MessageTimeoutMs;
    QList<WebPeer *> FPeers;
};
