// SPDX-License-Identifier: GPL-3.0-or-later
// ServerConsole: the teacher's lines and moderation commands on the headless server's console.
#pragma once

#include <QList>
#include <QString>
#include <functional>

class ChatServer;
class SocketPeer;
struct ClientAddress;

// Reads each line the teacher typed as a line to the class or a command (/list, /mute, /kick,
// ...) and has the server carry it out; what it says goes to the console.
class ServerConsole
{
public:
    explicit ServerConsole(ChatServer &server) : FServer(server) {}

    void consoleLine(const QString &line);
    // How many clients are connected now, for the console's last line.
    int connectedClientCount() const;

private:
    void ConsoleCommandList();
    // Runs the action on every client at the address; says so when nobody has it.
    void ConsoleCommandOnClients(const ClientAddress &address,
                                 const std::function<void(SocketPeer *)> &action);
    QList<SocketPeer *> clientsAt(const ClientAddress &address) const;

    ChatServer &FServer;
};
