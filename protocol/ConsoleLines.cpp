// SPDX-License-Identifier: GPL-3.0-or-later
// A line of the read area as the console and a lesson transcript show it.
#include "protocol/ConsoleLines.h"
#include "core/VisibleText.h"
#include "protocol/ReceivedText.h"

#include <QRegularExpression>

namespace {
// The head of a relay or server line: the origin letter, a blank, the endpoint text with or
// without port, a colon and a blank.
QString senderPrefix(const QString &line)
{
    static const QRegularExpression prefix(
        QStringLiteral("^[CES] \\d{3}\\.\\d{3}\\.\\d{3}\\.\\d{3}(/\\d{5})?( \\(muted\\))?: "));
    return prefix.match(line).captured(0);
}

// The text's lines, split at CR LF, a lone LF and a lone CR.
QStringList textLines(const QString &text)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    return text.split(lineBreak);
}
} // namespace

QString squeezedBlanks(const QString &text)
{
    // Blanks enough to fill a terminal's row would let the rest of a line pass for a row of its
    // own; the console says how many there were.
    static const QRegularExpression longRun(QStringLiteral(" {%1,}").arg(LongestBlankRun + 1));
    QString squeezed = text;
    qsizetype from = 0;
    QRegularExpressionMatch run;
    while ((run = longRun.match(squeezed, from)).hasMatch()) {
        const QString said = QStringLiteral(" (%1 blanks) ").arg(run.capturedLength());
        squeezed.replace(run.capturedStart(), run.capturedLength(), said);
        from = run.capturedStart() + said.size();
    }
    return squeezed;
}

QStringList consoleLines(const QByteArray &line)
{
    const QString text = receivedText(line);
    const QString prefix = senderPrefix(text);
    if (prefix.isEmpty())
        return {visibleText(text)};
    QStringList shown;
    for (const QString &part : textLines(text)) {
        const QString body = part.startsWith(prefix) ? part.mid(prefix.size()) : part;
        shown.append(visibleText(prefix + squeezedBlanks(body)));
    }
    return shown;
}
