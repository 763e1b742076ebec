// The headless program's log on standard output: one time-stamped line per event.
#include "platform/ConsoleLog.h"

#include <QDateTime>
#include <csignal>
#include <cstdio>
#include <utility>

namespace {
bool enabled = false;
QtMessageHandler qtDefaultHandler = nullptr;

std::function<void(const QString &)> &lessonSink()
{
    static std::function<void(const QString &)> sink;
    return sink;
}

// A control character from the chat must not act in the teacher's terminal or reach a file
// raw: it is written as \xHH. C1 controls come from the undefined bytes of Windows-1252.
QString visibleControls(const QString &line)
{
    QString shown;
    shown.reserve(line.size());
    for (const QChar c : line) {
        const char16_t code = c.unicode();
        if ((code < 0x20 && code != u'\t') || (code >= 0x7F && code <= 0x9F))
            shown += QStringLiteral("\\x") +
                     QStringLiteral("%1").arg(int(code), 2, 16, QLatin1Char('0')).toUpper();
        else
            shown += c;
    }
    return shown;
}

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

QStringList consoleLines(const QString &text)
{
    const QString stamp = QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
    QStringList lines;
    for (const QString &line : text.split(QLatin1Char('\n')))
        lines.append(stamp + QLatin1Char(' ') + visibleControls(line));
    return lines;
}

void setLessonLineSink(std::function<void(const QString &line)> sink)
{
    lessonSink() = std::move(sink);
}

void consoleLog(const QString &text)
{
    if (!enabled && !lessonSink())
        return;
    const QStringList lines = consoleLines(text);
    if (enabled) {
        QByteArray bytes;
        for (const QString &line : lines)
            bytes += (line + QLatin1Char('\n')).toLocal8Bit();
        if (std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) !=
                size_t(bytes.size()) ||
            std::fflush(stdout) != 0)
            enabled = false;
    }
    // A copy: the sink may end itself, and what it says then comes after this text.
    if (const auto sink = lessonSink()) {
        for (const QString &line : lines)
            sink(line);
    }
}

void installQuietQtMessages()
{
    qtDefaultHandler = qInstallMessageHandler(quietHandler);
}
