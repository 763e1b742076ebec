// SPDX-License-Identifier: GPL-3.0-or-later
// A settings file in the Windows profile (INI) format, read and written line-preserving.
#include "files/ProfileFile.h"
#include "files/IntegerRule.h"

#include <QByteArrayView>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <optional>

namespace {
constexpr QByteArrayView WindowsLineEnd = "\r\n";

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

QByteArrayView trimmedBlanks(QByteArrayView text)
{
    while (!text.isEmpty() && isBlank(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && isBlank(text.back()))
        text.chop(1);
    return text;
}

bool sameName(QByteArrayView a, QByteArrayView b)
{
    return a.size() == b.size() && qstrnicmp(a.data(), a.size(), b.data(), b.size()) == 0;
}

// One line of the file: content runs from begin to end, the line break (if any) from end to
// next. Only a line feed ends a line; a carriage return before it belongs to the break.
struct Line
{
    qsizetype begin = 0;
    qsizetype end = 0;
    qsizetype next = 0;
    bool hasLineFeed = false;
};

enum class LineKind
{
    Blank,
    Comment,
    Header,
    Entry
};

struct ParsedLine
{
    LineKind kind = LineKind::Blank;
    QByteArrayView name;      // section name of a header, key name of an entry
    qsizetype valueBegin = 0; // value of an entry with "=", blanks excluded, as file offsets
    qsizetype valueEnd = 0;
    bool hasValue = false;
};

std::optional<Line> lineAt(const QByteArray &text, qsizetype begin)
{
    if (begin >= text.size())
        return std::nullopt;
    const qsizetype lineFeed = text.indexOf('\n', begin);
    Line line;
    line.begin = begin;
    line.end = lineFeed < 0 ? text.size() : lineFeed;
    line.next = lineFeed < 0 ? text.size() : lineFeed + 1;
    line.hasLineFeed = lineFeed >= 0;
    if (line.end > line.begin && text[line.end - 1] == '\r')
        --line.end;
    return line;
}

ParsedLine parseLine(const QByteArray &text, const Line &line)
{
    ParsedLine parsed;
    const QByteArrayView whole = QByteArrayView(text).sliced(line.begin, line.end - line.begin);
    const QByteArrayView content = trimmedBlanks(whole);
    if (content.isEmpty())
        return parsed;
    if (content.front() == ';') {
        parsed.kind = LineKind::Comment;
        return parsed;
    }
    if (content.front() == '[') {
        const qsizetype close = content.lastIndexOf(']');
        if (close > 0) {
            parsed.kind = LineKind::Header;
            parsed.name = trimmedBlanks(content.sliced(1, close - 1));
            return parsed;
        }
    }
    // A line without "=" (or a "[" without "]") belongs to its section but names no key.
    parsed.kind = LineKind::Entry;
    const qsizetype equals = whole.indexOf('=');
    if (equals < 0)
        return parsed;
    parsed.hasValue = true;
    parsed.name = trimmedBlanks(whole.first(equals));
    qsizetype valueBegin = line.begin + equals + 1;
    qsizetype valueEnd = line.end;
    while (valueEnd > valueBegin && isBlank(text[valueEnd - 1]))
        --valueEnd;
    while (valueBegin < valueEnd && isBlank(text[valueBegin]))
        ++valueBegin;
    parsed.valueBegin = valueBegin;
    parsed.valueEnd = valueEnd;
    return parsed;
}

// Where a key stands in the file, or where it would go.
struct Place
{
    bool sectionFound = false;
    bool keyFound = false;
    qsizetype valueBegin = 0;
    qsizetype valueEnd = 0;
    // Just after the section's last header or entry line, line break included.
    qsizetype insertAt = 0;
    // False when the line before insertAt is the file's last and has no line break.
    bool insertAfterBreak = true;
};

// Only the first section of a name counts, and within it the first key of a name.
Place findKey(const QByteArray &text, QByteArrayView section, QByteArrayView key)
{
    Place place;
    bool inSection = false;
    for (auto line = lineAt(text, 0); line; line = lineAt(text, line->next)) {
        const ParsedLine parsed = parseLine(text, *line);
        if (parsed.kind == LineKind::Header) {
            if (inSection)
                break;
            inSection = sameName(parsed.name, section);
        }
        if (!inSection || parsed.kind == LineKind::Blank || parsed.kind == LineKind::Comment)
            continue;
        place.sectionFound = true;
        place.insertAt = line->next;
        place.insertAfterBreak = line->hasLineFeed;
        if (parsed.kind == LineKind::Entry && parsed.hasValue && sameName(parsed.name, key)) {
            place.keyFound = true;
            place.valueBegin = parsed.valueBegin;
            place.valueEnd = parsed.valueEnd;
            break;
        }
    }
    return place;
}

// New lines follow the file's own line ends; a new file gets CR LF.
QByteArrayView lineEndOf(const QByteArray &text)
{
    const qsizetype lineFeed = text.indexOf('\n');
    if (lineFeed < 0 || (lineFeed > 0 && text[lineFeed - 1] == '\r'))
        return WindowsLineEnd;
    return "\n";
}

QByteArray withValue(const QByteArray &text, QByteArrayView section, QByteArrayView key,
                     QByteArrayView value)
{
    const Place place = findKey(text, section, key);
    if (place.keyFound) {
        QByteArray result = text;
        result.replace(place.valueBegin, place.valueEnd - place.valueBegin, value);
        return result;
    }
    const QByteArrayView lineEnd = lineEndOf(text);
    QByteArray keyLine;
    keyLine.append(key).append('=').append(value).append(lineEnd);
    QByteArray result;
    if (place.sectionFound) {
        result.reserve(text.size() + keyLine.size() + lineEnd.size());
        result.append(QByteArrayView(text).first(place.insertAt));
        if (!place.insertAfterBreak)
            result.append(lineEnd);
        result.append(keyLine);
        result.append(QByteArrayView(text).sliced(place.insertAt));
        return result;
    }
    result.reserve(text.size() + section.size() + keyLine.size() + 2 * lineEnd.size() + 2);
    result.append(text);
    if (!result.isEmpty() && !result.endsWith('\n'))
        result.append(lineEnd);
    result.append('[').append(section).append(']').append(lineEnd);
    result.append(keyLine);
    return result;
}

// Only a plain file counts: a directory, a pipe or a device is never read.
std::optional<QByteArray> readFile(const QString &path)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}
} // namespace

