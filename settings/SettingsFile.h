// SPDX-License-Identifier: GPL-3.0-or-later
// Chat.ini: its sections, keys and value forms.
#pragma once

#include "net/ReadShare.h"
#include "settings/RoleSettings.h"

#include <QString>

// The written form of a colour: upper-case hexadecimal without prefix, at least 6 digits
// (000000 black, 8000000F a system colour).
QString ColorToHex(TColor color);
// A colour from its written form: the text with "$" in front through the integer rule;
// 0 (black) when it does not parse.
TColor HexToColor(const QString &text);

// Reads Chat.ini into both roles' settings and the server's view options. Never fails: a key
// that is absent keeps the current value (a view option takes its default: false, or the
// value from the room's Chat.ini read before), a value that does not parse keeps it too,
// except a colour, which becomes black. An empty path reads nothing.
void loadSettingsFile(const QString &path, RoleSettingsTables &settings, ServerViewOptions &view,
                      const ServerViewOptions &viewDefaults = ServerViewOptions());
// Writes the thirteen keys; throws ChatError "Unable to write to <path>" at the first key
// that cannot be written, the keys before it keeping their new value. An empty path writes
// nothing.
void saveSettingsFile(const QString &path, const RoleSettingsTables &settings,
                      const ServerViewOptions &view);

// How many connections one host address may hold on the server (MaxClientsPerAddress in
// section "Server"); 0 for no limit. Read, never written: a teacher adds the key by hand, in a
// terminal-server lab, where a whole class connects from one address.
constexpr int DefaultMaxClientsPerAddress = 40;
// The limit from Chat.ini: a value that does not parse or is below 0, or an absent key, keeps
// the current one. An empty path reads nothing.
int loadMaxClientsPerAddress(const QString &path, int current);
// The server's KeepTranscripts: whether each lesson is kept in a transcript. Read only, never
// written: a teacher who wants none writes KeepTranscripts=0 into [Server]. Absent or not
// parsed: the default; an empty path reads nothing.
bool loadKeepTranscripts(const QString &path, bool defaultValue = true);

// The port of the page for browsers (WebPort in section "Server"); 0 serves none. Read, never
// written, as the limit is. A value that does not parse or is no port, or an absent key, keeps
// the current one. An empty path reads nothing.
constexpr quint16 DefaultWebPort = 8080;
quint16 loadWebPort(const QString &path, quint16 current);

// The share of the server each sending host gets (section "Server": MaxLinesPerSecond,
// MaxLinesBurst, MaxBytesPerSecond, MaxBytesBurst; 0 for no bound). Read, never written. A host
// beyond it is read later, never cut off: the defaults lie far above what a class writes by hand,
// a long paste included, and hold one script that sends without pause to a small part of the
// server. A value that does not parse or is below 0, or an absent key, keeps the current one.
constexpr ShareRule DefaultShareRule{20, 100, 64 * 1024, 64 * 1024};
ShareRule loadShareRule(const QString &path, const ShareRule &current);
