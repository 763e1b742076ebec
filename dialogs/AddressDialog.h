// SPDX-License-Identifier: GPL-3.0-or-later
// The address input dialog, built at run time in dialog units.
#pragma once

#include "widgets/FormPosition.h"

#include <QSize>
#include <QString>

class QFontMetrics;
class QWidget;

// Asks for one line of text in a dialog built for the call, sized in dialog units of its font.
// On OK value becomes the text as typed and the result is true; otherwise value stays as it
// was. MainFormCenter centres the dialog on mainWindow, or on the active window when that is
// nullptr.
bool InputQueryPos(const QString &caption, const QString &prompt, QString &value,
                   FormPosition position, QWidget *mainWindow = nullptr);

// The average width of "A" to "Z" and "a" to "z" (remainder dropped) and the text height.
QSize AverageCharSize(const QFontMetrics &metrics);
