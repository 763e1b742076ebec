// SPDX-License-Identifier: GPL-3.0-or-later
// Endpoint texts: the fixed-width text of an IPv4 address, with or without port.
#pragma once

#include <QString>

class SocketEndpoints;

// The fixed-width text of an IPv4 address: three zero-filled digits per octet. A text that
// is no valid address (by the inet_addr rules) gives "255.255.255.255".
QString FormatIPv4(const QString &address);

// The endpoint text of a connection's own end or of its peer's: the address as FormatIPv4
// writes it and, when showPorts is set, "/" and the port zero-filled to five digits.
QString localEndpointText(const SocketEndpoints &socket, bool showPorts);
QString remoteEndpointText(const SocketEndpoints &socket, bool showPorts);
