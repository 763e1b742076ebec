// SPDX-License-Identifier: GPL-3.0-or-later
// Labels and push buttons placed by their designed coordinates.
#include "widgets/Controls.h"

#include <QLabel>
#include <QPushButton>

QLabel *makeLabel(const QString &text, int left, int top, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->move(left, top);
    label->adjustSize();
    return label;
}

QPushButton *makeButton(const QString &caption, const QRect &place, QWidget *parent)
{
    auto *button = new QPushButton(caption, parent);
    button->setGeometry(place);
    return button;
}
