// SPDX-License-Identifier: GPL-3.0-or-later
// The application object of the server without a window.
#pragma once

#include <QCoreApplication>

// The headless server's application object: no platform, no window system. It is the last
// boundary for errors that leave an event handler (they become console lines), and SIGINT and
// SIGTERM end its event loop so the server stops in its order.
class ConsoleApplication : public QCoreApplication
{
    Q_OBJECT
public:
    ConsoleApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;
};
