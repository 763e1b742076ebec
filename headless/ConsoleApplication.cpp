// SPDX-License-Identifier: GPL-3.0-or-later
// The application object of the server without a window.
#include "headless/ConsoleApplication.h"
#include "console/ConsoleLog.h"
#include "core/HandlerGuard.h"
#include "core/StopSignals.h"

namespace {
// Nobody sits at a box: an error that leaves a handler is a line of the lesson's log.
void logHandlerError(const QString &message)
{
    consoleLog(errorBoxText(message));
}
} // namespace

ConsoleApplication::ConsoleApplication(int &argc, char **argv) : QCoreApplication(argc, argv)
{
    setHandlerErrorSink(&logHandlerError);
    auto *stop = new StopSignals(this);
    connect(stop, &StopSignals::stopRequested, this, [] { QCoreApplication::exit(0); });
}

bool ConsoleApplication::notify(QObject *receiver, QEvent *event)
{
    bool handled = false;
    runHandler([&] { handled = QCoreApplication::notify(receiver, event); });
    return handled;
}
