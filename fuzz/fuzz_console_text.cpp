// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzzes what the console makes of a student's bytes: no control byte ever reaches the terminal,
// and no console line poses as another sender.
#include "core/Ansi.h"
#include "core/VisibleText.h"
#include "fuzz/FuzzSupport.h"
#include "protocol/ConsoleLines.h"

namespace {
// The rule, written apart from the code: the UTF-8 that a terminal gets holds no C0 control but
// TAB, no DEL, and no C1 control (U+0080 to U+009F, in UTF-8 0xC2 0x80 to 0xC2 0x9F).
void checkNoControl(const QString &shown)
{
    const QByteArray bytes = shown.toUtf8();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const uchar byte = uchar(bytes[i]);
        FUZZ_CHECK(byte >= 0x20 || byte == '\t');
        FUZZ_CHECK(byte != 0x7F);
        if (byte == 0xC2 && i + 1 < bytes.size())
            FUZZ_CHECK(uchar(bytes[i + 1]) < 0x80 || uchar(bytes[i + 1]) > 0x9F);
    }
}

// The shown form by a rule of its own: each control by its escape, everything else as it was.
QString shownByRule(const QString &text)
{
    QString expected;
    for (const QChar c : text) {
        const unsigned u = c.unicode();
        if (u == 0x7F)
            expected += QStringLiteral("^?");
        else if (u < 0x20 && u != '\t')
            expected += QLatin1Char('^') + QChar(char16_t(u ^ 0x40));
        else if (u >= 0x80 && u <= 0x9F)
            expected += QString::asprintf("\\x%02x", u);
        else
            expected += c;
    }
    return expected;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString text = fromAnsi(bytes);
    const QString shown = visibleText(text);
    checkNoControl(shown);
    FUZZ_CHECK(shown == shownByRule(text));

    // As the relayed line of a student: every console line begins with the true sender.
    const QString prefix = QStringLiteral("C 127.000.000.005: ");
    const QStringList lines = consoleLines(prefix.toLatin1() + bytes);
    FUZZ_CHECK(!lines.isEmpty());
    for (const QString &line : lines) {
        checkNoControl(line);
        FUZZ_CHECK(line.startsWith(prefix));
    }
    // As anything else a console may get: never more than one line.
    const QStringList other = consoleLines(bytes);
    FUZZ_CHECK(other.size() == 1 || other.front().startsWith(QLatin1Char('C')) ||
               other.front().startsWith(QLatin1Char('E')) ||
               other.front().startsWith(QLatin1Char('S')));
    for (const QString &line : other)
        checkNoControl(line);
    return 0;
}
