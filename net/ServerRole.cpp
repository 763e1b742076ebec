// TFoChat, server role: listening, accepting, the client list, reading, errors, the animation.
#include "chatwindow/ParlaneU.h"
#include "net/ConnectionList.h"
#include "net/WireProtocol.h"
#include "platform/Ansi.h"
#include "platform/IntervalTimer.h"
#include "platform/MessageBoxes.h"
#include "platform/Panel.h"
#include "platform/PanelStatusBar.h"
#include "platform/PostedMessage.h"
#include "platform/ServerSocket.h"
#include "platform/SpeedButton.h"
#include "platform/SystemError.h"
#include "res/ChatAni.h"

#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScopeGuard>

namespace {
// The idle picture: one pixel right of and below the corner of the strip's second cell.
constexpr QPoint IdleFrame(25, 1);
} // namespace

// The button's state after the click decides: down opens the listener, up closes it.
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
        // Reached only when open has not thrown, so the display stays on listening.
        notListening.dismiss();
        SetStatus(QStringLiteral("Listening for Clients ..."), QString());
        // The write area takes the focus only when its panel is shown.
        if (!PaWritIn->isHidden())
            MoWrit->setFocus();
    } else {
        ServSock->close();
        SetStatus(QString(), QString());
        // Closing the listener releases every connection, so the client list is emptied too.
        LiBxClie->clear();
    }
}

void TFoChat::ShowListening(bool listening)
{
    MeListen->setEnabled(!listening);
    Timer->setEnabled(listening);
    // A stopped timer means no animation, so the idle picture is drawn in its place.
    if (!Timer->enabled())
        DrawListenFrame(IdleFrame.x(), IdleFrame.y());
    MeShutDn->setEnabled(listening);
}

void TFoChat::MeListenClick(QObject *sender)
{
    // The menu item presses the button first, so the click handler reads it as down and button and
    // menus stay in step.
    SpBuListen->setDown(true);
    SpBuListenClick(sender);
}

void TFoChat::MeShutDnClick(QObject *sender)
{
    // Releases the button first, so the shared handler closes the listener.
    SpBuListen->setDown(false);
    SpBuListenClick(sender);
}

void TFoChat::WMAutoListen()
{
    // Starts listening as if the Listen menu item had been chosen.
    MeListenClick(nullptr);
}

void TFoChat::ServSockClientConnect(SocketConnection *socket)
{
    // Page mode is offered only while exactly one client is connected, and each new client is told
    // by a marker whether page mode is on now.
    MePageDo->setEnabled(ServSock->connectionCount() == 1);
    socket->sendText(PageMarkers[FPageActive]);
}

void TFoChat::ServSockAccept(SocketConnection *socket)
{
    SetStatusText(1,
                  QStringLiteral("Server is new connected to Client: ") + socket->remoteAddress());
    LaServer->setText(LocalEndpointText(*socket));
    // The list is rebuilt later from the event loop, after this event has returned.
    postMessage(this, WM_REFRESHCLIENTS);
}

void TFoChat::WMRefreshClients()
{
    const QList<QByteArray> entries = listedClients(ServerPeers(*ServSock), showPorts());
    ReplaceClientList(entries);
    // When page mode is wanted but not exactly one client is listed, the page menu's handler is
    // run.
    if (LiBxClie->count() != 1 && FPageWanted)
        MePageDoClick(nullptr);
    // Every connected peer is sent the same list that was just shown.
    sendToConnected(ServerPeers(*ServSock), clientListMessage(entries));
    if (LiBxClie->count() == 0)
        LaServer->clear();
    MePageDo->setEnabled(LiBxClie->count() == 1);
}

void TFoChat::ServSockClientRead(SocketConnection *socket)
{
    const QByteArray message = socket->receiveText();
    // In page mode an incoming message replaces the shown page and is not relayed.
    if (FPageActive) {
        ShowPage(message);
        return;
    }
    const Relay relay = relayOf(*socket, message, showPorts());
    AppendReadLine(relay.relayed);
    sendRelay(ServerPeers(*ServSock), relay);
}

void TFoChat::ServSockClientDisconnect(SocketConnection *socket)
{
    SetStatusText(1,
                  QStringLiteral("Server is disconnected from Client: ") + socket->remoteAddress());
    postMessage(this, WM_REFRESHCLIENTS);
}

void TFoChat::ServSockClientError(SocketConnection *socket, SocketErrorEvent, int &errorCode)
{
    SetStatusText(1,
                  QStringLiteral("Server-Error connecting to Client: ") + socket->remoteAddress());
    showMessageBoxAt(systemErrorText(errorCode), messageBoxPlace());
    // Setting the code to 0 marks the error as handled, so the component raises no ESocketError
    // after this handler.
    errorCode = 0;
}

void TFoChat::DrawListenFrame(int x, int y)
{
    SpBuListen->setFace(copyStripArea(x, y));
}

void TFoChat::TimerTimer(QObject *)
{
    if (FServerMode == ServerRole) {
        // The frame number runs round from 0 to AniCellCount - 1, and each frame's picture starts
        // AniCellSize pixels further right in the strip.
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
    // The box is placed 10 px right of the window frame's left edge and a quarter of its height
    // down: a frame at (100, 50) and 400 high gives (110, 150).
    const QRect window = frameGeometry();
    return QPoint(window.left() + 10, window.top() + window.height() / 4);
}
