// SPDX-License-Identifier: GPL-3.0-or-later
// A console that never makes the program wait: lines queue and go out when the reader takes them.
#include "console/ConsoleOutput.h"

#include <QDeadlineTimer>
#include <QSocketNotifier>
#include <QTime>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The kind of file behind a descriptor (its S_IFMT bits); 0 when that cannot be told.
mode_t fileType(int descriptor)
{
    struct stat status = {};
    return ::fstat(descriptor, &status) == 0 ? (status.st_mode & S_IFMT) : 0;
}

// A terminal or a pipe keeps a writer waiting when its reader stops.
bool mayBlock(int descriptor)
{
    return fileType(descriptor) == S_IFIFO || ::isatty(descriptor);
}

// The terminal or pipe opened once more, non-blocking: a new open file description, so the
// terminal that the shell shares keeps blocking for the shell. -1 when that is not possible.
int ownNonBlocking(int descriptor)
{
    if (!mayBlock(descriptor))
        return -1;
    const QByteArray path = "/proc/self/fd/" + QByteArray::number(descriptor);
    return ::open(path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
}

bool wouldBlock(int code)
{
    return code == EAGAIN || code == EWOULDBLOCK;
}

// The terminal's width in columns; 0 when the descriptor is no terminal.
int terminalWidth(int descriptor)
{
    winsize size{};
    return ::isatty(descriptor) && ::ioctl(descriptor, TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
}

// A time stamp and its blank: what every console line begins with, and continuation rows never.
constexpr int StampWidth = 9;
// A terminal narrower than this is written without our own rows.
constexpr int NarrowestWrapped = 2 * StampWidth;
} // namespace

ConsoleOutput::ConsoleOutput(int descriptor, QObject *parent)
    : QObject(parent), FDescriptor(descriptor), FOwnDescriptor(ownNonBlocking(descriptor)),
      FSocket(fileType(descriptor) == S_IFSOCK)
{
    // A regular file or /dev/null never keeps a writer waiting; a socket (the system journal)
    // is asked not to on every send. Without a folder /proc the shared description itself
    // becomes non-blocking until the end.
    if (FOwnDescriptor < 0 && mayBlock(FDescriptor)) {
        FRestoredFlags = ::fcntl(FDescriptor, F_GETFL);
        if (FRestoredFlags >= 0)
            ::fcntl(FDescriptor, F_SETFL, FRestoredFlags | O_NONBLOCK);
    }
    FWritable = new QSocketNotifier(target(), QSocketNotifier::Write, this);
    FWritable->setEnabled(false);
    connect(FWritable, &QSocketNotifier::activated, this, [this] { flush(); });
}

ConsoleOutput::~ConsoleOutput()
{
    if (FOwnDescriptor >= 0)
        ::close(FOwnDescriptor);
    if (FRestoredFlags >= 0)
        ::fcntl(FDescriptor, F_SETFL, FRestoredFlags);
}

QString ConsoleOutput::droppedLinesText(qint64 count)
{
    return count == 1 ? QStringLiteral("(1 line not shown: the console was not read)")
                      : QStringLiteral("(%1 lines not shown: the console was not read)").arg(count);
}

bool ConsoleOutput::fits(qsizetype bytes) const
{
    return queuedBytes() == 0 || queuedBytes() + bytes <= MaxQueuedBytes;
}

QStringList ConsoleOutput::terminalRows(const QString &line, int width)
{
    if (width < NarrowestWrapped || line.size() <= width)
        return {line};
    // Rows after the first are indented, so that however a student pads a line, no row of it
    // starts where a time stamp would: the terminal never wraps a row of ours by itself.
    QStringList rows{line.left(width)};
    const QString indent(StampWidth, QLatin1Char(' '));
    const qsizetype step = width - StampWidth;
    for (qsizetype at = width; at < line.size(); at += step)
        rows.append(indent + line.mid(at, step));
    return rows;
}

QByteArray ConsoleOutput::stamped(const QString &text) const
{
    const QString line = QTime::currentTime().toString(QStringLiteral("HH:mm:ss ")) + text;
    return (terminalRows(line, terminalWidth(FDescriptor)).join(QLatin1Char('\n')) +
            QLatin1Char('\n'))
        .toLocal8Bit();
}

bool ConsoleOutput::queueDroppedCount(qsizetype following)
{
    const QByteArray told = stamped(droppedLinesText(FDropped));
    if (!fits(told.size() + following))
        return false;
    FQueue += told;
    FDropped = 0;
    return true;
}

void ConsoleOutput::enqueue(const QString &text)
{
    const QByteArray line = stamped(text);
    // No line goes out behind a gap without the word about the gap before it.
    if ((FDropped > 0 && !queueDroppedCount(line.size())) || !fits(line.size())) {
        ++FDropped;
        return;
    }
    FQueue += line;
}

void ConsoleOutput::writeLine(const QString &text)
{
    if (!FOpen)
        return;
    enqueue(text);
    flush();
}

void ConsoleOutput::flush()
{
    while (FOpen && queuedBytes() > 0) {
        const char *bytes = FQueue.constData() + FSent;
        const size_t size = size_t(queuedBytes());
        const ssize_t written = FSocket ? ::send(target(), bytes, size, MSG_DONTWAIT | MSG_NOSIGNAL)
                                        : ::write(target(), bytes, size);
        if (written > 0) {
            FSent += written;
            continue;
        }
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0 && wouldBlock(errno)) {
            // What went out leaves the queue once it is more than what waits: moved seldom,
            // never kept long.
            if (FSent > queuedBytes()) {
                FQueue.remove(0, FSent);
                FSent = 0;
            }
            FWritable->setEnabled(true);
            return;
        }
        close();
        return;
    }
    FQueue.clear();
    FSent = 0;
    FWritable->setEnabled(false);
    // The reader has taken everything: it learns at once what it missed, not only with the
    // next line.
    if (FOpen && FDropped > 0 && queueDroppedCount(0))
        flush();
}

void ConsoleOutput::drain(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    flush();
    while (FOpen && queuedBytes() > 0 && !deadline.hasExpired()) {
        pollfd entry{target(), POLLOUT, 0};
        if (::poll(&entry, 1, int(qMax<qint64>(deadline.remainingTime(), 0))) <= 0)
            return;
        flush();
    }
}

void ConsoleOutput::close()
{
    FOpen = false;
    FQueue.clear();
    FSent = 0;
    FDropped = 0;
    FWritable->setEnabled(false);
}
