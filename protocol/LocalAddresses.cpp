// SPDX-License-Identifier: GPL-3.0-or-later
// The host's own IPv4 addresses: the ones a client can connect to, the most useful first.
#include "protocol/LocalAddresses.h"
#include "core/ChatError.h"
#include "net/SocketLayer.h"

#include <QSet>

#include <arpa/inet.h>
#include <netdb.h>
#include <unistd.h>

namespace {
constexpr int HostNameLength = 256;

// Releases the socket layer exactly once, on every path out.
struct SocketLayerRelease
{
    // The destructor runs on the normal return and when a call after it throws.
    ~SocketLayerRelease() { socketLayerCleanup(); }
};

// inet_pton with AF_INET accepts only four dotted decimal parts, so empty entries and IPv6
// addresses fail here.
bool isIPv4(const QString &address)
{
    in_addr parsed;
    return inet_pton(AF_INET, address.toLatin1().constData(), &parsed) == 1;
}

bool isLoopbackAddress(const QString &address)
{
    return address.startsWith(QLatin1String("127."));
}

// The order of the enumerators is the order in which the groups are listed; Count gives the size
// of the group array.
enum class Rank
{
    Physical,
    Virtual,
    HostName,
    Loopback,
    HostNameLoopback,
    Count
};

Rank rankOf(const InterfaceAddress &entry)
{
    // Loopback is tested first, so a loopback interface is never ranked Physical, whatever its
    // physical flag says.
    if (entry.loopback)
        return Rank::Loopback;
    return entry.physical ? Rank::Physical : Rank::Virtual;
}

// The addresses the host name resolves to, in the resolver's order; empty when the name cannot
// be read or resolved.
QStringList hostNameAddresses()
{
    char hostName[HostNameLength] = {};
    if (gethostname(hostName, HostNameLength) != 0)
        return {};
    // gethostname need not terminate a truncated name, so the last byte is forced to end the
    // string.
    hostName[HostNameLength - 1] = '\0';
    const hostent *host = gethostbyname(hostName);
    // Only IPv4 answers are used; a name that resolves to IPv6 alone gives an empty list.
    if (!host || !host->h_addr_list || host->h_addrtype != AF_INET)
        return {};
    QStringList addresses;
    for (char **address = host->h_addr_list; *address; ++address) {
        char text[INET_ADDRSTRLEN] = {};
        if (inet_ntop(AF_INET, *address, text, sizeof text))
            addresses.append(QString::fromLatin1(text));
    }
    return addresses;
}
} // namespace

QStringList orderLocalAddresses(const QList<InterfaceAddress> &interfaces,
                                const QStringList &hostNameAddresses)
{
    QStringList groups[int(Rank::Count)];
    QSet<QString> held;
    for (const InterfaceAddress &entry : interfaces) {
        if (entry.up && isIPv4(entry.address)) {
            groups[int(rankOf(entry))].append(entry.address);
            // Held records every address that an up interface has, so the host name cannot list
            // one of them again in a later group.
            held.insert(entry.address);
        }
    }
    for (const QString &address : hostNameAddresses) {
        if (isIPv4(address) && !held.contains(address)) {
            const Rank rank = isLoopbackAddress(address) ? Rank::HostNameLoopback : Rank::HostName;
            groups[int(rank)].append(address);
        }
    }

    QStringList ordered;
    QSet<QString> listed;
    // The groups are walked in Rank order; listed keeps only the first place of an address that
    // two interfaces share.
    for (const QStringList &group : groups) {
        for (const QString &address : group) {
            if (!listed.contains(address)) {
                listed.insert(address);
                ordered.append(address);
            }
        }
    }
    return ordered;
}

bool GetLocalAddresses(QStringList &list)
{
    list.clear();
    // The error is thrown before the release object exists, so cleanup runs only after startup
    // succeeded.
    if (const int error = socketLayerStartup())
        throw ESocketError::forCall(error, QStringLiteral("WSAStartup"));
    SocketLayerRelease release;

    list = orderLocalAddresses(readInterfaceAddresses(), hostNameAddresses());
    return !list.isEmpty();
}

QStringList webPageAddresses(const QStringList &hosts, quint16 port)
{
    QStringList pages;
    pages.reserve(hosts.size());
    for (const QString &host : hosts)
        pages.append(QStringLiteral("http://%1:%2/").arg(host).arg(port));
    return pages;
}
