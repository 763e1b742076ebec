// SPDX-License-Identifier: GPL-3.0-or-later
// ChatServer, the clients: connecting, accepting, the client list, reading and relaying, leaving,
// errors.
#include "console/ConsoleLog.h"
#include "core/HandlerGuard.h"
#include "core/SystemError.h"
#include "net/ServerSocket.h"
#include "protocol/AddressLimit.h"
#include "protocol/ConnectionList.h"
#include "protocol/Moderation.h"
#include "protocol/ServerRelay.h"
#include "protocol/WireProtocol.h"
#include "server/ChatServer.h"
#include "web/WebServer.h"

#include <QDeadlineTimer>
#include <QScopedValueRollback>
#include <utility>

namespace {
QString errorsSinceText(int count)
{
    return count == 1 ? QStringLiteral(" (1 more error since)")
                      : QStringLiteral(" (%1 more errors since)").arg(count);
}
} // namespace

void ChatServer::ServSockClientConnect(SocketPeer *socket)
{
    emit pageSwitchPossible(connectionCount() == 1);
    socket->sendText(PageMarkers[FPageActive]);
    greetMuted(*FMutes, *socket, showPorts());
}

void ChatServer::ServSockAccept(SocketPeer *socket)
{
    emit statusText(1, QStringLiteral("Server is new connected to Client: ") +
                           socket->remoteAddress());
    emit serverEndpointChanged(LocalEndpointText(*socket));
    PostClientListRefresh();
    consoleLog(QStringLiteral("Client %1 joined (%2 connected)")
                   .arg(RemoteEndpointText(*socket))
                   .arg(connectedCount(clientPeers())));
}

void ChatServer::PostClientListRefresh()
{
    // A rebuild already waiting sends the list as it is when it runs: a storm of connects makes
    // one list for all of them, not one whole list per connect for everybody.
    if (std::exchange(FRefreshPosted, true))
        return;
    // Queued behind the events already posted, as the window's private message was.
    QMetaObject::invokeMethod(
        this, [this] { runHandler([this] { WMRefreshClients(); }); }, Qt::QueuedConnection);
}

void ChatServer::WMRefreshClients()
{
    FRefreshPosted = false;
    const QList<QByteArray> entries = listedClients(clientPeers(), showPorts());
    emit clientListChanged(entries);
    listConnections();
    if (entries.size() != 1 && FPageWanted)
        emit pageClientLost();
    sendToConnected(clientPeers(), clientListMessage(entries));
    emit clientListSent();
}

void ChatServer::listConnections()
{
    // The rows are the entries that were connected when the list was built, in list order.
    FListedConnections.clear();
    const ServerPeers clients = clientPeers();
    for (int i = 0; i < clients.count(); ++i) {
        if (SocketPeer *client = clients.peer(i); client && client->connected())
            FListedConnections.append(client);
    }
    emit mutesChanged();
}

SocketPeer *ChatServer::listedConnection(int row) const
{
    if (row < 0 || row >= FListedConnections.size())
        return nullptr;
    SocketPeer *client = FListedConnections.at(row);
    return client && client->connected() ? client : nullptr;
}

void ChatServer::ServSockClientRead(SocketConnection *socket)
{
    ClientMessageRead(*socket, socket->receiveText());
}

void ChatServer::WebServClientRead(SocketPeer *socket, const QByteArray &message)
{
    ClientMessageRead(*socket, message);
}

void ChatServer::ClientMessageRead(SocketPeer &socket, const QByteArray &message)
{
    if (FPageActive) {
        emit pageShown(message);
        return;
    }
    const QString host = clientHost(socket);
    if (FMutes->muted(host)) {
        ShowLine(mutedLineOf(socket, message, showPorts()), host);
        return;
    }
    const Relay relay = relayOf(socket, message, showPorts());
    ShowLine(relay.relayed, host);
    sendRelay(clientPeers(), relay);
}

void ChatServer::ServSockClientDisconnect(SocketPeer *socket)
{
    QString status =
        QStringLiteral("Server is disconnected from Client: ") + socket->remoteAddress();
    // A connection that failed leaves right after its error: while the error's box is open,
    // the count of the errors since stays in sight.
    if (FErrorBoxOpen && FErrorsSinceBox > 0)
        status += errorsSinceText(FErrorsSinceBox);
    emit statusText(1, status);
    PostClientListRefresh();
    // The leaving connection still counts as connected while its event runs; a failure that
    // ends it is said in the same console line.
    const QString reason = FLeavingReasons.take(socket);
    consoleLog(QStringLiteral("Client %1 left (%2 connected)%3")
                   .arg(RemoteEndpointText(*socket))
                   .arg(connectedCount(clientPeers()) - 1)
                   .arg(reason.isEmpty() ? QString() : QStringLiteral(": ") + reason));
}

void ChatServer::ServSockClientError(SocketPeer *socket, SocketErrorEvent, int &errorCode)
{
    QString status =
        QStringLiteral("Server-Error connecting to Client: ") + socket->remoteAddress();
    // The client leaves right after its error: the console says both in its leave line.
    QString reason = QStringLiteral("Server-Error, ") + systemErrorText(errorCode);
    // One box at a time: each runs its own loop inside the handler that opened it, so boxes
    // piled up by a class that connects and leaves in a loop would exhaust the stack. While
    // one is open, further errors are counted on the status bar instead.
    if (FErrorBoxOpen) {
        status += errorsSinceText(++FErrorsSinceBox);
        reason += errorsSinceText(FErrorsSinceBox);
    }
    emit statusText(1, status);
    FLeavingReasons.insert(socket, reason);
    const QString text = systemErrorText(errorCode);
    if (!FErrorBoxOpen) {
        const QScopedValueRollback boxOpen(FErrorBoxOpen, true);
        FErrorsSinceBox = 0;
        emit errorReported(text);
    }
    errorCode = 0;
}

void ChatServer::ServSockClientRefused(SocketPeer *socket)
{
    socket->sendText(
        relayLine(ServerLineLetter, LocalEndpointText(*socket), TooManyConnectionsText));
    if (addressNoteDue(FRefusalsNoted, socket->remoteAddress(),
                       QDeadlineTimer::current().deadline()))
        consoleLog(QStringLiteral("Client %1 refused: %2 connections from its address already "
                                  "(MaxClientsPerAddress in Chat.ini; noted once a minute)")
                       .arg(RemoteEndpointText(*socket))
                       .arg(ServSock->maxClientsPerAddress()));
}

void ChatServer::ServSockClientSlowed(SocketPeer *socket)
{
    const QString address = socket->remoteAddress();
    if (!addressNoteDue(FSlowedNoted, address, QDeadlineTimer::current().deadline()))
        return;
    const QString text = slowedSenderText(address);
    emit statusText(1, text);
    consoleLog(text);
}

void ChatServer::ServSockAcceptError(int errorCode)
{
    const QString status = QStringLiteral("Server-Error accepting Clients: ") +
                           systemErrorText(errorCode) +
                           QStringLiteral(" (new clients are refused until others leave)");
    emit statusText(1, status);
    consoleLog(status);
}
