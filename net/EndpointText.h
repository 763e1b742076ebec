// Endpoint texts: the fixed-width text of an IPv4 address, with or without port.
#pragma once

#include <QString>

// The fixed-width text of an IPv4 address: three zero-filled digits per octet. A text that
// is no valid address (by the inet_addr rules) gives "255.255.255.255".
QString FormatIPv4(const QString &address);
