// A line of the read area as the console and a lesson transcript show it.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The lines that one line of the read area (a relay or server line, or whatever a server sent a
// client) becomes on a console, each to be written as a line of its own. A line break inside the
// text (CR LF, a lone LF, a lone CR) begins a new console line only behind the line's own sender
// prefix ("C 127.000.000.005: "), added where the text does not already begin with it, so no
// console line can pose as another sender or as one of the server's own lines. A line without a
// sender prefix stays one console line, its line breaks shown. Control characters are made
// visible (visibleText), and a run of more than LongestBlankRun blanks in the text is said
// rather than shown (squeezedBlanks).
QStringList consoleLines(const QByteArray &line);

// Blanks in a row that a console line shows as they are.
constexpr int LongestBlankRun = 8;
// The text with every longer run of blanks written as " (N blanks) ".
QString squeezedBlanks(const QString &text);
