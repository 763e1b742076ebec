// SPDX-License-Identifier: GPL-3.0-or-later
// Endpoint texts: the fixed-width text of an IPv4 address, with or without port.
#include "protocol/EndpointText.h"
#include "net/SocketEndpoints.h"

#include <arpa/inet.h>

namespace {
QString endpointText(const QString &address, int port, bool showPorts)
{
    const QString text = FormatIPv4(address);
    // The port is zero-filled to five digits, so 8080 gives "/08080" and every endpoint text with
    // ports has the same width.
    return showPorts ? text + QStringLiteral("/%1").arg(port, 5, 10, QLatin1Char('0')) : text;
}
} // namespace

QString FormatIPv4(const QString &address)
{
    // inet_addr gives the address in network byte order, so the bytes in memory are the octets
    // from left to right.
    const in_addr_t value = inet_addr(address.toLatin1().constData());
    const auto *octets = reinterpret_cast<const unsigned char *>(&value);
    return QString::asprintf("%3.3d.%3.3d.%3.3d.%3.3d", octets[0], octets[1], octets[2], octets[3]);
}

QString localEndpointText(const SocketEndpoints &socket, bool showPorts)
{
    return endpointText(socket.localAddress(), socket.localPort(), showPorts);
}

QString remoteEndpointText(const SocketEndpoints &socket, bool showPorts)
{
    return endpointText(socket.remoteAddress(), socket.remotePort(), showPorts);
}
