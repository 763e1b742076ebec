// SPDX-License-Identifier: GPL-3.0-or-later
// Tarquand: a chat server only, listening by itself.
#include "app/ProgramShell.h"

int main(int argc, char **argv)
{
    return runChatProgram(argc, argv, ProgramKind::ServerOnly);
}
