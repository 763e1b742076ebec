// SPDX-License-Identifier: GPL-3.0-or-later
// A bevelled panel that shows a colour and reports clicks.
#include "widgets/ColorPanel.h"
#include "widgets/AccessibleControls.h"

#include <QLabel>
#include <QMouseEvent>

ColorPanel::ColorPanel(QWidget *parent) : Panel(parent)
{
    setBevel(Bevel::Raised);
    setColor(0x8000000F);
    installAccessibleControls();
}

void ColorPanel::setCaption(QLabel *label)
{
    FCaption = label;
    label->setBuddy(this);
    label->installEventFilter(this);
}

void ColorPanel::click()
{
    emit clicked();
}

bool ColorPanel::eventFilter(QObject *watched, QEvent *event)
{
    // A label's mnemonic would only try to give the focus to the panel, which takes none.
    if (watched == FCaption && event->type() == QEvent::Shortcut) {
        click();
        return true;
    }
    return Panel::eventFilter(watched, event);
}

void ColorPanel::setColor(TColor color)
{
    FColor = color;
    Panel::setColor(colorFromTColor(color));
}

void ColorPanel::mousePressEvent(QMouseEvent *event)
{
    FPressed = event->button() == Qt::LeftButton;
}

void ColorPanel::mouseReleaseEvent(QMouseEvent *event)
{
    const bool click = FPressed && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    FPressed = false;
    if (click)
        this->click();
}

void ColorPanel::mouseDoubleClickEvent(QMouseEvent *)
{
    // The second press of a double click is no new click.
    FPressed = false;
}
