// SPDX-License-Identifier: GPL-3.0-or-later
// The chat protocol's bytes: markers, relay lines, the client-list message, the typed line.
#include "protocol/WireProtocol.h"
#include "core/WireText.h"
#include "protocol/CommaText.h"

#include <algorithm>
#include <iterator>

QByteArray relayLine(char letter, const QString &endpointText, const QByteArray &text)
{
    QByteArray prefix;
    prefix.append(letter).append(' ').append(endpointText.toLatin1()).append(": ");
    return prefix + relayText(prefix, text);
}

QByteArray relayText(const QByteArray &prefix, const QByteArray &text)
{
    // The common line passes untouched, without a copy.
    const auto isBreak = [](char c) { return c == '\r' || c == '\n'; };
    // This is the fast path. It applies only when there is no CR, no LF and no marker word
    // anywhere in the text.
    if (std::none_of(text.begin(), text.end(), isBreak) &&
        std::none_of(std::begin(MarkerWords), std::end(MarkerWords),
                     [&](const QByteArray &word) { return text.contains(word); }))
        return text;
    // For example, with a 12-byte prefix, a 2000-byte text keeps 2000 / 12 = 166 breaks, while a
    // 100-byte text keeps the minimum of 64. The inner qMax keeps an empty prefix from dividing by
    // zero.
    qsizetype breaksLeft = qMax(MinLineBreaksKept, text.size() / qMax<qsizetype>(prefix.size(), 1));
    QByteArray safe;
    safe.reserve(text.size() + text.size() / 8 + prefix.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '#') {
            safe.append(c);
            // This checks whether a marker word starts at this '#'. For example, "#CommList"
            // leaves as "# CommList", so no client can take it for the server's marker.
            const QByteArrayView rest = QByteArrayView(text).sliced(i);
            if (std::any_of(std::begin(MarkerWords), std::end(MarkerWords),
                            [&](const QByteArray &word) { return rest.startsWith(word); }))
                safe.append(' ');
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            // CR LF is one break: what follows its LF decides.
            if (breaksLeft > 0)
                safe.append(c);
        } else if (c == '\n' || c == '\r') {
            // The counter is decremented only here, so a CR LF pair spends one break. The CR of
            // that pair was kept above only because breaks were left.
            if (breaksLeft > 0) {
                --breaksLeft;
                safe.append(c).append(prefix);
            } else {
                // With no breaks left, the break becomes a blank. The CR of a CR LF pair was
                // dropped above, so the pair becomes one blank.
                safe.append(' ');
            }
        } else {
            safe.append(c);
        }
    }
    return safe;
}

QByteArray clientListMessage(const QList<QByteArray> &entries)
{
    return CommListMarker + writeCommaText(entries);
}

QByteArray typedLine(const QString &text)
{
    // For example, "abc\ndef\n" loses its final LF, and the text after the last remaining LF,
    // "def", is sent. A text with no LF gives -1 + 1 = 0, so the whole text is sent.
    QStringView lines(text);
    if (lines.endsWith(QLatin1Char('\n')))
        lines.chop(1);
    const QString line = lines.mid(lines.lastIndexOf(QLatin1Char('\n')) + 1).toString();
    // The line is cut to MaxLineLength characters before conversion, so the limit counts
    // characters, not bytes.
    return toWire(firstCharacters(line, MaxLineLength));
}
