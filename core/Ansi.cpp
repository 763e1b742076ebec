// SPDX-License-Identifier: GPL-3.0-or-later
// Windows-1252 text: bytes to what a widget shows and back.
#include "core/Ansi.h"

#include <QHash>
#include <QStringDecoder>

#include <array>

namespace {
// What the code page writes for a character it cannot hold, as an ANSI text box does.
constexpr char Unmappable = '?';

// The character of each byte, taken from the decoder once: a decoder opened for every message
// costs more than the rest of a relay to a browser.
const std::array<char16_t, 256> &ansiCharacters()
{
    static const std::array<char16_t, 256> characters = [] {
        std::array<char16_t, 256> table{};
        for (int value = 0; value < 256; ++value) {
            QStringDecoder decoder("windows-1252");
            const QString text = decoder.decode(QByteArray(1, char(value)));
            table[value] = text.size() == 1 ? text.front().unicode() : char16_t(0xFFFD);
        }
        return table;
    }();
    return characters;
}

// Each character of the code page with its byte, taken from the decoder, so that every byte
// that becomes text becomes the same byte again.
const QHash<char16_t, char> &ansiBytes()
{
    static const QHash<char16_t, char> bytes = [] {
        QHash<char16_t, char> table;
        for (int value = 0; value < 256; ++value) {
            const QString text = fromAnsi(QByteArray(1, char(value)));
            if (text.size() == 1)
                table.insert(text.front().unicode(), char(value));
        }
        return table;
    }();
    return bytes;
}
} // namespace

QString fromAnsi(const QByteArray &bytes)
{
    const std::array<char16_t, 256> &characters = ansiCharacters();
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char byte : bytes)
        *out++ = QChar(characters[quint8(byte)]);
    return text;
}

QByteArray toAnsi(const QString &text)
{
    const QHash<char16_t, char> &bytes = ansiBytes();
    QByteArray result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A character beyond the basic plane is one character, written once.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            result += Unmappable;
            ++i;
            continue;
        }
        result += bytes.value(c.unicode(), Unmappable);
    }
    return result;
}

bool holdsAnsi(const QString &text)
{
    const QHash<char16_t, char> &bytes = ansiBytes();
    for (const QChar c : text) {
        if (!bytes.contains(c.unicode()))
            return false;
    }
    return true;
}

QString fromAnsiLines(const QByteArray &bytes)
{
    return fromAnsi(bytes).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}
