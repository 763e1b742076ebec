// SPDX-License-Identifier: GPL-3.0-or-later
// The one-pixel bevel that panels, status panels and speed buttons draw.
#pragma once

#include <QRect>

class QPainter;
class QPalette;

// A one-pixel bevel on the outermost pixels of box: a raised one is light along the top and
// left edges and dark along the bottom and right edges, a lowered one the other way round.
void drawBevel(QPainter &painter, const QRect &box, bool raised, const QPalette &palette);
