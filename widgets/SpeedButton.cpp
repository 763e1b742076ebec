// SPDX-License-Identifier: GPL-3.0-or-later
// A flat toggle button with a picture strip.
#include "widgets/SpeedButton.h"
#include "widgets/AccessibleControls.h"
#include "widgets/Bevel.h"

#include <QAccessible>

#include <QMouseEvent>
#include <QPainter>

namespace {
// Cell indexes in the strip, counted from the left.
enum GlyphCell
{
    CellUp = 0,
    CellDisabled = 1,
    CellHeld = 2,
    CellDown = 3
};
constexpr QPoint FaceOrigin(2, 2);

// Assistive technology hears that the button went down or up.
void tellDownChanged(SpeedButton *button)
{
    // The event marks both the checked and the pressed state as changed.
    QAccessible::State changed;
    changed.checked = true;
    changed.pressed = true;
    QAccessibleStateChangeEvent event(button, changed);
    QAccessible::updateAccessibility(&event);
}
} // namespace

SpeedButton::SpeedButton(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    installAccessibleControls();
}

void SpeedButton::setGlyph(const QPixmap &strip, int cellCount)
{
    FGlyph = strip;
    FCellCount = qMax(1, cellCount);
    update();
}

void SpeedButton::setDown(bool down)
{
    // An unchanged state draws nothing and tells nothing; setDown never raises clicked().
    if (down == FDown)
        return;
    FDown = down;
    update();
    tellDownChanged(this);
}

void SpeedButton::click()
{
    // Unlike setDown, a click always flips the state and always raises clicked().
    FDown = !FDown;
    update();
    tellDownChanged(this);
    emit clicked();
}

void SpeedButton::setFace(const QImage &picture)
{
    FFace = picture;
    update();
}

int SpeedButton::shownCell() const
{
    // Disabled wins over held, and held over down; a held button that is already down shows the
    // down cell.
    int cell = CellUp;
    if (!isEnabled())
        cell = CellDisabled;
    else if (FHeld && !FDown)
        cell = CellHeld;
    else if (FDown)
        cell = CellDown;
    // A state whose cell the strip lacks falls back to cell 0: with one cell every state shows it,
    // and with two cells only disabled gets its own.
    return cell < FCellCount ? cell : CellUp;
}

void SpeedButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // A held button is drawn sunken even before the release.
    const bool sunken = FDown || FHeld;
    drawBevel(painter, rect(), !sunken, palette());

    if (!FGlyph.isNull()) {
        // Example: a 64-pixel strip of 4 cells gives cells 16 wide, the down cell starts at x 48,
        // and in a 22-pixel button it is drawn from x 3.
        const int cellWidth = FGlyph.width() / FCellCount;
        const QRect source(shownCell() * cellWidth, 0, cellWidth, FGlyph.height());
        QPoint origin((width() - cellWidth) / 2, (height() - FGlyph.height()) / 2);
        if (sunken)
            origin += QPoint(1, 1);
        painter.drawPixmap(origin, FGlyph, source);
    }
    if (!FFace.isNull())
        painter.drawImage(FaceOrigin, FFace);
}

void SpeedButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The press only marks the button held; the toggle waits for the release.
    FHeld = true;
    update();
}

void SpeedButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !FHeld)
        return;
    FHeld = false;
    update();
    // A release outside the button ends the hold without a click.
    if (!rect().contains(event->position().toPoint()))
        return;
    click();
}

void SpeedButton::changeEvent(QEvent *event)
{
    // Enabling or disabling changes the cell shown, so the button is repainted.
    if (event->type() == QEvent::EnabledChange)
        update();
    QWidget::changeEvent(event);
}
