// SPDX-License-Identifier: GPL-3.0-or-later
// The command line of the three programs: --help, --version, and Qt's own options passed on.
#include "app/CommandLine.h"
#include "files/AppTitle.h"
#include "protocol/WireProtocol.h"
#include "settings/SettingsFile.h"

#include <QCommandLineParser>

namespace {
constexpr int UsageErrorExitCode = 2;
constexpr QLatin1String OffscreenPlatform("offscreen");

// The options that Qt's application objects take out of the command line themselves.
struct QtOption
{
    const char *name;
    bool takesValue;
};
constexpr QtOption QtOptions[] = {
    {"platform", true},
    {"platformpluginpath", true},
    {"platformtheme", true},
    {"plugin", true},
    {"qwindowgeometry", true},
    {"geometry", true},
    {"qwindowtitle", true},
    {"title", true},
    {"qwindowicon", true},
    {"icon", true},
    {"session", true},
    {"display", true},
    {"name", true},
    {"visual", true},
    {"style", true},
    {"stylesheet", true},
    {"qmljsdebugger", true},
    {"reverse", false},
    {"testability", false},
    {"widgetcount", false},
    {"nograb", false},
    {"dograb", false},
    {"qdevel", false},
    {"qdebug", false},
};

QString description(ProgramKind kind)
{
    switch (kind) {
    case ProgramKind::ClientOnly:
        return QStringLiteral("Chat client for a local network, for computer-science lessons.\n"
                              "Needs a display; Tarquand runs without one.");
    case ProgramKind::ServerOnly:
        return QStringLiteral(
            "Chat server for a local network, for computer-science lessons.\n"
            "Listens on TCP port 1024 by itself. Without a display (neither DISPLAY nor\n"
            "WAYLAND_DISPLAY set) it runs headless: the lesson goes to standard output, and\n"
            "lines to the class and commands (/help) are read from standard input.");
    case ProgramKind::Switchable:
        break;
    }
    return QStringLiteral("Chat for a local network, for computer-science lessons.\n"
                          "Client or server, switched in the Mode menu.\n"
                          "Needs a display; Tarquand runs without one.");
}

// The program's name and the arguments are echoed to a terminal: a control character in them
// (an escape sequence, a line break) is shown as '?', so it cannot act there.
QString printable(const QString &text)
{
    QString shown;
    for (const char32_t character : text.toUcs4())
        shown += QChar::isPrint(character) ? QString::fromUcs4(&character, 1) : QStringLiteral("?");
    return shown;
}

// Whether an option of Qt's takes the next argument as its value (when it is not given after =).
bool takesValue(const QString &name)
{
    for (const QtOption &qtOption : QtOptions) {
        if (name == QLatin1String(qtOption.name))
            return qtOption.takesValue;
    }
    return false;
}

// The unknown options as they were typed, dashes included: the parser keeps only their names,
// and "-x" and "--x" are different mistakes to the one who typed them.
QStringList typedUnknownOptions(const QStringList &arguments, const QStringList &unknownNames)
{
    QStringList typed;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == QLatin1String("--"))
            break;
        if (!argument.startsWith(QLatin1Char('-')) || argument.size() == 1)
            continue;
        const qsizetype dashes = argument.startsWith(QLatin1String("--")) ? 2 : 1;
        const QString name = argument.mid(dashes).section(QLatin1Char('='), 0, 0);
        if (unknownNames.contains(name))
            typed.append(argument.left(dashes + name.size()));
        else if (takesValue(name) && !argument.contains(QLatin1Char('=')))
            ++i; // its value, even one that begins with a dash
    }
    return typed;
}

// The parser's complaint, with unknown options named as they were typed.
QString parseError(const QCommandLineParser &parser, const QStringList &arguments)
{
    const QStringList unknown = typedUnknownOptions(arguments, parser.unknownOptionNames());
    if (unknown.isEmpty())
        return parser.errorText();
    if (unknown.size() == 1)
        return QStringLiteral("Unknown option '%1'.").arg(unknown.front());
    return QStringLiteral("Unknown options: %1.").arg(unknown.join(QStringLiteral(", ")));
}

// Qt's help text names the program only when an application object exists; ours names it
// as it was started.
QString usage(const QCommandLineParser &parser, const QString &program)
{
    QString text = parser.helpText();
    text.replace(0, text.indexOf(QLatin1Char('\n')),
                 QStringLiteral("Usage: %1 [options]").arg(program));
    return text + QStringLiteral("\nQt's own options, such as -platform offscreen or -style "
                                 "fusion, are passed on to Qt.\n");
}

