// SPDX-License-Identifier: GPL-3.0-or-later
// ChatServer, composition: the sockets, the settings it takes, listening, page mode, the
// transcript.
#include "server/ChatServer.h"
#include "console/ConsoleLog.h"
#include "net/ServerSocket.h"
#include "protocol/ConnectionList.h"
#include "protocol/ConsoleLines.h"
#include "protocol/EndpointText.h"
#include "protocol/LocalAddresses.h"
#include "protocol/Moderation.h"
#include "protocol/ServerRelay.h"
#include "protocol/WireProtocol.h"
#include "settings/ChatIni.h"
#include "settings/LessonFolder.h"
#include "settings/RoleSettings.h"
#include "web/WebPage.h"
#include "web/WebServer.h"

ChatServer::ChatServer(QObject *parent) : QObject(parent), FMutes(std::make_unique<MuteList>())
{
    // createSockets must come first, because setWebPage dereferences WebServ.
    createSockets();
    setWebPage(webPage(), webIcon());
}

ChatServer::~ChatServer() = default;

void ChatServer::createSockets()
{
    ServSock = new ServerSocket(this);
    ServSock->setPort(ChatPort);
    ServSock->onClientConnect = [this](SocketConnection *socket) { ServSockClientConnect(socket); };
    ServSock->onAccept = [this](SocketConnection *socket) { ServSockAccept(socket); };
    ServSock->onClientRead = [this](SocketConnection *socket) { ServSockClientRead(socket); };
    ServSock->onClientDisconnect = [this](SocketConnection *socket) {
        ServSockClientDisconnect(socket);
    };
    ServSock->onClientRefused = [this](SocketConnection *socket) { ServSockClientRefused(socket); };
    ServSock->onAcceptError = [this](int code) { ServSockAcceptError(code); };
    // The code is passed by reference, and ServSockClientError sets it to 0 once the error has
    // been reported.
    ServSock->onClientError = [this](SocketConnection *socket, SocketErrorEvent event, int &code) {
        ServSockClientError(socket, event, code);
    };
    // One share per sending host, over TCP and from browsers alike.
    Shares = new ShareTable(this);
    // One ShareTable serves both servers, so a host's share covers its TCP and browser messages
    // together.
    ServSock->setShareTable(Shares);
    ServSock->onClientSlowed = [this](SocketConnection *socket) { ServSockClientSlowed(socket); };
    // Browser clients are clients like those over TCP: the same handlers, one limit per address.
    WebServ = new WebServer(this);
    WebServ->onClientConnect = [this](SocketPeer *socket) { ServSockClientConnect(socket); };
    WebServ->onAccept = [this](SocketPeer *socket) { ServSockAccept(socket); };
    WebServ->onClientRead = [this](SocketPeer *socket, const QByteArray &message) {
        WebServClientRead(socket, message);
    };
    WebServ->onClientDisconnect = [this](SocketPeer *socket) { ServSockClientDisconnect(socket); };
    WebServ->onClientRefused = [this](SocketPeer *socket) { ServSockClientRefused(socket); };
    WebServ->setShareTable(Shares);
    WebServ->onClientSlowed = [this](SocketPeer *socket) { ServSockClientSlowed(socket); };
    WebServ->onClientError = [this](SocketPeer *socket, SocketErrorEvent event, int &code) {
        ServSockClientError(socket, event, code);
    };
    // Each server asks the other how many connections an address holds, so the limit per address
    // counts TCP and browser connections as one.
    WebServ->clientsElsewhere = [this](quint32 address) {
        return ServSock->connectionsFrom(address);
    };
    ServSock->clientsElsewhere = [this](quint32 address) {
        return WebServ->connectionsFrom(address);
    };
}

void ChatServer::applySettings(const ServerSettings &settings)
{
    setKeepTranscripts(settings.keepTranscripts);
    setMaxClientsPerAddress(settings.maxClientsPerAddress);
    setWebPort(settings.webPort);
    setShareRule(settings.shareRule);
}

void ChatServer::setMaxClientsPerAddress(int count)
{
    ServSock->setMaxClientsPerAddress(count);
    // The web server takes the value the chat socket holds after the call, so both enforce the
    // same limit.
    WebServ->setMaxClientsPerAddress(ServSock->maxClientsPerAddress());
}

void ChatServer::setWebPort(quint16 port)
{
    FWebPort = port;
}

void ChatServer::setShareRule(const ShareRule &rule)
{
    FShareRule = rule;
    // While page mode is active the default ShareRule applies. The stored FShareRule returns when
    // SetPageMode turns page mode off.
    Shares->setRule(FPageActive ? ShareRule() : FShareRule);
}

void ChatServer::setWebPage(const QByteArray &html, const QByteArray &icon)
{
    WebServ->setPage(html);
    WebServ->setIcon(icon);
}

QStringList ChatServer::webPageAddressTexts() const
{
    return FWebPort == 0 ? QStringList() : webPageAddresses(FLocalAddresses, FWebPort);
}

bool ChatServer::webPageServed() const
{
    return WebServ->active();
}

void ChatServer::Listen()
{
    // Should open throw, none of the later steps run: no listening signal, no transcript and no
    // web port.
    ServSock->open();
    emit listeningChanged(true);
    SetStatus(QStringLiteral("Listening for Clients ..."), QString());
    StartTranscript();
    consoleLog(QStringLiteral("Listening for Clients on port %1 ...").arg(ServSock->port()));
    // The web port opens last, and its failure does not undo the chat port.
    OpenWebPort();
}

