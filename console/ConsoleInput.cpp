// SPDX-License-Identifier: GPL-3.0-or-later
// The headless program's standard input: lines read without ever making the program wait.
#include "console/ConsoleInput.h"
#include "core/HandlerGuard.h"

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <utility>

namespace {
constexpr size_t ReadChunk = 4096;
// One notification reads at most this much, so that a flood on standard input cannot hold up
// the chat; the rest comes with the next notification.
constexpr int ReadsPerNotification = 16;

// Whether a read would return at once. The descriptor itself stays blocking: a terminal's
// standard input usually shares its flags with standard output, whose writes must not start
// failing because the input was made non-blocking.
bool readableNow(int descriptor)
{
    pollfd watched{descriptor, POLLIN, 0};
    int ready;
    do
        ready = ::poll(&watched, 1, 0);
    while (ready < 0 && errno == EINTR);
    return ready > 0;
}
} // namespace

ConsoleInput::ConsoleInput(int descriptor, QObject *parent)
    : QObject(parent), FDescriptor(descriptor)
{
    // A server started in the background of a shell must not be stopped for reading its
    // terminal: the read fails instead, and the input ends there.
    if (::isatty(descriptor))
        std::signal(SIGTTIN, SIG_IGN);
    const int flags = ::fcntl(descriptor, F_GETFL);
    if (flags < 0 || (flags & O_ACCMODE) == O_WRONLY)
        return;
    FNotifier = new QSocketNotifier(descriptor, QSocketNotifier::Read, this);
    connect(FNotifier, &QSocketNotifier::activated, this, [this] { readable(); });
}

ConsoleInput::~ConsoleInput()
{
    stop();
}

void ConsoleInput::stop()
{
    if (!FNotifier)
        return;
    FNotifier->setEnabled(false);
    FNotifier->deleteLater();
    FNotifier = nullptr;
}

void ConsoleInput::readable()
{
    char buffer[ReadChunk];
    for (int i = 0; i < ReadsPerNotification && FNotifier && readableNow(FDescriptor); ++i) {
        const ssize_t got = ::read(FDescriptor, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        if (got <= 0) {
            // The end of the input: a last line without a line break still counts.
            stop();
            if (!FPending.isEmpty() && !FDropping)
                takeLine(std::exchange(FPending, {}));
            return;
        }
        FPending.append(buffer, got);
        qsizetype lineEnd;
        while (FNotifier && (lineEnd = FPending.indexOf('\n')) >= 0) {
            QByteArray line = FPending.left(lineEnd);
            FPending.remove(0, lineEnd + 1);
            if (!std::exchange(FDropping, false))
                takeLine(std::move(line));
        }
        if (FPending.size() > MaxLineBytes) {
            if (!FDropping)
                takeLine(FPending.left(MaxLineBytes));
            FDropping = true;
            FPending.clear();
        }
    }
}

void ConsoleInput::takeLine(QByteArray line)
{
    if (line.endsWith('\r'))
        line.chop(1);
    if (line.size() > MaxLineBytes)
        line.truncate(MaxLineBytes);
    const auto handler = onLine;
    if (handler)
        runHandler([&] { handler(line); });
}
