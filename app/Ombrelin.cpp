// Ombrelin: a chat client only.
#include "chatwindow/ParlaneU.h"
#include "chatwindow/ProgramShell.h"

int main(int argc, char **argv)
{
    return runChatProgram(argc, argv, ClientOnlyProgram);
}
