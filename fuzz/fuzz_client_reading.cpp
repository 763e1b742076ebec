// Fuzzes the client's reading of what the server sends: a glued stream cut into reads anywhere.
#include "fuzz/FuzzSupport.h"
#include "protocol/ClientReading.h"
#include "protocol/CommaText.h"
#include "protocol/WireProtocol.h"

#include <algorithm>
#include <vector>

namespace {
constexpr uint32_t MostCuts = 16;

// One read as the protocol defines it: on-markers (taken only while the last list had at most
// one entry), then off-markers, then either "#CommList" with comma text (at most
// MaxClientListEntries entries), or text that begins with neither another off-marker nor
// "#CommList". Returns the number of entries the client lists after this read.
int checkRead(const QByteArray &bytes, int listed)
{
    const ServerMessage read = readServerMessage(bytes, listed);
    qsizetype at = 0;
    bool onSeen = false;
    bool offSeen = false;
    while (listed <= 1 && bytes.mid(at, PageMarkerLength) == PageMarkers[true]) {
        onSeen = true;
        at += PageMarkerLength;
    }
    while (bytes.mid(at, PageMarkerLength) == PageMarkers[false]) {
        offSeen = true;
        at += PageMarkerLength;
    }
    FUZZ_CHECK(read.pageOn == onSeen);
    FUZZ_CHECK(read.pageOff == offSeen);
    const QByteArray rest = bytes.mid(at);
    FUZZ_CHECK(read.isClientList == rest.startsWith(CommListMarker));
    if (read.isClientList) {
        const QByteArray listText = rest.mid(CommListMarker.size());
        FUZZ_CHECK(read.text.isEmpty());
        FUZZ_CHECK(read.clientList == readCommaText(listText, MaxClientListEntries));
        FUZZ_CHECK(read.clientList.size() <= listText.size());
        FUZZ_CHECK(read.clientList.size() <= MaxClientListEntries);
        return int(read.clientList.size());
    } else {
        // Every byte that is no marker is handed on unchanged.
        FUZZ_CHECK(read.clientList.isEmpty());
        FUZZ_CHECK(read.text == rest);
    }
    return listed;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput input(data, size);
    // The entries of the list the client took before this stream.
    int listed = int(input.choose(4));
    std::vector<uint32_t> cuts(input.choose(MostCuts + 1));
    for (uint32_t &cut : cuts)
        cut = input.choose(65536);
    // The server's messages as they arrive, glued: nothing marks where one ends.
    const QByteArray stream = input.rest();
    for (uint32_t &cut : cuts)
        cut %= uint32_t(stream.size()) + 1;
    std::sort(cuts.begin(), cuts.end());
    cuts.push_back(uint32_t(stream.size()));

    qsizetype from = 0;
    for (uint32_t cut : cuts) {
        listed = checkRead(stream.mid(from, cut - from), listed);
        from = cut;
    }
    return 0;
}
