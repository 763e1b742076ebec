// SPDX-License-Identifier: GPL-3.0-or-later
// The command line: --help and --version answered without a display, Qt's own options passed
// on, anything else refused with exit code 2.
#include "app/CommandLine.h"

#include <QProcess>
#include <QtTest>
#include <csignal>

namespace {
// The text begins with start, and is empty when start is.
bool beginsWith(const QString &text, const QString &start)
{
    // An expected "" demands that nothing at all was written, since startsWith with an empty start
    // would accept any text; any other expectation need only be the beginning of what was written.
    return start.isEmpty() ? text.isEmpty() : text.startsWith(start);
}
// The environment of a machine without a display: no display and no platform asked for.
QProcessEnvironment withoutDisplay()
{
    // Starts from the test's own environment, so PATH and the rest are kept, and then drops the
    // three variables by which Qt finds a display or is told a platform, so the child sees a
    // machine without one.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    return environment;
}
} // namespace

// Registering both enums lets the _data functions hold them in QTest columns and lets QFETCH and
// QCOMPARE use them.
Q_DECLARE_METATYPE(ProgramKind)
Q_DECLARE_METATYPE(DisplayChoice)

class CommandLineTest : public QObject
{
    Q_OBJECT

private slots:
    void answers_data();
    void answers();
    void programsAnswerWithoutDisplay_data();
    void programsAnswerWithoutDisplay();
    void choosesDisplay_data();
    void choosesDisplay();
    void windowProgramsSayTheyNeedADisplay_data();
    void windowProgramsSayTheyNeedADisplay();
    void serverRunsHeadlessWithoutADisplay();
    void helpSaysWhatRunsWithoutADisplay_data();
    void helpSaysWhatRunsWithoutADisplay();
    void helpNamesPortsAndFiles_data();
    void helpNamesPortsAndFiles();
};

