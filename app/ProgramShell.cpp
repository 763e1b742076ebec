// The program shell: start-up in its order, the message loop, shut-down in its order.
#include "app/ProgramShell.h"
#include "app/CommandLine.h"
#include "chatwindow/ParlaneU.h"
#include "platform/ChatApplication.h"
#include "platform/HandlerGuard.h"
#include "res/ChatAni.h"

#include <cstdio>

namespace {
// Each program's desktop entry, by which desktops match its windows to the menu entry.
QString desktopFileName(ProgramKind kind)
{
    switch (kind) {
    case ProgramKind::ClientOnly:
        return QStringLiteral(CHAT_APP_ID_PREFIX ".Ombrelin");
    case ProgramKind::ServerOnly:
        return QStringLiteral(CHAT_APP_ID_PREFIX ".Tarquand");
    case ProgramKind::Switchable:
        break;
    }
    return QStringLiteral(CHAT_APP_ID_PREFIX ".Fendrake");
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
    QGuiApplication::setDesktopFileName(desktopFileName(kind));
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
