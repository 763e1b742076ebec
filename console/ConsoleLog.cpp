// SPDX-License-Identifier: GPL-3.0-or-later
// The headless program's log on standard output: one time-stamped line per event.
#include "console/ConsoleLog.h"
#include "console/ConsoleOutput.h"
#include "core/VisibleText.h"

#include <QStringList>
#include <QTime>
#include <csignal>
#include <cstdio>
#include <unistd.h>
#include <utility>

namespace {
// Lines still waiting for a stopped reader get this long at the program's end.
constexpr int FinalDrainMs = 1000;

ConsoleOutput *output = nullptr;
QtMessageHandler qtDefaultHandler = nullptr;

// The second keeper of the lesson's lines, when there is one.
LessonLineSink &lessonSink()
{
    static LessonLineSink sink;
    return sink;
}

// Qt's HTTP server says these of a browser peer that leaves in the middle of a request, or sends
// one we do not serve: a peer must not be able to write to the server's standard error at will.
const char *const PeerCausedQtMessages[] = {
    "QIODevice::read (QTcpSocket): device not open",
    "QIODevice::peek (QTcpSocket): device not open",
    "WebSocket received but no slots connected",
};

void quietHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtDebugMsg || type == QtInfoMsg || type == QtWarningMsg) {
        for (const char *peerCaused : PeerCausedQtMessages) {
            if (message.startsWith(QLatin1String(peerCaused)))
                return;
        }
    }
    if (qtDefaultHandler)
        qtDefaultHandler(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}
} // namespace

void setConsoleLogEnabled(bool on)
{
    if (on == consoleLogEnabled())
        return;
    if (!on) {
        delete std::exchange(output, nullptr);
        return;
    }
    // A closed console must not end the server: writes then fail with EPIPE instead.
    std::signal(SIGPIPE, SIG_IGN);
    std::fflush(stdout);
    output = new ConsoleOutput(STDOUT_FILENO);
}

bool consoleLogEnabled()
{
    return output && output->isOpen();
}

namespace {
// The lines of a text, each with its control characters made visible; one that ends with a line
// break ends its last line there, and begins no empty one.
QStringList visibleLinesOf(const QString &text)
{
    QStringView body(text);
    if (body.endsWith(QLatin1Char('\n')))
        body.chop(1);
    QStringList lines;
    for (const QStringView line : body.split(QLatin1Char('\n')))
        lines.append(visibleText(line));
    return lines;
}

QString timeStamp()
{
    return QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
}
} // namespace

bool consoleLogInUse()
{
    return consoleLogEnabled() || lessonSink();
}

namespace {
void logLines(const QStringList &lines, const QString &sender)
{
    if (consoleLogEnabled()) {
        for (const QString &line : lines)
            output->writeLine(line);
    }
    // A copy: the sink may end itself, and what it says then comes after this text.
    if (const auto sink = lessonSink())
        sink(timeStamp(), lines, sender);
}
} // namespace

void consoleLog(const QString &text)
{
    if (consoleLogInUse())
        logLines(visibleLinesOf(text), QString());
}

void consoleLogFrom(const QString &sender, const QStringList &lines)
{
    if (!consoleLogInUse())
        return;
    QStringList shown;
    shown.reserve(lines.size());
    for (const QString &line : lines)
        shown.append(visibleLinesOf(line));
    logLines(shown, sender);
}

QStringList stampedConsoleLines(const QString &text)
{
    const QString stamp = timeStamp();
    QStringList lines = visibleLinesOf(text);
    for (QString &line : lines)
        line.prepend(stamp + QLatin1Char(' '));
    return lines;
}

void setLessonLineSink(LessonLineSink sink)
{
    lessonSink() = std::move(sink);
}

void endConsoleLog()
{
    if (output)
        output->drain(FinalDrainMs);
    setConsoleLogEnabled(false);
}

void installQuietQtMessages()
{
    qtDefaultHandler = qInstallMessageHandler(quietHandler);
}
