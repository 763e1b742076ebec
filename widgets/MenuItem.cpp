// SPDX-License-Identifier: GPL-3.0-or-later
// Menu entries whose tick only the program changes.
#include "widgets/MenuItem.h"
#include "core/HandlerGuard.h"

#include <QWidget>

QAction *addMenuItem(QWidget *menu, const QString &caption, std::function<void()> handler)
{
    auto *item = new QAction(caption, menu);
    menu->addAction(item);
    QObject::connect(item, &QAction::triggered, item, [item, handler](bool checked) {
        // Qt flips a checkable entry before it reports the click: put the tick back.
        if (item->isCheckable())
            item->setChecked(!checked);
        runHandler(handler);
    });
    return item;
}

void setTicked(QAction *item, bool on)
{
    // Only a ticked entry is checkable, so an unticked one shows no empty box.
    item->setCheckable(on);
    item->setChecked(on);
}

bool ticked(const QAction *item)
{
    return item->isCheckable() && item->isChecked();
}
