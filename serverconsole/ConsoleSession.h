// SPDX-License-Identifier: GPL-3.0-or-later
// The teacher's console for one run: the greeting, the lines typed, the last line.
#pragma once

#include "serverconsole/ServerConsole.h"

#include <QStringList>
#include <memory>

class ChatServer;
class ConsoleInput;

// Once opened, the teacher is greeted (where the clients connect, the commands, how to stop)
// and each line typed on standard input is carried out by the server; closing stops reading and
// says how many clients were connected.
class ConsoleSession
{
public:
    explicit ConsoleSession(ChatServer &server);
    ~ConsoleSession();
    ConsoleSession(const ConsoleSession &) = delete;
    ConsoleSession &operator=(const ConsoleSession &) = delete;

    // The host's own addresses, first one first, as the greeting names them.
    void open(const QStringList &addresses);
    // Does nothing unless open.
    void close();

private:
    ServerConsole FConsole;
    std::unique_ptr<ConsoleInput> FInput;
};
