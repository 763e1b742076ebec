// The program shell: start-up in its order, the message loop, shut-down in its order.
#include "app/ProgramShell.h"
#include "app/CommandLine.h"
#include "chatwindow/ParlaneU.h"
#include "platform/AppTitle.h"
#include "platform/ChatApplication.h"
#include "platform/ConsoleLog.h"
#include "platform/HandlerGuard.h"
#include "platform/SocketLayer.h"
#include "protocol/WireProtocol.h"
#include "res/ChatAni.h"

#include <QGuiApplication>
#include <cstdio>

namespace {
// What a teacher needs to start the lesson: where the clients connect, and how to stop.
QString consoleGreeting(const TFoChat &window)
{
    const QStringList addresses = window.localAddressTexts();
    return QStringLiteral("%1: chat server on port %2.\n"
                          "Clients connect to one of these addresses: %3\n"
                          "Ctrl+C stops the server.")
        .arg(applicationTitle())
        .arg(ChatPort)
        .arg(addresses.isEmpty() ? QStringLiteral("(none found)")
                                 : addresses.join(QStringLiteral(", ")));
}

// Each program's desktop entry, by which desktops match its windows to the menu entry.
QString desktopFileName(ProgramKind kind)
{
    switch (kind) {
    case ProgramKind::ClientOnly:
        return QStringLiteral(CHAT_APP_ID_PREFIX ".ombrelin");
    case ProgramKind::ServerOnly:
        return QStringLiteral(CHAT_APP_ID_PREFIX ".tarquand");
    case ProgramKind::Switchable:
        break;
    }
    return QStringLiteral(CHAT_APP_ID_PREFIX ".fendrake");
}

// Answers --help, --version and mistaken options before any window system is needed.
bool answeredCommandLine(int argc, char **argv, ProgramKind kind, int &exitCode)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const CommandLineAnswer answer = answerCommandLine(arguments, kind);
    std::fputs(answer.standardOutput.toLocal8Bit().constData(), stdout);
    std::fputs(answer.standardError.toLocal8Bit().constData(), stderr);
    exitCode = answer.exitCode;
    return !answer.run;
}
} // namespace

int runChatProgram(int argc, char **argv, ProgramKind kind)
{
    int exitCode = 0;
    if (answeredCommandLine(argc, argv, kind, exitCode))
        return exitCode;
    installQuietQtMessages();
    QGuiApplication::setDesktopFileName(desktopFileName(kind));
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
    endConsoleLog();
    ChatAniEnd();
    return 0;
}
