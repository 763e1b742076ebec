// SPDX-License-Identifier: GPL-3.0-or-later
// The one-pixel bevel that panels, status panels and speed buttons draw.
#include "widgets/Bevel.h"

#include <QPainter>
#include <QPalette>

void drawBevel(QPainter &painter, const QRect &box, bool raised, const QPalette &palette)
{
    if (box.width() <= 0 || box.height() <= 0)
        return;
    const QColor light = palette.color(QPalette::Light);
    const QColor dark = palette.color(QPalette::Dark);
    // QRect's right and bottom are the last pixels inside the box.
    painter.setPen(raised ? light : dark);
    painter.drawLine(box.topLeft(), box.topRight());
    painter.drawLine(box.topLeft(), box.bottomLeft());
    painter.setPen(raised ? dark : light);
    painter.drawLine(box.bottomLeft(), box.bottomRight());
    painter.drawLine(box.topRight(), box.bottomRight());
}
