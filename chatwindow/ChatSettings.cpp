// SPDX-License-Identifier: GPL-3.0-or-later
// TFoChat, settings: loading Chat.ini at creation and saving it at destruction.
#include "chatwindow/ParlaneU.h"
#include "files/ProgramFiles.h"
#include "net/ServerSocket.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsLocation.h"
#include "web/WebServer.h"
#include "widgets/MenuItem.h"

void TFoChat::LoadSettings()
{
    const QString shared = sharedSettingsFile(programFolder(), FIniFileName);
    ServerViewOptions sharedView;
    loadSettingsFile(shared, RoleSettings(), sharedView);
    ServerViewOptions view;
    loadSettingsFile(FIniFileName, RoleSettings(), view, sharedView);
    FKeepTranscripts = loadKeepTranscripts(FIniFileName, loadKeepTranscripts(shared));
    setTicked(MeViWrit, view.ShowWrite);
    setTicked(MeViRead, view.Show_Read);
    setTicked(MePageEn, view.PageEnabled);
    ServSock->setMaxClientsPerAddress(loadMaxClientsPerAddress(
        FIniFileName, loadMaxClientsPerAddress(shared, DefaultMaxClientsPerAddress)));
    FWebPort = loadWebPort(FIniFileName, loadWebPort(shared, DefaultWebPort));
    WebServ->setMaxClientsPerAddress(ServSock->maxClientsPerAddress());
    FShareRule = loadShareRule(FIniFileName, loadShareRule(shared, DefaultShareRule));
    Shares->setRule(FPageActive ? ShareRule() : FShareRule);
}

void TFoChat::SaveSettings()
{
    const ServerViewOptions view{ticked(MeViWrit), ticked(MeViRead), ticked(MePageEn)};
    makeOwnSettingsFolder(programFolder(), FIniFileName);
    saveSettingsFile(FIniFileName, RoleSettings(), view);
}
