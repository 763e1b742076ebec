// SPDX-License-Identifier: GPL-3.0-or-later
// The server without any window: the chat server, the teacher's console, Chat.ini.
#include "headless/HeadlessServer.h"
#include "console/ConsoleInput.h"
#include "console/ConsoleLog.h"
#include "core/HandlerGuard.h"
#include "protocol/LocalAddresses.h"
#include "server/ChatServer.h"
#include "serverconsole/ConsoleGreeting.h"
#include "serverconsole/ServerConsole.h"
#include "settings/ChatIni.h"
#include "settings/SettingsLocation.h"

#include <unistd.h>

HeadlessServer::HeadlessServer(QObject *parent)
    : QObject(parent), FServer(new ChatServer(this)),
      FConsole(std::make_unique<ServerConsole>(*FServer))
{
    // A client connection's error, which a window shows in a box, is a console line.
    connect(FServer, &ChatServer::errorReported, this,
            [](const QString &text) { consoleLog(text); });
}

HeadlessServer::~HeadlessServer()
{
    stop();
}

void HeadlessServer::start()
{
    if (FStarted)
        return;
    FStarted = true;
    GetLocalAddresses(FLocalAddresses);
    FServer->setLocalAddresses(FLocalAddresses);
    FIniFileName = ownSettingsFile(programSettingsPlace());
    runHandler([this] { LoadSettings(); });
    FServer->setPageWanted(false);
    FServer->SetPageMode(false);
    QMetaObject::invokeMethod(
        this, [this] { runHandler([this] { WMAutoListen(); }); }, Qt::QueuedConnection);
    consoleLog(consoleGreeting(FLocalAddresses));
    FInput = new ConsoleInput(STDIN_FILENO, this);
    FInput->onLine = [this](const QByteArray &line) {
        FConsole->consoleLine(QString::fromLocal8Bit(line));
    };
}

void HeadlessServer::stop()
{
    if (!FStarted || FStopped)
        return;
    FStopped = true;
    delete FInput;
    FInput = nullptr;
    consoleLog(serverStoppedText(FConsole->connectedClientCount()));
    runHandler([this] { SaveSettings(); });
    FServer->CloseServerPorts();
}

void HeadlessServer::WMAutoListen()
{
    if (!FStopped)
        FServer->Listen();
}

void HeadlessServer::LoadSettings()
{
    const ChatIniRead read = loadChatIni(FIniFileName, RoleSettings());
    FServer->applySettings(read.server);
    FView = read.view;
}

void HeadlessServer::SaveSettings()
{
    saveChatIni(FIniFileName, RoleSettings(), FView);
}
