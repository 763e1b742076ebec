// SPDX-License-Identifier: GPL-3.0-or-later
// The web port's WebSocket framing on its own: client frames read from bytes in any pieces,
// server frames built.
#include "web/WebSocketFrames.h"

#include <QTest>

using namespace WebSocketFrames;

namespace {
// Feeds client byte streams, whole or cut into pieces, through a Reader bounded at 65536 bytes,
// turns the reported events into short strings with described, and compares them with each row's
// list. After the last piece it also checks the reader's midMessage and finished flags. The second
// test builds server frames and checks that each begins with the expected head and is exactly head
// plus payload long. Bound is the largest message the rows expect to pass: 65536 bytes reads as
// text, while 65537 breaks with 1009.
constexpr qint64 Bound = 65536;

// An event as a row names it; long payloads by their size.
QString described(const Event &event)
{
    // Indexed by event.kind, so the order of these names has to follow the order of the Event
    // kinds.
    static const char *const Kinds[] = {"text", "ping", "pong", "close", "broken"};
    QString text = QString::fromLatin1(Kinds[event.kind]);
    // Close and broken events are described by their code rather than their payload.
    if (event.kind == Event::CloseFrame || event.kind == Event::Broken)
        return text + QLatin1Char(':') + QString::number(event.code);
    // Payloads over 32 bytes show only their size, so a 125-byte text reads as text(125).
    if (event.payload.size() > 32)
        return text + QStringLiteral("(%1)").arg(event.payload.size());
    return text + QLatin1Char(':') + QString::fromUtf8(event.payload);
}

QByteArray bytes(int count)
{
    return QByteArray(count, 'a');
}

// A head that claims a 64-bit length, with its mask key and nothing else.
QByteArray longHead(quint64 size)
{
    QByteArray head("\x81\xff");
    // The shift starts at 56 so the top byte is written first; for 1 << 63 that gives 0x80
    // followed by seven zero bytes, and then the four-byte key with no payload.
    for (int shift = 56; shift >= 0; shift -= 8)
        head += char(size >> shift & 0xFF);
    return head + "abcd";
}

// One-byte pieces make every head field and every payload cross feed calls.
QList<QByteArray> oneByOne(const QByteArray &stream)
{
    QList<QByteArray> pieces;
    for (const char c : stream)
        pieces.append(QByteArray(1, c));
    return pieces;
}
} // namespace

class WebSocketFramesTest : public QObject
{
    Q_OBJECT

private slots:
    void readsClientFrames_data();
    void readsClientFrames();
    void buildsServerFrames_data();
    void buildsServerFrames();
};

