// The limits per host address: what a refused client is told, what the teacher learns of a host
// beyond its share, and when the console says so.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

// The text of the server line that a connection beyond the limit gets before it is closed.
inline const QByteArray TooManyConnectionsText =
    QByteArrayLiteral("Too many connections from your address.");

// What the teacher is told of a host that sends faster than its share; the class is told nothing.
QString slowedSenderText(const QString &address);

// The console notes a refused or slowed address once a minute, so that a flood from one
// machine is one line a minute, not one line per connect or read.
constexpr qint64 AddressNoteIntervalMs = 60 * 1000;

// True when the happening at address at nowMs (a steady clock) is to be noted: the first one of
// it, or the first one a full interval after it was last noted. Keeps lastNoted small.
bool addressNoteDue(QHash<QString, qint64> &lastNoted, const QString &address, qint64 nowMs);
