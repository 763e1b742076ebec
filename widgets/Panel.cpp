// SPDX-License-Identifier: GPL-3.0-or-later
// A panel that places its aligned children at once, with bevels and a border.
#include "widgets/Panel.h"
#include "widgets/Bevel.h"

#include <QPainter>

// Both Window and Base take the colour, so a widget that fills from Base (an edit field, a list)
// shows it as well as a plain widget. Auto-fill has Qt paint the Window colour behind the widget
// before its own paint.
void setWidgetColor(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    palette.setColor(QPalette::Base, color);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

Panel::Panel(QWidget *parent) : QWidget(parent)
{
    // A new panel starts with the button face colour of the palette it inherits.
    setColor(palette().color(QPalette::Button));
}

void Panel::setColor(const QColor &color)
{
    setWidgetColor(this, color);
}

void Panel::setBevel(Bevel outer, Bevel inner)
{
    FOuter = outer;
    FInner = inner;
    // Bevels change the inset of clientRect, so the aligned children are placed again, and
    // update() repaints the bevel lines.
    realign();
    update();
}

void Panel::setBorderWidth(int width)
{
    FBorderWidth = width;
    // A wider border shrinks clientRect, so the aligned children move inward at once.
    realign();
}

int Panel::bevelWidth() const
{
    // Each bevel is one pixel wide, matching the one-pixel step in paintEvent: a raised outer and
    // a lowered inner bevel give 2.
    return (FOuter != Bevel::None ? 1 : 0) + (FInner != Bevel::None ? 1 : 0);
}

QRect Panel::clientRect() const
{
    // Example: two bevels and a border of 3 give an inset of 5, so a 100x40 panel has a client
    // rect at (5, 5) of size 90x30.
    const int inset = bevelWidth() + FBorderWidth;
    return rect().adjusted(inset, inset, -inset, -inset);
}

void Panel::addAligned(QWidget *child, Align align)
{
    const bool across = align == Align::Left || align == Align::Right;
    // The extent kept is the width for left and right children and the height for the others;
    // realign uses no extent for Client or None children.
    FAligned.append({child, align, across ? child->width() : child->height()});
    realign();
}

void Panel::setAlignedWidth(QWidget *child, int width)
{
    setAlignedExtent(child, width);
}

void Panel::setAlignedHeight(QWidget *child, int height)
{
    setAlignedExtent(child, height);
}

void Panel::setAlignedExtent(QWidget *child, int extent)
{
    // Every entry for the child is changed, and a negative extent is kept as 0; a child that was
    // never added changes nothing, but the panel is still placed again.
    for (AlignedChild &aligned : FAligned) {
        if (aligned.child == child)
            aligned.extent = qMax(0, extent);
    }
    realign();
}

void Panel::realign()
{
    // free starts as the client rect and shrinks as each edge child takes its strip from it.
    QRect free = clientRect();
    // Five passes over the list, each in the order of registration, so all top children are placed
    // before any bottom one. Client comes last and gets what is left; None children are never
    // placed.
    const Align order[] = {Align::Top, Align::Bottom, Align::Left, Align::Right, Align::Client};
    for (Align pass : order) {
        for (const AlignedChild &aligned : std::as_const(FAligned)) {
            QWidget *child = aligned.child;
            // Hidden children take no room, and the visible ones close the gap.
            if (aligned.align != pass || child->isHidden())
                continue;
            // The extent is cut to the free room: a top child wanting 50 with 30 rows free gets
            // 30, and the free height becomes 0.
            const int width = qBound(0, aligned.extent, qMax(0, free.width()));
            const int height = qBound(0, aligned.extent, qMax(0, free.height()));
            switch (aligned.align) {
            case Align::Top:
                child->setGeometry(free.left(), free.top(), free.width(), height);
                free.setTop(free.top() + height);
                break;
            case Align::Bottom:
                // QRect::bottom() is top + height - 1, hence the + 1: with a free bottom of 99 and
                // a height of 20, the child covers rows 80 to 99 and the free bottom becomes 79.
                child->setGeometry(free.left(), free.bottom() + 1 - height, free.width(), height);
                free.setBottom(free.bottom() - height);
                break;
            case Align::Left:
                child->setGeometry(free.left(), free.top(), width, free.height());
                free.setLeft(free.left() + width);
                break;
            case Align::Right:
                // Same arithmetic as for the bottom edge, with QRect::right().
                child->setGeometry(free.right() + 1 - width, free.top(), width, free.height());
                free.setRight(free.right() - width);
                break;
            case Align::Client:
                // Several Client children would each get the same free rect.
                child->setGeometry(free);
                break;
            case Align::None:
                break;
            }
            // A hidden panel gets its resize event only when shown: place its children now.
            if (auto *panel = qobject_cast<Panel *>(child))
                panel->realign();
        }
    }
}

void Panel::resizeEvent(QResizeEvent *event)
{
    // Children are placed in the new size within this same event.
    QWidget::resizeEvent(event);
    realign();
}

void Panel::paintEvent(QPaintEvent *)
{
    // Without bevels nothing is painted here; the background comes from auto-fill.
    if (bevelWidth() == 0)
        return;
    QPainter painter(this);
    QRect box = rect();
    for (Bevel bevel : {FOuter, FInner}) {
        if (bevel == Bevel::None)
            continue;
        // The outer bevel lies on the panel's edge; the inner one sits one pixel inside it.
        drawBevel(painter, box, bevel == Bevel::Raised, palette());
        box.adjust(1, 1, -1, -1);
    }
}