void WebSocketFramesTest::readsClientFrames_data()
{
    QTest::addColumn<QList<QByteArray>>("pieces");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<bool>("midMessage");

    // Most rows hand the whole stream over in one piece; mid defaults to false, meaning the reader
    // must not be left inside a message.
    const auto row = [](const char *name, const QByteArray &stream, const QStringList &events,
                        bool mid = false) {
        QTest::newRow(name) << QList<QByteArray>{stream} << events << mid;
    };
    row("masked text", clientFrame(Text, "hello"), {"text:hello"});
    row("unmasked text", clientFrame(Text, "hello", true, false), {"broken:1002"});
    row("length 125", clientFrame(Text, bytes(125)), {"text(125)"});
    row("length 126", clientFrame(Text, bytes(126)), {"text(126)"});
    row("length 65535", clientFrame(Text, bytes(65535)), {"text(65535)"});
    row("length 65536, the bound", clientFrame(Text, bytes(65536)), {"text(65536)"});
    // One byte over Bound; the next row keeps only the first 14 bytes of this frame, the two
    // opening bytes, eight length bytes and four-byte key laid out as in longHead.
    row("beyond the bound", clientFrame(Text, bytes(65537)), {"broken:1009"});
    // The head alone says it is too long: nothing waits for the payload.
    row("beyond the bound, head only", clientFrame(Text, bytes(65537)).left(14), {"broken:1009"});
    row("64-bit length with its top bit", longHead(quint64(1) << 63), {"broken:1002"});
    row("two frames in one read", clientFrame(Text, "a") + clientFrame(Text, "b"),
        {"text:a", "text:b"});
    row("empty text", clientFrame(Text, ""), {"text:"});
    row("fragments",
        clientFrame(Text, "ab", false) + clientFrame(Continuation, "cd", false) +
            clientFrame(Continuation, "ef"),
        {"text:abcdef"});
    row("control frames inside fragments",
        clientFrame(Text, "ab", false) + clientFrame(Ping, "x") + clientFrame(Pong, "y") +
            clientFrame(Continuation, "cd"),
        {"ping:x", "pong:y", "text:abcd"});
    // Each frame is under Bound, but 40000 + 30000 = 70000 exceeds it, so the bound holds for the
    // joined message, not for each frame.
    row("fragments beyond the bound",
        clientFrame(Text, bytes(40000), false) + clientFrame(Continuation, bytes(30000)),
        {"broken:1009"});
    // No message completes, so no event is reported, midMessage must be true and finished stays
    // false.
    row("unfinished fragments", clientFrame(Text, "ab", false), {}, true);
    row("unfinished frame", clientFrame(Text, "abc").chopped(1), {}, true);
    // The two-byte character is split between fragments, so UTF-8 has to be checked on the joined
    // message rather than frame by frame.
    row("a code point split over fragments",
        clientFrame(Text, "Gr\xc3", false) + clientFrame(Continuation, "\xbc\xc3\x9f"
                                                                       "e \xe2\x82\xac"),
        {QStringLiteral("text:Gr\u00fc\u00dfe \u20ac")});
    row("continuation without a start", clientFrame(Continuation, "x"), {"broken:1002"});
    row("new message inside fragments", clientFrame(Text, "ab", false) + clientFrame(Text, "cd"),
        {"broken:1002"});
    row("binary", clientFrame(Binary, "#CommList"), {"broken:1003"});
    row("reserved opcode", clientFrame(Opcode(0x3), "x"), {"broken:1002"});
    row("reserved control opcode", clientFrame(Opcode(0xB), "x"), {"broken:1002"});
    row("RSV1", clientFrame(Text, "x", true, true, 1, 4), {"broken:1002"});
    row("RSV2", clientFrame(Text, "x", true, true, 1, 2), {"broken:1002"});
    row("RSV3", clientFrame(Text, "x", true, true, 1, 1), {"broken:1002"});
    // 125 bytes is the largest ping accepted; the next row adds one byte and breaks with 1002.
    row("ping of 125 bytes", clientFrame(Ping, bytes(125)), {"ping(125)"});
    row("ping of 126 bytes", clientFrame(Ping, bytes(126)), {"broken:1002"});
    row("fragmented ping", clientFrame(Ping, "x", false), {"broken:1002"});
    row("close with code", clientFrame(Close, QByteArray("\x03\xe8") + "bye"), {"close:1000"});
    row("close without code", clientFrame(Close, ""), {"close:1005"});
    row("close of one byte", clientFrame(Close, "\x03"), {"broken:1002"});
    row("close with a code nobody may send", clientFrame(Close, "\x03\xe7"), {"broken:1002"});
    // The text frame after the close produces no event.
    row("nothing after close", clientFrame(Close, "") + clientFrame(Text, "late"), {"close:1005"});
    row("overlong form", clientFrame(Text, "\xc0\x80"), {"broken:1007"});
    row("surrogate", clientFrame(Text, "\xed\xa0\x80"), {"broken:1007"});
    row("beyond U+10FFFF", clientFrame(Text, "\xf4\x90\x80\x80"), {"broken:1007"});
    row("cut code point", clientFrame(Text, "\xe2\x82"), {"broken:1007"});
    row("Latin-1 byte", clientFrame(Text, "caf\xe9"), {"broken:1007"});
    // Events read before the broken frame are still reported.
    row("text before a broken frame", clientFrame(Text, "ok") + clientFrame(Binary, "x"),
        {"text:ok", "broken:1003"});

    // Single bytes also split the extended length of the 126-byte text frame.
    QTest::newRow("byte by byte") << oneByOne(clientFrame(Text, bytes(126)) +
                                              clientFrame(Ping, "p"))
                                  << QStringList{"text(126)", "ping:p"} << false;
    // Cuts at offsets 3 and 5, so the first frame's head spans two pieces and the middle piece
    // carries the end of one frame and the start of the next.
    QTest::newRow("fragments in pieces")
        << QList<QByteArray>{clientFrame(Text, "ab", false).left(3),
                             clientFrame(Text, "ab", false).mid(3) +
                                 clientFrame(Continuation, "cd").left(5),
                             clientFrame(Continuation, "cd").mid(5)}
        << QStringList{"text:abcd"} << false;
}

