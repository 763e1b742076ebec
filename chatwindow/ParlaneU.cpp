// SPDX-License-Identifier: GPL-3.0-or-later
// TFoChat, composition: the controls, menu and sockets, create and destroy, window events.
#include "chatwindow/ParlaneU.h"
#include "chatwindow/DesignedControls.h"
#include "client/ChatClient.h"
#include "core/HandlerGuard.h"
#include "files/AppTitle.h"
#include "server/ChatServer.h"
#include "settings/SettingsLocation.h"
#include "widgets/Panel.h"
#include "widgets/WindowFrame.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>

namespace {
// Held with Enter in the write area, they would keep the memo from breaking the line.
constexpr Qt::KeyboardModifiers LineBreakModifiers =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
} // namespace

TFoChat::TFoChat(QWidget *parent) : QMainWindow(parent)
{
    createControls();
    createMenu();
    createSockets();
    createClientListMenu();
    // Where the platform knows the frame at once, the outer position and sizes hold from the
    // start; elsewhere they are applied again once the window manager has framed the window.
    winId();
    FFrame = new WindowFrame(this);
    FFrame->setSmallestOuterSize(Designed.smallestOuterSize);
    FFrame->setOuterPosition(Designed.position);
    FFrame->setOuterSize(Designed.outerSize);
    runHandler([this] { FormCreate(this); });
}

TFoChat::~TFoChat()
{
    if (!FDestroyed) {
        FDestroyed = true;
        runHandler([this] { FormDestroy(this); });
    }
    // The controls go before the server and the client do: nothing they might still say
    // reaches them.
    disconnect(FServer, nullptr, this, nullptr);
    disconnect(FClient, nullptr, this, nullptr);
}

void TFoChat::createSockets()
{
    // The server role's chat lives in its own object; the window shows what it tells.
    FServer = new ChatServer(this);
    connectServer();

    // So does the client role's.
    FClient = new ChatClient(this);
    connectClient();
}

void TFoChat::FormCreate(QObject *)
{
    if (FillLocalAddresses())
        FServerAddress = CoBxIPs->itemText(0);
    FIniFileName = ownSettingsFile(programSettingsPlace());
    LoadSettings();
    FServer->setPageWanted(false);
    LaWritIn->setText(QString::fromLatin1(Designed.LaWritIn.caption));
    LaWritIn->adjustSize();
    LaReadIn->setText(QString::fromLatin1(Designed.LaReadIn.caption));
    LaReadIn->adjustSize();
}

void TFoChat::FormDestroy(QObject *)
{
    SaveSettings();
    FServer->CloseServerPorts();
    FClient->Disconnect();
}

void TFoChat::SetProgramKind(ProgramKind kind)
{
    FProgramKind = kind;
    setWindowTitle(applicationTitle());
    MeClient->setVisible(kind == ProgramKind::Switchable);
    MeServer->setVisible(kind == ProgramKind::Switchable);
    MePageEn->setVisible(kind != ProgramKind::ClientOnly);
    SetServerMode(kind == ProgramKind::ServerOnly);
    // The server starts listening from the queue, once the program entry has set the window
    // up and shown it.
    if (!FReady && kind == ProgramKind::ServerOnly)
        QMetaObject::invokeMethod(
            this, [this] { runHandler([this] { WMAutoListen(); }); }, Qt::QueuedConnection);
    FReady = true;
}

QString TFoChat::writeText() const
{
    return MoWrit->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

int TFoChat::connectionCount() const
{
    return FServer->connectionCount();
}

bool TFoChat::pageWanted() const
{
    return FServer->pageWanted();
}

void TFoChat::clientAreaResized()
{
    if (FArranging)
        return;
    // A window size already handled needs no second record: the client area also changes
    // when the window is first shown, when the menu bar takes another height, and when the
    // window manager's frame becomes known, which leaves the outer size as it was.
    if (FFrame->outerSize() != FHandledSize)
        runHandler([this] { FormResize(this); });
    else
        runHandler([this] { ArrangePanels(); });
}

bool TFoChat::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ClientArea && event->type() == QEvent::Resize)
        clientAreaResized();
    if (clientListMenuEvent(watched, event))
        return true;
    if (watched == MoWrit && event->type() == QEvent::KeyPress) {
        // The write area's key-down handler sees the key before the memo inserts anything.
        auto *key = static_cast<QKeyEvent *>(event);
        const int code = key->key();
        const Qt::KeyboardModifiers shift = key->modifiers();
        runHandler([this, code, shift] { MoWritKeyDown(code, shift); });
        // Enter breaks the line whatever modifier is held, as a plain Enter does; the memo
        // itself would insert nothing for Ctrl+Enter, gluing the next line to this one.
        const bool enter = code == Qt::Key_Return || code == Qt::Key_Enter;
        if (enter && shift.testAnyFlags(LineBreakModifiers)) {
            MoWrit->insertPlainText(QStringLiteral("\n"));
            MoWrit->ensureCursorVisible();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}
