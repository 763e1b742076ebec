// SPDX-License-Identifier: GPL-3.0-or-later
// The application object: the last error boundary, and SIGINT and SIGTERM closing the window.
#pragma once

#include <QApplication>

class StopSignals;

// The application object: the last boundary for errors that leave an event handler, and the
// place where SIGINT and SIGTERM close the main window as its close button does.
class ChatApplication : public QApplication
{
    Q_OBJECT
public:
    ChatApplication(int &argc, char **argv);
    ~ChatApplication() override;

    bool notify(QObject *receiver, QEvent *event) override;
    // From now on SIGINT and SIGTERM close this window, also while a dialog is open.
    void closeOnStopSignals(QWidget *mainWindow);

private:
    void stopRequested();

    QWidget *FMainWindow = nullptr;
    StopSignals *FStopSignals = nullptr;
};
