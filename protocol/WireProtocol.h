// The chat protocol's bytes: markers, relay lines, the client-list message, the typed line.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The chat's TCP port, the same at both ends.
constexpr quint16 ChatPort = 1024;

// Page markers, indexed by the page flag; each is as long as PageMarkerLength.
inline const QByteArray PageMarkers[2] = {QByteArrayLiteral("#EchoOfOf"),
                                          QByteArrayLiteral("#EchoEcho")};
constexpr int PageMarkerLength = 9;
// Starts the client-list message; the comma text follows directly.
inline const QByteArray CommListMarker = QByteArrayLiteral("#CommList");
// A line taken from the write area is cut to this many characters.
constexpr int MaxLineLength = 4096;

// Origin letters of relay lines.
constexpr char ServerLineLetter = 'S';
constexpr char RelayedLineLetter = 'C';
constexpr char EchoLineLetter = 'E';

// "%1s %s: %s": the origin letter, a blank, the endpoint text, a colon, a blank, the text.
QByteArray relayLine(char letter, const QString &endpointText, const QByteArray &text);

// "#CommList" directly followed by the comma text of the entries.
QByteArray clientListMessage(const QList<QByteArray> &entries);

// The line that Enter sends from a write area holding text: its last line, where a line break
// at the very end begins no further line, in the ANSI code page, cut to MaxLineLength.
QByteArray typedLine(const QString &text);
