// The program shell: start-up in its order, the message loop, shut-down in its order.
#include "app/ProgramShell.h"
#include "chatwindow/ParlaneU.h"
#include "net/WireProtocol.h"
#include "platform/AppTitle.h"
#include "platform/ChatApplication.h"
#include "platform/ConsoleLog.h"
#include "platform/HandlerGuard.h"
#include "platform/SocketLayer.h"
#include "res/ChatAni.h"

#include <QComboBox>
#include <QGuiApplication>

namespace {
// What a teacher needs to start the lesson: where the clients connect, and how to stop.
QString consoleGreeting(const TFoChat &window)
{
    QStringList addresses;
    for (int i = 0; i < window.CoBxIPs->count(); ++i)
        addresses.append(window.CoBxIPs->itemText(i));
    return QStringLiteral("%1: chat server on port %2.\n"
                          "Clients connect to one of these addresses: %3\n"
                          "Ctrl+C stops the server.")
        .arg(applicationTitle())
        .arg(ChatPort)
        .arg(addresses.isEmpty() ? QStringLiteral("(none found)")
                                 : addresses.join(QStringLiteral(", ")));
}
} // namespace

int runChatProgram(int argc, char **argv, ProgramKind kind)
{
    installQuietQtMessages();
    ChatApplication application(argc, argv);
    raiseOpenFileLimit();
    // Without a display nobody sees the window: the lesson goes to standard output instead.
    setConsoleLogEnabled(QGuiApplication::platformName() == QLatin1String("offscreen"));
    ChatAniStart();
    QApplication::setWindowIcon(programIcon(kind));
    {
        TFoChat window;
        runHandler([&] { window.SetProgramKind(kind); });
        if (consoleLogEnabled())
            consoleLog(consoleGreeting(window));
        application.closeOnStopSignals(&window);
        window.show();
        application.exec();
    }
    ChatAniEnd();
    return 0;
}
