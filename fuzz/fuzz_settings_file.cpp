// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzzes Chat.ini: the integer and colour rules, the profile reader and writer, load and save.
#include "files/IntegerRule.h"
#include "files/ProfileFile.h"
#include "fuzz/FuzzSupport.h"
#include "settings/SettingsFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <charconv>
#include <optional>
#include <string>
#include <string_view>

namespace {
// chooseName offers these names or a fuzzed one. With two sections listed, two of its three
// choices land on a listed section, and for keys eight of nine do.
const QStringList SectionNames = {QStringLiteral("Client"), QStringLiteral("Server")};
const QStringList KeyNames = {QStringLiteral("BorderColor"), QStringLiteral("BorderWidth"),
                              QStringLiteral("WindowWidth"), QStringLiteral("WindowHeight"),
                              QStringLiteral("ShowPorts"),   QStringLiteral("ShowWrite"),
                              QStringLiteral("Show_Read"),   QStringLiteral("PageEnabled")};
// No value read from the file holds a line feed.
const QString Absent = QStringLiteral("\n");
// Seeded into the output before tryParseInteger is called. The check against
// expected.value_or(Untouched) then shows that a rejected text leaves the output as it was.
constexpr qint32 Untouched = 0x5EEDF00D;

// The file lives in memory where the system offers it: the harness writes it thousands of
// times a second.
QString scratchFile()
{
    // Static, so the whole process shares one temporary directory and every run writes the same
    // file in it. The directory goes under /dev/shm only when that path is writable.
    static QTemporaryDir folder((QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                                     ? QStringLiteral("/dev/shm")
                                     : QDir::tempPath()) +
                                QStringLiteral("/chat-fuzz-XXXXXX"));
    return folder.filePath(QStringLiteral("Chat.ini"));
}

void writeFile(const QString &path, const QByteArray &content)
{
    // Truncate keeps a shorter content from leaving the tail of an earlier run's file behind.
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    FUZZ_CHECK(file.write(content) == content.size());
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// The integer rule as its description reads, built on the standard library's number parser.
std::optional<qint32> ruleValue(const QString &text)
{
    for (QChar c : text) {
        // Any character above 0x7F rejects the text, so non-ASCII digits or spaces never count.
        if (c.unicode() > 0x7F)
            return std::nullopt;
    }
    const std::string bytes = text.toStdString();
    std::string_view rest(bytes);
    // Only spaces are skipped, not tabs. The min handles an all-space text: npos becomes the size,
    // rest is empty, and parses then fails.
    rest.remove_prefix(std::min(rest.find_first_not_of(' '), rest.size()));
    // Accepts only a non-empty run that from_chars consumes to its end without error. Since
    // from_chars takes no sign and no "0x", "$+1" and "$0x1" both fail.
    const auto parses = [](std::string_view digits, int base, auto &number) {
        const auto [end, error] =
            std::from_chars(digits.data(), digits.data() + digits.size(), number, base);
        return !digits.empty() && error == std::errc() && end == digits.data() + digits.size();
    };
    // A hex value has at most eight digits, read as 32 bits and then reinterpreted. So "$FFFFFFFF"
    // gives -1, while "$000000001" (nine digits) is rejected despite its small value.
    for (std::string_view prefix : {"$", "x", "X", "0x", "0X"}) {
        if (rest.substr(0, prefix.size()) != prefix)
            continue;
        const std::string_view digits = rest.substr(prefix.size());
        quint32 bits = 0;
        if (digits.size() > 8 || !parses(digits, 16, bits))
            return std::nullopt;
        return qint32(bits);
    }
    // One optional sign, then the decimal digits. "-2147483648" is accepted as the minimum and
    // "2147483648" is rejected; "--1" fails because from_chars takes no second sign.
    const bool negative = !rest.empty() && rest.front() == '-';
    if (!rest.empty() && (rest.front() == '-' || rest.front() == '+'))
        rest.remove_prefix(1);
    quint64 magnitude = 0;
    if (!parses(rest, 10, magnitude) || magnitude > (quint64(1) << 31) - (negative ? 0 : 1))
        return std::nullopt;
    return qint32(negative ? -qint64(magnitude) : qint64(magnitude));
}

bool isUpperHex(const QString &text)
{
    for (QChar c : text) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F')))
            return false;
    }
    return true;
}

void checkIntegerRule(FuzzInput &input)
{
    // Two 16-bit halves, so every 32-bit colour can come up.
    const TColor color = TColor(input.choose(65536)) << 16 | input.choose(65536);
    const bool utf8 = input.flag();
    const QByteArray bytes = input.rest();
    const QString text = utf8 ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes);

    qint32 value = Untouched;
    const std::optional<qint32> expected = ruleValue(text);
    FUZZ_CHECK(tryParseInteger(text, value) == expected.has_value());
    FUZZ_CHECK(value == expected.value_or(Untouched));

