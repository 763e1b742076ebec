// Fendrake: switchable between client and server.
#include "chatwindow/ParlaneU.h"
#include "chatwindow/ProgramShell.h"

int main(int argc, char **argv)
{
    return runChatProgram(argc, argv, SwitchableProgram);
}
