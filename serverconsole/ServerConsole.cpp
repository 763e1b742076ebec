// SPDX-License-Identifier: GPL-3.0-or-later
// ServerConsole: the teacher's lines to the class and the moderation commands, carried out by the
// chat server.
#include "serverconsole/ServerConsole.h"
#include "console/ConsoleLog.h"
#include "core/Ansi.h"
#include "net/SocketPeer.h"
#include "protocol/ConnectionList.h"
#include "protocol/ConsoleCommand.h"
#include "protocol/Moderation.h"
#include "protocol/ServerRelay.h"
#include "protocol/WireProtocol.h"
#include "server/ChatServer.h"

#include <QPointer>
#include <QStringList>

void ServerConsole::consoleLine(const QString &line)
{
    // The command's kind picks a branch; every branch either has the server act or writes one
    // message to the console.
    const ConsoleCommand command = readConsoleCommand(line);
    using Kind = ConsoleCommand::Kind;
    switch (command.kind) {
    case Kind::None:
        break;
    case Kind::Say: {
        // As Enter in the write area sends it.
        if (FServer.SendServerLine(typedLine(command.text)).isEmpty())
            consoleLog(QStringLiteral("No client is connected: the line went to nobody."));
        break;
    }
    case Kind::List:
        ConsoleCommandList();
        break;
    case Kind::Mute:
    case Kind::Unmute: {
        const bool mute = command.kind == Kind::Mute;
        // With nobody at the address this only prints the not-connected message through
        // ConsoleCommandOnClients with an empty action, so an address cannot be muted before it
        // connects.
        if (clientsAt(command.address).isEmpty()) {
            ConsoleCommandOnClients(command.address, {});
        } else if (FServer.mutes().muted(command.address.host) == mute) {
            consoleLog(mute ? QStringLiteral("%1 is muted already.").arg(command.address.host)
                            : QStringLiteral("%1 is not muted.").arg(command.address.host));
        } else {
            FServer.MuteClients(mute ? MuteChange::Mute : MuteChange::Unmute, command.address.host);
        }
        break;
    }
    case Kind::MuteAll:
        // No already-muted check here: the change, signal and log happen each time.
        FServer.MuteClients(MuteChange::MuteAll, QString());
        break;
    case Kind::UnmuteAll:
        FServer.MuteClients(MuteChange::UnmuteAll, QString());
        break;
    case Kind::Kick:
        // Without a port every client from the host is disconnected, one by one.
        ConsoleCommandOnClients(command.address,
                                [this](SocketPeer *client) { FServer.DisconnectClient(client); });
        break;
    case Kind::To: {
        // Built once for all clients; the lambda may hold it by reference because
        // ConsoleCommandOnClients calls the action before it returns.
        const QByteArray text = typedLine(command.text);
        ConsoleCommandOnClients(command.address, [this, &text](SocketPeer *client) {
            FServer.SendLineToClient(client, text);
        });
        break;
    }
    case Kind::Help:
        consoleLog(consoleHelpText());
        break;
    case Kind::Wrong:
        consoleLog(command.problem);
        break;
    }
}

QList<SocketPeer *> ServerConsole::clientsAt(const ClientAddress &address) const
{
    QList<SocketPeer *> clients;
    const ServerPeers peers = FServer.clientPeers();
    for (int i = 0; i < peers.count(); ++i) {
        // Null slots and peers that are no longer connected are skipped, so the list holds only
        // live clients.
        if (SocketPeer *client = peers.peer(i);
            client && client->connected() && addressNames(address, *client))
            clients.append(client);
    }
    return clients;
}

void ServerConsole::ConsoleCommandOnClients(const ClientAddress &address,
                                            const std::function<void(SocketPeer *)> &action)
{
    const QList<SocketPeer *> clients = clientsAt(address);
    if (clients.isEmpty()) {
        // The port is padded to five digits: host with port 80 is named as host/00080.
        const QString named = address.port ? QStringLiteral("%1/%2")
                                                 .arg(address.host)
                                                 .arg(*address.port, 5, 10, QLatin1Char('0'))
                                           : address.host;
        consoleLog(QStringLiteral("No client is connected from %1. Type /list for the clients, "
                                  "/help for the commands.")
                       .arg(named));
        return;
    }
    // A disconnect discards an entry while the loop runs: the snapshot keeps the others.
    const QList<QPointer<SocketPeer>> kept(clients.cbegin(), clients.cend());
    for (const QPointer<SocketPeer> &client : kept) {
        // A QPointer turns null when its peer is deleted by an earlier action, and connected()
        // skips one that has already closed; an empty action runs nothing.
        if (client && client->connected() && action)
            action(client);
    }
}

void ServerConsole::ConsoleCommandList()
{
    const QList<QByteArray> entries = listedClients(FServer.clientPeers(), FServer.showPorts());
    // Two clients while all are muted give the heading "2 clients connected (all muted):", one
    // gives "1 client connected:".
    QStringList lines{
        entries.isEmpty()
            ? QStringLiteral("No client is connected.")
            : QStringLiteral("%1 connected%2:")
                  .arg(entries.size() == 1 ? QStringLiteral("1 client")
                                           : QStringLiteral("%1 clients").arg(entries.size()))
                  .arg(FServer.mutes().allMuted() ? QStringLiteral(" (all muted)") : QString())};
    for (const QByteArray &entry : entries)
        lines.append(QStringLiteral("  ") + shownClientEntry(fromAnsi(entry), FServer.mutes()));
    consoleLog(lines.join(QLatin1Char('\n')));
}

int ServerConsole::connectedClientCount() const
{
    return FServer.connectedClientCount();
}
