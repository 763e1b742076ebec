// SPDX-License-Identifier: GPL-3.0-or-later
// Comma text: how the client list travels in one message.
#include "protocol/CommaText.h"

namespace {
constexpr char Quote = '"';

bool isBlank(char c)
{
    // Bytes 1 to 32, space included, count as blanks; NUL does not, as the reader never gets past
    // it.
    return uchar(c) >= 1 && uchar(c) <= 32;
}

bool needsQuotes(const QByteArray &entry)
{
    // A NUL ends the text as the reader sees it, so nothing after it counts.
    for (char c : entry) {
        if (c == '\0')
            return false;
        if (isBlank(c) || c == Quote || c == ',')
            return true;
    }
    return false;
}

QByteArray quoted(const QByteArray &entry)
{
    QByteArray result;
    result.reserve(entry.size() + 2);
    result.append(Quote);
    for (char c : entry) {
        // Doubles each quote, so a"b becomes "a""b".
        if (c == Quote)
            result.append(Quote);
        result.append(c);
    }
    result.append(Quote);
    return result;
}
} // namespace

QByteArray writeCommaText(const QList<QByteArray> &entries)
{
    // A lone empty entry would otherwise write nothing, which reads back as no entry at all.
    if (entries.size() == 1 && entries.front().isEmpty())
        return QByteArrayLiteral("\"\"");
    QByteArray text;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (i > 0)
            text.append(',');
        text.append(needsQuotes(entries[i]) ? quoted(entries[i]) : entries[i]);
    }
    return text;
}

QList<QByteArray> readCommaText(const QByteArray &bytes, qsizetype maxEntries)
{
    // The text ends at its first NUL, as a C string would.
    const char *p = bytes.constData();
    // qstrnlen stops at the first NUL or at the array's size, whichever comes first.
    const char *const end = p + qstrnlen(p, bytes.size());
    auto skipBlanks = [&] {
        while (p < end && isBlank(*p))
            ++p;
    };

    QList<QByteArray> entries;
    skipBlanks();
    while (p < end && entries.size() < maxEntries) {
        QByteArray entry;
        if (*p == Quote) {
            ++p;
            while (p < end) {
                if (*p == Quote) {
                    ++p;
                    // A single quote closes the entry and a doubled one adds one quote; without a
                    // closing quote the entry runs to the end.
                    if (p == end || *p != Quote)
                        break;
                }
                entry.append(*p++);
            }
        } else {
            const char *start = p;
            // The uchar cast keeps bytes above 127 in the entry; blanks and commas end it.
            while (p < end && uchar(*p) > ' ' && *p != ',')
                ++p;
            entry = QByteArray(start, p - start);
        }
        entries.append(entry);
        skipBlanks();
        // One comma after an entry is skipped, so a,,b reads as a, an empty entry, b.
        if (p < end && *p == ',') {
            ++p;
            skipBlanks();
        }
    }
    return entries;
}
