// SPDX-License-Identifier: GPL-3.0-or-later
// Test support: the frame of a test class whose every test function gets a fresh main window.
#include "tests/support/chatwindow/WindowTest.h"

WindowTest::WindowTest(ProgramKind kind, QString programName)
    : FKind(kind), FProgramName(std::move(programName))
{}

void WindowTest::init()
{
    FStarted = std::make_unique<StartedWindow>(FKind, FProgramName);
    prepare();
}

void WindowTest::cleanup()
{
    finish();
    FStarted.reset();
}