// The ports and files a teacher or an admin looks for, after the usage. The man pages are made
// from this text: a heading line ends in a colon, an entry is indented by two blanks, its
// further lines by eight.
QString portsAndFiles(ProgramKind kind)
{
    // The client has no page for browsers and keeps no transcripts.
    const bool serves = kind != ProgramKind::ClientOnly;
    QString text =
        QStringLiteral(
            "\nPorts:\n"
            "  %1  The chat's TCP port: the server listens on it, clients connect to it.\n")
            .arg(ChatPort);
    if (serves)
        text += QStringLiteral("  %1  The page for browsers while the server listens:\n"
                               "        http://<address>:%1/. Another port: WebPort=<port> in\n"
                               "        section [Server] of Chat.ini; no page: WebPort=0.\n")
                    .arg(DefaultWebPort);
    text += QStringLiteral(
        "\nFiles:\n"
        "  Chat.ini\n"
        "        The settings, read at start and written at exit: beside the program\n"
        "        when its folder can be written, else ~/.config/" CHAT_PACKAGE_NAME "/Chat.ini\n"
        "        ($XDG_CONFIG_HOME/" CHAT_PACKAGE_NAME "/Chat.ini), read after a Chat.ini beside\n"
        "        the program, which gives the room's defaults.\n");
    if (serves)
        text += QStringLiteral(
            "  ~/.local/share/" CHAT_PACKAGE_NAME "/lessons/\n"
            "        The lesson transcripts, one file for each lesson from Listen to\n"
            "        ShutDown ($XDG_DATA_HOME/" CHAT_PACKAGE_NAME "/lessons/). KeepTranscripts=0\n"
            "        in section [Server] of Chat.ini keeps none.\n");
    return text;
}
} // namespace

CommandLineAnswer answerCommandLine(const QStringList &arguments, ProgramKind kind)
{
    if (arguments.size() <= 1)
        return {};
    const QString program =
        printable(arguments.front().mid(arguments.front().lastIndexOf('/') + 1));
    QCommandLineParser parser;
    // Qt's options are single words after one dash: -platform, not -p -l -a ...
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(description(kind));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Displays this help."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Displays version information."));
    parser.addOption(help);
    parser.addOption(version);
    for (const QtOption &qtOption : QtOptions) {
        QCommandLineOption option(QString::fromLatin1(qtOption.name));
        if (qtOption.takesValue)
            option.setValueName(QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }

    QString error;
    if (!parser.parse(arguments))
        error = parseError(parser, arguments);
    else if (!parser.positionalArguments().isEmpty())
        error =
            QStringLiteral("Unexpected argument '%1'.").arg(parser.positionalArguments().front());
    if (!error.isEmpty())
        return {false, UsageErrorExitCode, QString(),
                QStringLiteral("%1: %2\n").arg(program, printable(error)) + usage(parser, program)};
    if (parser.isSet(help))
        return {false, 0, usage(parser, program) + portsAndFiles(kind), QString()};
    if (parser.isSet(version))
        return {false, 0,
                QStringLiteral("%1 %2\n").arg(applicationTitleFromPath(program),
                                              QStringLiteral(CHAT_VERSION)),
                QString()};
    return {};
}

DisplayChoice chooseDisplay(const QStringList &arguments, const QProcessEnvironment &environment,
                            ProgramKind kind)
{
    const bool server = kind == ProgramKind::ServerOnly;
    // Qt takes its options with one dash or two; the option wins over the environment.
    const QStringList options = arguments.mid(1);
    for (qsizetype i = 0; i < options.size(); ++i) {
        if (options[i] != QLatin1String("-platform") && options[i] != QLatin1String("--platform"))
            continue;
        const bool offscreen = i + 1 < options.size() && options[i + 1] == OffscreenPlatform;
        return server && offscreen ? DisplayChoice::Headless : DisplayChoice::AsAsked;
    }
    const QString platform = environment.value(QStringLiteral("QT_QPA_PLATFORM"));
    if (!platform.isEmpty())
        return server && platform == OffscreenPlatform ? DisplayChoice::Headless
                                                       : DisplayChoice::AsAsked;
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        if (!environment.value(QString::fromLatin1(name)).isEmpty())
            return DisplayChoice::AsAsked;
    }
    return server ? DisplayChoice::Headless : DisplayChoice::NoDisplay;
}

QString noDisplayText(const QString &program)
{
    return QStringLiteral("%1 needs a display (neither DISPLAY nor WAYLAND_DISPLAY is set); "
                          "Tarquand runs without one.\n")
        .arg(program.mid(program.lastIndexOf(QLatin1Char('/')) + 1));
}
