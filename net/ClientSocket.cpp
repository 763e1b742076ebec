// SPDX-License-Identifier: GPL-3.0-or-later
// The client socket component: one non-blocking connection and its events.
#include "net/ClientSocket.h"
#include "core/ChatError.h"

#include <QPointer>
#include <QScopeGuard>
#include <arpa/inet.h>
#include <cerrno>
#include <sys/socket.h>

ClientSocket::ClientSocket(QObject *parent)
    : SocketComponent(parent), FConnection(SocketConnection::create(this))
{
    FConnection->release(); // an idle connection without socket
}

ClientSocket::~ClientSocket()
{
    FConnection->release();
}

void ClientSocket::open()
{
    if (active())
        return;
    // Each attempt has a connection of its own, so that the events of an earlier one, still
    // running, cannot touch it.
    const auto connection = SocketConnection::create(this);
    FConnection = connection;
    const int descriptor = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (descriptor < 0)
        throw ESocketError::forCall(errno, QStringLiteral("socket"));
    connection->adoptConnecting(descriptor);
    QPointer<ClientSocket> alive(this);
    raiseSocketEvent(onLookup, connection.get());
    if (!alive || FConnection != connection || !connection->hasSocket())
        return;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(FPort);
    // Text that is no address gives 255.255.255.255, whose connect fails at once.
    address.sin_addr.s_addr = ::inet_addr(FAddress.toLatin1().constData());
    if (!::connect(descriptor, reinterpret_cast<const sockaddr *>(&address), sizeof address) ||
        errno == EINPROGRESS || errno == EINTR) {
        connection->awaitConnect();
        return;
    }
    const int code = errno;
    connection->failConnect();
    {
        const auto release = qScopeGuard([connection] { connection->release(); });
        raiseSocketEvent(onDisconnect, connection.get());
    }
    throw ESocketError::forCall(code, QStringLiteral("connect"));
}

void ClientSocket::close()
{
    const auto connection = FConnection;
    if (connection->connected())
        raiseDisconnect(connection.get());
    else
        connection->release();
}

void ClientSocket::raiseDisconnect(SocketConnection *connection)
{
    // Closing again from inside the disconnect event does nothing: the running event releases
    // the socket once its handler is done, so the handler can still name the peer.
    if (!connection->beginDisconnect())
        return;
    const auto kept = connection->shared_from_this();
    const auto release = qScopeGuard([kept] { kept->release(); });
    raiseSocketEvent(onDisconnect, connection);
}

void ClientSocket::connectionEstablished(SocketConnection *connection)
{
    raiseSocketEvent(onConnect, connection);
}

void ClientSocket::transferFailed(SocketConnection *connection, SocketErrorEvent event, int code)
{
    connectionFailed(connection, event, code);
}
