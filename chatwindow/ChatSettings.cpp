// SPDX-License-Identifier: GPL-3.0-or-later
// TFoChat, settings: loading Chat.ini at creation and saving it at destruction.
#include "chatwindow/ParlaneU.h"
#include "files/ProgramFiles.h"
#include "server/ChatServer.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsLocation.h"
#include "widgets/MenuItem.h"

void TFoChat::LoadSettings()
{
    const QString shared = sharedSettingsFile(programFolder(), FIniFileName);
    ServerViewOptions sharedView;
    loadSettingsFile(shared, RoleSettings(), sharedView);
    ServerViewOptions view;
    loadSettingsFile(FIniFileName, RoleSettings(), view, sharedView);
    FServer->setKeepTranscripts(loadKeepTranscripts(FIniFileName, loadKeepTranscripts(shared)));
    setTicked(MeViWrit, view.ShowWrite);
    setTicked(MeViRead, view.Show_Read);
    setTicked(MePageEn, view.PageEnabled);
    FServer->setMaxClientsPerAddress(loadMaxClientsPerAddress(
        FIniFileName, loadMaxClientsPerAddress(shared, DefaultMaxClientsPerAddress)));
    FServer->setWebPort(loadWebPort(FIniFileName, loadWebPort(shared, DefaultWebPort)));
    FServer->setShareRule(loadShareRule(FIniFileName, loadShareRule(shared, DefaultShareRule)));
}

void TFoChat::SaveSettings()
{
    const ServerViewOptions view{ticked(MeViWrit), ticked(MeViRead), ticked(MePageEn)};
    makeOwnSettingsFolder(programFolder(), FIniFileName);
    saveSettingsFile(FIniFileName, RoleSettings(), view);
}
