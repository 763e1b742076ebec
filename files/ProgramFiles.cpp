// SPDX-License-Identifier: GPL-3.0-or-later
// The running program file and the folders of the files that belong to it.
#include "files/ProgramFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <unistd.h>

namespace {
QString &programFileOverride()
{
    static QString path;
    return path;
}
} // namespace

QString programFilePath()
{
    if (!programFileOverride().isEmpty())
        return programFileOverride();
    return QCoreApplication::applicationFilePath();
}

void setProgramFilePathForTesting(const QString &path)
{
    programFileOverride() = path;
}

QString folderOf(const QString &path)
{
    const qsizetype separator = path.lastIndexOf(QLatin1Char('/'));
    if (separator < 0)
        return QStringLiteral(".");
    return separator == 0 ? QStringLiteral("/") : path.left(separator);
}

QString programFolder()
{
    return folderOf(programFilePath());
}

QString installedDataFolder()
{
    // The relative way from the program's folder to the data folder comes from the build.
    return QDir::cleanPath(programFolder() + QLatin1Char('/') +
                           QStringLiteral(CHAT_DATA_FOLDER_FROM_PROGRAM));
}

bool folderIsWritable(const QString &folder)
{
    // access() asks the kernel, which knows read-only mounts (EROFS) and the user's rights.
    return ::access(QFile::encodeName(folder).constData(), W_OK) == 0;
}
