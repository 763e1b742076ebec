// The limit of connections per host address: what a refused client is told, when the console says
// so.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

// The text of the server line that a connection beyond the limit gets before it is closed.
inline const QByteArray TooManyConnectionsText =
    QByteArrayLiteral("Too many connections from your address.");

// The console notes a refused address once a minute, so that a flood of connects from one
// machine is one line a minute, not one line per connect.
constexpr qint64 RefusalNoteIntervalMs = 60 * 1000;

// True when the refusal of address at nowMs (a steady clock) is to be noted: the first refusal
// of it, or the first one a full interval after it was last noted. Keeps lastNoted small.
bool refusalNoteDue(QHash<QString, qint64> &lastNoted, const QString &address, qint64 nowMs);
