// SPDX-License-Identifier: GPL-3.0-or-later
// The client's side of the protocol: what the reads from the server mean.
#pragma once

#include <QByteArray>
#include <QList>

// One message of the server, as the client takes it out of its reads.
struct ServerMessage
{
    enum class Kind
    {
        PageOn,
        PageOff,
        ClientList,
        Text
    };
    Kind kind = Kind::Text;
    QList<QByteArray> clientList;
    // A page in page mode, otherwise a line; never empty.
    QByteArray text;

    bool operator==(const ServerMessage &) const = default;
};

// No class is this large: a longer client list is cut to its first entries.
constexpr int MaxClientListEntries = 4096;
// A message held back for its rest (see ServerReading) is never longer than this.
constexpr qsizetype MaxHeldBytes = 1024 * 1024;
// How long a held message waits for its rest before it is taken as it stands: longer than the
// network needs to deliver the rest of a message already on its way, even once resent.
constexpr int HeldMessageWaitMs = 300;

// Splits what the server sends into its messages. TCP keeps no message boundaries, so one read
// may hold several messages and a message may be cut between reads:
// - a marker anywhere in a read is a marker (the server writes marker words in text with a
//   blank after the "#"); a page-on marker counts only while the list taken last has at most
//   one entry (page mode needs exactly one client), otherwise it is text;
// - a client list runs to the end of its last well-formed entry (an endpoint text, with or
//   without port, entries joined by commas); whatever follows is the next message;
// - every other byte is text, one message between two markers or lists.
// A read that ends where its last message could still go on (inside a marker word, inside a
// UTF-8 character of a line that reads as UTF-8 so far, or where a list could take a further
// entry or a port) holds that message back: the next read completes
// it, or flush() takes it as it stands once no rest came.
class ServerReading
{
public:
    // The messages that the read completes, in order; listedClients is the number of entries of
    // the list taken last.
    QList<ServerMessage> read(const QByteArray &bytes, int listedClients);
    // The held message as it stands.
    QList<ServerMessage> flush(int listedClients);
    bool holding() const { return !FHeld.isEmpty(); }
    // Forgets the held message: a new connection begins.
    void clear() { FHeld.clear(); }

private:
    QList<ServerMessage> split(QByteArray bytes, int listedClients, bool more);

    QByteArray FHeld;
};
