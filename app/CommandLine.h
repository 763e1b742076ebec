// The command line of the three programs: --help, --version, and Qt's own options passed on.
#pragma once

#include "settings/ProgramKind.h"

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
