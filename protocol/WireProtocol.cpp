// The chat protocol's bytes: markers, relay lines, the client-list message, the typed line.
#include "protocol/WireProtocol.h"
#include "platform/Ansi.h"
#include "protocol/CommaText.h"

QByteArray relayLine(char letter, const QString &endpointText, const QByteArray &text)
{
    const QByteArray endpoint = endpointText.toLatin1();
    QByteArray line;
    line.reserve(endpoint.size() + text.size() + 4);
    line.append(letter).append(' ').append(endpoint).append(": ").append(text);
    return line;
}

QByteArray clientListMessage(const QList<QByteArray> &entries)
{
    return CommListMarker + writeCommaText(entries);
}

QByteArray typedLine(const QString &text)
{
    QStringView lines(text);
    if (lines.endsWith(QLatin1Char('\n')))
        lines.chop(1);
    return toAnsi(lines.mid(lines.lastIndexOf(QLatin1Char('\n')) + 1).toString())
        .left(MaxLineLength);
}