void WebSocketFramesTest::readsClientFrames()
{
    QFETCH(QList<QByteArray>, pieces);
    QFETCH(QStringList, events);
    QFETCH(bool, midMessage);
    // A fresh reader for each row; events from every feed call accumulate in read.
    Reader reader(Bound);
    QList<Event> read;
    for (const QByteArray &piece : pieces)
        reader.feed(piece, read);
    QStringList seen;
    for (const Event &event : read)
        seen.append(described(event));
    QCOMPARE(seen, events);
    QCOMPARE(reader.midMessage(), midMessage);
    // After a close or a broken rule nothing more is read.
    const bool ended = !read.isEmpty() &&
                       (read.last().kind == Event::CloseFrame || read.last().kind == Event::Broken);
    // finished must be true exactly when the last event is a close or broken one, so a row ending
    // on text leaves the reader open.
    QCOMPARE(reader.finished(), ended);
}

void WebSocketFramesTest::buildsServerFrames_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<int>("payloadSize");
    QTest::newRow("text of 125") << serverFrame(Text, bytes(125)) << QByteArray("\x81\x7d") << 125;
    QTest::newRow("text of 126") << serverFrame(Text, bytes(126))
                                 << QByteArray("\x81\x7e\x00\x7e", 4) << 126;
    QTest::newRow("text of 65535")
        << serverFrame(Text, bytes(65535)) << QByteArray("\x81\x7e\xff\xff") << 65535;
    QTest::newRow("text of 65536")
        << serverFrame(Text, bytes(65536))
        << QByteArray("\x81\x7f\x00\x00\x00\x00\x00\x01\x00\x00", 10) << 65536;
    QTest::newRow("pong") << serverFrame(Pong, "abc") << QByteArray("\x8a\x03") << 3;
    // The close code sits in the expected head, so payloadSize counts only the reason bytes.
    QTest::newRow("close 1009") << closeFrame(TooBig) << QByteArray("\x88\x02\x03\xf1") << 0;
    // For the long reason, 300 bytes are cut to 123 so that code and reason fill 125 bytes, the
    // limit the ping rows show for control frames.
    QTest::newRow("close with a reason")
        << closeFrame(NormalClosure, "bye") << QByteArray("\x88\x05\x03\xe8") << 3;
    // A control frame stays within its bound, however long the reason.
    QTest::newRow("close with a long reason")
        << closeFrame(PolicyViolated, bytes(300)) << QByteArray("\x88\x7d\x03\xf0") << 123;
}

void WebSocketFramesTest::buildsServerFrames()
{
    QFETCH(QByteArray, frame);
    QFETCH(QByteArray, head);
    QFETCH(int, payloadSize);
    QVERIFY(frame.startsWith(head));
    // The length must equal head plus payload exactly, which leaves no room for a mask key in
    // server frames.
    QCOMPARE(frame.size(), head.size() + payloadSize);
}

QTEST_MAIN(WebSocketFramesTest)
#include "tst_websocketframes.moc"
