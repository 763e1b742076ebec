// SPDX-License-Identifier: GPL-3.0-or-later
// The program shell: start-up in its order, the message loop, shut-down in its order.
#include "app/ProgramShell.h"
#include "app/CommandLine.h"
#include "chatwindow/ParlaneU.h"
#include "console/ConsoleLog.h"
#include "core/HandlerGuard.h"
#include "headless/ConsoleApplication.h"
#include "headless/HeadlessServer.h"
#include "net/SocketLayer.h"
#include "res/ChatAni.h"
#include "serverconsole/ConsoleSession.h"
#include "widgets/ChatApplication.h"

#include <QGuiApplication>
#include <cstdio>

namespace {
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
bool answeredCommandLine(const QStringList &arguments, ProgramKind kind, int &exitCode)
{
    const CommandLineAnswer answer = answerCommandLine(arguments, kind);
    std::fputs(answer.standardOutput.toLocal8Bit().constData(), stdout);
    std::fputs(answer.standardError.toLocal8Bit().constData(), stderr);
    exitCode = answer.exitCode;
    return !answer.run;
}

// The server without a window: no platform, no widget; the lesson on standard output.
int runHeadlessServer(int argc, char **argv)
{
    ConsoleApplication application(argc, argv);
    raiseOpenFileLimit();
    setConsoleLogEnabled(true);
    {
        HeadlessServer server;
        server.start();
        application.exec();
        server.stop();
    }
    endConsoleLog();
    return 0;
}
} // namespace

int runChatProgram(int argc, char **argv, ProgramKind kind)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    int exitCode = 0;
    if (answeredCommandLine(arguments, kind, exitCode))
        return exitCode;
    // Without a display the server runs headless; the programs with windows say that they need
    // one, rather than letting Qt abort.
    const DisplayChoice display =
        chooseDisplay(arguments, QProcessEnvironment::systemEnvironment(), kind);
    if (display == DisplayChoice::NoDisplay) {
        std::fputs(noDisplayText(arguments.front()).toLocal8Bit().constData(), stderr);
        return 1;
    }
    installQuietQtMessages();
    if (display == DisplayChoice::Headless)
        return runHeadlessServer(argc, argv);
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
        // The teacher's lines and commands come from standard input while the server runs.
        ConsoleSession console(window.chatServer());
        if (consoleLogEnabled())
            console.open(window.localAddressTexts());
        application.closeOnStopSignals(&window);
        window.show();
        application.exec();
        console.close();
    }
    endConsoleLog();
    ChatAniEnd();
    return 0;
}
