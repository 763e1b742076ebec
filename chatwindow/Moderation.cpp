// SPDX-License-Identifier: GPL-3.0-or-later
// TFoChat, moderation: muting by address, disconnecting, a line to one client, the list's menu.
#include "protocol/Moderation.h"
#include "chatwindow/ParlaneU.h"
#include "console/ConsoleLog.h"
#include "core/Ansi.h"
#include "core/HandlerGuard.h"
#include "net/ServerSocket.h"
#include "protocol/ConnectionList.h"
#include "protocol/WireProtocol.h"
#include "web/WebServer.h"
#include "web/WebSocketFrames.h"
#include "widgets/MenuItem.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>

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

void TFoChat::createClientListMenu()
{
    FMutes = std::make_unique<MuteList>();
    MeClie = new QMenu(this);
    auto command = [this](const char *caption, void (TFoChat::*handler)(QObject *)) {
        return addMenuItem(MeClie, QString::fromLatin1(caption),
                           [this, handler] { (this->*handler)(nullptr); });
    };
    MeMute = command("&Mute", &TFoChat::MeMuteClick);
    MeLineTo = command("Send &Line to this Client", &TFoChat::MeLineToClick);
    MeKick = command("&Disconnect", &TFoChat::MeKickClick);
    N3 = MeClie->addSeparator();
    MeMuteAll = command("Mute &All", &TFoChat::MeMuteAllClick);
    MeUnmuteAll = command("&Unmute All", &TFoChat::MeUnmuteAllClick);
    LiBxClie->installEventFilter(this);
    LiBxClie->viewport()->installEventFilter(this);
}

bool TFoChat::clientListMenuEvent(QObject *watched, QEvent *event)
{
    if (watched != LiBxClie && watched != LiBxClie->viewport())
        return false;
    if (event->type() == QEvent::ContextMenu) {
        auto *menu = static_cast<QContextMenuEvent *>(event);
        // A right click has selected the entry under the mouse already; a click beside the
        // entries opens nothing.
        if (menu->reason() == QContextMenuEvent::Mouse) {
            const QPoint at = LiBxClie->viewport()->mapFromGlobal(menu->globalPos());
            if (QListWidgetItem *item = LiBxClie->itemAt(at)) {
                LiBxClie->setCurrentItem(item);
                runHandler([this, menu] { LiBxClieContextMenu(menu->globalPos()); });
            }
            return true;
        }
    } else if (event->type() != QEvent::KeyPress || watched != LiBxClie) {
        return false;
    } else {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool shiftF10 = key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier;
        if (!shiftF10 && key->key() != Qt::Key_Menu)
            return false;
    }
    // From the keyboard: the menu opens at the selected entry.
    if (QListWidgetItem *item = LiBxClie->currentItem()) {
        const QRect place = LiBxClie->visualItemRect(item);
        const QPoint at = LiBxClie->viewport()->mapToGlobal(place.center());
        runHandler([this, at] { LiBxClieContextMenu(at); });
    }
    return true;
}

void TFoChat::LiBxClieContextMenu(const QPoint &globalPosition)
{
    // Nothing of it in the client role, whose list shows the server's clients.
    if (FServerMode != ServerRole || !LiBxClie->currentItem())
        return;
    const int row = LiBxClie->currentRow();
    const std::optional<ClientAddress> address =
        readClientAddress(LiBxClie->currentItem()->text().section(QLatin1Char(' '), 0, 0));
    setTicked(MeMute, address && FMutes->muted(address->host));
    MeMute->setEnabled(address.has_value());
    SocketPeer *client = listedConnection(row);
    MeLineTo->setEnabled(client && !typedLine(MoWrit->toPlainText()).isEmpty());
    MeKick->setEnabled(client != nullptr);
    MeClie->exec(globalPosition);
}

SocketPeer *TFoChat::listedConnection(int row) const
{
    if (row < 0 || row >= FListedConnections.size())
        return nullptr;
    SocketPeer *client = FListedConnections.at(row);
    return client && client->connected() ? client : nullptr;
}

void TFoChat::MeMuteClick(QObject *)
{
    if (!LiBxClie->currentItem())
        return;
    const std::optional<ClientAddress> address =
        readClientAddress(LiBxClie->currentItem()->text().section(QLatin1Char(' '), 0, 0));
    if (address)
        MuteClients(FMutes->muted(address->host) ? MuteChange::Unmute : MuteChange::Mute,
                    address->host);
}

void TFoChat::MeLineToClick(QObject *)
{
    const QByteArray line = typedLine(MoWrit->toPlainText());
    if (SocketPeer *client = listedConnection(LiBxClie->currentRow()); client && !line.isEmpty())
        SendLineToClient(client, line);
}

void TFoChat::MeKickClick(QObject *)
{
    if (SocketPeer *client = listedConnection(LiBxClie->currentRow()))
        DisconnectClient(client);
}

void TFoChat::MeMuteAllClick(QObject *)
{
    MuteClients(MuteChange::MuteAll, QString());
}

void TFoChat::MeUnmuteAllClick(QObject *)
{
    MuteClients(MuteChange::UnmuteAll, QString());
}

void TFoChat::MuteClients(MuteChange change, const QString &host)
{
    changeMutes(*FMutes, change, host, clientPeers(), showPorts());
    ShowClientMutes();
    const QString text = muteChangeText(change, host);
    SetStatusText(1, text);
    consoleLog(text);
}

void TFoChat::ShowClientMutes()
{
    for (int row = 0; row < LiBxClie->count(); ++row) {
        QListWidgetItem *item = LiBxClie->item(row);
        QString entry = item->text();
        if (entry.endsWith(MutedMark))
            entry.chop(MutedMark.size());
        const QString shown = shownClientEntry(entry, *FMutes);
        if (shown != item->text())
            item->setText(shown);
    }
}

void TFoChat::listConnections()
{
    // The rows are the entries that were connected when the list was built, in list order.
    FListedConnections.clear();
    const ServerPeers clients = clientPeers();
    for (int i = 0; i < clients.count(); ++i) {
        if (SocketPeer *client = clients.peer(i); client && client->connected())
            FListedConnections.append(client);
    }
    ShowClientMutes();
}

void TFoChat::DisconnectClient(SocketPeer *client)
{
    const QString endpoint = RemoteEndpointText(*client);
    client->sendText(relayLine(ServerLineLetter, LocalEndpointText(*client), DisconnectedNotice));
    const QString text = QStringLiteral("Disconnected %1").arg(endpoint);
    SetStatusText(1, text);
    consoleLog(text);
    // Its disconnect event runs inside: it leaves the list as a client that left does. A
    // browser's page is told why, and stays away until the student asks to connect again.
    if (auto *connection = qobject_cast<SocketConnection *>(client))
        ServSock->closeConnection(connection);
    else
        WebServ->closeConnection(client, WebSocketFrames::DisconnectedByTeacher,
                                 WebSocketFrames::DisconnectedByTeacherReason);
}

void TFoChat::SendLineToClient(SocketPeer *client, const QByteArray &line)
{
    AppendReadLine(sendLineToClient(*client, line, showPorts()));
}
