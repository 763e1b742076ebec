// SPDX-License-Identifier: GPL-3.0-or-later
// The application title, derived from the running program file.
#include "files/AppTitle.h"
#include "files/ProgramFiles.h"

QString applicationTitleFromPath(const QString &path)
{
    QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    if (name.isEmpty())
        return name;
    return name.left(1) + name.mid(1).toLower();
}

QString applicationTitle()
{
    return applicationTitleFromPath(programFilePath());
}
