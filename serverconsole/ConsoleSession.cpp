// SPDX-License-Identifier: GPL-3.0-or-later
// The teacher's console for one run: the greeting, the lines typed, the last line.
#include "serverconsole/ConsoleSession.h"
#include "console/ConsoleInput.h"
#include "console/ConsoleLog.h"
#include "files/AppTitle.h"
#include "protocol/ConsoleCommand.h"
#include "protocol/WireProtocol.h"

#include <unistd.h>

namespace {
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
} // namespace

ConsoleSession::ConsoleSession(ChatServer &server) : FConsole(server) {}

ConsoleSession::~ConsoleSession() = default;

void ConsoleSession::open(const QStringList &addresses)
{
    if (FInput)
        return;
    consoleLog(consoleGreeting(addresses));
    FInput = std::make_unique<ConsoleInput>(STDIN_FILENO);
    FInput->onLine = [this](const QByteArray &line) {
        FConsole.consoleLine(QString::fromLocal8Bit(line));
    };
}

void ConsoleSession::close()
{
    if (!FInput)
        return;
    FInput.reset();
    consoleLog(serverStoppedText(FConsole.connectedClientCount()));
}
