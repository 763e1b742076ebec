// What the teacher types on the headless server's console: a line to the class or a command.
#pragma once

#include "protocol/Moderation.h"

#include <QString>

// One line read from the console, understood.
struct ConsoleCommand
{
    enum class Kind
    {
        // Nothing to do: an empty line.
        None,
        // A line to every client, as Enter in the write area sends it.
        Say,
        List,
        Mute,
        Unmute,
        MuteAll,
        UnmuteAll,
        Kick,
        To,
        Help,
        // Not understood: problem says what.
        Wrong
    };
    Kind kind = Kind::None;
    ClientAddress address;
    // The line for Say and To, as typed.
    QString text;
    QString problem;
};

// Reads one console line (without its line break). A line that does not begin with "/" is a
// line to the class, and so is one that begins with "//", without its first "/"; a command is
// "/" and its word, then its arguments, separated by blanks.
ConsoleCommand readConsoleCommand(const QString &line);

// The commands in one line, for the greeting.
QString consoleCommandSummary();
// What /help prints: one line per command.
QString consoleHelpText();
