// SPDX-License-Identifier: GPL-3.0-or-later
// What the program's modal dialogs ask of the window manager.
#pragma once

class QWidget;

// A fixed dialog's title bar: the caption and a close box only, no minimise or maximise box.
void setFixedDialogHints(QWidget *dialog);

// A dialog that gets minimised while it is shown comes straight back, and while it is modal so
// does every window of the program: some window managers minimise the whole program with it
// and leave nothing to click while the dialog blocks the main window.
void keepFromMinimising(QWidget *dialog);
