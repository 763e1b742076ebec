// SPDX-License-Identifier: GPL-3.0-or-later
// The command line of the three programs: --help, --version, and Qt's own options passed on.
#pragma once

#include "settings/ProgramKind.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// What the command line asks for: to run the program, or an answer and an exit code.
struct CommandLineAnswer
{
    bool run = true;
    int exitCode = 0;
    QString standardOutput;
    QString standardError;
};

// Reads the arguments (the program file as given first) without any application object, so
// --help and --version work where no display is. Qt's own options, such as -platform, -display
// and -style, are left for the application object to take.
CommandLineAnswer answerCommandLine(const QStringList &arguments, ProgramKind kind);

// Where the program's windows go when it starts.
enum class DisplayChoice
{
    // A display is there, or a platform was asked for (-platform, QT_QPA_PLATFORM).
    AsAsked,
    // The server with no display and nothing asked for, or the offscreen platform asked for:
    // it runs without any window, its lesson on the console.
    Headless,
    // No display and nothing asked for: a program with windows cannot run.
    NoDisplay
};
DisplayChoice chooseDisplay(const QStringList &arguments, const QProcessEnvironment &environment,
                            ProgramKind kind);
// The one line a program with windows says when it has no display.
QString noDisplayText(const QString &program);
