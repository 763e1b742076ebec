// SPDX-License-Identifier: GPL-3.0-or-later
// The program shell: start-up in its order, the message loop, shut-down in its order.
#include "app/ProgramShell.h"
#include "app/CommandLine.h"
#include "chatwindow/ParlaneU.h"
#include "console/ConsoleInput.h"
#include "console/ConsoleLog.h"
#include "core/HandlerGuard.h"
#include "headless/ConsoleApplication.h"
#include "headless/HeadlessServer.h"
#include "net/SocketLayer.h"
#include "res/ChatAni.h"
#include "serverconsole/ConsoleGreeting.h"
#include "serverconsole/ServerConsole.h"
#include "widgets/ChatApplication.h"

#include <QGuiApplication>
#include <cstdio>
#include <unistd.h>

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

// Without a display the server runs headless as the run script starts it; the programs with
// windows say that they need one, rather than letting Qt abort.
bool answeredNoDisplay(int argc, char **argv, ProgramKind kind, int &exitCode)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    if (chooseDisplay(arguments, QProcessEnvironment::systemEnvironment(), kind) !=
        DisplayChoice::NoDisplay)
        return false;
    std::fputs(noDisplayText(arguments.front()).toLocal8Bit().constData(), stderr);
    exitCode = 1;
    return true;
}

bool runsHeadless(int argc, char **argv, ProgramKind kind)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return chooseDisplay(arguments, QProcessEnvironment::systemEnvironment(), kind) ==
           DisplayChoice::Headless;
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
    int exitCode = 0;
    if (answeredCommandLine(argc, argv, kind, exitCode) ||
        answeredNoDisplay(argc, argv, kind, exitCode))
        return exitCode;
    installQuietQtMessages();
    if (runsHeadless(argc, argv, kind))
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
        ServerConsole console(window.chatServer());
        std::unique_ptr<ConsoleInput> input;
        if (consoleLogEnabled()) {
            consoleLog(consoleGreeting(window.localAddressTexts()));
            input = std::make_unique<ConsoleInput>(STDIN_FILENO);
            input->onLine = [&console](const QByteArray &line) {
                console.consoleLine(QString::fromLocal8Bit(line));
            };
        }
        application.closeOnStopSignals(&window);
        window.show();
        application.exec();
        if (consoleLogEnabled())
            consoleLog(serverStoppedText(console.connectedClientCount()));
    }
    endConsoleLog();
    ChatAniEnd();
    return 0;
}