QString ProfileFile::readString(const QString &section, const QString &key,
                                const QString &fallback) const
{
    const std::optional<QByteArray> text = readFile(FPath);
    if (!text)
        return fallback;
    const Place place = findKey(*text, section.toLatin1(), key.toLatin1());
    if (!place.keyFound)
        return fallback;
    return QString::fromLatin1(
        QByteArrayView(*text).sliced(place.valueBegin, place.valueEnd - place.valueBegin));
}

qint32 ProfileFile::readInteger(const QString &section, const QString &key, qint32 fallback) const
{
    qint32 value = fallback;
    if (!tryParseInteger(readString(section, key, QString()), value))
        return fallback;
    return value;
}

bool ProfileFile::readBool(const QString &section, const QString &key, bool fallback) const
{
    return readInteger(section, key, fallback ? 1 : 0) != 0;
}

bool ProfileFile::writeString(const QString &section, const QString &key, const QString &value)
{
    if (FPath.isEmpty())
        return false;
    QByteArray text;
    const QFileInfo info(FPath);
    if (info.exists()) {
        // Opening the old file for writing is what tells a read-only file or mount, and a
        // directory in its place, before anything is replaced.
        if (!info.isFile())
            return false;
        QFile old(FPath);
        if (!old.open(QIODevice::ReadWrite | QIODevice::ExistingOnly))
            return false;
        text = old.readAll();
        if (old.error() != QFileDevice::NoError)
            return false;
    }
    const QByteArray updated =
        withValue(text, section.toLatin1(), key.toLatin1(), value.toLatin1());
    // The new content goes to a file beside the old one and replaces it only when complete.
    QSaveFile file(FPath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(updated) != updated.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool ProfileFile::writeInteger(const QString &section, const QString &key, qint32 value)
{
    return writeString(section, key, QString::number(value));
}

bool ProfileFile::writeBool(const QString &section, const QString &key, bool value)
{
    return writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}
