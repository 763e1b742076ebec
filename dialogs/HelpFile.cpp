// SPDX-License-Identifier: GPL-3.0-or-later
// Where the Help dialog finds ChatHelp.txt.
#include "dialogs/HelpFile.h"
#include "files/ProgramFiles.h"

#include <QDir>
#include <QFileInfo>

QStringList helpFileFolders()
{
    // Order is precedence: findHelpFile returns the first folder that holds the file.
    return {QDir::currentPath(), programFolder(), installedDataFolder()};
}

QString findHelpFile(const QStringList &folders)
{
    for (const QString &folder : folders) {
        const QString path = QDir(folder).filePath(HelpFileName);
        // isFile is false both for a missing path and for a directory, so the search goes on in
        // either case.
        if (QFileInfo(path).isFile())
            return path;
    }
    return QString();
}
