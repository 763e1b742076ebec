// SPDX-License-Identifier: GPL-3.0-or-later
// A console that never makes the program wait: lines queue and go out when the reader takes them.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

class QSocketNotifier;

// Writes time-stamped lines to a descriptor (a terminal, a pipe, a socket, a file) without ever
// blocking: what the reader does not take at once waits in a bounded queue and goes out when the
// descriptor is writable. A reader that stops (Ctrl+S in a terminal, a pager not scrolled, a
// stopped process behind a pipe) loses whole lines once the queue is full, not the program's
// time; when it reads again it is first told how many lines it missed. A descriptor that can no
// longer be written (a closed pipe) ends the output, never the program.
class ConsoleOutput : public QObject
{
    Q_OBJECT

public:
    // Bytes that may wait for the reader. A single line longer than this still goes out when
    // nothing else waits.
    static constexpr qsizetype MaxQueuedBytes = 1024 * 1024;

    // Writes to the descriptor, which it neither owns nor closes; a terminal or a pipe is written
    // through a non-blocking descriptor of its own, so that the one shared with other programs
    // (the shell's terminal) keeps its mode.
    explicit ConsoleOutput(int descriptor, QObject *parent = nullptr);
    ~ConsoleOutput() override;

    // Queues "HH:MM:SS text" and a line break and writes what the reader takes now; on a
    // terminal, a line wider than it goes out in rows of its width (terminalRows). The text
    // must hold no line break.
    void writeLine(const QString &text);
    // Writes what waits as far as the reader takes it within the time; for the program's end.
    void drain(int timeoutMs);

    // False once the descriptor could not be written.
    bool isOpen() const { return FOpen; }
    qsizetype queuedBytes() const { return FQueue.size() - FSent; }
    // Lines dropped since the reader was last told.
    qint64 droppedLines() const { return FDropped; }

    // What the reader is told when it reads again.
    static QString droppedLinesText(qint64 count);
    // A line as rows of a terminal this wide: the first as wide as the terminal, the others
    // indented by a time stamp's width. One row when it fits or the terminal is very narrow.
    static QStringList terminalRows(const QString &line, int width);

private:
    int target() const { return FOwnDescriptor >= 0 ? FOwnDescriptor : FDescriptor; }
    QByteArray stamped(const QString &text) const;
    bool fits(qsizetype bytes) const;
    // Queues the word about the dropped lines when it fits with so many bytes behind it.
    bool queueDroppedCount(qsizetype following);
    void enqueue(const QString &text);
    void flush();
    void close();

    int FDescriptor;
    // Our own non-blocking descriptor of the same terminal or pipe; -1 when writing FDescriptor.
    int FOwnDescriptor = -1;
    // The shared descriptor's flags, restored at the end; -1 when they were not changed.
    int FRestoredFlags = -1;
    bool FSocket = false;
    bool FOpen = true;
    QByteArray FQueue;
    qsizetype FSent = 0;
    qint64 FDropped = 0;
    QSocketNotifier *FWritable = nullptr;
};
