// SPDX-License-Identifier: GPL-3.0-or-later
// The headless program's log on standard output: one time-stamped line per event.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// Off until switched on (after the application object exists). Each line starts with the local
// time and goes out at once when the reader takes it, so that a transcript taken with tee
// survives a kill; a reader that stops never stops the program (ConsoleOutput). A standard
// output that can no longer be written (a closed pipe) ends the log, never the program.
void setConsoleLogEnabled(bool on);
bool consoleLogEnabled();
// Writes "HH:MM:SS text" when the log is on; the text's own line breaks each begin a line, so
// text from outside goes through the protocol's consoleLines or visibleText first.
void consoleLog(const QString &text);
// One message of a student (the sender, a host address), in the lines the console shows for it
// (the protocol's consoleLines): the console writes them all, a keeper of the lesson gets them
// as one message of that sender and may keep them shortened.
void consoleLogFrom(const QString &sender, const QStringList &lines);
// Somebody takes the log's lines: the console is on, or a lesson transcript is kept. Where
// nobody does, a caller can spare itself preparing them.
bool consoleLogInUse();
// Gives lines still waiting a short while to go out, then switches the log off.
void endConsoleLog();

// The lines that consoleLog writes for the text, each "HH:MM:SS line" with the control
// characters of the text made visible (TAB stays): what a terminal or file may receive.
QStringList stampedConsoleLines(const QString &text);

// A second keeper of the lesson, such as the server's transcript: it gets every line that
// consoleLog makes, whether the console is on or not, after the console has written it: the
// lines of one text or message together, with their time stamp ("HH:MM:SS") and their sender
// (empty for the server's own lines). An empty function ends it.
using LessonLineSink =
    std::function<void(const QString &stamp, const QStringList &lines, const QString &sender)>;
void setLessonLineSink(LessonLineSink sink);

// Routes Qt's own messages: those a browser peer can make Qt's HTTP server say at will are
// dropped, every other warning still goes to standard error.
void installQuietQtMessages();
