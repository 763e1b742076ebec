// SPDX-License-Identifier: GPL-3.0-or-later
// TFoChat, settings: loading Chat.ini at creation and saving it at destruction.
#include "chatwindow/ParlaneU.h"
#include "server/ChatServer.h"
#include "settings/ChatIni.h"
#include "widgets/MenuItem.h"

void TFoChat::LoadSettings()
{
    const ChatIniRead read = loadChatIni(FIniFileName, RoleSettings());
    FServer->applySettings(read.server);
    setTicked(MeViWrit, read.view.ShowWrite);
    setTicked(MeViRead, read.view.Show_Read);
    setTicked(MePageEn, read.view.PageEnabled);
}

void TFoChat::SaveSettings()
{
    const ServerViewOptions view{ticked(MeViWrit), ticked(MeViRead), ticked(MePageEn)};
    saveChatIni(FIniFileName, RoleSettings(), view);
}
