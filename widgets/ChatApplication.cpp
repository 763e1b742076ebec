// SPDX-License-Identifier: GPL-3.0-or-later
// The application object: the last error boundary, and SIGINT and SIGTERM closing the window.
#include "widgets/ChatApplication.h"
#include "core/HandlerGuard.h"
#include "core/StopSignals.h"
#include "widgets/MessageBoxes.h"

#include <QDialog>

ChatApplication::ChatApplication(int &argc, char **argv) : QApplication(argc, argv) {}

ChatApplication::~ChatApplication() = default;

bool ChatApplication::notify(QObject *receiver, QEvent *event)
{
    bool handled = false;
    runHandler([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

void ChatApplication::closeOnStopSignals(QWidget *mainWindow)
{
    FMainWindow = mainWindow;
    if (FStopSignals)
        return;
    FStopSignals = new StopSignals(this);
    connect(FStopSignals, &StopSignals::stopRequested, this, &ChatApplication::stopRequested);
}

void ChatApplication::stopRequested()
{
    // Nobody is there to answer a box any more: the shut-down must not wait for one.
    setBoxesAnswerThemselves(true);
    for (QWidget *widget : topLevelWidgets()) {
        if (widget != FMainWindow && widget->isVisible() && widget->isModal())
            widget->close();
    }
    if (FMainWindow)
        FMainWindow->close();
    QCoreApplication::exit(0);
}
