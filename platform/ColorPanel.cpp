// A bevelled panel that shows a colour and reports clicks.
#include "platform/ColorPanel.h"

#include <QMouseEvent>

ColorPanel::ColorPanel(QWidget *parent) : Panel(parent)
{
    setBevel(Bevel::Raised);
    setColor(0x8000000F);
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
        emit clicked();
}

void ColorPanel::mouseDoubleClickEvent(QMouseEvent *)
{
    // The second press of a double click is no new click.
    FPressed = false;
}
