// SPDX-License-Identifier: GPL-3.0-or-later
// SIGINT and SIGTERM as a Qt signal, delivered by the event loop.
#pragma once

#include <QObject>

class QSocketNotifier;

// From construction on, SIGINT (Ctrl+C) and SIGTERM (a service manager's stop) no longer end
// the program at once: each becomes stopRequested in the event loop, so the program shuts down
// in its own order. One object at a time; its end gives the signals back their defaults.
class StopSignals : public QObject
{
    Q_OBJECT
public:
    explicit StopSignals(QObject *parent = nullptr);
    ~StopSignals() override;

signals:
    void stopRequested();

private:
    void drain();

    QSocketNotifier *FNotifier = nullptr;
};
