// SPDX-License-Identifier: GPL-3.0-or-later
// The host's own IPv4 addresses: the ones a client can connect to, the most useful first.
#pragma once

#include "net/NetworkInterfaces.h"

#include <QStringList>

// The addresses the box of the host's own lists, in this order:
// 1. the IPv4 addresses of interfaces that are up and physical (network cards, wireless),
// 2. those of the other interfaces that are up (bridges, containers, VPN tunnels),
// 3. addresses the host name resolves to that no interface holds (a name server's answer
//    for this host, say), unless they are loopback addresses,
// 4. the loopback interface's addresses,
// 5. loopback addresses the host name resolves to (Debian's 127.0.1.1), if no interface holds
//    them.
// Within each group the system's own order is kept, so the same machine gives the same list
// every time. Each address is listed once, at its first place: the same address on two
// interfaces names the same host. Entries without an address, IPv6 ones and those of
// interfaces that are down are left out.
QStringList orderLocalAddresses(const QList<InterfaceAddress> &interfaces,
                                const QStringList &hostNameAddresses);

// The host's own IPv4 addresses in the order above, from its interfaces and its host name.
// Returns whether at least one was found; raises ESocketError when the socket layer cannot
// start.
bool GetLocalAddresses(QStringList &list);

// The address of the browsers' page on the web port at each of the host's addresses, in their
// order: "http://192.168.1.10:8080/".
QStringList webPageAddresses(const QStringList &hosts, quint16 port);
