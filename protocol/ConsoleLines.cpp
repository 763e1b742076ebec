// A line of the read area as the console and a lesson transcript show it.
#include "protocol/ConsoleLines.h"
#include "platform/Ansi.h"
#include "platform/VisibleText.h"

#include <QRegularExpression>

namespace {
// The head of a relay or server line: the origin letter, a blank, the endpoint text with or
// without port, a colon and a blank.
QString senderPrefix(const QString &line)
{
    static const QRegularExpression prefix(
        QStringLiteral("^[CES] \\d{3}\\.\\d{3}\\.\\d{3}\\.\\d{3}(/\\d{5})?: "));
    return prefix.match(line).captured(0);
}

// The text's lines, split at CR LF, a lone LF and a lone CR.
QStringList textLines(const QString &text)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    return text.split(lineBreak);
}
} // namespace

QStringList consoleLines(const QByteArray &line)
{
    const QString text = fromAnsi(line);
    const QString prefix = senderPrefix(text);
    if (prefix.isEmpty())
        return {visibleText(text)};
    QStringList shown;
    for (const QString &part : textLines(text))
        shown.append(visibleText(part.startsWith(prefix) ? part : prefix + part));
    return shown;
}
