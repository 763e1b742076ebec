// SPDX-License-Identifier: GPL-3.0-or-later
// Where Chat.ini is read and written: beside the program, or in the user's configuration folder.
#pragma once

#include <QString>

// What decides where the settings live, as found on the machine at start-up.
struct SettingsPlace
{
    QString programFolder;
    bool programFolderWritable = false;
    // The values of XDG_CONFIG_HOME and HOME; empty when unset.
    QString configHome;
    QString home;
};

// The place of the running program: its folder, whether it can be written, the environment.
SettingsPlace programSettingsPlace();

// The Chat.ini that a run reads last and writes at exit. A program whose folder is writable
// (a build folder, a USB stick, a shared network folder) keeps it beside itself; an installed
// program, whose folder is not, keeps the user's own one in <config folder>/<package>/.
QString ownSettingsFile(const SettingsPlace &place);
// The Chat.ini read before the own one: the one beside the program, as the defaults for the
// whole room, when the own one lies elsewhere; empty otherwise.
QString sharedSettingsFile(const QString &programFolder, const QString &ownFile);
// Makes the folder of the user's own Chat.ini, which does not exist before the first save; a
// folder that cannot be made shows as the save's failed write. Never makes a program's folder.
void makeOwnSettingsFolder(const QString &programFolder, const QString &ownFile);
