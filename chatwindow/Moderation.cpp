// SPDX-License-Identifier: GPL-3.0-or-later
// TFoChat, moderation's window side: the client list's menu and its muted marks.
#include "protocol/Moderation.h"
#include "chatwindow/ParlaneU.h"
#include "core/Ansi.h"
#include "core/HandlerGuard.h"
#include "protocol/WireProtocol.h"
#include "server/ChatServer.h"
#include "widgets/MenuItem.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>

// Each entry calls its handler with a null sender. The filters go on the list and its viewport
// both, because mouse context events arrive at the viewport and key presses at the list.
void TFoChat::createClientListMenu()
{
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

// Returns true for each event it consumes, so the list does not handle it itself.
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
            // Consumed even beside the entries, so no menu opens there.
            return true;
        }
    } else if (event->type() != QEvent::KeyPress || watched != LiBxClie) {
        return false;
    } else {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool shiftF10 = key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier;
        // Shift+F10 counts only without other modifiers; the Menu key counts with any.
        if (!shiftF10 && key->key() != Qt::Key_Menu)
            return false;
    }
    // From the keyboard: the menu opens at the selected entry.
    if (QListWidgetItem *item = LiBxClie->currentItem()) {
        const QRect place = LiBxClie->visualItemRect(item);
        const QPoint at = LiBxClie->viewport()->mapToGlobal(place.center());
        runHandler([this, at] { LiBxClieContextMenu(at); });
    }
    // A keyboard request is consumed even when no entry is selected.
    return true;
}

void TFoChat::LiBxClieContextMenu(const QPoint &globalPosition)
{
    // Nothing of it in the client role, whose list shows the server's clients.
    if (FServerMode != ServerRole || !LiBxClie->currentItem())
        return;
    const int row = LiBxClie->currentRow();
    // The address is the entry's text up to its first space; one that cannot be read leaves Mute
    // disabled.
    const std::optional<ClientAddress> address =
        readClientAddress(LiBxClie->currentItem()->text().section(QLatin1Char(' '), 0, 0));
    // The tick shows whether the entry's host is muted now.
    setTicked(MeMute, address && FServer->mutes().muted(address->host));
    MeMute->setEnabled(address.has_value());
    // The row picks the connection; a row with none disables Line and Disconnect.
    SocketPeer *client = FServer->listedConnection(row);
    // Line is enabled only when the write area holds a non-empty typed line.
    MeLineTo->setEnabled(client && !typedLine(MoWrit->toPlainText()).isEmpty());
    MeKick->setEnabled(client != nullptr);
    MeClie->exec(globalPosition);
}

void TFoChat::MeMuteClick(QObject *)
{
    if (!LiBxClie->currentItem())
        return;
    const std::optional<ClientAddress> address =
        readClientAddress(LiBxClie->currentItem()->text().section(QLatin1Char(' '), 0, 0));
    // Toggles the mute of the entry's host rather than of the row alone.
    if (address)
        FServer->MuteClients(FServer->mutes().muted(address->host) ? MuteChange::Unmute
                                                                   : MuteChange::Mute,
                             address->host);
}

void TFoChat::MeLineToClick(QObject *)
{
    const QByteArray line = typedLine(MoWrit->toPlainText());
    if (SocketPeer *client = FServer->listedConnection(LiBxClie->currentRow());
        client && !line.isEmpty())
        FServer->SendLineToClient(client, line);
}

void TFoChat::MeKickClick(QObject *)
{
    if (SocketPeer *client = FServer->listedConnection(LiBxClie->currentRow()))
        FServer->DisconnectClient(client);
}

void TFoChat::MeMuteAllClick(QObject *)
{
    FServer->MuteClients(MuteChange::MuteAll, QString());
}

void TFoChat::MeUnmuteAllClick(QObject *)
{
    FServer->MuteClients(MuteChange::UnmuteAll, QString());
}

// The mark is stripped before the entry is built again, so an entry is never marked twice; only
// changed rows are rewritten.
void TFoChat::ShowClientMutes()
{
    for (int row = 0; row < LiBxClie->count(); ++row) {
        QListWidgetItem *item = LiBxClie->item(row);
        QString entry = item->text();
        if (entry.endsWith(MutedMark))
            entry.chop(MutedMark.size());
        const QString shown = shownClientEntry(entry, FServer->mutes());
        if (shown != item->text())
            item->setText(shown);
    }
}
