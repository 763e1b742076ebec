// SPDX-License-Identifier: GPL-3.0-or-later
// What the program's modal dialogs ask of the window manager.
#include "widgets/DialogWindow.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace {
// Brings a dialog back when it is minimised while it is shown, and with it every window of the
// program while the dialog is modal: the window manager may minimise them along with it, at
// once or a moment later, and nothing could be clicked until the dialog closes.
class Unminimiser : public QObject
{
public:
    explicit Unminimiser(QWidget *dialog) : QObject(dialog), FDialog(dialog)
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::WindowStateChange || !watched->isWidgetType())
            return false;
        auto *window = static_cast<QWidget *>(watched);
        if (!window->isWindow() || !window->isMinimized() || !FDialog->isVisible() ||
            !(window == FDialog || FDialog->isModal()))
            return false;
        // Restored from the queue: the window manager is still busy minimising.
        QTimer::singleShot(0, window, [window, dialog = FDialog] {
            window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
            if (window == dialog) {
                dialog->show();
                dialog->raise();
                dialog->activateWindow();
            }
        });
        return false;
    }

private:
    QWidget *FDialog;
};
} // namespace

void setFixedDialogHints(QWidget *dialog)
{
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
}

void keepFromMinimising(QWidget *dialog)
{
    new Unminimiser(dialog);
}
