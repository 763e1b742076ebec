// SPDX-License-Identifier: GPL-3.0-or-later
// Text from outside made safe for a terminal or a transcript: control characters shown, not sent.
#pragma once

#include <QString>
#include <QStringView>

// The text with every control character in a visible form, so that none reaches a terminal where
// it could act (clear the screen, set the title, write the clipboard, ring the bell): C0 controls
// and DEL in caret notation (ESC "^[", CR "^M", DEL "^?"), C1 controls as "\x" and two lower-case
// hexadecimal digits (U+009D "\x9d"). TAB stays, and so does every other character.
QString visibleText(QStringView text);
