// SPDX-License-Identifier: GPL-3.0-or-later
// Comma text: how the client list travels in one message.
#pragma once

#include <QByteArray>
#include <QList>
#include <limits>

// The client list travels as comma text: an entry holding a character 1 to 32, a double quote
// or a comma is quoted with its quotes doubled; entries are joined by single commas.
QByteArray writeCommaText(const QList<QByteArray> &entries);
// Reads comma text as a client does: blanks separate entries like commas, a quoted entry runs
// to its closing quote (or the end), two commas give an empty entry, a final comma none. At
// most maxEntries entries are read; the rest of the text is left unread.
QList<QByteArray> readCommaText(const QByteArray &text,
                                qsizetype maxEntries = std::numeric_limits<qsizetype>::max());
