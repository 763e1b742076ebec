// SPDX-License-Identifier: GPL-3.0-or-later
// TFoChat, role and page state: switching role and page mode, border colour, areas, status bar.
#include "chatwindow/ParlaneU.h"
#include "core/IntervalTimer.h"
#include "server/ChatServer.h"
#include "widgets/Colors.h"
#include "widgets/MenuItem.h"
#include "widgets/Panel.h"
#include "widgets/PanelStatusBar.h"
#include "widgets/SpeedButton.h"
#include "widgets/SpokenNotice.h"
#include "widgets/WindowFrame.h"

#include <QLabel>

namespace {
// Indexed by page mode * 2 + role.
const char *const TitleCaptions[4] = {"Chat-Client", "Chat-Server", "Page-Client", "Page-Server"};
// Indexed like the titles: page mode adds 2 to FServerMode, so the page captions fill the second
// half of each table.
const char *const WriteCaptions[4] = {
    "Write Line to other Clients:", "Write Server-Line to all Clients:", "Write Page to Server",
    "Write Page to Client:"};
const char *const ReadCaptions[4] = {"Read Lines from all Clients:", "Read Lines from all Clients:",
                                     "Read Page from Server:", "Read Page from Client:"};
// The timer runs only in the server role, since SetServerMode enables it there alone; the client
// interval is still set while the timer stays disabled.
constexpr int ServerTimerInterval = 125;
constexpr int ClientTimerInterval = 1000;
} // namespace

void TFoChat::SetServerMode(bool server)
{
    // r indexes every per-role settings array read below.
    const int r = server ? ServerRole : ClientRole;
    FServerMode = r;
    SetBorderColor(RoleSettings().BorderColor[r]);
    // The new role's kept size is applied first, so FormResize records that outer size and lays
    // out the panels for it before the role's controls change.
    FFrame->setOuterSize(QSize(RoleSettings().WindowWidth[r], RoleSettings().WindowHeight[r]));
    FormResize(this);
    SpBuConnect->setVisible(!server);
    SpBuListen->setVisible(server);
    Timer->setEnabled(server);
    Timer->setInterval(server ? ServerTimerInterval : ClientTimerInterval);
    setTicked(MeClient, !server);
    setTicked(MeServer, server);
    MeConnec->setVisible(!server);
    MeDiscon->setVisible(!server);
    MeListen->setVisible(server);
    MeShutDn->setVisible(server);
    // Disconnect starts greyed on every role switch, in either role.
    MeDiscon->setEnabled(false);
    N1->setVisible(server);
    MeViWrit->setVisible(server);
    MeViRead->setVisible(server);
    MeViTrans->setVisible(server);
    setTicked(MeViPort, RoleSettings().ShowPorts[r]);
    MePageEn->setEnabled(server);
    // Send-page shows only in the server role with page mode allowed, and is usable only while
    // exactly one connection exists.
    MePageDo->setVisible(server && ticked(MePageEn));
    MePageDo->setEnabled(connectionCount() == 1);
    // Each role switch leaves page mode off, which also sets the captions and lays out the panels
    // again.
    SetPageMode(false);
}

void TFoChat::SetPageMode(bool on)
{
    FPageActive = on;
    if (FServerMode == ServerRole) {
        // The server switches, the window shows it (ShowPageModeSwitched), then the clients are
        // told.
        FServer->SetPageMode(on);
    } else {
        // The client shows both areas at once; the server's areas follow from ShowPageModeSwitched
        // when the server reports the switch.
        ShowWritePanel(true);
        ShowReadPanel(true);
    }
    const int i = (FPageActive ? 2 : 0) + FServerMode;
    LaTitl->setText(QString::fromLatin1(TitleCaptions[i]));
    // The title's size follows its new caption; ArrangePanels only moves it, keeping that size.
    LaTitl->adjustSize();
    LaWrit->setText(QString::fromLatin1(WriteCaptions[i]));
    LaRead->setText(QString::fromLatin1(ReadCaptions[i]));
    ArrangePanels();
}

void TFoChat::ShowPageModeSwitched(bool active)
{
    FPageActive = active;
    // In page mode both areas show whatever the View ticks say; outside it the ticks decide.
    ShowWritePanel(FPageActive || ticked(MeViWrit));
    ShowReadPanel(FPageActive || ticked(MeViRead));
    MePageDo->setText(FPageActive ? QStringLiteral("&Page-Off") : QStringLiteral("&Page-On"));
}

void TFoChat::SetBorderColor(TColor color)
{
    // Stored in the current role's settings before it is shown, so switching role and back
    // restores it.
    RoleSettings().BorderColor[FServerMode] = color;
    const QColor shown = colorFromTColor(color);
    QPalette palette = LaTitl->palette();
    palette.setColor(QPalette::WindowText, shown);
    LaTitl->setPalette(palette);
    PaMittLi->setColor(shown);
    PaMittRe->setColor(shown);
    PaUntn->setColor(shown);
}

void TFoChat::ShowWritePanel(bool visible)
{
    // Read before the change, so focusShownWriteArea can tell whether the area has just appeared.
    const bool wasHidden = PaWritIn->isHidden();
    PaWritIn->setVisible(visible);
    // The placeholder label shows exactly while the area is hidden.
    LaWritIn->setVisible(!visible);
    focusShownWriteArea(wasHidden);
}

void TFoChat::ShowReadPanel(bool visible)
{
    PaReadIn->setVisible(visible);
    LaReadIn->setVisible(!visible);
}

void TFoChat::SetStatusText(int index, const QString &text)
{
    // The leading space keeps the text off the panel's edge.
    StatusBar->setPanelText(index, QLatin1Char(' ') + text);
    // The last panel holds the news: who joined, whether the server is there.
    if (index == PanelStatusBar::PanelCount - 1)
        Notice->tellStatus(text);
}

void TFoChat::SetStatus(const QString &first, const QString &second)
{
    SetStatusText(0, first);
    SetStatusText(1, second);
}

void TFoChat::MePageDoClick(QObject *)
{
    // Toggles the wish, then enters or leaves page mode to match it; the status's second panel
    // then reads Page.
    FServer->setPageWanted(!FServer->pageWanted());
    SetPageMode(FServer->pageWanted());
    SetStatus(QString(), QStringLiteral("Page"));
}
