// SPDX-License-Identifier: GPL-3.0-or-later
// Where Chat.ini is read and written: beside the program, or in the user's configuration folder.
#include "settings/SettingsLocation.h"
#include "files/ProgramFiles.h"

#include <QDir>

namespace {
const QString SettingsFileName = QStringLiteral("Chat.ini");

QString besideProgram(const QString &programFolder)
{
    return QDir(programFolder).filePath(SettingsFileName);
}

// The user's configuration folder by the XDG base directory rules, where a relative path counts
// as unset; empty when neither variable holds an absolute path.
QString configFolder(const SettingsPlace &place)
{
    if (QDir::isAbsolutePath(place.configHome))
        return place.configHome;
    if (QDir::isAbsolutePath(place.home))
        return QDir(place.home).filePath(QStringLiteral(".config"));
    return QString();
}
} // namespace

SettingsPlace programSettingsPlace()
{
    const QString folder = programFolder();
    return {folder, folderIsWritable(folder), qEnvironmentVariable("XDG_CONFIG_HOME"),
            qEnvironmentVariable("HOME")};
}

QString ownSettingsFile(const SettingsPlace &place)
{
    const QString config = configFolder(place);
    // With nowhere else to go the file stays beside the program, and a failed save says so.
    if (place.programFolderWritable || config.isEmpty())
        return besideProgram(place.programFolder);
    return QDir(config).filePath(QStringLiteral(CHAT_PACKAGE_NAME "/") + SettingsFileName);
}

QString sharedSettingsFile(const QString &programFolder, const QString &ownFile)
{
    const QString shared = besideProgram(programFolder);
    if (ownFile.isEmpty() || ownFile == shared)
        return QString();
    return shared;
}

void makeOwnSettingsFolder(const QString &programFolder, const QString &ownFile)
{
    if (!sharedSettingsFile(programFolder, ownFile).isEmpty())
        QDir().mkpath(folderOf(ownFile));
}
