// SPDX-License-Identifier: GPL-3.0-or-later
// The lesson's transcript: a file per lesson, fed line by line by the console log.
#pragma once

#include "console/SenderBudget.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

// What one lesson's transcript keeps.
struct TranscriptBounds
{
    // 1 MiB is some 40 times what the busiest student writes by hand in a double lesson
    // (300 characters a minute for 90 minutes is 27 kB) and leaves room for pasted
    // programs; a class of 30 that each used it up would still write only 30 MiB.
    qint64 fullBytesPerSender = 1024 * 1024;
    // Enough to tell what a line was; with the note, a short line stays under 300 bytes.
    int shortCharacters = 200;
    // Only against the disk filling up: far above any lesson, also one in which several
    // students flood all the time and every message of theirs is kept short.
    qint64 maxBytes = qint64(1024) * 1024 * 1024;
};

// One lesson's lines in a file of its own, named after the time the lesson began
// (2026-12-16_09-45-03.txt; another lesson begun in the same second gets _2, _3, ...; nothing
// is ever overwritten). While it records, it is the console log's second keeper: it gets every
// line the console gets, whether the console is on or not. The file is made with the first
// line; each line (or message) reaches the file in a write of its own as it comes, so a crash loses
// nothing written before it. Making the file also prunes the folder to its newest lessons.
//
// A student's lines are kept in full up to a budget per student and lesson, and short after
// it (SenderBudget); joins, leaves, the teacher's lines and errors are always kept whole.
//
// The chat never waits for the disk beyond one small local write: a file that cannot be made,
// a failed write or a transcript grown past its safety bound ends the transcript for this
// lesson, without retries, and onStopped says so once.
class LessonTranscript
{
public:
    static constexpr int KeptLessons = 200;
    using Bounds = TranscriptBounds;

    explicit LessonTranscript(const Bounds &bounds = Bounds());
    ~LessonTranscript();
    LessonTranscript(const LessonTranscript &) = delete;
    LessonTranscript &operator=(const LessonTranscript &) = delete;

    // Begins recording a lesson begun now into the folder (made if missing with the file).
    // A lesson still recording is stopped first.
    void record(const QString &folder, const QDateTime &began = QDateTime::currentDateTime());
    // Writes the line and a line break in UTF-8; the first line makes the file. Always kept.
    void writeLine(const QString &line);
    // The lines of one text, each after the time stamp; a sender's (a student's host address)
    // are kept in full while the sender's budget lasts, else as one short line. Without a
    // sender they are the server's own lines and always kept.
    void writeLines(const QString &stamp, const QStringList &lines, const QString &sender);
    const Bounds &bounds() const { return FBounds; }
    // Closes the file; nothing more is written.
    void stop();

    bool recording() const { return FState == State::Waiting || FState == State::Open; }
    // The lesson's file once made; empty before.
    const QString &filePath() const { return FFilePath; }
    // Called once when the transcript ends by itself, with a line for the status bar and the
    // console that says why. It may write to the console: the transcript is stopped by then.
    std::function<void(const QString &reason)> onStopped;

private:
    enum class State
    {
        Idle,
        Waiting,
        Open,
        Stopped
    };
    bool makeFile();
    bool writeBytes(const QByteArray &bytes);
    void fail(const QString &reason);

    Bounds FBounds;
    SenderBudget FBudget;
    State FState = State::Idle;
    QString FFolder;
    QDateTime FBegan;
    QString FFilePath;
    int FDescriptor = -1;
    qint64 FWritten = 0;
};

// The file name of a lesson begun at that local time: copy 1 is the plain name, a later copy n
// in the same second gets "_n".
QString transcriptFileName(const QDateTime &began, int copy = 1);
// Removes the oldest transcripts in the folder beyond the newest keep, in the order their
// names give; files and folders of other names stay.
void pruneTranscripts(const QString &folder, int keep);
