// SPDX-License-Identifier: GPL-3.0-or-later
// TFoChat, client role: the Connect commands, the watchdog and the client socket's events.
#include "chatwindow/ParlaneU.h"
#include "core/IntervalTimer.h"
#include "core/SystemError.h"
#include "dialogs/AddressDialog.h"
#include "net/ClientSocket.h"
#include "protocol/ClientReading.h"
#include "widgets/MessageBoxes.h"
#include "widgets/SpeedButton.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTimer>

void TFoChat::MeConnecClick(QObject *sender)
{
    clickSpeedButtonTwin(SpBuConnect, true, &TFoChat::SpBuConnectClick, sender);
}

void TFoChat::MeDisconClick(QObject *sender)
{
    clickSpeedButtonTwin(SpBuConnect, false, &TFoChat::SpBuConnectClick, sender);
}

void TFoChat::SpBuConnectClick(QObject *)
{
    if (SpBuConnect->down())
        ConnectToServer();
    else
        DisconnectFromServer();
    // The operation just run may have released the button.
    MeConnec->setEnabled(!SpBuConnect->down());
    MeDiscon->setEnabled(SpBuConnect->down());
}

void TFoChat::ConnectToServer()
{
    ClieSock->close();
    SetStatusText(1, QString());
    QString address = FServerAddress;
    const bool confirmed =
        InputQueryPos(QStringLiteral("Server to connect to"), QStringLiteral("Address:"), address,
                      FormPosition::MainFormCenter, this);
    if (confirmed)
        FServerAddress = address;
    if (confirmed && !FServerAddress.isEmpty()) {
        SetStatusText(1, QStringLiteral("Looking for server: ") + FServerAddress);
        ClieSock->setAddress(FServerAddress);
        ClieSock->open();
    } else {
        SpBuConnect->setDown(false);
    }
}

void TFoChat::DisconnectFromServer()
{
    ClieSock->close();
    SetStatus(QString(), QString());
    SetPageMode(false);
}

void TFoChat::ClieSockLookup(SocketConnection *)
{
    Timer->setEnabled(true);
}

void TFoChat::ClieSockConnect(SocketConnection *socket)
{
    Timer->setEnabled(false);
    SetStatus(socket->localAddress(),
              QStringLiteral("Client is connected to server ") + socket->remoteAddress());
    LaServer->setText(RemoteEndpointText(*socket));
    FServerReading.clear();
    MoRead->clear();
    MoWrit->clear();
    MoWrit->setFocus();
}

void TFoChat::ClieSockRead(SocketConnection *socket)
{
    HandleServerMessages(FServerReading.read(socket->receiveText(), LiBxClie->count()));
}

void TFoChat::HeldMessageWaited()
{
    HandleServerMessages(FServerReading.flush(LiBxClie->count()));
}

void TFoChat::HandleServerMessages(const QList<ServerMessage> &messages)
{
    for (const ServerMessage &message : messages) {
        switch (message.kind) {
        case ServerMessage::Kind::PageOn:
            SetPageMode(true);
            ShowPage(QByteArray()); // the server's page follows with its next change
            break;
        case ServerMessage::Kind::PageOff:
            SetPageMode(false);
            break;
        case ServerMessage::Kind::ClientList:
            ReplaceClientList(message.clientList);
            break;
        case ServerMessage::Kind::Text:
            if (FPageActive) {
                ShowPage(message.text);
                break;
            }
            AppendReadLine(message.text);
            // A student whose window is behind another one sees that somebody wrote.
            QApplication::alert(this);
            break;
        }
    }
    // A message that the read may have cut waits for its rest, but not for long.
    if (FServerReading.holding())
        FHeldMessageWait->start();
    else
        FHeldMessageWait->stop();
}

void TFoChat::ClieSockDisconnect(SocketConnection *socket)
{
    // Nothing more comes: a message held back for its rest is taken as it stands.
    HandleServerMessages(FServerReading.flush(LiBxClie->count()));
    // Read before the nested close below releases the socket.
    const QString server = socket->remoteAddress();
    LiBxClie->clear();
    LaServer->clear();
    MeDisconClick(nullptr);
    SetStatusText(1, QStringLiteral("Server ") + server + QStringLiteral(" is down"));
}

void TFoChat::ClieSockError(SocketConnection *, SocketErrorEvent, int &errorCode)
{
    MeDisconClick(nullptr);
    SetStatusText(1, QStringLiteral("Client-Error connecting to Server: ") + FServerAddress);
    showMessageBoxCentred(systemErrorText(errorCode), this);
    errorCode = 0;
}
