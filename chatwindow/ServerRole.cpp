// SPDX-License-Identifier: GPL-3.0-or-later
// TFoChat, server role: listening, accepting, the client list, reading, errors, the animation.
#include "chatwindow/ParlaneU.h"
#include "console/ConsoleLog.h"
#include "core/Ansi.h"
#include "core/IntervalTimer.h"
#include "core/PostedMessage.h"
#include "core/SystemError.h"
#include "net/ServerSocket.h"
#include "protocol/AddressLimit.h"
#include "protocol/ConnectionList.h"
#include "protocol/LocalAddresses.h"
#include "protocol/Moderation.h"
#include "protocol/WireProtocol.h"
#include "res/ChatAni.h"
#include "web/WebServer.h"
#include "widgets/MessageBoxes.h"
#include "widgets/Panel.h"
#include "widgets/PanelStatusBar.h"
#include "widgets/SpeedButton.h"

#include <QComboBox>
#include <QDeadlineTimer>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <utility>

namespace {
// The idle picture: one pixel right of and below the corner of the strip's second cell.
constexpr QPoint IdleFrame(25, 1);

QString errorsSinceText(int count)
{
    return count == 1 ? QStringLiteral(" (1 more error since)")
                      : QStringLiteral(" (%1 more errors since)").arg(count);
}
} // namespace

void TFoChat::SpBuListenClick(QObject *)
{
    const bool down = SpBuListen->down();
    ShowListening(down);
    if (down) {
        // A port that cannot be bound leaves the server not listening, and the button, its
        // menu twins and the animation say so at once.
        auto notListening = qScopeGuard([this] {
            SpBuListen->setDown(false);
            ShowListening(false);
        });
        ServSock->open();
        notListening.dismiss();
        SetStatus(QStringLiteral("Listening for Clients ..."), QString());
        StartTranscript();
        consoleLog(QStringLiteral("Listening for Clients on port %1 ...").arg(ServSock->port()));
        OpenWebPort();
        if (!PaWritIn->isHidden())
            MoWrit->setFocus();
    } else {
        CloseServerPorts();
        StopTranscript();
        SetStatus(QString(), QString());
        LiBxClie->clear();
        FListedConnections.clear();
    }
}

void TFoChat::ShowListening(bool listening)
{
    MeListen->setEnabled(!listening);
    Timer->setEnabled(listening);
    if (!Timer->enabled())
        DrawListenFrame(IdleFrame.x(), IdleFrame.y());
    MeShutDn->setEnabled(listening);
}

void TFoChat::MeListenClick(QObject *sender)
{
    clickSpeedButtonTwin(SpBuListen, true, &TFoChat::SpBuListenClick, sender);
}

void TFoChat::MeShutDnClick(QObject *sender)
{
    clickSpeedButtonTwin(SpBuListen, false, &TFoChat::SpBuListenClick, sender);
}

void TFoChat::WMAutoListen()
{
    MeListenClick(nullptr);
}

void TFoChat::OpenWebPort()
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
        SetStatusText(1, text);
        consoleLog(text);
        return;
    }
    ShowWebPageTip();
    consoleLog(QStringLiteral("Browsers join at %1").arg(webPageAddressTexts().join(", ")));
}

void TFoChat::ShowWebPageTip()
{
    const QStringList page = webPageAddresses({CoBxIPs->currentText()}, FWebPort);
    CoBxIPs->setToolTip(WebServ->active() && CoBxIPs->count() > 0
                            ? QStringLiteral("Students with a browser open %1").arg(page.first())
                            : QString());
}

void TFoChat::CloseServerPorts()
{
    ServSock->close();
    WebServ->close();
    ShowWebPageTip();
}

void TFoChat::ServSockClientConnect(SocketPeer *socket)
{
    MePageDo->setEnabled(connectionCount() == 1);
    socket->sendText(PageMarkers[FPageActive]);
    greetMuted(*FMutes, *socket, showPorts());
}

void TFoChat::ServSockAccept(SocketPeer *socket)
{
    SetStatusText(1,
                  QStringLiteral("Server is new connected to Client: ") + socket->remoteAddress());
    LaServer->setText(LocalEndpointText(*socket));
    PostClientListRefresh();
    consoleLog(QStringLiteral("Client %1 joined (%2 connected)")
                   .arg(RemoteEndpointText(*socket))
                   .arg(connectedCount(clientPeers())));
}

void TFoChat::PostClientListRefresh()
{
    // A rebuild already waiting sends the list as it is when it runs: a storm of connects makes
    // one list for all of them, not one whole list per connect for everybody.
    if (std::exchange(FRefreshPosted, true))
        return;
    postMessage(this, WM_REFRESHCLIENTS);
}

void TFoChat::WMRefreshClients()
{
    FRefreshPosted = false;
    const QList<QByteArray> entries = listedClients(clientPeers(), showPorts());
    ReplaceClientList(entries);
    listConnections();
    if (LiBxClie->count() != 1 && FPageWanted)
        MePageDoClick(nullptr);
    sendToConnected(clientPeers(), clientListMessage(entries));
    if (LiBxClie->count() == 0)
        LaServer->clear();
    MePageDo->setEnabled(LiBxClie->count() == 1);
}

