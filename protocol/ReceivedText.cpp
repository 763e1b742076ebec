// SPDX-License-Identifier: GPL-3.0-or-later
// What a line that a client got from the server says: each relayed line read on its own.
#include "protocol/ReceivedText.h"
#include "core/WireText.h"

namespace {
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// True when count digits stand at the position.
bool digitsAt(QByteArrayView bytes, qsizetype at, qsizetype count)
{
    // Bounds are checked first, so no byte past the end is read.
    if (at + count > bytes.size())
        return false;
    for (qsizetype i = at; i < at + count; ++i) {
        if (!isDigit(bytes[i]))
            return false;
    }
    return true;
}
} // namespace

qsizetype relayPrefixLength(QByteArrayView bytes, qsizetype at)
{
    static constexpr QByteArrayView Muted(" (muted)");
    static constexpr QByteArrayView End(": ");
    // A head starts with C, E or S and a blank; anything else at the position gives 0.
    if (at + 2 > bytes.size() || (bytes[at] != 'C' && bytes[at] != 'E' && bytes[at] != 'S') ||
        bytes[at + 1] != ' ')
        return 0;
    qsizetype i = at + 2;
    for (int octet = 0; octet < 4; ++octet) {
        if (octet > 0) {
            if (i >= bytes.size() || bytes[i] != '.')
                return 0;
            ++i;
        }
        if (!digitsAt(bytes, i, 3))
            return 0;
        i += 3;
    }
    // The port is optional, but a "/" must be followed by exactly five digits.
    if (i < bytes.size() && bytes[i] == '/') {
        if (!digitsAt(bytes, i + 1, 5))
            return 0;
        i += 6;
    }
    if (bytes.sliced(i).startsWith(Muted))
        i += Muted.size();
    if (!bytes.sliced(i).startsWith(End))
        return 0;
    return i + End.size() - at;
}

qsizetype lastRelayLineStart(QByteArrayView bytes)
{
    // The scan stops before 0, which is returned whether or not a head begins there.
    for (qsizetype at = bytes.size() - 1; at > 0; --at) {
        if (relayPrefixLength(bytes, at) > 0)
            return at;
    }
    return 0;
}

QString receivedText(QByteArrayView bytes)
{
    QString text;
    qsizetype start = 0;
    // The scan starts at 1: a head at 0 opens the first segment anyway.
    for (qsizetype i = 1; i < bytes.size(); ++i) {
        if (relayPrefixLength(bytes, i) > 0) {
            // Each segment is decoded alone, so one line's encoding cannot spoil the reading of
            // the next.
            text += fromWire(bytes.sliced(start, i - start));
            start = i;
        }
    }
    return text + fromWire(bytes.sliced(start));
}

QString receivedTextLines(QByteArrayView bytes)
{
    // Only CR LF pairs are replaced; a lone CR or LF stays as it is.
    return receivedText(bytes).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}
