// SPDX-License-Identifier: GPL-3.0-or-later
// ChatClient: the client's chat without a window: its connection to the server, what the server's
// messages mean, and the student's lines and page on their way.
#include "client/ChatClient.h"
#include "core/HandlerGuard.h"
#include "core/SystemError.h"
#include "net/ClientSocket.h"
#include "protocol/WireProtocol.h"

#include <QTimer>

ChatClient::ChatClient(QObject *parent) : QObject(parent)
{
    ClieSock = new ClientSocket(this);
    ClieSock->setPort(ChatPort);
    ClieSock->onLookup = [this](SocketConnection *socket) { ClieSockLookup(socket); };
    ClieSock->onConnect = [this](SocketConnection *socket) { ClieSockConnect(socket); };
    ClieSock->onDisconnect = [this](SocketConnection *socket) { ClieSockDisconnect(socket); };
    ClieSock->onRead = [this](SocketConnection *socket) { ClieSockRead(socket); };
    ClieSock->onError = [this](SocketConnection *socket, SocketErrorEvent event, int &code) {
        ClieSockError(socket, event, code);
    };
    FHeldMessageWait = new QTimer(this);
    FHeldMessageWait->setSingleShot(true);
    FHeldMessageWait->setInterval(HeldMessageWaitMs);
    connect(FHeldMessageWait, &QTimer::timeout, this, guarded([this] { HeldMessageWaited(); }));
}

ChatClient::~ChatClient() = default;

void ChatClient::Connect(const QString &address)
{
    ClieSock->setAddress(address);
    ClieSock->open();
}

void ChatClient::Disconnect()
{
    ClieSock->close();
}

void ChatClient::sendText(const QByteArray &bytes)
{
    if (!bytes.isEmpty())
        ClieSock->connection()->sendText(bytes);
}

bool ChatClient::connected() const
{
    return ClieSock->connection()->connected();
}

const SocketEndpoints &ChatClient::ends() const
{
    return *ClieSock->connection();
}

void ChatClient::ClieSockLookup(SocketConnection *)
{
    emit lookingUp();
}

void ChatClient::ClieSockConnect(SocketConnection *socket)
{
    FServerReading.clear();
    emit established(socket->localAddress(), socket->remoteAddress());
}

void ChatClient::ClieSockRead(SocketConnection *socket)
{
    HandleServerMessages(FServerReading.read(socket->receiveText(), FListedClients));
}

void ChatClient::HeldMessageWaited()
{
    HandleServerMessages(FServerReading.flush(FListedClients));
}

void ChatClient::HandleServerMessages(const QList<ServerMessage> &messages)
{
    for (const ServerMessage &message : messages) {
        switch (message.kind) {
        case ServerMessage::Kind::PageOn:
            FPageActive = true;
            emit pageModeSwitched(true);
            emit pageShown(QByteArray()); // the server's page follows with its next change
            break;
        case ServerMessage::Kind::PageOff:
            FPageActive = false;
            emit pageModeSwitched(false);
            break;
        case ServerMessage::Kind::ClientList:
            FListedClients = int(message.clientList.size());
            emit clientListChanged(message.clientList);
            break;
        case ServerMessage::Kind::Text:
            if (FPageActive)
                emit pageShown(message.text);
            else
                emit lineShown(message.text);
            break;
        }
    }
    // A message that the read may have cut waits for its rest, but not for long.
    if (FServerReading.holding())
        FHeldMessageWait->start();
    else
        FHeldMessageWait->stop();
}

void ChatClient::ClieSockDisconnect(SocketConnection *socket)
{
    // Nothing more comes: a message held back for its rest is taken as it stands.
    HandleServerMessages(FServerReading.flush(FListedClients));
    // Read before the window's part ends the connection.
    const QString server = socket->remoteAddress();
    // The list and page mode go with the connection.
    FListedClients = 0;
    FPageActive = false;
    emit disconnected(server);
}

void ChatClient::ClieSockError(SocketConnection *, SocketErrorEvent, int &errorCode)
{
    emit errorOccurred(systemErrorText(errorCode));
    errorCode = 0;
}
