#pragma once

#include <QFont>

// The font of the program's dialogs: 8-point "MS Sans Serif" at 96 dots per inch, that is
// 11 pixels high. Where that font is missing, Liberation Sans (Arial's widths) stands in:
// fontconfig's own choice for it is far wider, and fixed-size labels would cut their text.
QFont defaultDialogFont();
