// SPDX-License-Identifier: GPL-3.0-or-later
// TFoChat, server role: the Listen button and its menu twins, the server's news shown, the
// animation.
#include "chatwindow/ParlaneU.h"
#include "core/Ansi.h"
#include "core/IntervalTimer.h"
#include "protocol/LocalAddresses.h"
#include "res/ChatAni.h"
#include "server/ChatServer.h"
#include "widgets/MessageBoxes.h"
#include "widgets/Panel.h"
#include "widgets/PanelStatusBar.h"
#include "widgets/SpeedButton.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScopeGuard>

namespace {
// The idle picture: one pixel right of and below the corner of the strip's second cell.
constexpr QPoint IdleFrame(25, 1);
} // namespace

void TFoChat::SpBuListenClick(QObject *)
{
    const bool down = SpBuListen->down();
    ShowListening(down);
    if (down) {
        // A port that cannot be bound leaves the server not listening, and the button, its
        // menu twins and the animation say so at once.
        auto notListening = qScopeGuard([this] {
            if (FServer->listening())
                return;
            SpBuListen->setDown(false);
            ShowListening(false);
        });
        FServer->Listen();
        if (!PaWritIn->isHidden())
            MoWrit->setFocus();
    } else {
        FServer->ShutDown();
    }
}

void TFoChat::connectServer()
{
    // Direct connections: each runs inside the server's handler, at the moment it happens, as
    // the window's own handler did.
    connect(FServer, &ChatServer::lineShown, this,
            [this](const QByteArray &line) { ShowReadLine(line); });
    connect(FServer, &ChatServer::pageShown, this,
            [this](const QByteArray &page) { ShowPage(page); });
    connect(FServer, &ChatServer::clientListChanged, this,
            [this](const QList<QByteArray> &entries) { ReplaceClientList(entries); });
    connect(FServer, &ChatServer::mutesChanged, this, [this] { ShowClientMutes(); });
    connect(FServer, &ChatServer::clientListSent, this, [this] { ShowClientListSent(); });
    connect(FServer, &ChatServer::pageSwitchPossible, this,
            [this](bool possible) { MePageDo->setEnabled(possible); });
    connect(FServer, &ChatServer::serverEndpointChanged, this,
            [this](const QString &text) { LaServer->setText(text); });
    connect(FServer, &ChatServer::statusText, this,
            [this](int index, const QString &text) { SetStatusText(index, text); });
    connect(FServer, &ChatServer::errorReported, this,
            [this](const QString &text) { ShowClientError(text); });
    connect(FServer, &ChatServer::pageModeSwitched, this,
            [this](bool active) { ShowPageModeSwitched(active); });
    connect(FServer, &ChatServer::pageClientLost, this, [this] { MePageDoClick(nullptr); });
    connect(FServer, &ChatServer::webPageChanged, this, [this] { ShowWebPageTip(); });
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

void TFoChat::ShowWebPageTip()
{
    const QStringList page = webPageAddresses({CoBxIPs->currentText()}, FServer->webPort());
    CoBxIPs->setToolTip(FServer->webPageServed() && CoBxIPs->count() > 0
                            ? QStringLiteral("Students with a browser open %1").arg(page.first())
                            : QString());
}

void TFoChat::ShowClientListSent()
{
    if (LiBxClie->count() == 0)
        LaServer->clear();
    MePageDo->setEnabled(LiBxClie->count() == 1);
}

void TFoChat::ShowClientError(const QString &text)
{
    showMessageBoxAt(text, messageBoxPlace());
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
