// Windows-1252 text: bytes to what a widget shows and back.
#include "platform/Ansi.h"

#include <QHash>
#include <QStringDecoder>

namespace {
// What the code page writes for a character it cannot hold, as an ANSI text box does.
constexpr char Unmappable = '?';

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
    QStringDecoder decoder("windows-1252");
    return decoder.decode(bytes);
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

QString fromAnsiLines(const QByteArray &bytes)
{
    return fromAnsi(bytes).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}
