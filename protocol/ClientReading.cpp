// SPDX-License-Identifier: GPL-3.0-or-later
// The client's side of the protocol: what the reads from the server mean.
#include "protocol/ClientReading.h"
#include "core/WireText.h"
#include "protocol/CommaText.h"
#include "protocol/ReceivedText.h"
#include "protocol/WireProtocol.h"

#include <algorithm>
#include <iterator>

namespace {
// An endpoint text's two parts, 'd' standing for a digit.
constexpr QByteArrayView AddressForm = "ddd.ddd.ddd.ddd";
constexpr QByteArrayView PortForm = "/ddddd";

// How many bytes at the start of text follow the form.
qsizetype following(QByteArrayView text, QByteArrayView form)
{
    qsizetype n = 0;
    while (n < text.size() && n < form.size() &&
           (form[n] == 'd' ? text[n] >= '0' && text[n] <= '9' : text[n] == form[n]))
        ++n;
    return n;
}

struct ListSpan
{
    qsizetype end = 0; // behind the last well-formed entry
    bool open = false; // the bytes ended where a further entry or a port could follow
};

// The entries of a client list that begins at from.
ListSpan listSpan(QByteArrayView bytes, qsizetype from)
{
    ListSpan span{from, false};
    qsizetype at = from;
    for (bool first = true;; first = false) {
        if (!first) {
            if (at == bytes.size()) {
                span.open = true;
                break;
            }
            if (bytes[at] != ',')
                break;
            ++at;
        }
        const qsizetype address = following(bytes.sliced(at), AddressForm);
        if (address < AddressForm.size()) {
            span.open = at + address == bytes.size();
            break;
        }
        at += address;
        const qsizetype port = following(bytes.sliced(at), PortForm);
        if (port == PortForm.size()) {
            at += port;
        } else if (at + port == bytes.size()) {
            span = {at, true};
            break;
        }
        span.end = at;
    }
    return span;
}

// The marker word that begins the bytes, if any.
const QByteArray *markerAt(QByteArrayView bytes)
{
    const auto *word = std::find_if(std::begin(MarkerWords), std::end(MarkerWords),
                                    [&](const QByteArray &w) { return bytes.startsWith(w); });
    return word == std::end(MarkerWords) ? nullptr : word;
}

// The text ends with the first bytes of a marker word: the word may be cut by the read.
bool endsInMarkerWord(QByteArrayView text)
{
    for (qsizetype length = 1; length < PageMarkerLength && length <= text.size(); ++length) {
        const QByteArrayView end = text.last(length);
        if (std::any_of(std::begin(MarkerWords), std::end(MarkerWords),
                        [&](const QByteArray &w) { return w.startsWith(end); }))
            return true;
    }
    return false;
}
// The text ends inside a UTF-8 character of a line that reads as UTF-8 so far: the read cut
// the character, and the next read brings its rest.
bool endsInCutCharacter(QByteArrayView text)
{
    qsizetype lead = text.size() - 1;
    while (lead >= 0 && text.size() - lead < 4 && (uchar(text[lead]) & 0xC0) == 0x80)
        --lead;
    if (lead < 0)
        return false;
    const uchar byte = uchar(text[lead]);
    const qsizetype length = byte >= 0xF0 && byte <= 0xF4   ? 4
                             : byte >= 0xE0 && byte <= 0xEF ? 3
                             : byte >= 0xC2 && byte <= 0xDF ? 2
                                                            : 0;
    if (text.size() - lead >= length)
        return false;
    const QByteArrayView before = text.sliced(0, lead).sliced(lastRelayLineStart(text.first(lead)));
    return readsAsUtf8(before) ||
           std::all_of(before.begin(), before.end(), [](char c) { return uchar(c) < 0x80; });
}
} // namespace

QList<ServerMessage> ServerReading::read(const QByteArray &bytes, int listedClients)
{
    return split(FHeld + bytes, listedClients, true);
}

QList<ServerMessage> ServerReading::flush(int listedClients)
{
    return split(FHeld, listedClients, false);
}

QList<ServerMessage> ServerReading::split(QByteArray bytes, int listedClients, bool more)
{
    FHeld.clear();
    const QByteArrayView view(bytes);
    QList<ServerMessage> messages;
    qsizetype textStart = 0;
    const auto takeText = [&](qsizetype end) {
        if (end > textStart)
            messages.append(
                {ServerMessage::Kind::Text, {}, bytes.sliced(textStart, end - textStart)});
    };
    // Held back from `from` on when the message there may still go on and is not too long.
    const auto hold = [&](qsizetype from) {
        if (!more || bytes.size() - from > MaxHeldBytes)
            return false;
        takeText(from);
        FHeld = bytes.sliced(from);
        return true;
    };

    for (qsizetype at = bytes.indexOf('#'); at >= 0; at = bytes.indexOf('#', at)) {
        const QByteArray *word = markerAt(view.sliced(at));
        if (!word || (*word == PageMarkers[true] && listedClients > 1)) {
            ++at;
            continue;
        }
        ServerMessage message;
        qsizetype end = at + word->size();
        if (*word == CommListMarker) {
            const ListSpan span = listSpan(view, end);
            if (span.open && hold(at))
                return messages;
            message.kind = ServerMessage::Kind::ClientList;
            message.clientList =
                readCommaText(bytes.sliced(end, span.end - end), MaxClientListEntries);
            listedClients = int(message.clientList.size());
            end = span.end;
        } else {
            message.kind = *word == PageMarkers[true] ? ServerMessage::Kind::PageOn
                                                      : ServerMessage::Kind::PageOff;
        }
        takeText(at);
        messages.append(message);
        textStart = at = end;
    }
    if ((endsInMarkerWord(view.sliced(textStart)) || endsInCutCharacter(view.sliced(textStart))) &&
        hold(textStart))
        return messages;
    takeText(bytes.size());
    return messages;
}
