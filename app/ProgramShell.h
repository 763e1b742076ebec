// SPDX-License-Identifier: GPL-3.0-or-later
// The program shell: one chat program from start-up to shut-down.
#pragma once

#include "settings/ProgramKind.h"

// Runs one chat program of the given kind from start-up to shut-down; returns the exit code.
int runChatProgram(int argc, char **argv, ProgramKind kind);
