// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzzes the comma-text reader of the client list, and lists written and read back.
#include "fuzz/FuzzSupport.h"
#include "protocol/CommaText.h"

namespace {
using Entries = QList<QByteArray>;

// What reading the written text gives back: the entries themselves, except that a final empty
// entry of a longer list is lost, since a comma at the very end gives no entry.
Entries expectedReadBack(Entries entries)
{
    if (entries.size() > 1 && entries.back().isEmpty())
        entries.removeLast();
    return entries;
}

void checkRead(const QByteArray &text, const Entries &entries)
{
    // The text ends at its first NUL; every entry, and every comma that ends an empty one,
    // takes at least one of the bytes before it.
    const qsizetype length = qstrnlen(text.constData(), text.size());
    FUZZ_CHECK(entries.size() <= length);
    qsizetype taken = 0;
    for (const QByteArray &entry : entries) {
        FUZZ_CHECK(!entry.contains('\0'));
        taken += entry.size();
    }
    FUZZ_CHECK(taken <= length);
}

void checkRoundTrip(const Entries &entries)
{
    const QByteArray text = writeCommaText(entries);
    FUZZ_CHECK(readCommaText(text) == expectedReadBack(entries));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char *>(data), qsizetype(size));
    const Entries entries = readCommaText(text);
    checkRead(text, entries);
    // What the reader gives, written again, reads back the same.
    checkRoundTrip(entries);
    // Any list without NUL survives writing and reading: the input's pieces between NULs.
    checkRoundTrip(text.split('\0'));
    return 0;
}
