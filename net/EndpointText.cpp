// Endpoint texts, and TFoChat's endpoint texts of a connection for the current role.
#include "net/EndpointText.h"
#include "chatwindow/ParlaneU.h"
#include "platform/SocketEndpoints.h"

#include <arpa/inet.h>

namespace {
// Appends a slash and the port, zero-filled to five digits: port 80 gives "/00080", so every
// endpoint text has the same width.
QString withPort(const QString &text, int port)
{
    return text + QStringLiteral("/%1").arg(port, 5, 10, QLatin1Char('0'));
}
} // namespace

QString FormatIPv4(const QString &address)
{
    const in_addr_t value = inet_addr(address.toLatin1().constData());
    const auto *octets = reinterpret_cast<const unsigned char *>(&value);
    return QString::asprintf("%3.3d.%3.3d.%3.3d.%3.3d", octets[0], octets[1], octets[2], octets[3]);
}

QString TFoChat::LocalEndpointText(const SocketEndpoints &socket) const
{
    const QString text = FormatIPv4(socket.localAddress());
    // The port is added only when the settings of the current role, indexed by FServerMode, ask
    // for ports.
    return RoleSettings().ShowPorts[FServerMode] ? withPort(text, socket.localPort()) : text;
}

QString TFoChat::RemoteEndpointText(const SocketEndpoints &socket) const
{
    const QString text = FormatIPv4(socket.remoteAddress());
    return RoleSettings().ShowPorts[FServerMode] ? withPort(text, socket.remotePort()) : text;
}
