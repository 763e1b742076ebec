// SPDX-License-Identifier: GPL-3.0-or-later
// The integer rule: the one text-to-integer conversion of the settings file.
#pragma once

#include <QString>
#include <QtGlobal>

// The one conversion from text to a 32-bit integer that every settings value goes through:
// leading blanks, then either a decimal number with an optional sign, or one of the prefixes
// "$", "x", "X", "0x", "0X" and 1 to 8 hexadecimal digits (a 32-bit pattern, so 80000000 and
// up are negative). Anything else, trailing characters included, does not parse and leaves
// value untouched.
bool tryParseInteger(const QString &text, qint32 &value);
