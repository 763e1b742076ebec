// SPDX-License-Identifier: GPL-3.0-or-later
// Chat.ini for one run: the room's file and the own one read at start, the own one written at the
// end.
#pragma once

#include "settings/RoleSettings.h"
#include "settings/SettingsFile.h"

#include <QString>

// What the server takes from Chat.ini; read, never written.
struct ServerSettings
{
    int maxClientsPerAddress = DefaultMaxClientsPerAddress;
    quint16 webPort = DefaultWebPort;
    ShareRule shareRule = DefaultShareRule;
    bool keepTranscripts = true;
};

// What a run read besides the role tables.
struct ChatIniRead
{
    ServerViewOptions view;
    ServerSettings server;
};

// Reads the room's Chat.ini beside the program (when the own one lies elsewhere), then the own
// one over it, into both roles' tables; returns the view options and the server's keys.
ChatIniRead loadChatIni(const QString &ownFile, RoleSettingsTables &tables);
// Writes the own Chat.ini, making its folder first where it is the user's; throws ChatError
// "Unable to write to <path>" when it cannot be written.
void saveChatIni(const QString &ownFile, const RoleSettingsTables &tables,
                 const ServerViewOptions &view);
