// SPDX-License-Identifier: GPL-3.0-or-later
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

// The three marker words; text that the server relays carries none of them (see relayText).
inline const QByteArray MarkerWords[3] = {PageMarkers[false], PageMarkers[true], CommListMarker};

// "%1s %s: %s": the origin letter, a blank, the endpoint text, a colon, a blank, the text as
// relayText makes it safe.
QByteArray relayLine(char letter, const QString &endpointText, const QByteArray &text);

// The text of a relay line as it travels behind its prefix (the letter, a blank, the endpoint
// text, a colon and a blank). Every line break (CR LF, a lone LF, a lone CR) is followed by the
// prefix again, so that each line shown begins with the true sender; a break at the very end
// too, which leaves an empty line that still names its sender. A marker word gets a blank
// after its "#", so that only the server's own markers read as markers. A text without line
// breaks and marker words is returned unchanged.
//
// The prefixes must not let a text of line breaks grow twentyfold on its way to every client:
// a text keeps MinLineBreaksKept line breaks, and more only while the prefixes added stay
// within its own size. A line break beyond that travels as a blank, so the lines join, still
// behind the true sender.
QByteArray relayText(const QByteArray &prefix, const QByteArray &text);
constexpr qsizetype MinLineBreaksKept = 64;

// "#CommList" directly followed by the comma text of the entries.
QByteArray clientListMessage(const QList<QByteArray> &entries);

// The line that Enter sends from a write area holding text: its last line, where a line break
// at the very end begins no further line, in the ANSI code page, cut to MaxLineLength.
QByteArray typedLine(const QString &text);
