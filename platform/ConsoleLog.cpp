// The headless program's log on standard output: one time-stamped line per event.
#include "platform/ConsoleLog.h"

#include <QDateTime>
#include <QStringList>
#include <csignal>
#include <cstdio>

namespace {
bool enabled = false;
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
    if (on)
        // A closed console must not end the server: writes then fail with EPIPE instead.
        std::signal(SIGPIPE, SIG_IGN);
    enabled = on;
}

bool consoleLogEnabled()
{
    return enabled;
}

void consoleLog(const QString &text)
{
    if (!enabled)
        return;
    const QString stamp = QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
    QByteArray lines;
    // A text that ends with a line break ends its last line there, and begins no empty one.
    QStringView body(text);
    if (body.endsWith(QLatin1Char('\n')))
        body.chop(1);
    for (const QStringView line : body.split(QLatin1Char('\n')))
        lines += (stamp + QLatin1Char(' ') + line.toString() + QLatin1Char('\n')).toLocal8Bit();
    if (std::fwrite(lines.constData(), 1, size_t(lines.size()), stdout) != size_t(lines.size()) ||
        std::fflush(stdout) != 0)
        enabled = false;
}

void installQuietQtMessages()
{
    qtDefaultHandler = qInstallMessageHandler(quietHandler);
}
