// The program shell: start-up in its order, the message loop, shut-down in its order.
#include "app/ProgramShell.h"
#include "chatwindow/ParlaneU.h"
#include "platform/ChatApplication.h"
#include "platform/HandlerGuard.h"
#include "res/ChatAni.h"

int runChatProgram(int argc, char **argv, ProgramKind kind)
{
    ChatApplication application(argc, argv);
    ChatAniStart();
    QApplication::setWindowIcon(programIcon(kind));
    {
        TFoChat window;
        runHandler([&] { window.SetProgramKind(kind); });
        application.closeOnStopSignals(&window);
        window.show();
        application.exec();
    }
    ChatAniEnd();
    return 0;
}
