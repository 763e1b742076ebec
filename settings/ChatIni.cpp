// SPDX-License-Identifier: GPL-3.0-or-later
// Chat.ini for one run: the room's file and the own one read at start, the own one written at the
// end.
#include "settings/ChatIni.h"
#include "files/ProgramFiles.h"
#include "settings/SettingsLocation.h"

ChatIniRead loadChatIni(const QString &ownFile, RoleSettingsTables &tables)
{
    const QString shared = sharedSettingsFile(programFolder(), ownFile);
    ServerViewOptions sharedView;
    loadSettingsFile(shared, tables, sharedView);
    ChatIniRead read;
    loadSettingsFile(ownFile, tables, read.view, sharedView);
    ServerSettings &server = read.server;
    server.keepTranscripts = loadKeepTranscripts(ownFile, loadKeepTranscripts(shared));
    server.maxClientsPerAddress = loadMaxClientsPerAddress(
        ownFile, loadMaxClientsPerAddress(shared, DefaultMaxClientsPerAddress));
    server.webPort = loadWebPort(ownFile, loadWebPort(shared, DefaultWebPort));
    server.shareRule = loadShareRule(ownFile, loadShareRule(shared, DefaultShareRule));
    return read;
}

void saveChatIni(const QString &ownFile, const RoleSettingsTables &tables,
                 const ServerViewOptions &view)
{
    makeOwnSettingsFolder(programFolder(), ownFile);
    saveSettingsFile(ownFile, tables, view);
}