void ChatServer::ShutDown()
{
    CloseServerPorts();
    StopTranscript();
    SetStatus(QString(), QString());
    emit clientListChanged({});
    // Clearing this makes listedConnection return null for every row until the next rebuild.
    FListedConnections.clear();
}

bool ChatServer::listening() const
{
    return ServSock->active();
}

void ChatServer::OpenWebPort()
{
    if (FWebPort == 0)
        return;
    WebServ->setPort(FWebPort);
    QString reason;
    if (!WebServ->open(reason)) {
        const QString text = QStringLiteral("No page for browsers on port %1: %2 (WebPort in "
                                            "Chat.ini)")
                                 .arg(FWebPort)
                                 .arg(reason);
        // The failure goes to the news panel and the console only. The chat keeps listening.
        emit statusText(1, text);
        consoleLog(text);
        return;
    }
    emit webPageChanged();
    consoleLog(QStringLiteral("Browsers join at %1").arg(webPageAddressTexts().join(", ")));
}

void ChatServer::CloseServerPorts()
{
    // This is read before closing, so listeningChanged(false) is emitted only if the chat port was
    // open. webPageChanged is emitted in every case.
    const bool wasListening = listening();
    ServSock->close();
    WebServ->close();
    emit webPageChanged();
    if (wasListening)
        emit listeningChanged(false);
}

void ChatServer::StartTranscript()
{
    if (!FKeepTranscripts)
        return;
    // Said once, on the status bar and the console, and the lesson goes on without it.
    FTranscript.onStopped = [this](const QString &reason) {
        emit statusText(1, reason);
        consoleLog(reason);
    };
    const QString folder = userLessonFolder();
    if (folder.isEmpty()) {
        FTranscript.onStopped(QStringLiteral("Lesson transcript off: ") + noLessonFolderReason());
        return;
    }
    FTranscript.record(folder);
}

void ChatServer::StopTranscript()
{
    FTranscript.stop();
}

void ChatServer::SetPageMode(bool on)
{
    // For example, page mode stays off with two connections even when on and FPageWanted are both
    // true. connectionCount adds TCP and browser connections.
    FPageActive = on && FPageWanted && connectionCount() == 1;
    // Page mode mirrors every key the one client types: nothing is held back then.
    Shares->setRule(FPageActive ? ShareRule() : FShareRule);
    // In page mode every message is the whole page: one read's are not joined.
    WebServ->setFramesJoined(!FPageActive);
    emit pageModeSwitched(FPageActive);
    // The flag indexes PageMarkers: false sends "#EchoOfOf", true sends "#EchoEcho".
    sendToConnected(clientPeers(), PageMarkers[FPageActive]);
}

void ChatServer::SendPage(const QByteArray &page)
{
    // Page mode has exactly one client, over TCP or in a browser.
    const ServerPeers clients = clientPeers();
    if (clients.count() == 0)
        return;
    // An entry discarded while a send runs reads as null, so the page may reach nobody.
    if (SocketPeer *connection = clients.peer(0))
        connection->sendText(page);
}

QByteArray ChatServer::SendServerLine(const QByteArray &line)
{
    // An empty result means the list was empty, so nothing reaches the read area or the console.
    const QByteArray shown = sendServerLine(clientPeers(), line, showPorts());
    if (!shown.isEmpty())
        ShowLine(shown);
    return shown;
}

void ChatServer::ShowLine(const QByteArray &line, const QString &sender)
{
    emit lineShown(line, sender);
    logReadLine(line, sender);
}

void ChatServer::SetStatus(const QString &first, const QString &second)
{
    emit statusText(0, first);
    emit statusText(1, second);
}

int ChatServer::connectionCount() const
{
    return ServSock->connectionCount() + WebServ->connectionCount();
}

int ChatServer::connectedClientCount() const
{
    return connectedCount(clientPeers());
}

ServerPeers ChatServer::clientPeers() const
{
    // The browser connections are copied into a list now, so the ServerPeers holds a snapshot of
    // them taken at this call.
    QList<SocketPeer *> browsers;
    browsers.reserve(WebServ->connectionCount());
    for (int i = 0; i < WebServ->connectionCount(); ++i)
        browsers.append(WebServ->connection(i));
    return ServerPeers(*ServSock, browsers);
}

bool ChatServer::showPorts() const
{
    // This is read from RoleSettings on each call, so a change to the setting applies to the next
    // line built.
    return RoleSettings().ShowPorts[ServerRole];
}

QString ChatServer::LocalEndpointText(const SocketEndpoints &socket) const
{
    return localEndpointText(socket, showPorts());
}

QString ChatServer::RemoteEndpointText(const SocketEndpoints &socket) const
{
    return remoteEndpointText(socket, showPorts());
}

void logReadLine(const QByteArray &line, const QString &sender)
{
    // The lesson's transcript keeps every line, also those the read area lets go; a student's
    // bytes reach it neither as a terminal's controls nor as a line of someone else.
    if (!consoleLogInUse())
        return;
    // With a sender, the lines go to consoleLogFrom under that host. Without one, each console
    // line is logged on its own.
    if (!sender.isEmpty()) {
        consoleLogFrom(sender, consoleLines(line));
        return;
    }
    for (const QString &consoleLine : consoleLines(line))
        consoleLog(consoleLine);
}
