// Windows-1252 text: bytes to what a widget shows and back.
#include "platform/Ansi.h"

#include <QStringDecoder>
#include <QStringEncoder>

QString fromAnsi(const QByteArray &bytes)
{
    QStringDecoder decoder("windows-1252");
    return decoder.decode(bytes);
}

QByteArray toAnsi(const QString &text)
{
    QStringEncoder encoder("windows-1252");
    return encoder.encode(text);
}

QString fromAnsiLines(const QByteArray &bytes)
{
    return fromAnsi(bytes).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}
