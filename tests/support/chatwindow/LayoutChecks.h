// SPDX-License-Identifier: GPL-3.0-or-later
// Test support: where the main window's controls stand against its menu bar and client area.
#pragma once

#include <QStringList>
#include <QTest>

class TFoChat;

// The visible controls of the window that do not lie wholly inside the client area, the part
// of the window below the menu bar, each named with its place on the screen; empty when all
// lie inside. A control that its panels hide entirely (an empty panel's contents) is not
// looked at. The window must be shown.
QStringList misplacedControls(const TFoChat &window);

// Fails the running test function, naming what lies outside, unless every control is inside.
#define VERIFY_CONTROLS_INSIDE(window)                                                             \
    do {                                                                                           \
        const QStringList misplaced = misplacedControls(window);                                   \
        QVERIFY2(misplaced.isEmpty(), qPrintable(misplaced.join(QStringLiteral("; "))));           \
    } while (false)
