// SPDX-License-Identifier: GPL-3.0-or-later
// What a lesson's transcript keeps of each student: lines in full up to a budget, then short.
#include "console/SenderBudget.h"

namespace {
QString counted(qsizetype count, const char *one, const char *many)
{
    // E.g. "1 more line", "2 more lines".
    return QStringLiteral("%1 %2").arg(count).arg(QLatin1String(count == 1 ? one : many));
}
} // namespace

SenderBudget::Keep SenderBudget::charge(const QString &sender, qint64 bytes)
{
    qint64 &used = FUsed[sender];
    // A spent sender holds FFullBytes + 1, above any budget it could reach by full lines.
    if (used > FFullBytes)
        return Keep::Short;
    // Compared as a subtraction so used + bytes cannot overflow; with budget 100 and 60 used, 40
    // bytes is Full and fills the budget exactly.
    if (bytes <= FFullBytes - used) {
        used += bytes;
        return Keep::Full;
    }
    used = FFullBytes + 1;
    return Keep::FirstShort;
}

bool SenderBudget::spent(const QString &sender) const
{
    // An unknown sender reads as 0 and is not inserted, so it is never spent.
    return FUsed.value(sender) > FFullBytes;
}

QString shortenedLines(const QStringList &lines, int keep)
{
    if (lines.isEmpty())
        return QString();
    const QString &first = lines.front();
    qsizetype kept = qMin<qsizetype>(qMax(keep, 0), first.size());
    // Keeps one character fewer rather than split a surrogate pair across the cut.
    if (kept > 0 && kept < first.size() && first.at(kept - 1).isHighSurrogate() &&
        first.at(kept).isLowSurrogate())
        --kept;
    QStringList leftOut;
    if (kept < first.size())
        leftOut.append(counted(first.size() - kept, "more character", "more characters"));
    if (lines.size() > 1)
        leftOut.append(counted(lines.size() - 1, "more line", "more lines"));
    if (leftOut.isEmpty())
        return first;
    return first.left(kept) + QStringLiteral(" [... ") + leftOut.join(QStringLiteral(", ")) +
           QLatin1Char(']');
}
