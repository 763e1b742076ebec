// SPDX-License-Identifier: GPL-3.0-or-later
// A settings file in the Windows profile (INI) format, read and written line-preserving.
#pragma once

#include <QString>
#include <QtGlobal>

// A settings file in the Windows profile (INI) format: "[Section]" header lines, each followed
// by its "Key=Value" lines. Names match without regard to letter case; blanks around names and
// values are not part of them. Every call reads the file anew and every write rewrites it
// whole, keeping each line it does not change byte for byte, so lines of other programs and
// hand-written comments survive. Bytes map one to one to Latin-1 characters.
class ProfileFile
{
public:
    // Reads nothing yet: a missing or unreadable file only shows in the calls.
    explicit ProfileFile(QString path) : FPath(std::move(path)) {}

    const QString &path() const { return FPath; }

    // The value text, empty when the key is there with an empty value; fallback when the
    // file, the section or the key does not exist.
    QString readString(const QString &section, const QString &key, const QString &fallback) const;
    // The value text through the integer rule; fallback when it is absent or does not parse.
    qint32 readInteger(const QString &section, const QString &key, qint32 fallback) const;
    // As readInteger, true when the number is not 0.
    bool readBool(const QString &section, const QString &key, bool fallback) const;

    // Replaces the key's value, or adds the key at the end of its section, or the section at
    // the end of the file, or creates the file. False when the file cannot be written; the
    // file then keeps what it held.
    bool writeString(const QString &section, const QString &key, const QString &value);
    bool writeInteger(const QString &section, const QString &key, qint32 value);
    // "1" for true, "0" for false.
    bool writeBool(const QString &section, const QString &key, bool value);

private:
    QString FPath;
};
