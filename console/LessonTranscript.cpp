// SPDX-License-Identifier: GPL-3.0-or-later
// The lesson's transcript: a file per lesson, fed line by line by the console log.
#include "console/LessonTranscript.h"
#include "console/ConsoleLog.h"
#include "core/SystemError.h"
#include "files/KeptLessons.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace {
// More starts than this in one second are not a lesson.
constexpr int MostCopiesInOneSecond = 1000;

// The transcript that the console log feeds now; one at a time.
LessonTranscript *fed = nullptr;

// Whole mebibytes are named as such and anything else in bytes: 1048576 gives "1 MiB", 1048577
// gives "1048577 bytes", 0 gives "0 bytes".
QString sizeText(qint64 bytes)
{
    constexpr qint64 MiB = 1024 * 1024;
    return bytes >= MiB && bytes % MiB == 0 ? QStringLiteral("%1 MiB").arg(bytes / MiB)
                                            : QStringLiteral("%1 bytes").arg(bytes);
}

// Loops until every byte is out, going on after a partial write and retrying on EINTR; any other
// failure or a write of zero bytes gives false.
bool writeAll(int descriptor, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written =
            ::write(descriptor, bytes.constData() + done, size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}
} // namespace

// A new transcript is Idle: it keeps nothing until record is called.
LessonTranscript::LessonTranscript(const Bounds &bounds)
    : FBounds(bounds), FBudget(bounds.fullBytesPerSender)
{}

LessonTranscript::~LessonTranscript()
{
    stop();
}

void LessonTranscript::record(const QString &folder, const QDateTime &began)
{
    // Closes the file of a lesson still recording and unhooks the sink if it fed it, before the
    // state is reset.
    stop();
    FFolder = folder;
    FBegan = began;
    FFilePath.clear();
    FWritten = 0;
    FBudget.clear();
    // Waiting: the file is made by the first line that arrives, not here.
    FState = State::Waiting;
    fed = this;
    // The sink goes through the file's pointer rather than holding this object, so stop can cut it
    // off; a later record of another transcript takes over both the pointer and the sink.
    setLessonLineSink([](const QString &stamp, const QStringList &lines, const QString &sender) {
        if (fed)
            fed->writeLines(stamp, lines, sender);
    });
}

void LessonTranscript::writeLine(const QString &line)
{
    writeBytes((line + QLatin1Char('\n')).toUtf8());
}

void LessonTranscript::writeLines(const QString &stamp, const QStringList &lines,
                                  const QString &sender)
{
    // Lines arriving while Idle or Stopped are dropped.
    if (!recording())
        return;
    const QString head = stamp + QLatin1Char(' ');
    // A spent sender's flood is not even turned into bytes.
    if (sender.isEmpty() || !FBudget.spent(sender)) {
        QByteArray bytes;
        for (const QString &line : lines)
            bytes += (head + line + QLatin1Char('\n')).toUtf8();
        if (sender.isEmpty()) {
            writeBytes(bytes);
            return;
        }
        // The charge is the UTF-8 size with stamps and line breaks: with the 1 MiB budget and
        // 1048000 bytes used, a 1000-byte message gives FirstShort, and each later one Short.
        switch (FBudget.charge(sender, bytes.size())) {
        case SenderBudget::Keep::Full:
            writeBytes(bytes);
            return;
        case SenderBudget::Keep::FirstShort:
            // The note is not charged to the sender and comes before the message's short line.
            writeLine(head + QStringLiteral("Lines from %1 are kept short from here on: they "
                                            "passed %2 in this lesson.")
                                 .arg(sender, sizeText(FBounds.fullBytesPerSender)));
            break;
        case SenderBudget::Keep::Short:
            break;
        }
    }
    // Reached for FirstShort, Short and spent senders: one short line, however many lines the
    // message had.
    writeLine(head + shortenedLines(lines, FBounds.shortCharacters));
}

bool LessonTranscript::writeBytes(const QByteArray &bytes)
{
    // If making the file fails, fail has already left the state Stopped, so this and every later
    // write returns false.
    if (FState == State::Waiting && !makeFile())
        return false;
    if (FState != State::Open)
        return false;
    // Checked before writing, so the file never passes maxBytes: a message that would cross it is
    // refused whole and the transcript ends.
    if (FWritten + bytes.size() > FBounds.maxBytes) {
        fail(QStringLiteral("Lesson transcript stopped at %1: %2")
                 .arg(sizeText(FBounds.maxBytes), FFilePath));
        return false;
    }
    if (!writeAll(FDescriptor, bytes)) {
        // Taken at once, as the close in fail's stop may change errno.
        const int error = errno;
        fail(QStringLiteral("Lesson transcript stopped: cannot write %1 (%2)")
                 .arg(FFilePath, systemErrorText(error)));
        return false;
    }
    FWritten += bytes.size();
    return true;
}

void LessonTranscript::stop()
{
    // Only the transcript being fed unhooks the sink, so stopping an older one never cuts off a
    // newer one.
    if (fed == this) {
        fed = nullptr;
        setLessonLineSink({});
    }
    if (FDescriptor >= 0) {
        ::close(FDescriptor);
        FDescriptor = -1;
    }
    // A transcript never started stays Idle; any other becomes Stopped until the next record.
    if (FState != State::Idle)
        FState = State::Stopped;
}

bool LessonTranscript::makeFile()
{
    // A folder that cannot be made shows up as the open failing.
    QDir().mkpath(FFolder);
    const QDir folder(FFolder);
    int error = 0;
    // O_EXCL never opens an existing file: EEXIST moves on to the next copy (_2, _3, … up to
    // _1000), any other error ends the attempts.
    for (int copy = 1; copy <= MostCopiesInOneSecond; ++copy) {
        const QString path = folder.filePath(transcriptFileName(FBegan, copy));
        // The students' lines are the teacher's to share.
        FDescriptor = ::open(QFile::encodeName(path).constData(),
                             O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        error = errno;
        if (FDescriptor >= 0) {
            FFilePath = path;
            FState = State::Open;
            // Pruning runs after the new file exists, so it is among the files that keptLessons
            // lists.
            pruneTranscripts(FFolder, KeptLessons);
            return true;
        }
        if (error != EEXIST)
            break;
    }
    fail(QStringLiteral("Lesson transcript off: cannot write %1 (%2)")
             .arg(folder.filePath(transcriptFileName(FBegan)), systemErrorText(error)));
    return false;
}

void LessonTranscript::fail(const QString &reason)
{
    stop();
    // A copy of the callback is called, so it may reassign onStopped while it runs; nothing is
    // called when none is set.
    if (const auto stopped = onStopped)
        stopped(reason);
}

QString transcriptFileName(const QDateTime &began, int copy)
{
    const QString stamp = began.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
    // Began 2026-12-16 09:45:03: copy 1 (or less) gives "2026-12-16_09-45-03.txt", copy 3 gives
    // "2026-12-16_09-45-03_3.txt".
    return copy <= 1 ? stamp + QStringLiteral(".txt")
                     : QStringLiteral("%1_%2.txt").arg(stamp).arg(copy);
}

void pruneTranscripts(const QString &folder, int keep)
{
    const QList<KeptLesson> lessons = keptLessons(folder);
    QDir dir(folder);
    // Keeps the first keep entries keptLessons gives and removes the rest; a negative keep removes
    // all, and a failed removal is ignored.
    for (qsizetype i = std::max(keep, 0); i < lessons.size(); ++i)
        dir.remove(lessons.at(i).fileName);
}
