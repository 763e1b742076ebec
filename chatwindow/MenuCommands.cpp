// SPDX-License-Identifier: GPL-3.0-or-later
// TFoChat, menu commands: role switch, Page Enabled, the view entries, Clear and Exit.
#include "chatwindow/ParlaneU.h"
#include "client/ChatClient.h"
#include "server/ChatServer.h"
#include "widgets/MenuItem.h"
#include "widgets/SpeedButton.h"

#include <QPlainTextEdit>

// Does nothing in the server role; otherwise it drops the client connection, switches the role and
// starts listening.
void TFoChat::MeServerClick(QObject *)
{
    if (FServerMode == ServerRole)
        return;
    FClient->Disconnect();
    SetServerMode(true);
    MeListenClick(nullptr);
}

// Sets the speed button as a click would leave it, then runs the button's handler with the given
// sender.
void TFoChat::clickSpeedButtonTwin(SpeedButton *button, bool down,
                                   void (TFoChat::*click)(QObject *), QObject *sender)
{
    button->setDown(down);
    (this->*click)(sender);
}

void TFoChat::MeClientClick(QObject *)
{
    if (FServerMode == ClientRole)
        return;
    // Ports close and the transcript stops before the role switches.
    FServer->CloseServerPorts();
    FServer->StopTranscript();
    SetServerMode(false);
    MeDisconClick(nullptr);
}

void TFoChat::MePageEnClick(QObject *)
{
    if (FServerMode == ClientRole)
        return;
    setTicked(MePageEn, !ticked(MePageEn));
    // Unticking Page Enabled ends any page mode in force.
    if (!ticked(MePageEn))
        SetPageMode(false);
    MePageDo->setVisible(FServerMode == ServerRole && ticked(MePageEn));
    // The page command is enabled only while exactly one connection exists.
    MePageDo->setEnabled(connectionCount() == 1);
    // Page mode needs both areas, so either a ticked Page Enabled or the view entry shows each
    // one.
    ShowWritePanel(ticked(MePageEn) || ticked(MeViWrit));
    ShowReadPanel(ticked(MePageEn) || ticked(MeViRead));
}

void TFoChat::MeViWritClick(QObject *)
{
    setTicked(MeViWrit, !ticked(MeViWrit));
    // The client role always shows the write area; the tick only decides it in the server role.
    ShowWritePanel(FServerMode == ClientRole || ticked(MeViWrit));
}

void TFoChat::MeViReadClick(QObject *)
{
    setTicked(MeViRead, !ticked(MeViRead));
    ShowReadPanel(FServerMode == ClientRole || ticked(MeViRead));
}

void TFoChat::MeViPortClick(QObject *)
{
    setTicked(MeViPort, !ticked(MeViPort));
    // The port display is stored per role, like the border settings.
    RoleSettings().ShowPorts[FServerMode] = ticked(MeViPort);
    ArrangePanels();
}

void TFoChat::MeClearClick(QObject *)
{
    MoWrit->clear();
    MoRead->clear();
}

void TFoChat::MeEndeClick(QObject *)
{
    close();
}
