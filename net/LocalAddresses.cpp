// The host's own IPv4 addresses, and TFoChat filling its address box with them.
#include "net/LocalAddresses.h"
#include "chatwindow/ParlaneU.h"
#include "platform/ChatError.h"
#include "platform/SocketLayer.h"

#include <QComboBox>
#include <arpa/inet.h>
#include <netdb.h>
#include <unistd.h>

namespace {
constexpr int HostNameLength = 256;

// Releases the socket layer exactly once, on every path out.
struct SocketLayerRelease
{
    ~SocketLayerRelease() { socketLayerCleanup(); }
};
} // namespace

bool GetLocalAddresses(QStringList &list)
{
    list.clear();
    if (const int error = socketLayerStartup())
        throw ESocketError::forCall(error, QStringLiteral("WSAStartup"));
    SocketLayerRelease release;

    char hostName[HostNameLength] = {};
    if (gethostname(hostName, HostNameLength) != 0)
        return false;
    hostName[HostNameLength - 1] = '\0';
    const hostent *host = gethostbyname(hostName);
    if (!host || !host->h_addr_list || host->h_addrtype != AF_INET)
        return false;
    for (char **address = host->h_addr_list; *address; ++address) {
        in_addr octets;
        memcpy(&octets, *address, sizeof octets);
        list.append(QString::fromLatin1(inet_ntoa(octets)));
    }
    return !list.isEmpty();
}

bool TFoChat::FillLocalAddresses()
{
    QStringList addresses;
    GetLocalAddresses(addresses);
    CoBxIPs->clear();
    CoBxIPs->addItems(addresses);
    if (CoBxIPs->count() > 0)
        CoBxIPs->setCurrentIndex(0);
    return CoBxIPs->count() > 0;
}
