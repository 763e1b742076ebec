// SPDX-License-Identifier: GPL-3.0-or-later
// Labels and push buttons placed by their designed coordinates.
#pragma once

#include <QString>

class QLabel;
class QPushButton;
class QRect;
class QWidget;

// A plain-text label at (left, top), sized to its text.
QLabel *makeLabel(const QString &text, int left, int top, QWidget *parent);
// A push button with its caption, at place.
QPushButton *makeButton(const QString &caption, const QRect &place, QWidget *parent);
