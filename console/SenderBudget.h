// SPDX-License-Identifier: GPL-3.0-or-later
// What a lesson's transcript keeps of each student: lines in full up to a budget, then short.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// Each sender (a student's host address) has its lines kept in full until they come to the
// budget in one lesson; every later line of theirs is kept in its short form. One student's
// flood then costs the transcript a short line per message instead of ending it, and the record
// of who said what goes on to the lesson's end.
class SenderBudget
{
public:
    enum class Keep
    {
        Full,
        // The first line beyond the budget: short, and worth a note that the rest will be too.
        FirstShort,
        Short
    };

    explicit SenderBudget(qint64 fullBytesPerSender) : FFullBytes(fullBytesPerSender) {}

    // Charges a line of that many bytes to the sender and says how to keep it. The first line
    // that does not fit ends the sender's full lines for the lesson, so that no later small
    // line looks like the whole story.
    Keep charge(const QString &sender, qint64 bytes);
    // Whether the sender has no full lines left (then the line's bytes need not be counted).
    bool spent(const QString &sender) const;
    void clear() { FUsed.clear(); }
    qint64 fullBytesPerSender() const { return FFullBytes; }

private:
    qint64 FFullBytes;
    // Bytes kept in full per sender; a spent sender stands above the budget.
    QHash<QString, qint64> FUsed;
};

// The short form of one message's lines (the first begins with the sender, each later one
// repeats it): the first `keep` characters of its first line, a character pair never split,
// then what was left out, e.g. "C 127.000.000.005: abc [... 300 more characters, 2 more lines]".
QString shortenedLines(const QStringList &lines, int keep);
