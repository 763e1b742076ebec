// The wire protocol's constants and the relay line.
#pragma once

#include <QByteArray>
#include <QString>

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
