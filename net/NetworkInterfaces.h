// SPDX-License-Identifier: GPL-3.0-or-later
// The machine's network interfaces and their addresses, as the system lists them.
#pragma once

#include <QList>
#include <QString>

// One address of one interface, as the system lists it.
struct InterfaceAddress
{
    QString name; // the interface's name, with an address label such as eth0:1 as listed
    bool up = false;
    bool loopback = false;
    // A device of its own (a network card, wireless, a virtual machine's emulated card) rather
    // than a bridge, a container's link or a tunnel; see isPhysicalInterface.
    bool physical = false;
    // The address as text: dotted decimal for IPv4, colon form for IPv6, empty when the entry
    // carries no address.
    QString address;
    bool operator==(const InterfaceAddress &) const = default;
};

// Every entry of the system's interface list (getifaddrs), in its order: by interface index,
// an interface's addresses in the order they were added. Empty when the list cannot be read.
QList<InterfaceAddress> readInterfaceAddresses();

// Whether the interface named so, under the sysfs folder of network classes (normally
// /sys/class/net), is physical: it has a device link (a card on a bus: PCI, USB, SDIO, virtio),
// or it sits on top of such an interface, as a bridge over a card, a bond or a VLAN does (its
// lower_* links). Bridges of containers and virtual machines (docker0, br-*, virbr0), veth
// pairs, tun/tap, WireGuard and dummy interfaces have neither, and neither does lo. Names are not
// looked at: they vary too much (eth0, enp3s0, wlp2s0), while the kernel knows. A label after a
// colon (eth0:1) names an address of the interface before it.
bool isPhysicalInterface(const QString &sysClassNet, const QString &name);
