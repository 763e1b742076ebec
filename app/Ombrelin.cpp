// SPDX-License-Identifier: GPL-3.0-or-later
// Ombrelin: a chat client only.
#include "app/ProgramShell.h"

int main(int argc, char **argv)
{
    return runChatProgram(argc, argv, ProgramKind::ClientOnly);
}
