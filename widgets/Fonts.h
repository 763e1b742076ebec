// SPDX-License-Identifier: GPL-3.0-or-later
// The program's fonts, asked for by name and sized in pixels.
#pragma once

#include <QFont>
#include <QString>

// A font of the family asked for by name, sized in pixels: sizes are not scaled with the screen.
QFont pixelFont(const QString &family, int pixelSize, bool bold = false);

// "Courier New" 8 point, 11 pixels high: the main window's font and that of the help text.
QFont courierNewFont();

// The font of the program's dialogs: 8-point "MS Sans Serif" at 96 dots per inch, that is
// 11 pixels high. Where that font is missing, Liberation Sans (Arial's widths) stands in:
// fontconfig's own choice for it is far wider, and fixed-size labels would cut their text.
QFont defaultDialogFont();
