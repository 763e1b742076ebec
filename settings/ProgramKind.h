// SPDX-License-Identifier: GPL-3.0-or-later
// The one start-up value that tells the three programs apart.
#pragma once

#include <QtGlobal>

// Which roles a program offers: a constant of each program, never read from outside.
enum class ProgramKind : quint8
{
    ClientOnly = 0, // Ombrelin
    ServerOnly = 1, // Tarquand: starts listening by itself
    Switchable = 2  // Fendrake: client or server, chosen in the Mode menu
};
