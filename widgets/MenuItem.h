// SPDX-License-Identifier: GPL-3.0-or-later
// Menu entries whose tick only the program changes.
#pragma once

#include <QAction>
#include <functional>

class QWidget;

// Menu entries whose tick changes only by the program: a click runs the handler with the tick
// as it was, and the handler decides whether to toggle it.
QAction *addMenuItem(QWidget *menu, const QString &caption, std::function<void()> handler);
void setTicked(QAction *item, bool ticked);
bool ticked(const QAction *item);
