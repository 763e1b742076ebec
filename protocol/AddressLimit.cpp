// The limit of connections per host address: what a refused client is told, when the console says
// so.
#include "protocol/AddressLimit.h"

namespace {
// Addresses remembered before the ones noted longer than an interval ago are forgotten.
constexpr qsizetype RememberedAddresses = 1024;
} // namespace

bool refusalNoteDue(QHash<QString, qint64> &lastNoted, const QString &address, qint64 nowMs)
{
    if (const auto noted = lastNoted.constFind(address);
        noted != lastNoted.cend() && nowMs - *noted < RefusalNoteIntervalMs)
        return false;
    if (lastNoted.size() >= RememberedAddresses)
        lastNoted.removeIf(
            [nowMs](const auto &entry) { return nowMs - entry.value() >= RefusalNoteIntervalMs; });
    lastNoted.insert(address, nowMs);
    return true;
}
