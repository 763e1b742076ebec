// SPDX-License-Identifier: GPL-3.0-or-later
// Chat text on the wire: Windows-1252 where the code page holds it, UTF-8 where it does not.
#include "core/WireText.h"
#include "core/Ansi.h"

namespace {
// The length of the UTF-8 sequence that begins at i, or 0 where none valid begins there.
qsizetype utf8SequenceAt(QByteArrayView bytes, qsizetype i)
{
    const uchar lead = uchar(bytes[i]);
    qsizetype length = 0;
    char32_t lowest = 0;
    char32_t value = 0;
    // An ASCII byte is a whole sequence of one.
    if (lead < 0x80)
        return 1;
    // Leads C0 and C1 could only begin overlong two-byte forms, and F5 and above only values past
    // U+10FFFF, so neither range is accepted.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        lowest = 0x80;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        lowest = 0x800;
        value = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        lowest = 0x10000;
        value = lead & 0x07;
    } else {
        return 0;
    }
    // A sequence cut short by the end of the bytes is not valid.
    if (i + length > bytes.size())
        return 0;
    for (qsizetype k = 1; k < length; ++k) {
        const uchar next = uchar(bytes[i + k]);
        // Each continuation byte must have the form 10xxxxxx; its low six bits are shifted into
        // the value.
        if ((next & 0xC0) != 0x80)
            return 0;
        value = (value << 6) | (next & 0x3F);
    }
    // lowest rejects overlong forms: E0 80 80 decodes to 0, below 0x800, and gives 0.
    if (value < lowest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    return length;
}
} // namespace

QByteArray toWire(const QString &text)
{
    // holdsAnsi decides for the whole message: one character outside the code page sends every
    // character as UTF-8.
    return holdsAnsi(text) ? toAnsi(text) : text.toUtf8();
}

bool readsAsUtf8(QByteArrayView bytes)
{
    bool beyondAscii = false;
    for (qsizetype i = 0; i < bytes.size();) {
        const qsizetype length = utf8SequenceAt(bytes, i);
        if (length == 0)
            return false;
        beyondAscii = beyondAscii || length > 1;
        i += length;
    }
    // Pure ASCII and empty input give false here, so fromWire reads them through fromAnsi.
    return beyondAscii;
}

QString fromWire(QByteArrayView bytes)
{
    // Windows-1252 bytes that happen to form valid UTF-8 beyond ASCII are read as UTF-8: C3 BC
    // becomes one character, not two.
    if (readsAsUtf8(bytes))
        return QString::fromUtf8(bytes);
    return fromAnsi(bytes.toByteArray());
}

QString firstCharacters(const QString &text, qsizetype count)
{
    qsizetype end = 0;
    for (qsizetype characters = 0; end < text.size() && characters < count; ++characters) {
        // A pair counts as one character and takes two code units; a lone surrogate counts as one
        // on its own. With count 1, a text that starts with a pair gives its first two units.
        const bool pair = text.at(end).isHighSurrogate() && end + 1 < text.size() &&
                          text.at(end + 1).isLowSurrogate();
        end += pair ? 2 : 1;
    }
    return text.left(end);
}
