// Tarquand: a chat server only, listening by itself.
#include "chatwindow/ParlaneU.h"
#include "chatwindow/ProgramShell.h"

int main(int argc, char **argv)
{
    return runChatProgram(argc, argv, ServerOnlyProgram);
}
