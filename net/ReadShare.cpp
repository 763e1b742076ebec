// SPDX-License-Identifier: GPL-3.0-or-later
// The fair share of the server that each sending host gets: how fast its lines are read.
#include "net/ReadShare.h"
#include "net/HeldReads.h"

#include <QDeadlineTimer>
#include <cmath>
#include <limits>

namespace {
// Hosts are forgotten only when there are this many, so a class never pays for the sweep.
constexpr qsizetype SweepAbove = 256;
} // namespace

ReadShare::ReadShare(const ShareRule &rule, qint64 nowMs)
{
    // A new share starts with both buckets full, as setRule fills them.
    setRule(rule, nowMs);
}

ReadShare::~ReadShare() = default;

HeldReads &ReadShare::held()
{
    if (!FHeld)
        FHeld = std::make_unique<HeldReads>(*this);
    return *FHeld;
}

void ReadShare::setRule(const ShareRule &rule, qint64 nowMs)
{
    FRule = rule;
    // The line bucket holds at least one line, so a burst of 0 still lets one read go ahead; a
    // negative byte burst counts as 0.
    FLines = qMax(rule.burstLines, 1);
    FBytes = double(qMax<qint64>(rule.burstBytes, 0));
    FUpdatedMs = nowMs;
}

double ReadShare::linesAt(qint64 nowMs) const
{
    // Example: 2 lines per second, 500 ms since the last update and 0 lines left give 0 + 500 × 2
    // / 1000 = 1 line, capped at the burst.
    const double gained = double(nowMs - FUpdatedMs) * FRule.linesPerSecond / 1000.0;
    return qMin(FLines + gained, double(qMax(FRule.burstLines, 1)));
}

double ReadShare::bytesAt(qint64 nowMs) const
{
    const double gained = double(nowMs - FUpdatedMs) * double(FRule.bytesPerSecond) / 1000.0;
    return qMin(FBytes + gained, double(qMax<qint64>(FRule.burstBytes, 0)));
}

void ReadShare::refill(qint64 nowMs)
{
    // A clock that has not moved on refills nothing and leaves the update time where it is.
    if (nowMs <= FUpdatedMs)
        return;
    FLines = linesAt(nowMs);
    FBytes = bytesAt(nowMs);
    FUpdatedMs = nowMs;
}

void ReadShare::charge(qint64 bytes, qint64 nowMs)
{
    refill(nowMs);
    // A bucket is charged only when its rate bounds something, so an unbounded bucket never
    // empties.
    if (FRule.linesPerSecond > 0)
        FLines -= 1;
    if (FRule.bytesPerSecond > 0)
        FBytes -= double(bytes);
}

qint64 ReadShare::waitMs(qint64 nowMs) const
{
    double wait = 0;
    if (FRule.linesPerSecond > 0) {
        // Waits for a whole line: with 0.25 lines left at 2 per second the missing 0.75 takes 375
        // ms.
        const double missing = 1 - linesAt(nowMs);
        if (missing > 0)
            wait = missing * 1000.0 / FRule.linesPerSecond;
    }
    if (FRule.bytesPerSecond > 0) {
        // Bytes are waited for only until the debt is gone, not until the burst is full: a debt of
        // 3000 bytes at 1000 per second waits 3000 ms; the longer of the two waits counts.
        const double debt = -bytesAt(nowMs);
        if (debt > 0)
            wait = qMax(wait, debt * 1000.0 / double(FRule.bytesPerSecond));
    }
    // Rounded up, so that a timer woken after this wait finds the bucket refilled.
    return qint64(std::ceil(wait));
}

qint64 ReadShare::bytesAllowed(qint64 nowMs) const
{
    if (FRule.bytesPerSecond <= 0)
        return std::numeric_limits<qint64>::max();
    // A debt allows 0 bytes, never a negative count.
    return qint64(qMax(bytesAt(nowMs), 0.0));
}

bool ReadShare::rested(qint64 nowMs) const
{
    // Compares against the same clamped bursts that setRule fills to, so a share just made is
    // rested.
    return linesAt(nowMs) >= qMax(FRule.burstLines, 1) &&
           bytesAt(nowMs) >= double(qMax<qint64>(FRule.burstBytes, 0));
}

ShareTable::ShareTable(QObject *parent) : QObject(parent) {}

qint64 ShareTable::nowMs()
{
    // QDeadlineTimer::current() reads a steady clock, so wall-clock changes do not refill or drain
    // buckets.
    return QDeadlineTimer::current().deadline();
}

void ShareTable::setRule(const ShareRule &rule)
{
    FRule = rule;
    const qint64 now = nowMs();
    // Every known share is refilled to the new rule's bursts at once.
    for (const auto &share : std::as_const(FShares))
        share->setRule(rule, now);
}

std::shared_ptr<ReadShare> ShareTable::forHost(quint32 address)
{
    const qint64 now = nowMs();
    // Rested shares are swept only once more than 256 hosts are known.
    if (FShares.size() > SweepAbove)
        forgetRested(now);
    // A new address gets an empty entry here, filled on the next line with a full share.
    std::shared_ptr<ReadShare> &share = FShares[address];
    if (!share)
        share = std::make_shared<ReadShare>(FRule, now);
    return share;
}

void ShareTable::forgetRested(qint64 nowMs)
{
    for (auto it = FShares.begin(); it != FShares.end();) {
        // A use count of 1 means only the table holds the share, so no connection uses it; it is
        // forgotten only when rested as well, so coming back does not refill it early.
        if (it->use_count() == 1 && (*it)->rested(nowMs))
            it = FShares.erase(it);
        else
            ++it;
    }
}