void TFoChat::ServSockClientRead(SocketConnection *socket)
{
    ClientMessageRead(*socket, socket->receiveText());
}

void TFoChat::WebServClientRead(SocketPeer *socket, const QByteArray &message)
{
    ClientMessageRead(*socket, message);
}

void TFoChat::ClientMessageRead(SocketPeer &socket, const QByteArray &message)
{
    if (FPageActive) {
        ShowPage(message);
        return;
    }
    const QString host = clientHost(socket);
    if (FMutes->muted(host)) {
        AppendReadLine(mutedLineOf(socket, message, showPorts()), host);
        return;
    }
    const Relay relay = relayOf(socket, message, showPorts());
    AppendReadLine(relay.relayed, host);
    sendRelay(clientPeers(), relay);
}

void TFoChat::ServSockClientDisconnect(SocketPeer *socket)
{
    QString status =
        QStringLiteral("Server is disconnected from Client: ") + socket->remoteAddress();
    // A connection that failed leaves right after its error: while the error's box is open,
    // the count of the errors since stays in sight.
    if (FErrorBoxOpen && FErrorsSinceBox > 0)
        status += errorsSinceText(FErrorsSinceBox);
    SetStatusText(1, status);
    PostClientListRefresh();
    // The leaving connection still counts as connected while its event runs; a failure that
    // ends it is said in the same console line.
    const QString reason = FLeavingReasons.take(socket);
    consoleLog(QStringLiteral("Client %1 left (%2 connected)%3")
                   .arg(RemoteEndpointText(*socket))
                   .arg(connectedCount(clientPeers()) - 1)
                   .arg(reason.isEmpty() ? QString() : QStringLiteral(": ") + reason));
}

void TFoChat::ServSockClientError(SocketPeer *socket, SocketErrorEvent, int &errorCode)
{
    QString status =
        QStringLiteral("Server-Error connecting to Client: ") + socket->remoteAddress();
    // The client leaves right after its error: the console says both in its leave line.
    QString reason = QStringLiteral("Server-Error, ") + systemErrorText(errorCode);
    // One box at a time: each runs its own loop inside the handler that opened it, so boxes
    // piled up by a class that connects and leaves in a loop would exhaust the stack. While
    // one is open, further errors are counted on the status bar instead.
    if (FErrorBoxOpen) {
        status += errorsSinceText(++FErrorsSinceBox);
        reason += errorsSinceText(FErrorsSinceBox);
    }
    SetStatusText(1, status);
    FLeavingReasons.insert(socket, reason);
    const QString text = systemErrorText(errorCode);
    if (!FErrorBoxOpen) {
        const QScopedValueRollback boxOpen(FErrorBoxOpen, true);
        FErrorsSinceBox = 0;
        showMessageBoxAt(text, messageBoxPlace());
    }
    errorCode = 0;
}

void TFoChat::ServSockClientRefused(SocketPeer *socket)
{
    socket->sendText(
        relayLine(ServerLineLetter, LocalEndpointText(*socket), TooManyConnectionsText));
    if (addressNoteDue(FRefusalsNoted, socket->remoteAddress(),
                       QDeadlineTimer::current().deadline()))
        consoleLog(QStringLiteral("Client %1 refused: %2 connections from its address already "
                                  "(MaxClientsPerAddress in Chat.ini; noted once a minute)")
                       .arg(RemoteEndpointText(*socket))
                       .arg(ServSock->maxClientsPerAddress()));
}

void TFoChat::ServSockClientSlowed(SocketPeer *socket)
{
    const QString address = socket->remoteAddress();
    if (!addressNoteDue(FSlowedNoted, address, QDeadlineTimer::current().deadline()))
        return;
    const QString text = slowedSenderText(address);
    SetStatusText(1, text);
    consoleLog(text);
}

void TFoChat::ServSockAcceptError(int errorCode)
{
    const QString status = QStringLiteral("Server-Error accepting Clients: ") +
                           systemErrorText(errorCode) +
                           QStringLiteral(" (new clients are refused until others leave)");
    SetStatusText(1, status);
    consoleLog(status);
}

void TFoChat::DrawListenFrame(int x, int y)
{
    SpBuListen->setFace(copyStripArea(x, y));
}

void TFoChat::TimerTimer(QObject *)
{
    if (FServerMode == ServerRole) {
        FAniFrame = (FAniFrame + 1) % AniCellCount;
        DrawListenFrame(FAniFrame * AniCellSize, 0);
        return;
    }
    // The client's watchdog: no connection within its interval.
    Timer->setEnabled(false);
    showMessageBoxAt(QStringLiteral("Nicht verbunden"), messageBoxPlace());
}

QPoint TFoChat::messageBoxPlace() const
{
    const QRect window = frameGeometry();
    return QPoint(window.left() + 10, window.top() + window.height() / 4);
}