// Each row gives the command line, whether the program goes on to run, its exit code, and the
// beginnings of what it writes to standard output and to standard error.
void CommandLineTest::answers_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("run");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("error");
    // The usage names the program file without its folder: both "/usr/bin/Tarquand" and "Tarquand"
    // as the first argument give "Usage: Tarquand".
    const QString usage = QStringLiteral("Usage: Tarquand [options]\n");
    // The first argument is the program file and counts as no option, so a bare run goes on with
    // exit code 0 and writes nothing.
    QTest::newRow("no arguments") << QStringList{"/usr/bin/Tarquand"} << true << 0 << ""
                                  << "";
    QTest::newRow("Qt's -platform")
        << QStringList{"Tarquand", "-platform", "offscreen"} << true << 0 << ""
        << "";
    QTest::newRow("Qt's option with two dashes")
        << QStringList{"Tarquand", "--platform", "offscreen"} << true << 0 << ""
        << "";
    // A value joined by "=" is taken with its option, so "-style=fusion" is one known Qt option.
    QTest::newRow("Qt's option with its value after =")
        << QStringList{"Tarquand", "-style=fusion"} << true << 0 << ""
        << "";
    // ":72", "600x450+10+10" and "x" are taken as the values of the options before them, never as
    // unexpected arguments.
    QTest::newRow("Qt's X11 options")
        << QStringList{"Tarquand", "-display", ":72", "-geometry", "600x450+10+10", "-name", "x"}
        << true << 0 << ""
        << "";
    QTest::newRow("Qt's options without value")
        << QStringList{"Tarquand", "-reverse", "-nograb"} << true << 0 << ""
        << "";
    QTest::newRow("--help") << QStringList{"/usr/bin/Tarquand", "--help"} << false << 0 << usage
                            << "";
    QTest::newRow("-h") << QStringList{"Tarquand", "-h"} << false << 0 << usage << "";
    // A Qt option before --help does not stop the help from being answered.
    QTest::newRow("--help beside a Qt option")
        << QStringList{"Tarquand", "-platform", "offscreen", "--help"} << false << 0 << usage << "";
    QTest::newRow("--version") << QStringList{"/usr/bin/Tarquand", "--version"} << false << 0
                               << "Tarquand 1.0\n"
                               << "";
    QTest::newRow("-v") << QStringList{"Tarquand", "-v"} << false << 0 << "Tarquand 1.0\n"
                        << "";
    // The name drops the folder and the suffix, keeps the first letter upper-case and lowers the
    // rest: "/lessons/TALK2.NEW" answers as "Talk2 1.0".
    QTest::newRow("--version names the program file as the title does")
        << QStringList{"/lessons/TALK2.NEW", "--version"} << false << 0 << "Talk2 1.0\n"
        << "";
    // The name is reported without its "=value": "--port=1025" shows as '--port'.
    QTest::newRow("unknown option")
        << QStringList{"/usr/bin/Tarquand", "--port=1025"} << false << 2 << ""
        << "Tarquand: Unknown option '--port'.\n" + usage;
    QTest::newRow("unknown single-dash option") << QStringList{"Tarquand", "-x"} << false << 2 << ""
                                                << "Tarquand: Unknown option '-x'.\n" + usage;
    // An unknown option outweighs --help: exit code 2, the complaint on standard error and nothing
    // on standard output.
    QTest::newRow("unknown option beside --help")
        << QStringList{"Tarquand", "--help", "--bogus"} << false << 2 << ""
        << "Tarquand: Unknown option '--bogus'.\n" + usage;
    // Several unknown options are listed in the order typed, a repeated one again and each without
    // its "=value", so "-x=1" shows as -x.
    QTest::newRow("unknown options named as typed")
        << QStringList{"Tarquand", "--bogus", "-x=1", "--bogus"} << false << 2 << ""
        << "Tarquand: Unknown options: --bogus, -x, --bogus.\n" + usage;
    // -title takes the next word as its value even though "--x" begins with dashes; only the "-x"
    // after it is unknown.
    QTest::newRow("a Qt option's value that looks like an unknown option")
        << QStringList{"Tarquand", "-title", "--x", "-x"} << false << 2 << ""
        << "Tarquand: Unknown option '-x'.\n" + usage;
    // The unknown option is reported, not the value missing after the final -platform.
    QTest::newRow("unknown option before a missing value")
        << QStringList{"Tarquand", "--bogus", "-platform"} << false << 2 << ""
        << "Tarquand: Unknown option '--bogus'.\n" + usage;
    // Each of the five control or format characters shows as one "?", so nothing typed can move
    // the cursor, ring, break the line or reverse the text of the terminal that shows the
    // complaint.
    QTest::newRow("control characters in an unknown option")
        << QStringList{"Tarquand", "--\x1b]0;title\x07\r\n\u202e"} << false << 2 << ""
        << "Tarquand: Unknown option '--?]0;title\?\?\?\?'.\n" + usage;
    // After "--" every word is an argument, so "--bogus" is refused as an unexpected argument
    // rather than as an unknown option.
    QTest::newRow("an option after -- is an argument")
        << QStringList{"Tarquand", "--", "--bogus"} << false << 2 << ""
        << "Tarquand: Unexpected argument '--bogus'.\n" + usage;
    QTest::newRow("argument") << QStringList{"Tarquand", "1025"} << false << 2 << ""
                              << "Tarquand: Unexpected argument '1025'.\n" + usage;
    QTest::newRow("Qt's option without its value")
        << QStringList{"Tarquand", "-platform"} << false << 2 << ""
        << "Tarquand: Missing value after '-platform'.\n" + usage;
}

void CommandLineTest::answers()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, run);
    QFETCH(int, exitCode);
    QFETCH(QString, output);
    QFETCH(QString, error);
    // Every row is answered as the server-only program; the name in the messages comes from the
    // first argument alone.
    const CommandLineAnswer answer = answerCommandLine(arguments, ProgramKind::ServerOnly);
    QCOMPARE(answer.run, run);
    QCOMPARE(answer.exitCode, exitCode);
    // The usage goes on with the options; its first line is compared here.
    QVERIFY2(beginsWith(answer.standardOutput, output), qPrintable(answer.standardOutput));
    QVERIFY2(beginsWith(answer.standardError, error), qPrintable(answer.standardError));
}

