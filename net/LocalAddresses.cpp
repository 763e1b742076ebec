// The host's own IPv4 addresses.
#include "net/LocalAddresses.h"
#include "platform/ChatError.h"
#include "platform/SocketLayer.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <unistd.h>

namespace {
constexpr int HostNameLength = 256;

// Releases the socket layer exactly once, on every path out.
struct SocketLayerRelease
{
    // Runs whenever release leaves scope, so the early false returns release the socket layer too.
    ~SocketLayerRelease() { socketLayerCleanup(); }
};
} // namespace

bool GetLocalAddresses(QStringList &list)
{
    list.clear();
    // A failed startup throws before release exists, so no cleanup is paired with a start that
    // never happened.
    if (const int error = socketLayerStartup())
        throw ESocketError::forCall(error, QStringLiteral("WSAStartup"));
    SocketLayerRelease release;

    char hostName[HostNameLength] = {};
    if (gethostname(hostName, HostNameLength) != 0)
        return false;
    // A name cut off at the buffer's size may lack its terminator, so the last byte is forced to
    // end it.
    hostName[HostNameLength - 1] = '\0';
    const hostent *host = gethostbyname(hostName);
    // Only IPv4 host entries are listed; any other family counts as nothing found.
    if (!host || !host->h_addr_list || host->h_addrtype != AF_INET)
        return false;
    for (char **address = host->h_addr_list; *address; ++address) {
        in_addr octets;
        // Copies the four network-order bytes into an in_addr; inet_ntoa's text is turned into a
        // QString at once, before the next call reuses it.
        memcpy(&octets, *address, sizeof octets);
        list.append(QString::fromLatin1(inet_ntoa(octets)));
    }
    return !list.isEmpty();
}
