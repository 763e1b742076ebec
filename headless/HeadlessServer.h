// SPDX-License-Identifier: GPL-3.0-or-later
// The server without any window: the chat server, the teacher's console, Chat.ini.
#pragma once

#include "settings/RoleSettings.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

class ChatServer;
class ConsoleSession;

// A lesson served from a terminal or a service manager: the chat server, the teacher's lines
// and commands from standard input, the lesson on standard output, Chat.ini read at the start
// and written at the end as the server's window does.
class HeadlessServer : public QObject
{
    Q_OBJECT
public:
    explicit HeadlessServer(QObject *parent = nullptr);
    ~HeadlessServer() override;

    // Reads Chat.ini, greets the teacher, reads the console, and listens once the event loop
    // runs, as the server's window does when it opens.
    void start();
    // The console's last line, Chat.ini written, the ports closed; once.
    void stop();

    ChatServer &server() const { return *FServer; }
    // The host's own addresses, first one first, as the greeting names them.
    const QStringList &localAddressTexts() const { return FLocalAddresses; }

private:
    void WMAutoListen();
    void LoadSettings();
    void SaveSettings();

    ChatServer *FServer = nullptr;
    std::unique_ptr<ConsoleSession> FConsole;
    QString FIniFileName;
    // The view options read, written back unchanged: the console has no view.
    ServerViewOptions FView;
    QStringList FLocalAddresses;
    bool FStarted = false;
    bool FStopped = false;
};