void CommandLineTest::programsAnswerWithoutDisplay_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("option");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("error");
    struct Program
    {
        const char *name;
        const char *describes;
    };
    // Each of the three built programs gets three rows: --help, --version and an unknown option.
    for (const Program program : {Program{"Fendrake", "Chat for a local network"},
                                  Program{"Ombrelin", "Chat client for a local network"},
                                  Program{"Tarquand", "Chat server for a local network"}}) {
        const QString name = QString::fromLatin1(program.name);
        const QString usage = QStringLiteral("Usage: %1 [options]\n").arg(name);
        // The description must follow the usage line directly, since beginsWith compares the whole
        // expected text as a prefix.
        QTest::addRow("%s --help", program.name)
            << name << "--help" << 0 << usage + QString::fromLatin1(program.describes) << "";
        QTest::addRow("%s --version", program.name) << name << "--version" << 0 << name + " 1.0\n"
                                                    << "";
        QTest::addRow("%s --bogus", program.name)
            << name << "--bogus" << 2 << ""
            << QStringLiteral("%1: Unknown option '--bogus'.\n").arg(name) + usage;
    }
}

void CommandLineTest::programsAnswerWithoutDisplay()
{
    QFETCH(QString, program);
    QFETCH(QString, option);
    QFETCH(int, exitCode);
    QFETCH(QString, output);
    QFETCH(QString, error);
    // The same environment that withoutDisplay() builds, so a program that waited for a display
    // instead of answering would hang until the timeout below.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    QProcess process;
    process.setProcessEnvironment(environment);
    // PROGRAM_FOLDER is a compile-time definition naming the folder that holds the built programs.
    process.start(QStringLiteral(PROGRAM_FOLDER "/") + program, {option});
    QVERIFY(process.waitForFinished(60000));
    // A crash is caught here, before its exit code could be compared.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), exitCode);
    const QString standardOutput = QString::fromLocal8Bit(process.readAllStandardOutput());
    const QString standardError = QString::fromLocal8Bit(process.readAllStandardError());
    QVERIFY2(beginsWith(standardOutput, output), qPrintable(standardOutput));
    QVERIFY2(beginsWith(standardError, error), qPrintable(standardError));
}

void CommandLineTest::choosesDisplay_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<ProgramKind>("kind");
    QTest::addColumn<DisplayChoice>("choice");
    const QStringList none;
    const QStringList program{"Tarquand"};
    // Any display variable, or a platform named in the environment, leaves the choice AsAsked
    // whatever the kind of program.
    QTest::newRow("X display") << program << QStringList{"DISPLAY=:0"} << ProgramKind::ServerOnly
                               << DisplayChoice::AsAsked;
    QTest::newRow("Wayland display") << program << QStringList{"WAYLAND_DISPLAY=wayland-0"}
                                     << ProgramKind::ClientOnly << DisplayChoice::AsAsked;
    QTest::newRow("platform in the environment")
        << program << QStringList{"QT_QPA_PLATFORM=offscreen"} << ProgramKind::Switchable
        << DisplayChoice::AsAsked;
    // The server on the offscreen platform is the server without a window.
    QTest::newRow("server offscreen in the environment")
        << program << QStringList{"QT_QPA_PLATFORM=offscreen", "DISPLAY=:0"}
        << ProgramKind::ServerOnly << DisplayChoice::Headless;
    // -platform offscreen on the command line makes the server headless even while DISPLAY is set.
    QTest::newRow("server -platform offscreen")
        << QStringList{"Tarquand", "-platform", "offscreen"} << QStringList{"DISPLAY=:0"}
        << ProgramKind::ServerOnly << DisplayChoice::Headless;
    QTest::newRow("server on another platform")
        << program << QStringList{"QT_QPA_PLATFORM=xcb"} << ProgramKind::ServerOnly
        << DisplayChoice::AsAsked;
    // A platform given on the command line decides over QT_QPA_PLATFORM: xcb there keeps the
    // server AsAsked although the environment says offscreen.
    QTest::newRow("the option wins over the environment")
        << QStringList{"Tarquand", "-platform", "xcb"} << QStringList{"QT_QPA_PLATFORM=offscreen"}
        << ProgramKind::ServerOnly << DisplayChoice::AsAsked;

    // Only the server turns offscreen into headless; the window programs run AsAsked on any
    // platform they are given, offscreen included.
    QTest::newRow("-platform") << QStringList{"Fendrake", "-platform", "vnc"} << none
                               << ProgramKind::Switchable << DisplayChoice::AsAsked;
    QTest::newRow("--platform") << QStringList{"Ombrelin", "--platform", "offscreen"} << none
                                << ProgramKind::ClientOnly << DisplayChoice::AsAsked;
    // With neither a display nor a platform the server runs headless, while the client and the
    // switchable program get NoDisplay.
    QTest::newRow("server without anything")
        << program << none << ProgramKind::ServerOnly << DisplayChoice::Headless;
    // A DISPLAY that is set but empty counts as no display.
    QTest::newRow("an empty DISPLAY is none")
        << program << QStringList{"DISPLAY="} << ProgramKind::ServerOnly << DisplayChoice::Headless;
    QTest::newRow("client without anything")
        << QStringList{"Ombrelin"} << none << ProgramKind::ClientOnly << DisplayChoice::NoDisplay;
    QTest::newRow("switchable without anything")
        << QStringList{"Fendrake"} << none << ProgramKind::Switchable << DisplayChoice::NoDisplay;
    // The program file's own name is no option.
    QTest::newRow("a program file named -platform")
        << QStringList{"-platform"} << none << ProgramKind::Switchable << DisplayChoice::NoDisplay;
    // -style names no platform, so the display question is left to the environment, which here has
    // none.
    QTest::newRow("another Qt option asks for no platform")
        << QStringList{"Fendrake", "-style", "fusion"} << none << ProgramKind::Switchable
        << DisplayChoice::NoDisplay;
}

