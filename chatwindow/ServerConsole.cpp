// SPDX-License-Identifier: GPL-3.0-or-later
// TFoChat, the headless console: the teacher's lines to the class and the moderation commands.
#include "chatwindow/ParlaneU.h"
#include "console/ConsoleLog.h"
#include "core/Ansi.h"
#include "net/ServerSocket.h"
#include "protocol/ConnectionList.h"
#include "protocol/ConsoleCommand.h"
#include "protocol/Moderation.h"
#include "protocol/ServerRelay.h"
#include "protocol/WireProtocol.h"

// Parses one typed console line and acts on its kind; Kind::None does nothing, and parse problems,
// help and lookup failures are written to the console log.
void TFoChat::consoleLine(const QString &line)
{
    const ConsoleCommand command = readConsoleCommand(line);
    using Kind = ConsoleCommand::Kind;
    switch (command.kind) {
    case Kind::None:
        break;
    case Kind::Say: {
        // As Enter in the write area sends it.
        const QByteArray shown =
            sendServerLine(clientPeers(), typedLine(command.text), showPorts());
        // An empty result means sendServerLine reached no client; the line then goes only to the
        // console log, not to the read area.
        if (shown.isEmpty())
            consoleLog(QStringLiteral("No client is connected: the line went to nobody."));
        else
            AppendReadLine(shown);
        break;
    }
    case Kind::List:
        ConsoleCommandList();
        break;
    case Kind::Mute:
    case Kind::Unmute: {
        const bool mute = command.kind == Kind::Mute;
        // No connected client matches: the shared path prints its not-connected message, and the
        // empty action is never run.
        if (clientsAt(command.address).isEmpty()) {
            ConsoleCommandOnClients(command.address, {});
        } else if (FMutes->muted(command.address.host) == mute) {
            consoleLog(mute ? QStringLiteral("%1 is muted already.").arg(command.address.host)
                            : QStringLiteral("%1 is not muted.").arg(command.address.host));
        } else {
            MuteClients(mute ? MuteChange::Mute : MuteChange::Unmute, command.address.host);
        }
        break;
    }
    case Kind::MuteAll:
        // The all-wide changes name no host, hence the empty string.
        MuteClients(MuteChange::MuteAll, QString());
        break;
    case Kind::UnmuteAll:
        MuteClients(MuteChange::UnmuteAll, QString());
        break;
    case Kind::Kick:
        ConsoleCommandOnClients(command.address,
                                [this](SocketPeer *client) { DisconnectClient(client); });
        break;
    case Kind::To: {
        // Converted once before the loop; the lambda captures it by reference, which holds because
        // ConsoleCommandOnClients calls the action before returning.
        const QByteArray text = typedLine(command.text);
        ConsoleCommandOnClients(
            command.address, [this, &text](SocketPeer *client) { SendLineToClient(client, text); });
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

// Collects connected peers that addressNames matches; null slots and disconnected peers are
// skipped, so an empty result means nobody to act on.
QList<SocketPeer *> TFoChat::clientsAt(const ClientAddress &address) const
{
    QList<SocketPeer *> clients;
    const ServerPeers peers = clientPeers();
    for (int i = 0; i < peers.count(); ++i) {
        if (SocketPeer *client = peers.peer(i);
            client && client->connected() && addressNames(address, *client))
            clients.append(client);
    }
    return clients;
}

void TFoChat::ConsoleCommandOnClients(const ClientAddress &address,
                                      const std::function<void(SocketPeer *)> &action)
{
    const QList<SocketPeer *> clients = clientsAt(address);
    if (clients.isEmpty()) {
        // A port prints zero-padded to five digits after a slash: a host with port 80 shows as
        // host/00080.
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
        // Rechecked per peer: a QPointer reads null once its peer is deleted, and a peer
        // disconnected by an earlier action is skipped.
        if (client && client->connected() && action)
            action(client);
    }
}

void TFoChat::ConsoleCommandList()
{
    const QList<QByteArray> entries = listedClients(clientPeers(), showPorts());
    // The heading counts entries: none gives the no-client line, 1 gives "1 client connected:", 3
    // gives "3 clients connected:", with " (all muted)" added while FMutes reports all muted.
    QStringList lines{
        entries.isEmpty()
            ? QStringLiteral("No client is connected.")
            : QStringLiteral("%1 connected%2:")
                  .arg(entries.size() == 1 ? QStringLiteral("1 client")
                                           : QStringLiteral("%1 clients").arg(entries.size()))
                  .arg(FMutes->allMuted() ? QStringLiteral(" (all muted)") : QString())};
    for (const QByteArray &entry : entries)
        lines.append(QStringLiteral("  ") + shownClientEntry(fromAnsi(entry), *FMutes));
    consoleLog(lines.join(QLatin1Char('\n')));
}

int TFoChat::connectedClientCount() const
{
    // Counts through the same peer list that clientsAt walks.
    return connectedCount(clientPeers());
}
