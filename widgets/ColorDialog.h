// SPDX-License-Identifier: GPL-3.0-or-later
// The colour picker with custom colours of its own.
#pragma once

#include "widgets/Colors.h"

#include <QColor>
#include <QObject>

class QWidget;

// The system's colour picker in its basic form. It opens with the colour it holds and keeps
// the colour the user confirms; its custom colours belong to this object and last as long as
// it does (they start white).
class ColorDialog : public QObject
{
    Q_OBJECT
public:
    explicit ColorDialog(QObject *owner = nullptr);

    TColor color() const { return FColor; }
    void setColor(TColor color) { FColor = color; }
    // Runs the picker modally over the owner's window; true when the user confirmed a colour.
    bool execute();

private:
    static constexpr int CustomCount = 16;

    TColor FColor = 0;
    QColor FCustomColors[CustomCount];
};
