// SPDX-License-Identifier: GPL-3.0-or-later
// Where the Help dialog finds ChatHelp.txt.
#pragma once

#include <QLatin1StringView>
#include <QString>
#include <QStringList>

inline constexpr QLatin1StringView HelpFileName("ChatHelp.txt");

// The folders ChatHelp.txt is looked for in, in this order: the current directory (a teacher's
// own help for the lesson), the program's folder (a build folder, a USB stick), and the data
// folder of an installed program, share/lanchat beside the program's bin folder (a program
// started from the desktop menu, whose current directory is the home folder).
QStringList helpFileFolders();

// The path of ChatHelp.txt in the first of the folders that holds it as a file; empty when
// none does. A folder of that name is no help file, so the search goes on past it.
QString findHelpFile(const QStringList &folders);
