// SPDX-License-Identifier: GPL-3.0-or-later
// Windows-1252 text: bytes to what a widget shows and back.
#pragma once

#include <QByteArray>
#include <QString>

// Text shown in widgets becomes bytes of the ANSI code page (Windows-1252) only where it is
// sent or stored, and bytes become text only where a widget shows them; every byte survives.
QString fromAnsi(const QByteArray &bytes);
QByteArray toAnsi(const QString &text);
// True when the code page holds every character of the text.
bool holdsAnsi(const QString &text);
// Bytes as a text box shows them: each CR LF becomes the box's own line break.
QString fromAnsiLines(const QByteArray &bytes);
