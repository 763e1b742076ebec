// SPDX-License-Identifier: GPL-3.0-or-later
// The console's first and last words: where the clients connect and how to stop, how many were
// there.
#include "serverconsole/ConsoleGreeting.h"
#include "files/AppTitle.h"
#include "protocol/ConsoleCommand.h"
#include "protocol/WireProtocol.h"

QString consoleGreeting(const QStringList &addresses)
{
    // The browsers' pages are told by the web port once it listens, in the lesson's transcript
    // too.
    return QStringLiteral("%1: chat server on port %2.\n"
                          "Clients connect to one of these addresses: %3\n"
                          "%4\n"
                          "Ctrl+C stops the server.")
        .arg(applicationTitle())
        .arg(ChatPort)
        .arg(addresses.isEmpty() ? QStringLiteral("(none found)")
                                 : addresses.join(QStringLiteral(", ")),
             consoleCommandSummary());
}

QString serverStoppedText(int clients)
{
    return QStringLiteral("Server stopped; %1 connected.")
        .arg(clients == 1 ? QStringLiteral("1 client was")
                          : QStringLiteral("%1 clients were").arg(clients));
}
