// SPDX-License-Identifier: GPL-3.0-or-later
// The web port's listener: keeps every HTTP connection small and short until it becomes a
// WebSocket.
#include "web/HttpGate.h"

#include "core/HandlerGuard.h"
#include "net/NetworkInterfaces.h"
#include "web/HttpRequestHead.h"

#include <QHostInfo>
#include <QTcpSocket>

HttpGate::HttpGate(QObject *parent) : QTcpServer(parent) {}

void HttpGate::incomingConnection(qintptr descriptor)
{
    auto *socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    // A chat line to a browser goes out at once, as on a TCP client's connection.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    const quint32 host = socket->peerAddress().toIPv4Address();
    if (openFrom(host) >= FMaxOpenPerHost) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    auto *deadline = new QTimer(socket);
    FWatched.insert(
        socket, Watched{host, socket->peerPort(), 0, deadline, QByteArray(), false, QByteArray()});
    // Connected before the HTTP server's own handler, so this counts every byte first.
    connect(socket, &QTcpSocket::readyRead, this, guarded([this, socket] { countRead(socket); }));
    connect(socket, &QObject::destroyed, this, guarded([this, socket] { forget(socket); }));
    // A browser that keeps the connection sends its next request once it has the answer.
    connect(socket, &QTcpSocket::bytesWritten, this, guarded([this, socket] {
                const auto watched = FWatched.find(socket);
                if (watched != FWatched.end() && socket->bytesToWrite() == 0)
                    watched->headRead = false;
            }));
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, socket, &QTcpSocket::abort);
    deadline->start(FRequestTimeoutMs);
    addPendingConnection(socket);
}

void HttpGate::countRead(QTcpSocket *socket)
{
    const auto watched = FWatched.find(socket);
    if (watched == FWatched.end())
        return;
    if (!watched->headRead && !inspectHead(socket, *watched))
        return;
    // What arrived since the HTTP server last read: the bytes it has not taken yet.
    watched->received += socket->bytesAvailable();
    if (watched->received > MaxRequestBytes) {
        forget(socket);
        socket->abort();
    }
}

bool HttpGate::inspectHead(QTcpSocket *socket, Watched &watched)
{
    // The HTTP server takes what has come at every read: the gate keeps its own copy of the
    // head, which may come in pieces.
    watched.head += socket->peek(MaxRequestBytes - watched.head.size());
    HttpRequestHead head;
    const HeadReading reading = readRequestHead(watched.head, head);
    if (reading == HeadReading::Incomplete)
        return true;
    // A malformed head is the HTTP server's to answer.
    watched.headRead = true;
    if (reading == HeadReading::Complete && head.wantsWebSocket())
        watched.early = watched.head.sliced(head.size);
    watched.head.clear();
    if (reading == HeadReading::Complete && (head.hostHeaders != 1 || !namesServer(head.host))) {
        refuseMisdirected(socket);
        return false;
    }
    if (reading == HeadReading::Complete && head.wantsClose() && !head.wantsWebSocket())
        closeAfterAnswer(socket);
    return true;
}

void HttpGate::refuseMisdirected(QTcpSocket *socket)
{
    forget(socket);
    // The HTTP server, connected after the gate, does not get to read this request.
    disconnect(socket, &QTcpSocket::readyRead, nullptr, nullptr);
    socket->readAll();
    socket->write("HTTP/1.1 421 Misdirected Request\r\nContent-Length: 0\r\nConnection: "
                  "close\r\n\r\n");
    socket->disconnectFromHost();
    // A peer that does not take the answer is not waited for.
    QTimer::singleShot(FRequestTimeoutMs, socket, &QTcpSocket::abort);
}

void HttpGate::closeAfterAnswer(QTcpSocket *socket)
{
    // The routes answer at once, inside the read: once everything written has gone out, the
    // answer has.
    connect(socket, &QTcpSocket::bytesWritten, socket, guarded([socket] {
                if (socket->bytesToWrite() == 0)
                    socket->disconnectFromHost();
            }));
}

bool HttpGate::namesServer(QByteArrayView host) const
{
    ServerNames names;
    names.port = serverPort();
    names.hostName = QHostInfo::localHostName().toUtf8();
    for (const InterfaceAddress &entry : readInterfaceAddresses()) {
        const QHostAddress address(entry.address);
        if (address.protocol() == QAbstractSocket::IPv4Protocol)
            names.addresses.append(address.toIPv4Address());
    }
    return ::namesServer(host, names);
}

QTcpSocket *HttpGate::upgraded(const QHostAddress &address, quint16 port, QByteArray &early)
{
    const quint32 host = address.toIPv4Address();
    for (auto it = FWatched.cbegin(); it != FWatched.cend(); ++it) {
        if (it->host == host && it->port == port) {
            QTcpSocket *socket = it.key();
            early = it->early;
            disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
            forget(socket);
            return socket;
        }
    }
    return nullptr;
}

void HttpGate::forget(QTcpSocket *socket)
{
    // The timer is the socket's child and may be gone with it already.
    if (const QPointer<QTimer> deadline = FWatched.take(socket).deadline)
        deadline->stop();
}

void HttpGate::dropAll()
{
    const QList<QTcpSocket *> sockets = FWatched.keys();
    for (QTcpSocket *socket : sockets) {
        forget(socket);
        socket->abort();
    }
}

int HttpGate::openFrom(quint32 address) const
{
    int count = 0;
    for (const Watched &watched : FWatched)
        count += watched.host == address;
    return count;
}
