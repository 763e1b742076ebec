// SPDX-License-Identifier: GPL-3.0-or-later
// The program shell: start-up in its order, the message loop, shut-down in its order.
#include "app/ProgramShell.h"
#include "app/CommandLine.h"
#include "chatwindow/ParlaneU.h"
#include "console/ConsoleInput.h"
#include "console/ConsoleLog.h"
#include "core/HandlerGuard.h"
#include "files/AppTitle.h"
#include "net/SocketLayer.h"
#include "protocol/ConsoleCommand.h"
#include "protocol/WireProtocol.h"
#include "res/ChatAni.h"
#include "serverconsole/ServerConsole.h"
#include "widgets/ChatApplication.h"

#include <QGuiApplication>
#include <cstdio>
#include <unistd.h>

namespace {
// What a teacher needs to start the lesson: where the clients connect, and how to stop.
QString consoleGreeting(const TFoChat &window)
{
    // The browsers' pages are told by the web port once it listens, in the lesson's transcript
    // too.
    const QStringList addresses = window.localAddressTexts();
    return QStringLiteral("%1: chat server on port %2.\n"
                          "Clients connect to one of these addresses: %3\n"
                          "%4\n"
                          "Ctrl+C stops the server.")
        .arg(applicationTitle())
        .arg(ChatPort)
        .arg(addresses.isEmpty() ? QStringLiteral("(none found)")
                                 : addresses.join(QStringLiteral(", ")),
             consoleCommandSummary());
}

QString stoppedText(int clients)
{
    return QStringLiteral("Server stopped; %1 connected.")
        .arg(clients == 1 ? QStringLiteral("1 client was")
                          : QStringLiteral("%1 clients were").arg(clients));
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

// Without a display the server runs headless as the run script starts it; the programs with
// windows say that they need one, rather than letting Qt abort.
bool answeredNoDisplay(int argc, char **argv, ProgramKind kind, int &exitCode)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    switch (chooseDisplay(arguments, QProcessEnvironment::systemEnvironment(), kind)) {
    case DisplayChoice::AsAsked:
        return false;
    case DisplayChoice::Headless:
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return false;
    case DisplayChoice::NoDisplay:
        break;
    }
    std::fputs(noDisplayText(arguments.front()).toLocal8Bit().constData(), stderr);
    exitCode = 1;
    return true;
}
} // namespace

int runChatProgram(int argc, char **argv, ProgramKind kind)
{
    int exitCode = 0;
    if (answeredCommandLine(argc, argv, kind, exitCode) ||
        answeredNoDisplay(argc, argv, kind, exitCode))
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
        // The teacher's lines and commands come from standard input while the server runs.
        ServerConsole console(window.chatServer());
        std::unique_ptr<ConsoleInput> input;
        if (consoleLogEnabled()) {
            consoleLog(consoleGreeting(window));
            input = std::make_unique<ConsoleInput>(STDIN_FILENO);
            input->onLine = [&console](const QByteArray &line) {
                console.consoleLine(QString::fromLocal8Bit(line));
            };
        }
        application.closeOnStopSignals(&window);
        window.show();
        application.exec();
        if (consoleLogEnabled())
            consoleLog(stoppedText(console.connectedClientCount()));
    }
    endConsoleLog();
    ChatAniEnd();
    return 0;
}
