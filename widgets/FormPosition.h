// SPDX-License-Identifier: GPL-3.0-or-later
// Placing a form at the centre of the screen or of the main window.
#pragma once

class QWidget;

// Where a form appears when it is shown.
enum class FormPosition
{
    ScreenCenter,
    MainFormCenter
};

// Moves form so that its centre lies on the centre of the screen, or of the main window. The
// main window is mainWindow, else the window of the form's owner, else the active window;
// without any of them the form goes to the centre of the screen.
void placeForm(QWidget *form, FormPosition position, QWidget *mainWindow = nullptr);
