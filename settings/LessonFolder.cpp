// SPDX-License-Identifier: GPL-3.0-or-later
// Where the server keeps its lesson transcripts.
#include "settings/LessonFolder.h"

#include <QDir>

// A relative dataHome falls through to home: dataHome "data" with home "/home/u" gives
// "/home/u/.local/share/<package>/lessons".
QString lessonFolder(const QString &dataHome, const QString &home)
{
    QString data;
    if (QDir::isAbsolutePath(dataHome))
        data = dataHome;
    else if (QDir::isAbsolutePath(home))
        data = QDir(home).filePath(QStringLiteral(".local/share"));
    else
        return QString();
    return QDir(data).filePath(QStringLiteral(CHAT_PACKAGE_NAME "/lessons"));
}

QString userLessonFolder()
{
    // Either variable may be unset; an empty value counts as not absolute.
    return lessonFolder(qEnvironmentVariable("XDG_DATA_HOME"), qEnvironmentVariable("HOME"));
}

QString noLessonFolderReason()
{
    return QStringLiteral("neither XDG_DATA_HOME nor HOME is set");
}
