// SPDX-License-Identifier: GPL-3.0-or-later
// The connections of one host that its share holds back: one timer for all, resumed in turn.
#include "net/HeldReads.h"
#include "net/ReadShare.h"
#include "net/SocketConnection.h"

#include <QTimer>
#include <limits>

HeldReads::HeldReads(const ReadShare &share) : FShare(share), FTimer(new QTimer(this))
{
    FTimer->setSingleShot(true);
    FTimer->setTimerType(Qt::PreciseTimer);
    connect(FTimer, &QTimer::timeout, this, [this] { resumeInTurn(); });
}

HeldReads::~HeldReads() = default;

void HeldReads::hold(const std::shared_ptr<SocketConnection> &connection, qint64 waitMs)
{
    FWaiting.push_back(connection);
    if (!FTimer->isActive())
        wake(waitMs);
}

void HeldReads::wake(qint64 waitMs)
{
    FTimer->start(int(qBound<qint64>(0, waitMs, qint64(std::numeric_limits<int>::max()))));
}

void HeldReads::resumeInTurn()
{
    // Each resumed connection reads at once and is charged, so the share decides whether the
    // next one may follow now; one that has nothing pending is watched again and costs nothing.
    // Those held again meanwhile wait at the end, so one pass resumes each at most once. The
    // share (and so this list) stays while a connection's handlers run, even if that
    // connection was its last.
    const std::shared_ptr<const ReadShare> kept = FShare.shared_from_this();
    for (qsizetype turns = waiting(); turns > 0 && !FWaiting.empty(); --turns) {
        if (const qint64 wait = FShare.waitMs(ShareTable::nowMs()); wait > 0) {
            wake(wait);
            return;
        }
        const std::shared_ptr<SocketConnection> next = FWaiting.front().lock();
        FWaiting.pop_front();
        if (next)
            next->resumeHeld();
    }
    if (!FWaiting.empty() && !FTimer->isActive())
        wake(qMax<qint64>(1, FShare.waitMs(ShareTable::nowMs())));
}
