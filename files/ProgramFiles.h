// SPDX-License-Identifier: GPL-3.0-or-later
// The running program file and the folders of the files that belong to it.
#pragma once

#include <QString>

// The running program file; tests may stand in another path for it.
QString programFilePath();
void setProgramFilePathForTesting(const QString &path);

// The folder of a file path, without its closing separator: "/" for a file in the root.
QString folderOf(const QString &path);
// The folder that holds the running program file.
QString programFolder();
// Where an installation keeps the program's read-only files, found from the program file so
// that any installation prefix works: <prefix>/bin/Tarquand uses <prefix>/share/<package>.
QString installedDataFolder();

// Whether this process may create and replace files in the folder. False on a read-only mount
// and for a folder that the process's user may not write; root writes wherever the mount lets.
bool folderIsWritable(const QString &folder);
