/*
 * Builds the application, gives the main window its program kind, shows it and runs the event
 * loop; the inner block destroys the window before ChatAniEnd runs.
 */
#include "chatwindow/ProgramShell.h"
#include "chatwindow/ParlaneU.h"
#include "platform/ChatApplication.h"
#include "platform/HandlerGuard.h"
#include "res/ChatAni.h"

int runChatProgram(int argc, char **argv, unsigned char programKind)
{
    ChatApplication application(argc, argv);
    ChatAniStart();
    QApplication::setWindowIcon(programIcon(programKind));
    {
        TFoChat window;
        runHandler([&] { window.SetProgramKind(programKind); });
        application.closeOnStopSignals(&window);
        window.show();
        application.exec();
    }
    ChatAniEnd();
    return 0;
}
