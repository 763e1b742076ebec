// The wire protocol's constants and the relay line.
#include "net/WireProtocol.h"

QByteArray relayLine(char letter, const QString &endpointText, const QByteArray &text)
{
    const QByteArray endpoint = endpointText.toLatin1();
    QByteArray line;
    line.reserve(endpoint.size() + text.size() + 4);
    line.append(letter).append(' ').append(endpoint).append(": ").append(text);
    return line;
}
