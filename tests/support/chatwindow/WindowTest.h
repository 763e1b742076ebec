// SPDX-License-Identifier: GPL-3.0-or-later
// Test support: the frame of a test class whose every test function gets a fresh main window.
#pragma once

#include "tests/support/chatwindow/ChatWindowFixture.h"
#include "tests/support/res/StripTest.h"

#include <QObject>
#include <memory>

// Every test function of a class derived from this one runs with a main window of one kind,
// started as the program entry starts it from a folder of its own, with every box it shows
// recorded; the window goes after the test function.
class WindowTest : public StripTest
{
    Q_OBJECT

public:
    WindowTest(ProgramKind kind, QString programName);

protected:
    TFoChat *window() const { return FStarted->window.get(); }
    BoxRecorder &boxes() const { return FStarted->boxes; }
    // Runs once the window has started, before each test function; a failed check in it skips
    // the test function.
    virtual void prepare() {}
    // Runs after each test function, before the window goes.
    virtual void finish() {}

private slots:
    void init();
    void cleanup();

private:
    ProgramKind FKind;
    QString FProgramName;
    std::unique_ptr<StartedWindow> FStarted;
};
