// SPDX-License-Identifier: GPL-3.0-or-later
// The WebSocket framing (RFC 6455) of the web port's server.
#include "web/WebSocketFrames.h"

namespace WebSocketFrames {

namespace {
constexpr quint8 FinBit = 0x80;
constexpr quint8 ReservedBits = 0x70;
constexpr quint8 MaskBit = 0x80;

// Writes the first byte as given, then the length in the shortest form. Below 126 it fits in the
// low seven bits of the second byte. Up to 0xFFFF it is 126 followed by two big-endian bytes.
// Otherwise it is 127 followed by eight. For example, size 300 gives 0x7E, 0x01, 0x2C.
void appendHead(QByteArray &frame, quint8 first, bool masked, quint64 size)
{
    frame += char(first);
    const quint8 mask = masked ? MaskBit : 0;
    if (size < 126) {
        frame += char(mask | size);
    } else if (size <= 0xFFFF) {
        frame += char(mask | 126);
        frame += char(size >> 8);
        frame += char(size & 0xFF);
    } else {
        frame += char(mask | 127);
        for (int shift = 56; shift >= 0; shift -= 8)
            frame += char(size >> shift & 0xFF);
    }
}

bool knownOpcode(quint8 opcode)
{
    return opcode == Continuation || opcode == Text || opcode == Binary || opcode == Close ||
           opcode == Ping || opcode == Pong;
}

// The codes a peer may send in a close frame.
bool validCloseCode(quint16 code)
{
    return (code >= 1000 && code <= 1003) || (code >= 1007 && code <= 1011) ||
           (code >= 3000 && code <= 4999);
}

// A UTF-8 continuation byte has the form 10xxxxxx.
bool continuationByte(quint8 byte)
{
    return (byte & 0xC0) == 0x80;
}
} // namespace

QByteArray serverFrame(Opcode opcode, QByteArrayView payload)
{
    QByteArray frame;
    // Ten bytes is the longest unmasked head: two bytes plus an eight-byte length.
    frame.reserve(payload.size() + 10);
    appendHead(frame, FinBit | opcode, false, quint64(payload.size()));
    frame.append(payload);
    return frame;
}

QByteArray closeFrame(quint16 code, QByteArrayView reason)
{
    QByteArray payload;
    payload += char(code >> 8);
    payload += char(code & 0xFF);
    // The reason is cut so that the two code bytes and the reason together stay within
    // MaxControlBytes.
    payload.append(reason.first(qMin(reason.size(), MaxControlBytes - 2)));
    return serverFrame(Close, payload);
}

QByteArray clientFrame(Opcode opcode, QByteArrayView payload, bool fin, bool masked, quint32 key,
                       quint8 reserved)
{
    QByteArray frame;
    // The reserved value's low three bits go into bits 4 to 6 of the first byte; anything higher
    // is masked off.
    appendHead(frame, (fin ? FinBit : 0) | (reserved << 4 & ReservedBits) | opcode, masked,
               quint64(payload.size()));
    if (!masked) {
        frame.append(payload);
        return frame;
    }
    // The key is written big-endian. Each payload byte is then XORed with the key byte at its
    // index modulo 4.
    const char mask[4] = {char(key >> 24), char(key >> 16), char(key >> 8), char(key)};
    frame.append(mask, 4);
    const qsizetype start = frame.size();
    frame.append(payload);
    for (qsizetype i = 0; i < payload.size(); ++i)
        frame[start + i] = char(frame[start + i] ^ mask[i % 4]);
    return frame;
}

bool isUtf8(QByteArrayView bytes)
{
    const qsizetype size = bytes.size();
    qsizetype i = 0;
    while (i < size) {
        const quint8 lead = quint8(bytes[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        // How many continuation bytes follow, and the range of the first one: the narrower
        // ranges rule out overlong forms, surrogates and code points beyond U+10FFFF.
        int more = 0;
        quint8 low = 0x80, high = 0xBF;
        // 0xC0, 0xC1 and leads above 0xF4 fall to the else branch, as does a stray continuation
        // byte. For example, E0 9F 80 fails because after E0 the next byte must be at least A0. ED
        // A0 80, a surrogate, fails because after ED it may be at most 9F.
        if (lead >= 0xC2 && lead <= 0xDF) {
            more = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            more = 2;
            if (lead == 0xE0)
                low = 0xA0;
            else if (lead == 0xED)
                high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            more = 3;
            if (lead == 0xF0)
                low = 0x90;
            else if (lead == 0xF4)
                high = 0x8F;
        } else {
            return false;
        }
        // A sequence cut short by the end of the bytes is not well-formed.
        if (size - i - 1 < more)
            return false;
        const quint8 first = quint8(bytes[i + 1]);
        if (first < low || first > high)
            return false;
        for (int k = 2; k <= more; ++k) {
            if (!continuationByte(quint8(bytes[i + k])))
                return false;
        }
        i += more + 1;
    }
    return true;
}

void Reader::feed(QByteArrayView bytes, QList<Event> &events)
{
    if (FFinished)
        return;
    // Bytes left over from the last call stay at the front of FInput, so a frame split across
    // calls is read whole once its rest arrives.
    FInput.append(bytes);
    qsizetype at = 0;
    while (!FFinished) {
        const qsizetype used = readFrame(QByteArrayView(FInput).sliced(at), events);
        if (used == 0)
            break;
        at += used;
    }
    if (FFinished)
        FInput.clear();
    else
        FInput.remove(0, at);
}

void Reader::fail(quint16 code, QList<Event> &events)
{
    FFinished = true;
    FMessage.clear();
    FInMessage = false;
    // Any partial message is dropped, and no further input is read.
    events.append(Event{Event::Broken, QByteArray(), code});
}

qsizetype Reader::readFrame(QByteArrayView input, QList<Event> &events)
{
    if (input.size() < 2)
        return 0;
    const quint8 first = quint8(input[0]);
    const quint8 second = quint8(input[1]);
    const bool fin = first & FinBit;
    const quint8 opcode = first & 0x0F;
    const bool control = opcode & 0x8;
    quint64 size = second & 0x7F;
    // What is wrong with the head shows before its payload arrives: nothing waits for it.
    if ((first & ReservedBits) || !(second & MaskBit) || !knownOpcode(opcode) ||
        (control && (!fin || size > quint64(MaxControlBytes)))) {
        fail(ProtocolError, events);
        return 0;
    }
    if (opcode == Binary) {
        fail(UnsupportedData, events);
        return 0;
    }
    // A continuation frame is allowed only inside a message, and a new text frame only outside
    // one. Control frames may come between fragments either way.
    if ((opcode == Continuation) != FInMessage && !control) {
        fail(ProtocolError, events);
        return 0;
    }
    // The head always includes the four-byte mask, since unmasked frames were refused above. A
    // 7-bit size of 126, for example, gives 2 + 2 + 4 = 8 bytes.
    const qsizetype lengthBytes = size == 126 ? 2 : size == 127 ? 8 : 0;
    const qsizetype head = 2 + lengthBytes + 4;
    if (input.size() < head)
        return 0;
    if (lengthBytes) {
        size = 0;
        for (qsizetype i = 0; i < lengthBytes; ++i)
            size = size << 8 | quint8(input[2 + i]);
    }
    // A 64-bit length with its top bit set is not allowed.
    if (size >> 63) {
        fail(ProtocolError, events);
        return 0;
    }
    // A message beyond the bound ends as soon as its head says so, over all its fragments.
    if (!control && size > quint64(FMaxMessageBytes - FMessage.size())) {
        fail(TooBig, events);
        return 0;
    }
    // The payload has not all arrived: wait without consuming anything.
    if (quint64(input.size() - head) < size)
        return 0;
    const QByteArrayView mask = input.sliced(2 + lengthBytes, 4);
    QByteArray payload = input.sliced(head, qsizetype(size)).toByteArray();
    for (qsizetype i = 0; i < payload.size(); ++i)
        payload[i] = char(payload[i] ^ mask[i % 4]);
    take(Opcode(opcode), fin, std::move(payload), events);
    // When take has finished the reader, 0 stops feed's loop; the input is cleared there anyway.
    return FFinished ? 0 : head + qsizetype(size);
}

void Reader::take(Opcode opcode, bool fin, QByteArray payload, QList<Event> &events)
{
    switch (opcode) {
    case Ping:
        events.append(Event{Event::PingFrame, std::move(payload)});
        return;
    case Pong:
        events.append(Event{Event::PongFrame, std::move(payload)});
        return;
    case Close: {
        // A one-byte close payload cannot hold a code. An empty payload is valid and reports
        // NoStatus.
        if (payload.size() == 1) {
            fail(ProtocolError, events);
            return;
        }
        quint16 code = NoStatus;
        if (payload.size() >= 2) {
            code = quint16(quint8(payload[0]) << 8 | quint8(payload[1]));
            // The reason after the code must itself be UTF-8.
            if (!validCloseCode(code) || !isUtf8(QByteArrayView(payload).sliced(2))) {
                fail(ProtocolError, events);
                return;
            }
        }
        // A message begun is never finished now.
        FFinished = true;
        FMessage.clear();
        FInMessage = false;
        events.append(Event{Event::CloseFrame, std::move(payload), code});
        return;
    }
    default:
        break;
    }
    // A non-final fragment is held until the final one. FMessage's total was already bounded in
    // readFrame.
    if (!fin) {
        FMessage.append(payload);
        FInMessage = true;
        return;
    }
    // UTF-8 is checked only on the joined message, since a fragment boundary may fall inside a
    // character.
    QByteArray message = FInMessage ? std::move(FMessage.append(payload)) : std::move(payload);
    FMessage = QByteArray();
    FInMessage = false;
    if (!isUtf8(message)) {
        fail(InvalidText, events);
        return;
    }
    events.append(Event{Event::TextMessage, std::move(message)});
}

} // namespace WebSocketFrames
