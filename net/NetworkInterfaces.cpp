// SPDX-License-Identifier: GPL-3.0-or-later
// The machine's network interfaces and their addresses, as the system lists them.
#include "net/NetworkInterfaces.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

namespace {
const QString SysClassNet = QStringLiteral("/sys/class/net");
const QString LowerPrefix = QStringLiteral("lower_");
// Bridges over bonds over VLANs over a card are a few levels at most; the bound also ends a
// loop of links.
constexpr int MaxStackDepth = 8;

// Gives text only for IPv4 and IPv6 entries; a null address or any other family, such as an
// interface's link entry, gives an empty text.
QString addressText(const sockaddr *address)
{
    if (!address)
        return QString();
    // INET6_ADDRSTRLEN bytes hold the longest IPv6 text and so any IPv4 text as well.
    char text[INET6_ADDRSTRLEN] = {};
    const void *bytes = nullptr;
    if (address->sa_family == AF_INET)
        bytes = &reinterpret_cast<const sockaddr_in *>(address)->sin_addr;
    else if (address->sa_family == AF_INET6)
        bytes = &reinterpret_cast<const sockaddr_in6 *>(address)->sin6_addr;
    if (!bytes || !inet_ntop(address->sa_family, bytes, text, sizeof text))
        return QString();
    return QString::fromLatin1(text);
}

bool isPhysicalAt(const QDir &classNet, const QString &name, int depth)
{
    // Names that could lead out of the folder (a slash, "." or "..") or name nothing count as not
    // physical, and no path is built from them.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String(".") ||
        name == QLatin1String(".."))
        return false;
    const QString folder = classNet.filePath(name);
    // A device entry in the interface's folder is the sign of a device of its own.
    if (QFileInfo::exists(folder + QStringLiteral("/device")))
        return true;
    // The depth bound ends the search after 8 levels of lower links, also when the links form a
    // loop, and answers not physical.
    if (depth >= MaxStackDepth)
        return false;
    // Each lower_<name> entry names an interface underneath; the interface is physical as soon as
    // one of them is.
    const QStringList lowers = QDir(folder).entryList(
        {LowerPrefix + QLatin1Char('*')}, QDir::Dirs | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &lower : lowers) {
        if (isPhysicalAt(classNet, lower.mid(LowerPrefix.size()), depth + 1))
            return true;
    }
    return false;
}
} // namespace

bool isPhysicalInterface(const QString &sysClassNet, const QString &name)
{
    // The address label is cut off before looking: "eth0:1" is checked as "eth0".
    return isPhysicalAt(QDir(sysClassNet), name.section(QLatin1Char(':'), 0, 0), 0);
}

QList<InterfaceAddress> readInterfaceAddresses()
{
    QList<InterfaceAddress> entries;
    ifaddrs *list = nullptr;
    // A list that cannot be read gives an empty result.
    if (getifaddrs(&list) != 0)
        return entries;
    // The system lists an interface once per address as well as once for its link, so each name's
    // sysfs lookup is done only once and then reused.
    QHash<QString, bool> physical;
    for (const ifaddrs *entry = list; entry; entry = entry->ifa_next) {
        InterfaceAddress item;
        // An entry without a name gets an empty one, which isPhysicalAt answers with not physical.
        item.name = QString::fromLocal8Bit(entry->ifa_name ? entry->ifa_name : "");
        item.up = entry->ifa_flags & IFF_UP;
        item.loopback = entry->ifa_flags & IFF_LOOPBACK;
        auto known = physical.constFind(item.name);
        if (known == physical.constEnd())
            known = physical.insert(item.name, isPhysicalInterface(SysClassNet, item.name));
        item.physical = *known;
        item.address = addressText(entry->ifa_addr);
        entries.append(item);
    }
    // Freed only after every entry has been copied into QStrings, since the names and addresses
    // point into the list.
    freeifaddrs(list);
    return entries;
}
