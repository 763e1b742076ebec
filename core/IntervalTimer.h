// SPDX-License-Identifier: GPL-3.0-or-later
// A timer that switching on again does not restart.
#pragma once

#include <QObject>
#include <QTimer>

// A timer that keeps running undisturbed when it is switched on again, and restarts its
// interval when the interval changes while it runs.
class IntervalTimer : public QObject
{
    Q_OBJECT
public:
    explicit IntervalTimer(int interval, QObject *parent = nullptr);
    bool enabled() const { return FTimer.isActive(); }
    void setEnabled(bool on);
    int interval() const { return FInterval; }
    void setInterval(int interval);

signals:
    void tick();

private:
    QTimer FTimer;
    int FInterval;
};
