// SPDX-License-Identifier: GPL-3.0-or-later
// Chat.ini: its sections, keys and value forms.
#include "settings/SettingsFile.h"
#include "core/ChatError.h"
#include "files/IntegerRule.h"
#include "files/ProfileFile.h"

#include <limits>

namespace {
// Indexed by RoleIndex.
const QString SectionNames[2] = {QStringLiteral("Client"), QStringLiteral("Server")};

// Key names as they stand in the file; the first five are kept per role section, the rest are read
// or written only in the Server section.
const QString BorderColorKey = QStringLiteral("BorderColor");
const QString BorderWidthKey = QStringLiteral("BorderWidth");
const QString WindowWidthKey = QStringLiteral("WindowWidth");
const QString WindowHeightKey = QStringLiteral("WindowHeight");
const QString ShowPortsKey = QStringLiteral("ShowPorts");
const QString ShowWriteKey = QStringLiteral("ShowWrite");
const QString ShowReadKey = QStringLiteral("Show_Read");
const QString PageEnabledKey = QStringLiteral("PageEnabled");
const QString MaxClientsPerAddressKey = QStringLiteral("MaxClientsPerAddress");
const QString KeepTranscriptsKey = QStringLiteral("KeepTranscripts");
const QString WebPortKey = QStringLiteral("WebPort");
const QString MaxLinesPerSecondKey = QStringLiteral("MaxLinesPerSecond");
const QString MaxLinesBurstKey = QStringLiteral("MaxLinesBurst");
const QString MaxBytesPerSecondKey = QStringLiteral("MaxBytesPerSecond");
const QString MaxBytesBurstKey = QStringLiteral("MaxBytesBurst");

// ColorToHex pads to this width: 0x008000 becomes "008000" and 0xFF becomes "0000FF"; wider values
// keep all their digits.
constexpr int MinColorDigits = 6;

const QString &serverSection()
{
    return SectionNames[ServerRole];
}

void check(bool written, const QString &path)
{
    // The first failed write throws, so the keys after it in the save order are not written.
    if (!written)
        throw ChatError(QStringLiteral("Unable to write to %1").arg(path));
}
} // namespace

QString ColorToHex(TColor color)
{
    return QStringLiteral("%1").arg(color, MinColorDigits, 16, QLatin1Char('0')).toUpper();
}

TColor HexToColor(const QString &text)
{
    qint32 value = 0;
    // The stored hex text, with no prefix, gets a '$' before tryParseInteger; text that does not
    // parse gives colour 0, not the table's earlier value.
    if (!tryParseInteger(QLatin1Char('$') + text, value))
        return 0;
    return TColor(value);
}

void loadSettingsFile(const QString &path, RoleSettingsTables &settings, ServerViewOptions &view,
                      const ServerViewOptions &viewDefaults)
{
    // Each key's default is the value already in the tables, so a key missing from the file keeps
    // it; loadChatIni relies on this to read the own file over the room's.
    if (path.isEmpty())
        return;
    const ProfileFile ini(path);
    for (int role : {ClientRole, ServerRole}) {
        const QString &section = SectionNames[role];
        settings.BorderColor[role] = HexToColor(
            ini.readString(section, BorderColorKey, ColorToHex(settings.BorderColor[role])));
        settings.BorderWidth[role] =
            ini.readInteger(section, BorderWidthKey, settings.BorderWidth[role]);
        settings.WindowWidth[role] =
            ini.readInteger(section, WindowWidthKey, settings.WindowWidth[role]);
        settings.WindowHeight[role] =
            ini.readInteger(section, WindowHeightKey, settings.WindowHeight[role]);
        settings.ShowPorts[role] = ini.readBool(section, ShowPortsKey, settings.ShowPorts[role]);
    }
    // The view options default to viewDefaults, not to view's own values.
    view.ShowWrite = ini.readBool(serverSection(), ShowWriteKey, viewDefaults.ShowWrite);
    view.Show_Read = ini.readBool(serverSection(), ShowReadKey, viewDefaults.Show_Read);
    view.PageEnabled = ini.readBool(serverSection(), PageEnabledKey, viewDefaults.PageEnabled);
}

void saveSettingsFile(const QString &path, const RoleSettingsTables &settings,
                      const ServerViewOptions &view)
{
    if (path.isEmpty())
        return;
    // Every key is written on each save, including ones that still hold their start values.
    ProfileFile ini(path);
    for (int role : {ClientRole, ServerRole}) {
        const QString &section = SectionNames[role];
        check(ini.writeString(section, BorderColorKey, ColorToHex(settings.BorderColor[role])),
              path);
        check(ini.writeInteger(section, BorderWidthKey, settings.BorderWidth[role]), path);
        check(ini.writeInteger(section, WindowWidthKey, settings.WindowWidth[role]), path);
        check(ini.writeInteger(section, WindowHeightKey, settings.WindowHeight[role]), path);
        check(ini.writeBool(section, ShowPortsKey, settings.ShowPorts[role]), path);
    }
    check(ini.writeBool(serverSection(), ShowWriteKey, view.ShowWrite), path);
    check(ini.writeBool(serverSection(), ShowReadKey, view.Show_Read), path);
    check(ini.writeBool(serverSection(), PageEnabledKey, view.PageEnabled), path);
}

int loadMaxClientsPerAddress(const QString &path, int current)
{
    if (path.isEmpty())
        return current;
    const int limit =
        ProfileFile(path).readInteger(serverSection(), MaxClientsPerAddressKey, current);
    // Negative values keep current; zero is taken as read.
    return limit >= 0 ? limit : current;
}

ShareRule loadShareRule(const QString &path, const ShareRule &current)
{
    if (path.isEmpty())
        return current;
    const ProfileFile ini(path);
    // readInteger works in int, so the default is capped at the int maximum; a negative value read
    // keeps the field's current value, and any other is cast back to the field's own type, e.g.
    // MaxLinesBurst=-1 leaves burstLines as it was.
    const auto bound = [&](const QString &key, auto value) {
        const int read = ini.readInteger(serverSection(), key,
                                         int(qMin<qint64>(value, std::numeric_limits<int>::max())));
        return read >= 0 ? decltype(value)(read) : value;
    };
    return ShareRule{bound(MaxLinesPerSecondKey, current.linesPerSecond),
                     bound(MaxLinesBurstKey, current.burstLines),
                     bound(MaxBytesPerSecondKey, current.bytesPerSecond),
                     bound(MaxBytesBurstKey, current.burstBytes)};
}

bool loadKeepTranscripts(const QString &path, bool defaultValue)
{
    if (path.isEmpty())
        return defaultValue;
    return ProfileFile(path).readBool(serverSection(), KeepTranscriptsKey, defaultValue);
}

quint16 loadWebPort(const QString &path, quint16 current)
{
    if (path.isEmpty())
        return current;
    const int port = ProfileFile(path).readInteger(serverSection(), WebPortKey, current);
    // A port outside 0 to 65535, such as 70000, keeps current; 0 is accepted.
    return port >= 0 && port <= 65535 ? quint16(port) : current;
}