    // HexToColor reads text as the rule reads "$" plus text, and gives 0 on failure. For example
    // "FF" gives 255, while "0x10" becomes "$0x10", whose digits stop at the x, so it gives 0.
    const std::optional<qint32> colorValue = ruleValue(QLatin1Char('$') + text);
    FUZZ_CHECK(HexToColor(text) == TColor(colorValue.value_or(0)));

    const QString written = ColorToHex(color);
    // ColorToHex writes six to eight uppercase hex digits that read back as the same colour.
    FUZZ_CHECK(written.size() >= 6 && written.size() <= 8 && isUpperHex(written));
    FUZZ_CHECK(HexToColor(written) == color);
}

bool isBlank(QChar c)
{
    // The C locale's whitespace apart from the line feed, which writable tests on its own.
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\v' || c == u'\f';
}

bool hasEdgeBlanks(const QString &text)
{
    return !text.isEmpty() && (isBlank(text.front()) || isBlank(text.back()));
}

// Names and a value that the file's line form can carry unchanged.
bool writable(const QString &section, const QString &key, const QString &value)
{
    if (section.contains(u'\n') || key.contains(u'\n') || value.contains(u'\n'))
        return false;
    if (hasEdgeBlanks(section) || hasEdgeBlanks(key) || hasEdgeBlanks(value))
        return false;
    // A key line that began with "[" or ";" would read as a header or a comment.
    return !key.contains(u'=') && !key.startsWith(u'[') && !key.startsWith(u';');
}

bool sameName(const QString &a, const QString &b)
{
    // Compared through qstrnicmp with both lengths given, ignoring case. Names that differ only in
    // case therefore count as the same entry.
    const QByteArray left = a.toLatin1();
    const QByteArray right = b.toLatin1();
    return qstrnicmp(left.constData(), left.size(), right.constData(), right.size()) == 0;
}

QString chooseName(FuzzInput &input, const QStringList &names)
{
    // A choice equal to the list size stands for a fuzzed Latin-1 name of up to 12 bytes.
    const uint32_t choice = input.choose(uint32_t(names.size()) + 1);
    return choice < uint32_t(names.size()) ? names[choice] : QString::fromLatin1(input.string(12));
}

void checkProfileFile(FuzzInput &input, const QString &path)
{
    const QString section = chooseName(input, SectionNames);
    const QString key = chooseName(input, KeyNames);
    const QString value = QString::fromLatin1(input.string(24));
    const QString probeSection = chooseName(input, SectionNames);
    const QString probeKey = chooseName(input, KeyNames);
    // Every name and the value are drawn first, so that the rest of the input becomes the file's
    // content.
    writeFile(path, input.rest());

    ProfileFile ini(path);
    // Absent holds a line feed, which no value read from the file contains, so getting it back
    // means the key was not found.
    const QString before = ini.readString(section, key, Absent);
    FUZZ_CHECK(before == Absent || (!before.contains(u'\n') && !hasEdgeBlanks(before)));
    if (before != Absent) {
        // Writing back the value it holds changes no byte of the file.
        const QByteArray content = readFile(path);
        FUZZ_CHECK(ini.writeString(section, key, before));
        FUZZ_CHECK(readFile(path) == content);
    }
    // Read before the write, so that the later comparison shows whether the write touched any
    // other entry.
    const QString probeBefore = ini.readString(probeSection, probeKey, Absent);
    // The write must succeed for any value. Only values that writable accepts are expected to read
    // back unchanged.
    FUZZ_CHECK(ini.writeString(section, key, value));
    if (!writable(section, key, value))
        return;
    FUZZ_CHECK(ini.readString(section, key, Absent) == value);
    // Every other key keeps what it read.
    if (!sameName(section, probeSection) || !sameName(key, probeKey))
        FUZZ_CHECK(ini.readString(probeSection, probeKey, Absent) == probeBefore);
}

// Whatever a file holds, what was loaded is saved and loads back the same.
void checkSettingsFile(FuzzInput &input, const QString &path)
{
    // The bytes are arbitrary, so loading must cope with any content. Saving what was loaded and
    // loading it again must give equal tables and view.
    writeFile(path, input.rest());
    RoleSettingsTables loaded;
    ServerViewOptions view;
    loadSettingsFile(path, loaded, view);
    saveSettingsFile(path, loaded, view);

    RoleSettingsTables again;
    ServerViewOptions viewAgain;
    loadSettingsFile(path, again, viewAgain);
    FUZZ_CHECK(again == loaded);
    FUZZ_CHECK(viewAgain == view);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput input(data, size);
    // One of three tests per input. Each test takes the rest of the input as its text or file
    // content.
    switch (input.choose(3)) {
    case 0:
        checkIntegerRule(input);
        break;
    case 1:
        checkProfileFile(input, scratchFile());
        break;
    default:
        checkSettingsFile(input, scratchFile());
        break;
    }
    return 0;
}
