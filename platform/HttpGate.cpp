// The web port's listener: keeps every HTTP connection small and short until it becomes a
// WebSocket.
#include "platform/HttpGate.h"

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
    FWatched.insert(socket, Watched{host, socket->peerPort(), 0, deadline});
    // Connected before the HTTP server's own handler, so this counts every byte first.
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { countRead(socket); });
    connect(socket, &QObject::destroyed, this, [this, socket] { forget(socket); });
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, socket, &QTcpSocket::abort);
    deadline->start(RequestTimeoutMs);
    addPendingConnection(socket);
}

void HttpGate::countRead(QTcpSocket *socket)
{
    const auto watched = FWatched.find(socket);
    if (watched == FWatched.end())
        return;
    // What arrived since the HTTP server last read: the bytes it has not taken yet.
    watched->received += socket->bytesAvailable();
    if (watched->received > MaxRequestBytes) {
        forget(socket);
        socket->abort();
    }
}

void HttpGate::upgraded(const QHostAddress &address, quint16 port)
{
    const quint32 host = address.toIPv4Address();
    for (auto it = FWatched.cbegin(); it != FWatched.cend(); ++it) {
        if (it->host == host && it->port == port) {
            QTcpSocket *socket = it.key();
            disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
            forget(socket);
            return;
        }
    }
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
