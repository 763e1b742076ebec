// The client's side of the protocol: what one read from the server means.
#include "protocol/ClientReading.h"
#include "protocol/CommaText.h"
#include "protocol/WireProtocol.h"

namespace {
// Removes every copy of marker from the front of message; true when there was one.
bool takeMarkers(QByteArray &message, const QByteArray &marker)
{
    bool taken = false;
    while (message.startsWith(marker)) {
        message.remove(0, PageMarkerLength);
        taken = true;
    }
    return taken;
}
} // namespace

ServerMessage readServerMessage(QByteArray message, int listedClients)
{
    ServerMessage read;
    if (listedClients <= 1)
        read.pageOn = takeMarkers(message, PageMarkers[true]);
    read.pageOff = takeMarkers(message, PageMarkers[false]);
    read.isClientList = message.startsWith(CommListMarker);
    if (read.isClientList)
        read.clientList = readCommaText(message.mid(CommListMarker.size()), MaxClientListEntries);
    else
        read.text = message;
    return read;
}
