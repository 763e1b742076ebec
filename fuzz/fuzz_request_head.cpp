// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzzes the web port's first look at a request: the head read from raw bytes, heads built from
// known parts read back as those parts, and Host values built to name the server or not.
#include "fuzz/FuzzSupport.h"
#include "web/HttpRequestHead.h"

#include <QList>

namespace {
const ServerNames Names{{0x0A000005, 0xC0A80102}, "Lab-Teacher", 8080};

// Bytes from the fuzzer kept to the characters of one kind, never empty.
QByteArray keep(const QByteArray &raw, const char *allowed, const char *fallback)
{
    QByteArray kept;
    for (const char c : raw) {
        if (QByteArrayView(allowed).contains(c))
            kept += c;
    }
    return kept.isEmpty() ? QByteArray(fallback) : kept;
}

constexpr const char *TokenChars =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_.!";
constexpr const char *TextChars =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_.:/"
    "?=;,\"()[]{}<>@ \t";

QByteArray blanks(FuzzInput &input)
{
    static const char *const Choices[] = {"", " ", "  ", "\t", " \t "};
    return Choices[input.choose(5)];
}

QByteArray randomCase(FuzzInput &input, QByteArray text)
{
    for (char &c : text) {
        if (input.flag())
            c = char(QChar::toUpper(uint(uchar(c))));
    }
    return text;
}

// A Host value and whether it names the server, known from how it was made.
QByteArray makeHost(FuzzInput &input, bool &names)
{
    QByteArray name;
    names = true;
    switch (input.choose(7)) {
    case 0:
        name = input.flag() ? "10.0.0.5" : "192.168.1.2";
        break;
    case 1:
        name = "127." + QByteArray::number(input.choose(256)) + '.' +
               QByteArray::number(input.choose(256)) + '.' + QByteArray::number(input.choose(256));
        break;
    case 2:
        name = randomCase(input, "localhost");
        break;
    case 3:
        name = randomCase(input, "lab-teacher");
        break;
    case 4:
        // Another machine's address.
        name = "192.0.2." + QByteArray::number(input.choose(256));
        names = false;
        break;
    case 5: {
        // An own address spelled another way: leading zeros, a trailing dot, hex.
        static const char *const Spellings[] = {"010.0.0.5", "10.0.0.5.", "0x0a.0.0.5",
                                                "10.0.5",    "10.0.0.05", "10.0.0.5 x"};
        name = Spellings[input.choose(6)];
        names = false;
        break;
    }
    default:
        // Another site's name: letters that spell none of the server's.
        name = "x" + keep(input.string(12), "abcdefghijklmnopqrstuvwxyz.-", "site") + ".example";
        names = false;
        break;
    }
    switch (input.choose(4)) {
    case 0:
        return name;
    case 1:
        return name + ":8080";
    case 2:
        names = false;
        return name + ':' + QByteArray::number(1 + input.choose(8079));
    default:
        names = false;
        return name + ":";
    }
}

// A head built from parts, read back: the parts, exactly.
void checkBuiltHead(FuzzInput &input)
{
    static const char *const Methods[] = {"GET", "POST", "HEAD", "DELETE", "OPTIONS"};
    const QByteArray method = input.flag() ? QByteArray(Methods[input.choose(5)])
                                           : keep(input.string(8), TokenChars, "M");
    const QByteArray target =
        "/" + keep(input.string(20), "abcdefghijklmnopqrstuvwxyz0123456789/?=&%.~", "");
    const QByteArray eol = input.flag() ? "\r\n" : "\n";
    QByteArray head =
        method + ' ' + target + " HTTP/1." + QByteArray::number(input.choose(2)) + eol;

    QByteArray host;
    int hostHeaders = 0;
    bool hostNames = false;
    QList<QByteArray> connection;
    QByteArray upgrade;
    const uint32_t lines = input.choose(8);
    for (uint32_t i = 0; i < lines; ++i) {
        QByteArray name;
        QByteArray value;
        switch (input.choose(4)) {
        case 0:
            name = randomCase(input, "host");
            value = makeHost(input, hostNames);
            host = value;
            ++hostHeaders;
            break;
        case 1: {
            name = randomCase(input, "connection");
            const uint32_t tokens = 1 + input.choose(3);
            for (uint32_t t = 0; t < tokens; ++t) {
                static const char *const Words[] = {"close", "Upgrade", "keep-alive", "TE"};
                const QByteArray word = input.flag() ? QByteArray(Words[input.choose(4)])
                                                     : keep(input.string(6), TokenChars, "w");
                value += (t ? "," + blanks(input) : QByteArray()) + word;
                connection.append(word.toLower());
            }
            break;
        }
        case 2:
            name = randomCase(input, "upgrade");
            value =
                input.flag() ? QByteArray("WebSocket") : keep(input.string(10), TokenChars, "u");
            upgrade = value.toLower();
            break;
        default:
            name = "X-" + keep(input.string(10), TokenChars, "n");
            value = keep(input.string(30), TextChars, "v").trimmed();
            if (value.isEmpty())
                value = "v";
            break;
        }
        head += name + ':' + blanks(input) + value + blanks(input) + eol;
    }
    head += eol;
    const QByteArray stream = head + input.string(64);

    HttpRequestHead read;
    FUZZ_CHECK(readRequestHead(stream, read) == HeadReading::Complete);
    FUZZ_CHECK(read.method == method);
    FUZZ_CHECK(read.target == target);
    FUZZ_CHECK(read.hostHeaders == hostHeaders);
    FUZZ_CHECK(read.host == host);
    FUZZ_CHECK(read.connection == connection);
    FUZZ_CHECK(read.upgrade == upgrade);
    FUZZ_CHECK(read.size == head.size());
    FUZZ_CHECK(read.wantsClose() == connection.contains("close"));
    if (hostHeaders > 0)
        FUZZ_CHECK(namesServer(read.host, Names) == hostNames);
    // Any shorter part of the head is no whole head.
    HttpRequestHead part;
    FUZZ_CHECK(readRequestHead(QByteArrayView(head).first(input.choose(uint32_t(head.size()))),
                               part) != HeadReading::Complete);
}

// Raw bytes: whatever they are, a whole head lies within them and reads the same on its own.
void checkRawBytes(const QByteArray &bytes)
{
    HttpRequestHead head;
    const HeadReading reading = readRequestHead(bytes, head);
    if (reading == HeadReading::Complete) {
        FUZZ_CHECK(head.size > 0 && head.size <= bytes.size());
        FUZZ_CHECK(bytes.at(head.size - 1) == '\n');
        FUZZ_CHECK(!head.method.isEmpty() && !head.method.contains(' '));
        for (const QByteArray &field : {head.method, head.target, head.host, head.upgrade})
            FUZZ_CHECK(!field.contains('\n') && !field.contains('\r'));
        HttpRequestHead alone;
        FUZZ_CHECK(readRequestHead(bytes.first(head.size), alone) == HeadReading::Complete);
        FUZZ_CHECK(alone.host == head.host && alone.connection == head.connection &&
                   alone.size == head.size);
    }
    // Names compare without regard to case, and addresses have no case.
    FUZZ_CHECK(namesServer(bytes, Names) == namesServer(bytes.toUpper(), Names));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    checkRawBytes(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    FuzzInput input(data, size);
    checkBuiltHead(input);
    return 0;
}
