// SPDX-License-Identifier: GPL-3.0-or-later
// Test support: answering modal dialogs.
#pragma once

// Answers modal dialogs in tests. A modal dialog runs its own event loop, so the code that
// opens it only goes on after it has closed; a test therefore schedules what it wants to do
// with the dialog before it opens it:
//
//     ModalDriver::whenModal([](QWidget *dialog) {
//         ModalDriver::pressKey(dialog, Qt::Key_Escape);
//     });
//     const int result = dialog.exec();
//
// The action runs once, on the first modal widget that appears after the call and is not the
// one that was already active then (so an action may open a nested dialog after scheduling
// the next action), as soon as that widget is the active window, or a second after it
// appeared if it never becomes it. Without such a widget within about five seconds the action
// is dropped with a warning; an action must leave the dialog closed, or the test waits for it
// for ever.
// Assertions belong after the dialog has closed: note what is seen, then check it.

#include <QString>
#include <QtGlobal>
#include <functional>

class QWidget;

namespace ModalDriver {

void whenModal(std::function<void(QWidget *)> action, int timeoutMs = 5000);

// Presses and releases key on the widget that has the focus in window (on window itself when
// none has).
void pressKey(QWidget *window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Types text into the focused widget of window, one key at a time.
void typeText(QWidget *window, const QString &text);
// Clicks the visible button of window whose caption, without "&", is text; false when there
// is none.
bool clickButton(QWidget *window, const QString &text);
// Acts on window step by step; the steps are separated by blanks: a key as QKeySequence
// writes it ("Return", "Shift+Return", "Esc", "Tab"), "click:Caption" clicks that button,
// "close" closes window as its close box does.
void perform(QWidget *window, const QString &steps);
// The text of a message box; empty for any other widget.
QString messageBoxText(QWidget *widget);

} // namespace ModalDriver
