// SPDX-License-Identifier: GPL-3.0-or-later
// TFoChat, client role: the Connect commands, the watchdog and the client's news shown.
#include "chatwindow/ParlaneU.h"
#include "client/ChatClient.h"
#include "core/IntervalTimer.h"
#include "dialogs/AddressDialog.h"
#include "widgets/MessageBoxes.h"
#include "widgets/SpeedButton.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>

// Presses the Connect button and runs its handler, as a click on it would.
void TFoChat::MeConnecClick(QObject *sender)
{
    clickSpeedButtonTwin(SpBuConnect, true, &TFoChat::SpBuConnectClick, sender);
}

// Releases the Connect button and runs its handler, which disconnects.
void TFoChat::MeDisconClick(QObject *sender)
{
    clickSpeedButtonTwin(SpBuConnect, false, &TFoChat::SpBuConnectClick, sender);
}

// The button's state, not the sender, decides between connecting and disconnecting.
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
    // Drops any earlier connection before a new address is asked for.
    FClient->Disconnect();
    SetStatusText(1, QString());
    QString address = FServerAddress;
    // The last address fills the query; a confirmed answer replaces it even when empty.
    const bool confirmed =
        InputQueryPos(QStringLiteral("Server to connect to"), QStringLiteral("Address:"), address,
                      FormPosition::MainFormCenter, this);
    if (confirmed)
        FServerAddress = address;
    // A cancelled query or an empty address releases the button, so the lines after the call
    // enable Connect again.
    if (confirmed && !FServerAddress.isEmpty()) {
        SetStatusText(1, QStringLiteral("Looking for server: ") + FServerAddress);
        // The answer arrives later through the client's signals, wired in connectClient.
        FClient->Connect(FServerAddress);
    } else {
        SpBuConnect->setDown(false);
    }
}

void TFoChat::DisconnectFromServer()
{
    FClient->Disconnect();
    SetStatus(QString(), QString());
    SetPageMode(false);
}

void TFoChat::connectClient()
{
    // Direct connections: each runs inside the client's handler, at the moment it happens, as
    // the window's own handler did.
    connect(FClient, &ChatClient::lookingUp, this, [this] { Timer->setEnabled(true); });
    connect(FClient, &ChatClient::established, this,
            [this](const QString &localAddress, const QString &serverAddress) {
                ShowConnected(localAddress, serverAddress);
            });
    connect(FClient, &ChatClient::pageModeSwitched, this,
            [this](bool active) { SetPageMode(active); });
    connect(FClient, &ChatClient::pageShown, this,
            [this](const QByteArray &page) { ShowPage(page); });
    connect(FClient, &ChatClient::clientListChanged, this,
            [this](const QList<QByteArray> &entries) { ReplaceClientList(entries); });
    connect(FClient, &ChatClient::lineShown, this,
            [this](const QByteArray &line) { ShowServerLine(line); });
    connect(FClient, &ChatClient::disconnected, this,
            [this](const QString &serverAddress) { ShowServerDown(serverAddress); });
    connect(FClient, &ChatClient::errorOccurred, this,
            [this](const QString &text) { ShowConnectError(text); });
}

void TFoChat::ShowConnected(const QString &localAddress, const QString &serverAddress)
{
    Timer->setEnabled(false);
    SetStatus(localAddress, QStringLiteral("Client is connected to server ") + serverAddress);
    LaServer->setText(RemoteEndpointText(FClient->ends()));
    // A new connection starts with empty read and write areas.
    MoRead->clear();
    MoWrit->clear();
    MoWrit->setFocus();
}

void TFoChat::ShowServerLine(const QByteArray &line)
{
    AppendReadLine(line);
    // A student whose window is behind another one sees that somebody wrote.
    QApplication::alert(this);
}

void TFoChat::ShowServerDown(const QString &serverAddress)
{
    LiBxClie->clear();
    LaServer->clear();
    // Releasing the button runs DisconnectFromServer, whose SetStatus clears the status; the down
    // notice is set after it so that it stays.
    MeDisconClick(nullptr);
    SetStatusText(1, QStringLiteral("Server ") + serverAddress + QStringLiteral(" is down"));
}

void TFoChat::ShowConnectError(const QString &text)
{
    // As in ShowServerDown, the button is released first so that the error text is not cleared
    // afterwards.
    MeDisconClick(nullptr);
    SetStatusText(1, QStringLiteral("Client-Error connecting to Server: ") + FServerAddress);
    showMessageBoxCentred(text, this);
}