void CommandLineTest::choosesDisplay()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, environment);
    QFETCH(ProgramKind, kind);
    QFETCH(DisplayChoice, choice);
    QProcessEnvironment given;
    // The environment is built from the row alone, never from the system, so the test machine's
    // own DISPLAY cannot leak in; section(1) keeps a value whole even when it holds a further "=".
    for (const QString &entry : environment)
        given.insert(entry.section('=', 0, 0), entry.section('=', 1));
    QCOMPARE(chooseDisplay(arguments, given, kind), choice);
}

void CommandLineTest::windowProgramsSayTheyNeedADisplay_data()
{
    QTest::addColumn<QString>("program");
    QTest::newRow("Fendrake") << "Fendrake";
    QTest::newRow("Ombrelin") << "Ombrelin";
}

// Without a display each window program exits normally with code 1, writes nothing to standard
// output and one line to standard error that names it and points to Tarquand.
void CommandLineTest::windowProgramsSayTheyNeedADisplay()
{
    QFETCH(QString, program);
    QProcess process;
    process.setProcessEnvironment(withoutDisplay());
    process.start(QStringLiteral(PROGRAM_FOLDER "/") + program, {});
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 1);
    QCOMPARE(process.readAllStandardOutput(), QByteArray());
    QCOMPARE(QString::fromLocal8Bit(process.readAllStandardError()),
             program + QStringLiteral(" needs a display (neither DISPLAY nor WAYLAND_DISPLAY is "
                                      "set); Tarquand runs without one.\n"));
}

