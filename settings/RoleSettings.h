// SPDX-License-Identifier: GPL-3.0-or-later
// RoleIndex and the per-role settings tables kept for the whole run.
#pragma once

#include "core/ColorValue.h"

#include <QtGlobal>

// Index of every per-role table: the main window's current role.
enum RoleIndex : quint8
{
    ClientRole = 0,
    ServerRole = 1
};

// The appearance of each role, kept for the whole run and stored in the settings file.
struct RoleSettingsTables
{
    TColor BorderColor[2] = {0x000000, 0x008000};
    qint32 BorderWidth[2] = {4, 4};
    qint32 WindowWidth[2] = {600, 600};
    qint32 WindowHeight[2] = {450, 450};
    bool ShowPorts[2] = {false, false};

    bool operator==(const RoleSettingsTables &) const = default;
};

// The program-wide tables; they hold the start values until the settings file is read.
RoleSettingsTables &RoleSettings();
// Back to the start values; for tests that start several windows in one process.
void resetRoleSettings();

// The server's three view options, held in the ticks of their menu entries while running.
struct ServerViewOptions
{
    bool ShowWrite = false;
    bool Show_Read = false;
    bool PageEnabled = false;

    bool operator==(const ServerViewOptions &) const = default;
};
