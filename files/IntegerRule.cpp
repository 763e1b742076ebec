// SPDX-License-Identifier: GPL-3.0-or-later
// The integer rule: the one text-to-integer conversion of the settings file.
#include "files/IntegerRule.h"

namespace {
// Eight hex digits fill the 32 bits exactly, so the shifts in parseHex never push a digit out of
// the pattern.
constexpr qsizetype MaxHexDigits = 8;

int hexDigitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

bool isDecimalDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

// Keeps the digits as a raw 32-bit pattern rather than a signed number: "7FFFFFFF" gives
// 2147483647, "80000000" gives -2147483648 and "FFFFFFFF" gives -1.
bool parseHex(QStringView digits, qint32 &value)
{
    if (digits.isEmpty() || digits.size() > MaxHexDigits)
        return false;
    quint32 bits = 0;
    for (QChar c : digits) {
        const int digit = hexDigitValue(c);
        if (digit < 0)
            return false;
        bits = (bits << 4) | quint32(digit);
    }
    value = qint32(bits);
    return true;
}

bool parseDecimal(QStringView text, qint32 &value)
{
    bool negative = false;
    // A lone "+" or "-" passes this step and then fails as empty below.
    if (!text.isEmpty() && (text.front() == u'+' || text.front() == u'-')) {
        negative = text.front() == u'-';
        text = text.sliced(1);
    }
    if (text.isEmpty())
        return false;
    // One more than the largest positive value, for -2147483648.
    const qint64 limit = negative ? qint64(1) << 31 : (qint64(1) << 31) - 1;
    qint64 magnitude = 0;
    for (QChar c : text) {
        if (!isDecimalDigit(c))
            return false;
        magnitude = magnitude * 10 + (c.unicode() - u'0');
        // Checking after each digit stops an over-long number before the sum grows further;
        // "2147483648" fails unsigned but passes as "-2147483648", whose magnitude equals the
        // negative limit.
        if (magnitude > limit)
            return false;
    }
    value = qint32(negative ? -magnitude : magnitude);
    return true;
}
} // namespace

bool tryParseInteger(const QString &text, qint32 &value)
{
    QStringView rest(text);
    // Only spaces are skipped: a leading tab fails, and so does any trailing character, since no
    // step skips or ignores it.
    while (!rest.isEmpty() && rest.front() == u' ')
        rest = rest.sliced(1);
    if (rest.startsWith(u'$') || rest.startsWith(u'x') || rest.startsWith(u'X'))
        return parseHex(rest.sliced(1), value);
    // "0x" with no digits after it reaches parseHex empty and fails rather than reading as zero.
    if (rest.startsWith(u"0x") || rest.startsWith(u"0X"))
        return parseHex(rest.sliced(2), value);
    return parseDecimal(rest, value);
}
