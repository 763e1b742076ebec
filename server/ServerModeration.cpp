// SPDX-License-Identifier: GPL-3.0-or-later
// ChatServer, moderation: muting by address, disconnecting, a line to one client.
#include "console/ConsoleLog.h"
#include "net/SocketPeer.h"
#include "protocol/ConnectionList.h"
#include "protocol/Moderation.h"
#include "protocol/WireProtocol.h"
#include "server/ChatServer.h"

namespace {
QString muteChangeText(MuteChange change, const QString &host)
{
    switch (change) {
    case MuteChange::Mute:
        return QStringLiteral("Muted %1: its lines reach only the teacher").arg(host);
    case MuteChange::Unmute:
        return QStringLiteral("Unmuted %1: it may write to the class again").arg(host);
    case MuteChange::MuteAll:
        return QStringLiteral("Muted all clients, also those who connect now");
    case MuteChange::UnmuteAll:
        break;
    }
    return QStringLiteral("Unmuted all clients");
}
} // namespace

void ChatServer::MuteClients(MuteChange change, const QString &host)
{
    changeMutes(*FMutes, change, host, clientPeers(), showPorts());
    emit mutesChanged();
    const QString text = muteChangeText(change, host);
    emit statusText(1, text);
    consoleLog(text);
}

void ChatServer::DisconnectClient(SocketPeer *client)
{
    const QString endpoint = RemoteEndpointText(*client);
    client->sendText(relayLine(ServerLineLetter, LocalEndpointText(*client), DisconnectedNotice));
    const QString text = QStringLiteral("Disconnected %1").arg(endpoint);
    emit statusText(1, text);
    consoleLog(text);
    // Its disconnect event runs inside: it leaves the list as a client that left does. A
    // browser's page is told why, and stays away until the student asks to connect again.
    client->close();
}

void ChatServer::SendLineToClient(SocketPeer *client, const QByteArray &line)
{
    ShowLine(sendLineToClient(*client, line, showPorts()));
}
