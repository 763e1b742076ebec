// TColor, the settings' colour form, and its conversion to and from QColor.
#pragma once

#include <QColor>
#include <QtGlobal>

// A colour in the form the settings keep it: 0x00BBGGRR for RGB colours; a non-zero highest
// byte marks a system colour (0x800000nn is system colour number nn).
using TColor = quint32;

// RGB colours convert one to one. System colours take the application palette's colour of
// the matching role: button face (15) Button, window (5) Base, window text (8) Text, and so
// on for the other numbers up to 30; unknown numbers and other highest bytes give grey.
QColor colorFromTColor(TColor color);
// Always a plain RGB value; the alpha channel is dropped.
TColor tColorFromColor(const QColor &color);
