// The client's side of the protocol: what one read from the server means.
#pragma once

#include <QByteArray>
#include <QList>

// One read from the server, taken apart. Markers count only at the start of a read: first any
// page-on markers, then any page-off markers; a client list follows them or the rest is text.
struct ServerMessage
{
    bool pageOn = false;  // the read began with the page-on marker
    bool pageOff = false; // page-off markers followed (or began the read)
    bool isClientList = false;
    QList<QByteArray> clientList;
    // When it is no client list: a page in page mode, otherwise a line when not empty.
    QByteArray text;
};

// No class is this large: a longer client list is cut to its first entries.
constexpr int MaxClientListEntries = 4096;

// listedClients is the number of entries of the client list the client took last. Page mode is
// in force only while the server has exactly one client, so a page-on marker counts only while
// that list has at most one entry: the same bytes at the start of a read may come from inside
// a student's long relayed line, and are then shown as text.
ServerMessage readServerMessage(QByteArray message, int listedClients);
