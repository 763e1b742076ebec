// SPDX-License-Identifier: GPL-3.0-or-later
// What a line that a client got from the server says: each relayed line read on its own.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The length of the relay or server line's head that begins at the position (the origin
// letter, a blank, the endpoint text with or without port, " (muted)" where the server marks
// it, a colon and a blank), or 0 where none begins there.
qsizetype relayPrefixLength(QByteArrayView bytes, qsizetype at);
// Where the last relayed line of the bytes begins: at its last relay head, or at their start.
qsizetype lastRelayLineStart(QByteArrayView bytes);

// The text of what the server sent as one line of the read area. Lines that one read glued
// together may come in different encodings; each relayed line, from its head to the next,
// is read on its own by the wire's rule (fromWire).
QString receivedText(QByteArrayView bytes);
// The same as a text box shows it: each CR LF becomes the box's own line break.
QString receivedTextLines(QByteArrayView bytes);
