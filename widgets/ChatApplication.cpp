// SPDX-License-Identifier: GPL-3.0-or-later
// The application object: the last error boundary, and SIGINT and SIGTERM closing the window.
#include "widgets/ChatApplication.h"
#include "core/HandlerGuard.h"
#include "widgets/MessageBoxes.h"

#include <QDialog>
#include <QPointer>
#include <QSocketNotifier>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// The signal handler may only write to a descriptor; the event loop reads the other end.
int stopSignalPipe[2] = {-1, -1};

void onStopSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(stopSignalPipe[0], &byte, 1);
}
} // namespace

ChatApplication::ChatApplication(int &argc, char **argv) : QApplication(argc, argv) {}

ChatApplication::~ChatApplication()
{
    if (FStopNotifier) {
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGTERM, SIG_DFL);
    }
}

bool ChatApplication::notify(QObject *receiver, QEvent *event)
{
    bool handled = false;
    runHandler([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

void ChatApplication::closeOnStopSignals(QWidget *mainWindow)
{
    FMainWindow = mainWindow;
    if (FStopNotifier)
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, stopSignalPipe) != 0)
        return;
    FStopNotifier = new QSocketNotifier(stopSignalPipe[1], QSocketNotifier::Read, this);
    connect(FStopNotifier, &QSocketNotifier::activated, this, &ChatApplication::stopRequested);
    struct sigaction action = {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

void ChatApplication::stopRequested()
{
    char buffer[16];
    while (::read(stopSignalPipe[1], buffer, sizeof buffer) > 0) {
    }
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
