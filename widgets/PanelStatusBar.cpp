// SPDX-License-Identifier: GPL-3.0-or-later
// A status bar of two sunken panels.
#include "widgets/PanelStatusBar.h"
#include "widgets/AccessibleControls.h"
#include "widgets/Bevel.h"

#include <QAccessible>
#include <QPainter>
#include <QSizeGrip>

PanelStatusBar::PanelStatusBar(QWidget *parent, int firstPanelWidth)
    : QWidget(parent), FFirstPanelWidth(firstPanelWidth), FGrip(new QSizeGrip(this))
{
    // The Button role shows behind the panels and in the gaps between them.
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
    // Each panel gets a plain QObject owned by the bar, which stands for that panel to assistive
    // technology.
    for (QObject *&panel : FPanelObjects)
        panel = new QObject(this);
    installAccessibleControls();
}

void PanelStatusBar::setPanelText(int index, const QString &text)
{
    FTexts[index] = text;
    // Only that panel's rectangle is repainted.
    update(panelRect(index));
    // A screen reader tells the new text, the latest event in the last panel.
    QAccessibleEvent event(FPanelObjects[index], QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

QRect PanelStatusBar::panelRect(int index) const
{
    // PanelGap lies above both panels and between them, with none at the left or bottom. Example:
    // a 200x20 bar with a first width of 80 gives panel 0 at (0, 2, 80, 18) and panel 1 at (82, 2,
    // 118, 18).
    const int top = PanelGap;
    const int height = qMax(0, this->height() - PanelGap);
    if (index == 0)
        return QRect(0, top, FFirstPanelWidth, height);
    const int left = FFirstPanelWidth + PanelGap;
    return QRect(left, top, qMax(0, width() - left), height);
}

void PanelStatusBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    for (int index = 0; index < 2; ++index) {
        const QRect box = panelRect(index);
        // A bar narrower than the first panel plus the gap gives the second panel no width, and it
        // is skipped.
        if (box.width() <= 0 || box.height() <= 0)
            continue;
        drawBevel(painter, box, false, palette());
        painter.setPen(palette().color(QPalette::WindowText));
        // The text sits 2 pixels inside the bevel at the sides and 1 at top and bottom, on one
        // line.
        painter.drawText(box.adjusted(2, 1, -2, -1),
                         Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, FTexts[index]);
    }
}

void PanelStatusBar::resizeEvent(QResizeEvent *)
{
    // The grip takes its preferred size in the bottom-right corner, drawn over the last panel.
    const QSize grip = FGrip->sizeHint();
    FGrip->setGeometry(width() - grip.width(), height() - grip.height(), grip.width(),
                       grip.height());
}
