// The limits per host address: what a refused client is told, what the teacher learns of a host
// beyond its share, and when the console says so.
#include "protocol/AddressLimit.h"

namespace {
// Addresses remembered before the ones noted longer than an interval ago are forgotten.
constexpr qsizetype RememberedAddresses = 1024;
} // namespace

QString slowedSenderText(const QString &address)
{
    return QStringLiteral("C %1 sends faster than the class can read: their lines are slowed down.")
        .arg(address);
}

bool addressNoteDue(QHash<QString, qint64> &lastNoted, const QString &address, qint64 nowMs)
{
    if (const auto noted = lastNoted.constFind(address);
        noted != lastNoted.cend() && nowMs - *noted < AddressNoteIntervalMs)
        return false;
    if (lastNoted.size() >= RememberedAddresses)
        lastNoted.removeIf(
            [nowMs](const auto &entry) { return nowMs - entry.value() >= AddressNoteIntervalMs; });
    lastNoted.insert(address, nowMs);
    return true;
}
