// SPDX-License-Identifier: GPL-3.0-or-later
// TColor's conversion to and from QColor.
#pragma once

#include "core/ColorValue.h"

#include <QColor>

// RGB colours convert one to one. System colours take the application palette's colour of
// the matching role: button face (15) Button, window (5) Base, window text (8) Text, and so
// on for the other numbers up to 30; unknown numbers and other highest bytes give grey.
QColor colorFromTColor(TColor color);
// Always a plain RGB value; the alpha channel is dropped.
TColor tColorFromColor(const QColor &color);
