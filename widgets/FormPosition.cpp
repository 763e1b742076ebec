// SPDX-License-Identifier: GPL-3.0-or-later
// Placing a form at the centre of the screen or of the main window.
#include "widgets/FormPosition.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {
QWidget *mainWindowFor(QWidget *form, QWidget *mainWindow)
{
    if (mainWindow)
        return mainWindow->window();
    if (form->parentWidget())
        return form->parentWidget()->window();
    QWidget *active = QApplication::activeWindow();
    return active != form ? active : nullptr;
}
} // namespace

void placeForm(QWidget *form, FormPosition position, QWidget *mainWindow)
{
    QWidget *main = mainWindowFor(form, mainWindow);
    QRect area;
    if (position == FormPosition::MainFormCenter && main)
        area = main->frameGeometry();
    if (area.isNull()) {
        QScreen *screen = form->screen() ? form->screen() : QGuiApplication::primaryScreen();
        if (!screen)
            return;
        area = screen->geometry();
    }
    // Before a form is first shown its frame is unknown; the main window's frame is the best
    // guess, as both have the window manager's decoration.
    QSize size = form->frameGeometry().size();
    if (!form->isVisible() && size == form->size() && main)
        size += main->frameGeometry().size() - main->size();
    form->move(area.left() + (area.width() - size.width()) / 2,
               area.top() + (area.height() - size.height()) / 2);
}
