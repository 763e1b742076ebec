// SPDX-License-Identifier: GPL-3.0-or-later
// The head of an HTTP request as the web port sees it first, and whether its Host names the
// server.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

// What the web port looks at in a request before the HTTP server answers it.
struct HttpRequestHead
{
    QByteArray method;
    QByteArray target; // as sent, such as "/" or "/chat?x"
    // The Host header's value without surrounding blanks; empty when there is none. A request
    // with two Host headers names no host (rebinding tricks hide behind the second one).
    QByteArray host;
    int hostHeaders = 0;
    // The Connection header's tokens, lower case, of all such headers.
    QList<QByteArray> connection;
    // The Upgrade header's value, lower case.
    QByteArray upgrade;
    // The head's bytes, its blank line included.
    qsizetype size = 0;

    bool wantsClose() const { return connection.contains("close"); }
    bool wantsWebSocket() const { return connection.contains("upgrade") && upgrade == "websocket"; }
};

enum class HeadReading
{
    Incomplete, // its blank line has not come yet
    Complete,
    Malformed
};

// Reads the head from the front of the bytes: the request line, then header lines, up to the
// first empty line (lines end in LF, with or without CR before it).
HeadReading readRequestHead(QByteArrayView bytes, HttpRequestHead &head);

// The names under which the server is reached: its IPv4 addresses (host byte order), its host
// name, and the web port.
struct ServerNames
{
    QList<quint32> addresses;
    QByteArray hostName;
    quint16 port = 0;
};

// Whether a Host value names this server: one of its addresses (any 127.x for loopback), its
// host name or localhost, each with or without ":port" equal to the web port. Names compare
// without regard to case; addresses only in plain dotted decimal.
bool namesServer(QByteArrayView host, const ServerNames &names);
