// SPDX-License-Identifier: GPL-3.0-or-later
// A line of the read area as the console and a lesson transcript show it.
#include "protocol/ConsoleLines.h"
#include "core/VisibleText.h"
#include "protocol/ReceivedText.h"

#include <QRegularExpression>

namespace {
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
    // The head is ASCII, the same in either encoding of the text.
    const QString prefix = QString::fromLatin1(line.first(relayPrefixLength(line, 0)));
    if (prefix.isEmpty())
        return {visibleText(text)};
    QStringList shown;
    for (const QString &part : textLines(text)) {
        const QString body = part.startsWith(prefix) ? part.mid(prefix.size()) : part;
        shown.append(visibleText(prefix + squeezedBlanks(body)));
    }
    return shown;
}
