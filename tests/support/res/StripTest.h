// SPDX-License-Identifier: GPL-3.0-or-later
// Test support: the frame of a test class whose windows draw from the animation strip.
#pragma once

#include <QObject>

// The animation strip is loaded for the whole test class, as the program loads it before its
// first window.
class StripTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
};
