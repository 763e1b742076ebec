// SPDX-License-Identifier: GPL-3.0-or-later
// A timer that switching on again does not restart.
#include "core/IntervalTimer.h"

// FInterval is kept beside the QTimer's own interval so that setInterval can spot an unchanged
// value and skip the restart.
IntervalTimer::IntervalTimer(int interval, QObject *parent) : QObject(parent), FInterval(interval)
{
    FTimer.setInterval(interval);
    connect(&FTimer, &QTimer::timeout, this, &IntervalTimer::tick);
}

void IntervalTimer::setEnabled(bool on)
{
    // Switching on a running timer returns here, so its interval already under way is not
    // restarted; switching off a stopped timer does nothing.
    if (on == FTimer.isActive())
        return;
    if (on)
        FTimer.start(FInterval);
    else
        FTimer.stop();
}

void IntervalTimer::setInterval(int interval)
{
    if (interval == FInterval)
        return;
    FInterval = interval;
    FTimer.setInterval(interval);
    // start() on an active QTimer restarts it, so a running timer begins the new interval from
    // now.
    if (FTimer.isActive())
        FTimer.start(FInterval);
}
