// SPDX-License-Identifier: GPL-3.0-or-later
// A connection as the code that talks over it sees it: its ends, whether it stands, sending.
#include "net/SocketPeer.h"

namespace {
// Peers are made on the GUI thread only.
quint64 GPeersMade = 0;
} // namespace

SocketPeer::SocketPeer() : FListOrder(++GPeersMade) {}