void CommandLineTest::serverRunsHeadlessWithoutADisplay()
{
    QTemporaryDir folder;
    const QString program = folder.filePath(QStringLiteral("Tarquand"));
    // A copy in a writable temporary folder keeps its Chat.ini beside itself there, so the run
    // neither reads nor writes the build folder's file; with no Chat.ini in that folder the
    // expected port is 1024.
    QVERIFY(QFile::copy(QStringLiteral(PROGRAM_FOLDER "/Tarquand"), program));
    QProcess process;
    process.setProcessEnvironment(withoutDisplay());
    process.setWorkingDirectory(folder.path());
    process.start(program, {});
    QVERIFY(process.waitForStarted());
    QByteArray output;
    // Polls up to 200 times for 100 ms each, about 20 seconds, and stops as soon as the listening
    // line has come.
    for (int i = 0; i < 200 && !output.contains("Listening for Clients"); ++i) {
        process.waitForReadyRead(100);
        output += process.readAllStandardOutput();
    }
    QVERIFY2(output.contains("Tarquand: chat server on port 1024."), output.constData());
    QVERIFY(output.contains("Listening for Clients on port 1024"));
    ::kill(pid_t(process.processId()), SIGTERM);
    QVERIFY(process.waitForFinished(20000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
}

void CommandLineTest::helpSaysWhatRunsWithoutADisplay_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("says");
    QTest::newRow("Tarquand") << int(ProgramKind::ServerOnly) << "runs headless";
    QTest::newRow("Ombrelin") << int(ProgramKind::ClientOnly) << "Needs a display; Tarquand runs";
    QTest::newRow("Fendrake") << int(ProgramKind::Switchable) << "Needs a display; Tarquand runs";
}

void CommandLineTest::helpSaysWhatRunsWithoutADisplay()
{
    QFETCH(int, kind);
    QFETCH(QString, says);
    // Only the help's text matters here, so the program file is just "x".
    const CommandLineAnswer answer =
        answerCommandLine({QStringLiteral("x"), QStringLiteral("--help")}, ProgramKind(kind));
    QVERIFY2(answer.standardOutput.contains(says), qPrintable(answer.standardOutput));
}

void CommandLineTest::helpNamesPortsAndFiles_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("fragment");
    QTest::addColumn<bool>("named");
    struct Program
    {
        const char *name;
        ProgramKind kind;
        bool serves;
    };
    // Fragments of every program's help: the chat port and Chat.ini, both beside the program and
    // in the user's configuration folder.
    const char *const allNamed[] = {
        "  1024  The chat's TCP port",         "  Chat.ini\n",       "~/.config/lanchat/Chat.ini",
        "($XDG_CONFIG_HOME/lanchat/Chat.ini)", "beside the program",
    };
    // What only a program that can be the server has.
    const char *const serversNamed[] = {
        "  8080  The page for browsers",
        "http://<address>:8080/",
        "WebPort=<port>",
        "section [Server] of Chat.ini",
        "  ~/.local/share/lanchat/lessons/\n",
        "($XDG_DATA_HOME/lanchat/lessons/)",
    };
    // Each fragment becomes one row per program; a server-only fragment is expected only where
    // serves is true, so Ombrelin's help must lack every one of them.
    for (const Program program : {Program{"Fendrake", ProgramKind::Switchable, true},
                                  Program{"Ombrelin", ProgramKind::ClientOnly, false},
                                  Program{"Tarquand", ProgramKind::ServerOnly, true}}) {
        for (const char *fragment : allNamed)
            QTest::addRow("%s: %s", program.name, fragment)
                << int(program.kind) << QString::fromLatin1(fragment) << true;
        for (const char *fragment : serversNamed)
            QTest::addRow("%s: %s", program.name, fragment)
                << int(program.kind) << QString::fromLatin1(fragment) << program.serves;
    }
}

// The man pages are made from the help: its headings and entries are the pages' sections.
void CommandLineTest::helpNamesPortsAndFiles()
{
    QFETCH(int, kind);
    QFETCH(QString, fragment);
    QFETCH(bool, named);
    const CommandLineAnswer answer =
        answerCommandLine({QStringLiteral("x"), QStringLiteral("--help")}, ProgramKind(kind));
    // Every help has a Ports and a Files heading, each after a blank line and followed by an entry
    // indented by two spaces.
    QVERIFY2(answer.standardOutput.contains(QStringLiteral("\n\nPorts:\n  ")),
             qPrintable(answer.standardOutput));
    QVERIFY2(answer.standardOutput.contains(QStringLiteral("\n\nFiles:\n  ")),
             qPrintable(answer.standardOutput));
    // Comparing with named checks both ways: a fragment must be there when expected and absent
    // when not.
    QVERIFY2(answer.standardOutput.contains(fragment) == named, qPrintable(answer.standardOutput));
}

QTEST_MAIN(CommandLineTest)
#include "tst_commandline.moc"
