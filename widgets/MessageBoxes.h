// SPDX-License-Identifier: GPL-3.0-or-later
// The error box and the program's message boxes.
#pragma once

#include <QPoint>
#include <QString>
#include <functional>

class QWidget;

// The program's boxes: the error box (error icon) and its own message boxes (no icon). Both
// have one OK button and the application title as caption, and are modal.
enum class BoxKind
{
    Error,
    Message
};

// The error box for an exception's message: a full stop is added when the last character
// sorts after ".".
void showErrorBox(const QString &message);

// A message box whose top-left corner is at topLeft in screen coordinates; a negative
// coordinate centres the box on the screen along that axis.
void showMessageBoxAt(const QString &text, QPoint topLeft);
// A message box centred on the given window.
void showMessageBoxCentred(const QString &text, QWidget *window);

// Where nobody can answer a box (Qt's offscreen platform, or once the program is ending), a
// box is written to standard error and counts as confirmed at once. Tests can switch this.
bool boxesAnswerThemselves();
void setBoxesAnswerThemselves(bool on);
void resetBoxesAnswerThemselves();
// Called for every box before it is shown, with its kind and text; for tests.
void setBoxObserver(std::function<void(BoxKind, const QString &)> observer);
