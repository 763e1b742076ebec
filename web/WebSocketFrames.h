// SPDX-License-Identifier: GPL-3.0-or-later
// The WebSocket framing (RFC 6455) of the web port's server: client frames read from bytes as
// they arrive, server frames built. No sockets here.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

namespace WebSocketFrames {

enum Opcode : quint8
{
    Continuation = 0x0,
    Text = 0x1,
    Binary = 0x2,
    Close = 0x8,
    Ping = 0x9,
    Pong = 0xA
};

// The close codes the server sends.
enum CloseCode : quint16
{
    NormalClosure = 1000,
    ProtocolError = 1002,
    UnsupportedData = 1003,
    NoStatus = 1005,
    InvalidText = 1007,
    PolicyViolated = 1008,
    TooBig = 1009,
    // The server's own reasons, which the chat page knows: it then stays away until the
    // student asks to connect again.
    DisconnectedByTeacher = 4000,
    TooManyFromAddress = 4001
};

// The reasons sent with the server's own close codes.
inline constexpr char DisconnectedByTeacherReason[] = "disconnected by the teacher";
inline constexpr char TooManyFromAddressReason[] = "too many connections from your address";

// A control frame's payload is at most this long.
constexpr qsizetype MaxControlBytes = 125;

// One whole frame as the server sends it: final, unmasked.
QByteArray serverFrame(Opcode opcode, QByteArrayView payload);
QByteArray closeFrame(quint16 code, QByteArrayView reason = {});
// One frame as a client sends it, for tests and tools; masked with the key unless masked is
// false (which no client may send), the reserved bits as given.
QByteArray clientFrame(Opcode opcode, QByteArrayView payload, bool fin = true, bool masked = true,
                       quint32 key = 0x37fa213d, quint8 reserved = 0);
// Whether the bytes are well-formed UTF-8 (no overlong forms, no surrogates, nothing beyond
// U+10FFFF).
bool isUtf8(QByteArrayView bytes);

// What the client's frames amount to: whole text messages, control frames, or a break of the
// protocol with the close code that answers it.
struct Event
{
    enum Kind
    {
        TextMessage,
        PingFrame,
        PongFrame,
        CloseFrame,
        Broken
    };
    Kind kind;
    // The message's UTF-8, a control frame's payload; empty for Broken.
    QByteArray payload;
    // Broken: the close code to answer with; CloseFrame: the peer's code (NoStatus without).
    quint16 code = 0;
};

// Reads a client's frames from its bytes as they come, in any pieces. A text message may come in
// fragments, with control frames between them; it is handed over whole, once final. Holds at
// most one message of maxMessageBytes and one frame's header and payload.
class Reader
{
public:
    explicit Reader(qint64 maxMessageBytes) : FMaxMessageBytes(maxMessageBytes) {}

    // Takes the bytes and appends what they complete to events. After a close frame or a
    // break of the protocol it takes nothing more.
    void feed(QByteArrayView bytes, QList<Event> &events);
    // A frame or a fragmented message has begun and not ended: it holds memory.
    bool midMessage() const { return FInMessage || !FInput.isEmpty(); }
    bool finished() const { return FFinished; }

private:
    // One frame from the front of the input: its length, 0 while incomplete or once finished.
    qsizetype readFrame(QByteArrayView input, QList<Event> &events);
    void take(Opcode opcode, bool fin, QByteArray payload, QList<Event> &events);
    void fail(quint16 code, QList<Event> &events);

    qint64 FMaxMessageBytes;
    QByteArray FInput;
    QByteArray FMessage;
    bool FInMessage = false;
    bool FFinished = false;
};

} // namespace WebSocketFrames
