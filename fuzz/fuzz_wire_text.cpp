// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzzes the reading rule of chat text: any bytes read as text go back to the wire as a message
// that reads as the same text, code page bytes keep every value, and a client's reading of
// glued lines reads UTF-8 as a whole does.
#include "core/Ansi.h"
#include "core/WireText.h"
#include "fuzz/FuzzSupport.h"
#include "protocol/ReceivedText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString text = fromWire(bytes);
    if (readsAsUtf8(bytes)) {
        FUZZ_CHECK(text.toUtf8() == bytes);
    } else {
        // Read by the code page: every byte comes back as it was.
        FUZZ_CHECK(toAnsi(text) == bytes);
        FUZZ_CHECK(text.size() == bytes.size());
    }
    // Sent again, it reads as the same text: the round trip of a relay to a browser and back.
    const QByteArray again = toWire(text);
    if (!(holdsAnsi(text) && readsAsUtf8(again)))
        FUZZ_CHECK(fromWire(again) == text);
    // Anything a student types travels so that it reads back unchanged, but where its code page
    // bytes happen to be valid UTF-8: the rule's one guess.
    const QString typed = QString::fromUtf8(bytes);
    const QByteArray sent = toWire(typed);
    if (!(holdsAnsi(typed) && readsAsUtf8(sent)))
        FUZZ_CHECK(fromWire(sent) == typed);
    FUZZ_CHECK(holdsAnsi(typed) ? sent.size() == typed.size() : sent == typed.toUtf8());

    // Glued lines are read line by line; a message that is UTF-8 as a whole reads the same,
    // since a line's head is ASCII and splits no character.
    const QString received = receivedText(bytes);
    FUZZ_CHECK(bytes.isEmpty() == received.isEmpty());
    if (readsAsUtf8(bytes))
        FUZZ_CHECK(received == text);
    return 0;
}
