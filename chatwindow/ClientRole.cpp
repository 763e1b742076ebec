// TFoChat, client role: the Connect commands, the watchdog and the client socket's events.
#include "chatwindow/ParlaneU.h"
#include "dialogs/AddressDialog.h"
#include "platform/ClientSocket.h"
#include "platform/IntervalTimer.h"
#include "platform/MessageBoxes.h"
#include "platform/SpeedButton.h"
#include "platform/SystemError.h"
#include "protocol/ClientReading.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>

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
    MoRead->clear();
    MoWrit->clear();
    MoWrit->setFocus();
}

void TFoChat::ClieSockRead(SocketConnection *socket)
{
    const ServerMessage message = readServerMessage(socket->receiveText(), LiBxClie->count());
    if (message.pageOn)
        SetPageMode(true);
    if (message.pageOff)
        SetPageMode(false);
    if (message.isClientList)
        ReplaceClientList(message.clientList);
    else if (FPageActive)
        ShowPage(message.text);
    else if (!message.text.isEmpty()) {
        AppendReadLine(message.text);
        // A student whose window is behind another one sees that somebody wrote.
        QApplication::alert(this);
    }
}

void TFoChat::ClieSockDisconnect(SocketConnection *socket)
{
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
