// SPDX-License-Identifier: GPL-3.0-or-later
// The head of an HTTP request as the web port sees it first.
#include "web/HttpRequestHead.h"

namespace {
bool blank(char c)
{
    return c == ' ' || c == '\t';
}

// Strips only spaces and tabs from both ends, so a value of nothing but blanks becomes empty.
QByteArrayView trimmed(QByteArrayView text)
{
    while (!text.isEmpty() && blank(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && blank(text.back()))
        text.chop(1);
    return text;
}

// Letters, digits and the listed punctuation are the characters an HTTP token may hold; a space,
// colon or control character is none of them.
bool tokenChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
}

bool isToken(QByteArrayView text)
{
    if (text.isEmpty())
        return false;
    for (const char c : text) {
        if (!tokenChar(c))
            return false;
    }
    return true;
}

// Reads the request line "METHOD SP target SP HTTP/x.y".
bool readRequestLine(QByteArrayView line, HttpRequestHead &head)
{
    // The first and the last space split the line: for "GET / HTTP/1.1" first is 3 and last is 5,
    // so the target is the one byte "/".
    const qsizetype first = line.indexOf(' ');
    const qsizetype last = line.lastIndexOf(' ');
    // Refuses a line that starts with a space, has only one space, or has nothing between the two.
    if (first <= 0 || last <= first + 1)
        return false;
    const QByteArrayView method = line.first(first);
    const QByteArrayView target = line.sliced(first + 1, last - first - 1);
    const QByteArrayView version = line.sliced(last + 1);
    // A target with a space of its own would put an extra space between first and last.
    if (!isToken(method) || target.contains(' ') || !version.startsWith("HTTP/"))
        return false;
    head.method = method.toByteArray();
    head.target = target.toByteArray();
    return true;
}

bool readHeaderLine(QByteArrayView line, HttpRequestHead &head)
{
    const qsizetype colon = line.indexOf(':');
    // A name with a blank before its colon, as in "Host : x", is no token and makes the head
    // malformed.
    if (colon <= 0 || !isToken(line.first(colon)))
        return false;
    const QByteArray name = line.first(colon).toByteArray().toLower();
    const QByteArrayView value = trimmed(line.sliced(colon + 1));
    // Each Host header counts and the last one's value stays, so two of them leave hostHeaders at
    // 2.
    if (name == "host") {
        ++head.hostHeaders;
        head.host = value.toByteArray();
    } else if (name == "connection") {
        // Tokens of every Connection header add up: "keep-alive, Upgrade" gives "keep-alive" and
        // "upgrade".
        for (const QByteArray &token : value.toByteArray().split(',')) {
            const QByteArrayView word = trimmed(token);
            if (!word.isEmpty())
                head.connection.append(word.toByteArray().toLower());
        }
    } else if (name == "upgrade") {
        head.upgrade = value.toByteArray().toLower();
    }
    // Any other header with a valid name is accepted and not kept.
    return true;
}

// An IPv4 address in plain dotted decimal: four numbers 0..255 without leading zeros.
bool readAddress(QByteArrayView text, quint32 &address)
{
    address = 0;
    int parts = 0;
    qsizetype at = 0;
    while (parts < 4) {
        qsizetype end = at;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9')
            ++end;
        const qsizetype digits = end - at;
        // "0" passes but "010" and "1000" fail before any value is read.
        if (digits == 0 || digits > 3 || (digits > 1 && text[at] == '0'))
            return false;
        const int value = text.sliced(at, digits).toInt();
        if (value > 255)
            return false;
        address = address << 8 | quint32(value);
        ++parts;
        if (parts < 4) {
            if (end >= text.size() || text[end] != '.')
                return false;
            at = end + 1;
        } else if (end != text.size()) {
            return false;
        }
    }
    return true;
}

bool sameName(QByteArrayView a, QByteArrayView b)
{
    // An empty name matches nothing, so an empty host name never accepts an empty Host.
    return !a.isEmpty() && a.compare(b, Qt::CaseInsensitive) == 0;
}
} // namespace

HeadReading readRequestHead(QByteArrayView bytes, HttpRequestHead &head)
{
    // Starts from an empty head on each call, as the gate passes the whole head again each time
    // more of it has come.
    head = HttpRequestHead();
    qsizetype at = 0;
    bool first = true;
    for (;;) {
        const qsizetype end = bytes.indexOf('\n', at);
        if (end < 0)
            return HeadReading::Incomplete;
        QByteArrayView line = bytes.sliced(at, end - at);
        if (line.endsWith('\r'))
            line.chop(1);
        at = end + 1;
        if (line.isEmpty()) {
            // For "GET / HTTP/1.1\r\n\r\n" the size is 18, both line ends included.
            head.size = at;
            // An empty first line, with no request line before it, is malformed.
            return first ? HeadReading::Malformed : HeadReading::Complete;
        }
        // A line that continues the one before (an old folding) is refused by every current
        // server: it could hide a header.
        if (blank(line.front()) || line.contains('\r') || line.contains('\0'))
            return HeadReading::Malformed;
        if (!(first ? readRequestLine(line, head) : readHeaderLine(line, head)))
            return HeadReading::Malformed;
        first = false;
    }
}

bool namesServer(QByteArrayView host, const ServerNames &names)
{
    QByteArrayView name = host;
    // The last colon is taken, so "localhost:8080" splits into "localhost" and "8080".
    const qsizetype colon = host.lastIndexOf(':');
    if (colon >= 0) {
        const QByteArrayView port = host.sliced(colon + 1);
        // A port with a leading zero or more than five digits, such as "08080", is refused even
        // when its number matches.
        bool number = !port.isEmpty() && port.size() <= 5 && port.front() != '0';
        for (const char c : port)
            number = number && c >= '0' && c <= '9';
        if (!number || port.toUInt() != names.port)
            return false;
        name = host.first(colon);
    }
    quint32 address = 0;
    if (readAddress(name, address))
        return address >> 24 == 127 || names.addresses.contains(address);
    return sameName(name, "localhost") || sameName(name, names.hostName);
}
