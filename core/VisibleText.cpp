// SPDX-License-Identifier: GPL-3.0-or-later
// Text from outside made safe for a terminal or a transcript: control characters shown, not sent.
#include "core/VisibleText.h"

namespace {
constexpr char16_t Tab = u'\t';
constexpr char16_t Delete = 0x7F;
constexpr char16_t LastC0 = 0x1F;
constexpr char16_t FirstC1 = 0x80;
constexpr char16_t LastC1 = 0x9F;
// Caret notation: the character 64 places further, "^?" for DEL.
constexpr char16_t CaretOffset = 0x40;

bool isControl(char16_t c)
{
    return (c <= LastC0 && c != Tab) || c == Delete || (c >= FirstC1 && c <= LastC1);
}
} // namespace

QString visibleText(QStringView text)
{
    qsizetype first = 0;
    while (first < text.size() && !isControl(text[first].unicode()))
        ++first;
    if (first == text.size())
        return text.toString();
    QString shown;
    shown.reserve(text.size() + 8);
    shown.append(text.first(first));
    for (qsizetype i = first; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (!isControl(c)) {
            shown.append(QChar(c));
        } else if (c == Delete) {
            shown.append(QLatin1String("^?"));
        } else if (c <= LastC0) {
            shown.append(QLatin1Char('^')).append(QChar(char16_t(c + CaretOffset)));
        } else {
            shown.append(QLatin1String("\\x"))
                .append(QString::number(c, 16).rightJustified(2, QLatin1Char('0')));
        }
    }
    return shown;
}
