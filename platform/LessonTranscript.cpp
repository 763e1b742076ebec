// The lesson's transcript: a file per lesson, fed line by line by the console log.
#include "platform/LessonTranscript.h"
#include "platform/ConsoleLog.h"
#include "platform/KeptLessons.h"
#include "platform/SystemError.h"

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

// Loops until every byte is out, since one write may take only part; a signal interruption
// retries, while an error or a zero-byte write returns false with errno left for the caller.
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

// Stopping detaches the console log's sink, so it never reaches a destroyed transcript.
LessonTranscript::~LessonTranscript()
{
    stop();
}

// Only releases any earlier file and sink and arms the new lesson; the file itself is made by the
// first line that arrives.
void LessonTranscript::record(const QString &folder, const QDateTime &began)
{
    stop();
    FFolder = folder;
    FBegan = began;
    FFilePath.clear();
    FWritten = 0;
    FState = State::Waiting;
    fed = this;
    // The sink goes through fed rather than capturing this, so stop can cut it off by clearing
    // fed.
    setLessonLineSink([](const QString &line) {
        if (fed)
            fed->writeLine(line);
    });
}

void LessonTranscript::writeLine(const QString &line)
{
    // A failed creation runs fail, which leaves the state Stopped, so later lines end at the next
    // check.
    if (FState == State::Waiting && !makeFile())
        return;
    if (FState != State::Open)
        return;
    const QByteArray bytes = (line + QLatin1Char('\n')).toUtf8();
    // A line that would cross the cap stops the transcript before any of it is written, so the
    // file never exceeds MaxTranscriptBytes.
    if (FWritten + bytes.size() > MaxTranscriptBytes) {
        fail(QStringLiteral("Lesson transcript stopped at %1 MiB: %2")
                 .arg(MaxTranscriptBytes / (1024 * 1024))
                 .arg(FFilePath));
        return;
    }
    if (!writeAll(FDescriptor, bytes)) {
        // Taken at once, before fail and the message text run other calls that may change errno.
        const int error = errno;
        fail(QStringLiteral("Lesson transcript stopped: cannot write %1 (%2)")
                 .arg(FFilePath, systemErrorText(error)));
        return;
    }
    FWritten += bytes.size();
}

void LessonTranscript::stop()
{
    if (fed == this) {
        fed = nullptr;
        setLessonLineSink({});
    }
    if (FDescriptor >= 0) {
        ::close(FDescriptor);
        FDescriptor = -1;
    }
    // A transcript never recorded stays Idle; any other ends as Stopped.
    if (FState != State::Idle)
        FState = State::Stopped;
}

bool LessonTranscript::makeFile()
{
    QDir().mkpath(FFolder);
    const QDir folder(FFolder);
    int error = 0;
    // O_EXCL makes the open fail with EEXIST when the name is taken, so a second lesson begun in
    // the same second gets stamp_2.txt, then stamp_3.txt; any other error ends the search.
    for (int copy = 1; copy <= MostCopiesInOneSecond; ++copy) {
        const QString path = folder.filePath(transcriptFileName(FBegan, copy));
        // The students' lines are the teacher's to share.
        FDescriptor = ::open(QFile::encodeName(path).constData(),
                             O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        error = errno;
        if (FDescriptor >= 0) {
            FFilePath = path;
            FState = State::Open;
            // Old transcripts are pruned only once a new file exists, keeping KeptLessons of them.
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
    // Called through a local copy, which stays valid even if the handler replaces onStopped.
    if (const auto stopped = onStopped)
        stopped(reason);
}

QString transcriptFileName(const QDateTime &began, int copy)
{
    const QString stamp = began.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
    // Copy 1 or less gives the bare stamp with .txt; copy 3 gives stamp_3.txt.
    return copy <= 1 ? stamp + QStringLiteral(".txt")
                     : QStringLiteral("%1_%2.txt").arg(stamp).arg(copy);
}

void pruneTranscripts(const QString &folder, int keep)
{
    const QList<KeptLesson> lessons = keptLessons(folder);
    QDir dir(folder);
    // Entries from index keep onward are removed, so the first keep of keptLessons' list remain; a
    // negative keep removes them all.
    for (qsizetype i = std::max(keep, 0); i < lessons.size(); ++i)
        dir.remove(lessons.at(i).fileName);
}
