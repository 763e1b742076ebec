// SPDX-License-Identifier: GPL-3.0-or-later
// Fendrake: switchable between client and server.
#include "app/ProgramShell.h"

int main(int argc, char **argv)
{
    return runChatProgram(argc, argv, ProgramKind::Switchable);
}
