// SPDX-License-Identifier: GPL-3.0-or-later
// Chat text on the wire: Windows-1252 where the code page holds it, UTF-8 where it does not.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The bytes of a message: Windows-1252 when every character of the text is in the code page,
// byte for byte as ever; otherwise the whole message in UTF-8, so nothing a student writes in
// another script is lost.
QByteArray toWire(const QString &text);

// True when the bytes are valid UTF-8 (no overlong form, no surrogate, nothing beyond U+10FFFF)
// and hold a byte of 0x80 or above: such a message is read as UTF-8.
bool readsAsUtf8(QByteArrayView bytes);

// The text of one message as read: UTF-8 by readsAsUtf8, every other message Windows-1252.
QString fromWire(QByteArrayView bytes);

// The longest head of the text that holds at most the given number of characters; a character
// beyond the basic plane counts once and is never split.
QString firstCharacters(const QString &text, qsizetype count);
