// The headless program's log on standard output: one time-stamped line per event.
#include "platform/ConsoleLog.h"
#include "platform/ConsoleOutput.h"

#include <QStringList>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {
// Lines still waiting for a stopped reader get this long at the program's end.
constexpr int FinalDrainMs = 1000;

ConsoleOutput *output = nullptr;
QtMessageHandler qtDefaultHandler = nullptr;

// Qt says these of a program without a display or runtime folder; they tell the teacher
// nothing and would drown the lesson's lines.
const char *const HarmlessQtMessages[] = {
    "QStandardPaths: XDG_RUNTIME_DIR not set",
    "QStandardPaths: runtime directory",
    "This plugin does not support propagateSizeHints()",
    "This plugin does not support raise()",
    "This plugin does not support grabbing the keyboard",
};

void quietHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtDebugMsg || type == QtInfoMsg || type == QtWarningMsg) {
        for (const char *harmless : HarmlessQtMessages) {
            if (message.startsWith(QLatin1String(harmless)))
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

void consoleLog(const QString &text)
{
    if (!consoleLogEnabled())
        return;
    for (const QString &line : text.split(QLatin1Char('\n')))
        output->writeLine(line);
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
