// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzzes the client's splitting of what the server sends: a glued stream cut into reads anywhere.
//
// Two kinds of stream. A server's: markers, client lists and relay lines whose text follows the
// marker rule (marker words carry a blank after the "#"); every message must come back whole and
// in order, however the stream is cut. Any bytes at all: nothing may be lost or invented, no
// text may hold a marker that counts, a list takes every entry that follows it, and cuts change
// nothing but where a text breaks.
#include "fuzz/FuzzSupport.h"
#include "protocol/ClientReading.h"

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

namespace {
constexpr uint32_t MostCuts = 16;
constexpr uint32_t MostMessages = 24;
const QByteArray On = "#EchoEcho";
const QByteArray Off = "#EchoOfOf";
const QByteArray List = "#CommList";

// The harness's own message form, with texts that follow each other joined: where the reads
// cut a text, or two texts were glued, is not kept by the protocol.
struct Message
{
    char kind; // 'n' on, 'f' off, 'l' list, 't' text
    QByteArray bytes;
    bool operator==(const Message &) const = default;
};
using Messages = std::vector<Message>;

void add(Messages &messages, char kind, const QByteArray &bytes)
{
    if (kind == 't' && !messages.empty() && messages.back().kind == 't')
        messages.back().bytes += bytes;
    else if (kind != 't' || !bytes.isEmpty())
        messages.push_back({kind, bytes});
}

Messages harnessForm(const QList<ServerMessage> &read)
{
    Messages messages;
    for (const ServerMessage &message : read) {
        switch (message.kind) {
        case ServerMessage::Kind::PageOn:
            add(messages, 'n', {});
            break;
        case ServerMessage::Kind::PageOff:
            add(messages, 'f', {});
            break;
        case ServerMessage::Kind::ClientList:
            add(messages, 'l', message.clientList.join(','));
            break;
        case ServerMessage::Kind::Text:
            FUZZ_CHECK(!message.text.isEmpty());
            add(messages, 't', message.text);
            break;
        }
    }
    return messages;
}

// The stream read in the given cuts, then a wait in which no further read came.
QList<ServerMessage> readInCuts(const QByteArray &stream, std::vector<uint32_t> cuts, int listed)
{
    for (uint32_t &cut : cuts)
        cut %= uint32_t(stream.size()) + 1;
    std::sort(cuts.begin(), cuts.end());
    cuts.push_back(uint32_t(stream.size()));
    ServerReading reading;
    QList<ServerMessage> read;
    const auto take = [&](const QList<ServerMessage> &messages) {
        for (const ServerMessage &message : messages) {
            read.append(message);
            if (message.kind == ServerMessage::Kind::ClientList)
                listed = int(message.clientList.size());
        }
    };
    uint32_t from = 0;
    for (uint32_t cut : cuts) {
        take(reading.read(stream.sliced(from, cut - from), listed));
        from = cut;
    }
    take(reading.flush(listed));
    FUZZ_CHECK(!reading.holding());
    return read;
}

// The marker rule as the server applies it to the text of a relay line.
QByteArray markerRule(QByteArray text)
{
    for (const QByteArray &word : {On, Off, List})
        text.replace(word, "# " + word.mid(1));
    return text;
}

QByteArray endpoint(FuzzInput &input, bool ports)
{
    QByteArray text = QByteArray::number(input.choose(1000)).rightJustified(3, '0');
    for (int i = 0; i < 3; ++i)
        text += "." + QByteArray::number(input.choose(1000)).rightJustified(3, '0');
    if (ports)
        text += "/" + QByteArray::number(input.choose(100000)).rightJustified(5, '0');
    return text;
}

// A server's stream: whatever the cuts, each message comes back as it was sent.
void checkServerStream(FuzzInput &input)
{
    int listed = int(input.choose(4));
    const int startListed = listed;
    const bool ports = input.flag();
    Messages sent;
    QByteArray stream;
    const uint32_t count = input.choose(MostMessages + 1);
    for (uint32_t i = 0; i < count; ++i) {
        switch (input.choose(4)) {
        case 0:
            stream += On;
            // With more than one client listed the client takes it for text.
            add(sent, listed <= 1 ? 'n' : 't', listed <= 1 ? QByteArray() : On);
            break;
        case 1:
            stream += Off;
            add(sent, 'f', {});
            break;
        case 2: {
            QByteArrayList entries;
            for (uint32_t n = input.choose(5); n > 0; --n)
                entries.append(endpoint(input, ports));
            stream += List + entries.join(',');
            add(sent, 'l', entries.join(','));
            listed = int(entries.size());
            break;
        }
        default: {
            const char letter = "CES"[input.choose(3)];
            const QByteArray line = letter + QByteArray(" ") + endpoint(input, ports) + ": " +
                                    markerRule(input.string(48));
            stream += line;
            add(sent, 't', line);
        }
        }
    }
    std::vector<uint32_t> cuts(input.choose(MostCuts + 1));
    for (uint32_t &cut : cuts)
        cut = input.choose(65536);
    FUZZ_CHECK(harnessForm(readInCuts(stream, cuts, startListed)) == sent);
}

const std::regex EndpointForm(R"(\d{3}\.\d{3}\.\d{3}\.\d{3}(/\d{5})?)");
const std::regex FurtherEntry(R"(,\d{3}\.\d{3}\.\d{3}\.\d{3})");
const std::regex FirstEntry(R"(\d{3}\.\d{3}\.\d{3}\.\d{3})");
const std::regex PortPart(R"(/\d{5})");

bool startsWith(const QByteArray &bytes, const std::regex &form)
{
    const std::string text = bytes.left(24).toStdString();
    return std::regex_search(text, form, std::regex_constants::match_continuous);
}

// Any bytes: the messages give back the stream, no text holds a marker that counts, a list
// takes every entry that follows it, and the cuts change nothing but where texts break.
void checkAnyStream(FuzzInput &input)
{
    const int startListed = int(input.choose(4));
    std::vector<uint32_t> cuts(input.choose(MostCuts + 1));
    for (uint32_t &cut : cuts)
        cut = input.choose(65536);
    const QByteArray stream = input.rest();
    const Messages read = harnessForm(readInCuts(stream, cuts, startListed));

    QByteArray again;
    bool capped = false;
    int listed = startListed;
    for (size_t i = 0; i < read.size(); ++i) {
        const Message &message = read[i];
        switch (message.kind) {
        case 'n':
            FUZZ_CHECK(listed <= 1);
            again += On;
            break;
        case 'f':
            again += Off;
            break;
        case 'l': {
            const QByteArrayList entries =
                message.bytes.isEmpty() ? QByteArrayList() : message.bytes.split(',');
            for (const QByteArray &entry : entries)
                FUZZ_CHECK(std::regex_match(entry.toStdString(), EndpointForm));
            FUZZ_CHECK(entries.size() <= MaxClientListEntries);
            capped = capped || entries.size() == MaxClientListEntries;
            again += List + message.bytes;
            listed = int(entries.size());
            // Nothing that follows could have been a further entry or the last one's port.
            if (i + 1 < read.size() && read[i + 1].kind == 't') {
                const QByteArray &next = read[i + 1].bytes;
                FUZZ_CHECK(!startsWith(next, entries.isEmpty() ? FirstEntry : FurtherEntry));
                FUZZ_CHECK(entries.isEmpty() || entries.back().size() != 15 ||
                           !startsWith(next, PortPart));
            }
            break;
        }
        default:
            FUZZ_CHECK(!message.bytes.contains(Off) && !message.bytes.contains(List));
            FUZZ_CHECK(listed > 1 || !message.bytes.contains(On));
            again += message.bytes;
        }
    }
    // Only a list cut to its first entries leaves bytes out.
    FUZZ_CHECK(capped || again == stream);
    // Read whole, the stream gives the same messages.
    FUZZ_CHECK(harnessForm(readInCuts(stream, {}, startListed)) == read);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput input(data, size);
    if (input.flag())
        checkServerStream(input);
    else
        checkAnyStream(input);
    return 0;
}
