// SPDX-License-Identifier: GPL-3.0-or-later
// The server without any window: the chat server, the teacher's console, Chat.ini.
#include "headless/HeadlessServer.h"
#include "console/ConsoleLog.h"
#include "core/HandlerGuard.h"
#include "protocol/LocalAddresses.h"
#include "server/ChatServer.h"
#include "serverconsole/ConsoleSession.h"
#include "settings/ChatIni.h"
#include "settings/SettingsLocation.h"

// FConsole is built on *FServer, so FServer must come first in the initializer list and in the
// member order, as it does. The server is deleted through its parent, this.
HeadlessServer::HeadlessServer(QObject *parent)
    : QObject(parent), FServer(new ChatServer(this)),
      FConsole(std::make_unique<ConsoleSession>(*FServer))
{
    // A client connection's error, which a window shows in a box, is a console line.
    connect(FServer, &ChatServer::errorReported, this,
            [](const QString &text) { consoleLog(text); });
}

HeadlessServer::~HeadlessServer()
{
    // A server that was started but never stopped still saves Chat.ini and closes its ports here.
    // A server that was never started does nothing, since stop returns early.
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
    // Queued, so listening begins only once the event loop runs. WMAutoListen checks FStopped, so
    // a stop that comes first leaves the ports unopened.
    QMetaObject::invokeMethod(
        this, [this] { runHandler([this] { WMAutoListen(); }); }, Qt::QueuedConnection);
    FConsole->open(FLocalAddresses);
}

void HeadlessServer::stop()
{
    if (!FStarted || FStopped)
        return;
    // Set before any work, so a second call, such as the one from the destructor, returns at once.
    FStopped = true;
    FConsole->close();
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
