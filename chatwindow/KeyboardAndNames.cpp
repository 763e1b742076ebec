// SPDX-License-Identifier: GPL-3.0-or-later
// TFoChat, keyboard and screen readers: what names each control, F6 and F7, the focus when an area
// shows.
#include "chatwindow/ParlaneU.h"
#include "core/HandlerGuard.h"
#include "widgets/Panel.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QShortcut>

void TFoChat::nameControlsByCaptions()
{
    // A screen reader names a control after the caption beside it; the write and read areas'
    // captions change with role and page mode, and the names follow them. The address box is
    // labelled by its caption (a combo box's own name is its entry).
    LaIP->setBuddy(CoBxIPs);
    LaClie->setBuddy(LiBxClie);
    LaWrit->setBuddy(MoWrit);
    LaRead->setBuddy(MoRead);
    // A list takes no name from its caption by itself.
    LiBxClie->setAccessibleName(LaClie->text());

    // F6 reaches the read area, which is no tab stop, and leads back to the write area.
    auto *areaKey = new QShortcut(QKeySequence(Qt::Key_F6), this);
    areaKey->setContext(Qt::WindowShortcut);
    connect(areaKey, &QShortcut::activated, this, guarded([this] { switchAreaFocus(); }));
    // F7 reaches the client list, which is no tab stop either: a teacher without a mouse picks
    // a student there and opens the student's menu with the Menu key or Shift+F10.
    auto *listKey = new QShortcut(QKeySequence(Qt::Key_F7), this);
    listKey->setContext(Qt::WindowShortcut);
    connect(listKey, &QShortcut::activated, this, guarded([this] { focusClientList(); }));
}

void TFoChat::focusClientList()
{
    if (!LiBxClie->isVisibleTo(this))
        return;
    LiBxClie->setFocus(Qt::ShortcutFocusReason);
    if (!LiBxClie->currentItem() && LiBxClie->count() > 0)
        LiBxClie->setCurrentRow(0);
}

void TFoChat::switchAreaFocus()
{
    const bool writeShown = PaWritIn->isVisibleTo(this);
    const bool readShown = PaReadIn->isVisibleTo(this);
    if (readShown && (MoWrit->hasFocus() || !writeShown))
        MoRead->setFocus(Qt::ShortcutFocusReason);
    else if (writeShown)
        MoWrit->setFocus(Qt::ShortcutFocusReason);
}

void TFoChat::focusShownWriteArea(bool wasHidden)
{
    // A command that shows the write area means to write: the teacher's first line must not
    // go to the address box.
    if (wasHidden && !PaWritIn->isHidden())
        MoWrit->setFocus(Qt::OtherFocusReason);
}
