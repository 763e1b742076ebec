/*
 * Wraps a QTimer that calls tick on each timeout and keeps its own interval, so enabling starts
 * with it and a new interval restarts a running timer.
 */
#include "platform/Timer.h"

Timer::Timer(int interval, QObject *parent) : QObject(parent), FInterval(interval)
{
    FTimer.setInterval(interval);
    connect(&FTimer, &QTimer::timeout, this, &Timer::tick);
}

void Timer::setEnabled(bool on)
{
    if (on == FTimer.isActive())
        return;
    if (on)
        FTimer.start(FInterval);
    else
        FTimer.stop();
}

void Timer::setInterval(int interval)
{
    if (interval == FInterval)
        return;
    FInterval = interval;
    FTimer.setInterval(interval);
    if (FTimer.isActive())
        FTimer.start(FInterval);
}
