// Where the Help dialog finds ChatHelp.txt.
#include "dialogs/HelpFile.h"
#include "platform/AppTitle.h"

#include <QDir>
#include <QFileInfo>

namespace {
// The installed data folder, relative to the folder of the installed program.
const QString InstalledDataFolder = QStringLiteral("../share/lanchat");
} // namespace

QStringList helpFileFolders()
{
    const QString programFolder = QFileInfo(programFilePath()).absolutePath();
    return {QDir::currentPath(), programFolder,
            QDir::cleanPath(QDir(programFolder).filePath(InstalledDataFolder))};
}

QString findHelpFile(const QStringList &folders)
{
    for (const QString &folder : folders) {
        const QString path = QDir(folder).filePath(HelpFileName);
        if (QFileInfo(path).isFile())
            return path;
    }
    return QString();
}
