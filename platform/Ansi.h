#pragma once

#include <QByteArray>
#include <QString>

// Text shown in widgets becomes bytes of the ANSI code page (Windows-1252) only where it is
// sent or stored, and bytes become text only where a widget shows them; every byte survives.
QString fromAnsi(const QByteArray &bytes);
QByteArray toAnsi(const QString &text);
