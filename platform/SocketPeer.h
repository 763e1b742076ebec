// A connection as the code that talks over it sees it: its ends, whether it stands, sending.
#pragma once

#include "platform/SocketEndpoints.h"

#include <QByteArray>

// One connection to a peer: its two ends, whether it is established, and sending bytes on it.
class SocketPeer : public SocketEndpoints
{
public:
    // Established and not yet closed.
    virtual bool connected() const = 0;
    // Hands the bytes to the connection as one message; sends nothing when not connected.
    virtual void sendText(const QByteArray &bytes) = 0;
};
