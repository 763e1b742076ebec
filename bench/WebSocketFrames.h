// SPDX-License-Identifier: GPL-3.0-or-later
// The little of WebSocket (RFC 6455) a load tool needs to stand in for a browser: the upgrade
// request, masked frames from the client, and the server's frames read back from a byte stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace websocket {

enum Opcode : std::uint8_t
{
    Continuation = 0x0,
    Text = 0x1,
    Binary = 0x2,
    Close = 0x8,
    Ping = 0x9,
    Pong = 0xA
};

// A server's answer longer than this without its blank line is no answer.
constexpr std::size_t MaxAnswerBytes = 16 * 1024;
// A message longer than this, over all its frames, ends the connection: memory stays bounded.
constexpr std::uint64_t MaxMessageBytes = 64ull * 1024 * 1024;

inline std::string base64(const unsigned char *data, std::size_t size)
{
    static constexpr char Digits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (std::size_t i = 0; i < size; i += 3) {
        const std::uint32_t group = std::uint32_t(data[i]) << 16 |
                                    (i + 1 < size ? std::uint32_t(data[i + 1]) << 8 : 0) |
                                    (i + 2 < size ? std::uint32_t(data[i + 2]) : 0);
        text += Digits[group >> 18 & 63];
        text += Digits[group >> 12 & 63];
        text += i + 1 < size ? Digits[group >> 6 & 63] : '=';
        text += i + 2 < size ? Digits[group & 63] : '=';
    }
    return text;
}

// The opening handshake; the key is 16 bytes the client chose, the server only hashes it back.
inline std::string upgradeRequest(std::string_view host, std::uint16_t port, std::string_view path,
                                  const unsigned char (&key)[16])
{
    std::string request = "GET ";
    request.append(path);
    request += " HTTP/1.1\r\nHost: ";
    request.append(host);
    request += ':' + std::to_string(port);
    request += "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Version: 13\r\n"
               "Sec-WebSocket-Key: " +
               base64(key, sizeof key) + "\r\n\r\n";
    return request;
}

enum class Answer
{
    Incomplete,
    Accepted,
    Refused
};

// Reads the server's answer to the upgrade from the front of the stream; on a whole answer,
// length is the count of its bytes up to and including the blank line.
inline Answer readAnswer(std::string_view stream, std::size_t &length)
{
    const std::size_t blank = stream.find("\r\n\r\n");
    if (blank == std::string_view::npos)
        return stream.size() > MaxAnswerBytes ? Answer::Refused : Answer::Incomplete;
    length = blank + 4;
    const std::string_view status = "HTTP/1.1 101 ";
    return stream.substr(0, status.size()) == status ? Answer::Accepted : Answer::Refused;
}

// Appends one whole frame (FIN set). A client masks every frame it sends, with a new key each
// time; without a mask key the frame goes unmasked, as a server's does.
inline void appendFrame(std::string &out, Opcode opcode, std::string_view payload,
                        const std::uint32_t *maskKey)
{
    const std::uint8_t maskBit = maskKey ? 0x80 : 0;
    out += char(0x80 | opcode);
    const std::uint64_t size = payload.size();
    if (size < 126) {
        out += char(maskBit | size);
    } else if (size <= 0xFFFF) {
        out += char(maskBit | 126);
        out += char(size >> 8);
        out += char(size & 0xFF);
    } else {
        out += char(maskBit | 127);
        for (int shift = 56; shift >= 0; shift -= 8)
            out += char(size >> shift & 0xFF);
    }
    if (!maskKey) {
        out.append(payload);
        return;
    }
    const unsigned char mask[4] = {std::uint8_t(*maskKey >> 24), std::uint8_t(*maskKey >> 16),
                                   std::uint8_t(*maskKey >> 8), std::uint8_t(*maskKey)};
    out.append(reinterpret_cast<const char *>(mask), 4);
    const std::size_t start = out.size();
    out.append(payload);
    for (std::size_t i = 0; i < payload.size(); ++i)
        out[start + i] = char(std::uint8_t(out[start + i]) ^ mask[i % 4]);
}

// Reads the server's frames from a byte stream that arrives in any pieces. A text or binary
// message split over continuation frames comes out whole; control frames come out as they are.
class FrameReader
{
public:
    // Calls take(opcode, payload) for each message and control frame now complete. Returns
    // false when the stream breaks the protocol; the connection is of no use after that.
    template <typename Take> bool feed(const char *data, std::size_t size, Take &&take)
    {
        FInput.append(data, size);
        std::size_t at = 0;
        bool valid = true;
        for (;;) {
            const std::string_view rest(FInput.data() + at, FInput.size() - at);
            std::uint8_t opcode = 0;
            bool fin = false;
            std::string_view payload;
            const std::size_t used = parse(rest, opcode, fin, payload, valid);
            if (!used || !valid)
                break;
            at += used;
            if (!deliver(Opcode(opcode), fin, payload, take)) {
                valid = false;
                break;
            }
        }
        FInput.erase(0, at);
        return valid;
    }

private:
    // One frame at the front of the stream: its length, or 0 while it is incomplete.
    static std::size_t parse(std::string_view stream, std::uint8_t &opcode, bool &fin,
                             std::string_view &payload, bool &valid)
    {
        if (stream.size() < 2)
            return 0;
        const auto byte = [&](std::size_t i) { return std::uint8_t(stream[i]); };
        fin = byte(0) & 0x80;
        opcode = byte(0) & 0x0F;
        // A server never masks and, without extensions, never sets the reserved bits.
        if ((byte(0) & 0x70) || (byte(1) & 0x80)) {
            valid = false;
            return 0;
        }
        std::uint64_t size = byte(1) & 0x7F;
        std::size_t header = 2;
        if (size >= 126) {
            const std::size_t bytes = size == 126 ? 2 : 8;
            if (stream.size() < 2 + bytes)
                return 0;
            size = 0;
            for (std::size_t i = 0; i < bytes; ++i)
                size = size << 8 | byte(2 + i);
            header += bytes;
        }
        const bool control = opcode & 0x8;
        if (size > MaxMessageBytes || (control && (size > 125 || !fin))) {
            valid = false;
            return 0;
        }
        if (stream.size() - header < size)
            return 0;
        payload = stream.substr(header, std::size_t(size));
        return header + std::size_t(size);
    }

    template <typename Take>
    bool deliver(Opcode opcode, bool fin, std::string_view payload, Take &take)
    {
        if (opcode != Continuation && opcode != Text && opcode != Binary && opcode != Close &&
            opcode != Ping && opcode != Pong)
            return false;
        if (opcode & 0x8) {
            take(opcode, payload);
            return true;
        }
        const bool continuation = opcode == Continuation;
        if (continuation != FInMessage)
            return false;
        if (!continuation && fin) {
            take(opcode, payload);
            return true;
        }
        if (!continuation)
            FMessageOpcode = opcode;
        FMessage.append(payload);
        if (FMessage.size() > MaxMessageBytes)
            return false;
        FInMessage = !fin;
        if (fin) {
            take(FMessageOpcode, std::string_view(FMessage));
            FMessage.clear();
        }
        return true;
    }

    std::string FInput;
    std::string FMessage;
    Opcode FMessageOpcode = Text;
    bool FInMessage = false;
};

} // namespace websocket
