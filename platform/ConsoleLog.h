// The headless program's log on standard output: one time-stamped line per event.
#pragma once

#include <QString>

// Off until switched on. Each line starts with the local time and is flushed at once, so that
// a transcript taken with tee survives a kill. A standard output that can no longer be written
// (a closed pipe) ends the log, never the program.
void setConsoleLogEnabled(bool on);
bool consoleLogEnabled();
// Writes "HH:MM:SS text" when the log is on; the text's own line breaks each begin a line.
void consoleLog(const QString &text);

// Routes Qt's own messages: the known harmless ones of a program without a display are
// dropped, every other warning still goes to standard error.
void installQuietQtMessages();
