// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzzes the web port's WebSocket reader: frames built by the rules and fed in any pieces come
// out as the messages they were made of, and raw bytes never break the reader's own bounds.
#include "fuzz/FuzzSupport.h"
#include "web/WebSocketFrames.h"

using namespace WebSocketFrames;

namespace {
constexpr qint64 Bound = 4096;

QByteArray utf8Text(FuzzInput &input)
{
    static const char *const Pieces[] = {
        "a", "Z", " ", "\xc3\xbc", "\xe2\x82\xac", "\xf0\x9f\x98\x80", "\r\n", "#"};
    QByteArray text;
    const uint32_t count = input.choose(40);
    for (uint32_t i = 0; i < count; ++i)
        text += Pieces[input.choose(8)];
    return text;
}

// Messages in fragments with control frames between them, cut into pieces: the events are
// what was built, in order.
void checkBuiltFrames(FuzzInput &input)
{
    QByteArray stream;
    QStringList expected;
    const uint32_t messages = input.choose(6);
    for (uint32_t m = 0; m < messages; ++m) {
        const QByteArray text = utf8Text(input);
        // Fragments split the bytes anywhere, also inside a character.
        qsizetype at = 0;
        bool first = true;
        for (int fragment = 0;; ++fragment) {
            // Once the input is used up, or after many fragments, the rest ends the message.
            const bool out = input.remaining() == 0 || fragment == 64;
            const qsizetype size =
                out ? text.size() - at : qsizetype(input.choose(uint32_t(text.size() - at + 1)));
            const bool fin = at + size == text.size() && (out || input.flag());
            stream += clientFrame(first ? Text : Continuation, text.mid(at, size), fin, true,
                                  input.choose(0xFFFFFFFF));
            at += size;
            first = false;
            if (fin)
                break;
            if (input.flag()) {
                const QByteArray payload = input.string(MaxControlBytes);
                const bool ping = input.flag();
                stream += clientFrame(ping ? Ping : Pong, payload);
                expected << QString::fromLatin1(ping ? "ping:" : "pong:") +
                                QString::fromLatin1(payload.toHex());
            }
        }
        expected << QStringLiteral("text:") + QString::fromLatin1(text.toHex());
    }
    Reader reader(Bound * 64);
    QList<Event> events;
    qsizetype fed = 0;
    while (fed < stream.size()) {
        const qsizetype piece = 1 + input.choose(uint32_t(stream.size() - fed));
        reader.feed(QByteArrayView(stream).sliced(fed, piece), events);
        fed += piece;
    }
    QStringList seen;
    for (const Event &event : events) {
        static const char *const Kinds[] = {"text:", "ping:", "pong:", "close:", "broken:"};
        seen << QString::fromLatin1(Kinds[event.kind]) + QString::fromLatin1(event.payload.toHex());
    }
    FUZZ_CHECK(seen == expected);
    FUZZ_CHECK(!reader.midMessage() && !reader.finished());
}

// Raw bytes: whatever comes out keeps the reader's promises.
void checkRawBytes(const QByteArray &bytes)
{
    Reader reader(Bound);
    QList<Event> events;
    const qsizetype half = bytes.size() / 2;
    reader.feed(QByteArrayView(bytes).first(half), events);
    reader.feed(QByteArrayView(bytes).sliced(half), events);
    for (qsizetype i = 0; i < events.size(); ++i) {
        const Event &event = events[i];
        const bool last = i == events.size() - 1;
        if (event.kind == Event::TextMessage) {
            FUZZ_CHECK(event.payload.size() <= Bound);
            FUZZ_CHECK(isUtf8(event.payload));
        } else if (event.kind == Event::PingFrame || event.kind == Event::PongFrame) {
            FUZZ_CHECK(event.payload.size() <= MaxControlBytes);
        } else {
            // A close or a broken rule is the end: nothing follows it.
            FUZZ_CHECK(last && reader.finished());
        }
        if (event.kind == Event::Broken)
            FUZZ_CHECK(event.code == ProtocolError || event.code == UnsupportedData ||
                       event.code == InvalidText || event.code == TooBig);
    }
    // Every frame that was read took at least its head of six bytes.
    FUZZ_CHECK(events.size() <= bytes.size() / 6 + 1);
    if (reader.finished())
        FUZZ_CHECK(!reader.midMessage());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    checkRawBytes(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    FuzzInput input(data, size);
    checkBuiltFrames(input);
    return 0;
}
