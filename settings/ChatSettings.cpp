// TFoChat, settings: loading Chat.ini at creation and saving it at destruction.
#include "chatwindow/ParlaneU.h"
#include "platform/MenuItem.h"
#include "settings/SettingsFile.h"

void TFoChat::LoadSettings()
{
    ServerViewOptions view;
    loadSettingsFile(FIniFileName, RoleSettings(), view);
    setTicked(MeViWrit, view.ShowWrite);
    setTicked(MeViRead, view.Show_Read);
    setTicked(MePageEn, view.PageEnabled);
}

void TFoChat::SaveSettings()
{
    const ServerViewOptions view{ticked(MeViWrit), ticked(MeViRead), ticked(MePageEn)};
    saveSettingsFile(FIniFileName, RoleSettings(), view);
}
