// The host's own IPv4 addresses.
#pragma once

#include <QStringList>

// The host's own IPv4 addresses as its resolver gives them, in its order, duplicates kept.
// Returns whether at least one was found; raises ESocketError when the socket layer cannot
// start.
bool GetLocalAddresses(QStringList &list);
