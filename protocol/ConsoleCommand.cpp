// What the teacher types on the headless server's console: a line to the class or a command.
#include "protocol/ConsoleCommand.h"

#include <QRegularExpression>

namespace {
using Kind = ConsoleCommand::Kind;

struct CommandHelp
{
    const char *usage;
    const char *meaning;
};
// This table's order is the order of both the greeting's summary and the /help lines.
constexpr CommandHelp Commands[] = {
    {"/list", "the connected clients, the muted ones marked"},
    {"/mute ADDRESS", "mute a client's address: its lines reach only the teacher"},
    {"/unmute ADDRESS", "let it write to the class again"},
    {"/mute all", "mute every client, also those who connect now"},
    {"/unmute all", "unmute every client"},
    {"/kick ADDRESS", "disconnect a client (it may connect again)"},
    {"/to ADDRESS TEXT", "a line to one client only"},
    {"/help", "this list"},
};

// What the teacher typed, quoted back without anything a terminal would act on.
QString visible(const QString &typed)
{
    // Keeps at most 40 characters and turns each character that is not printable into "?"; a
    // 50-character word is shown as its first 40 characters and "...".
    QString shown = typed.left(40);
    for (QChar &character : shown) {
        if (!character.isPrint())
            character = QLatin1Char('?');
    }
    return shown.size() < typed.size() ? shown + QStringLiteral("...") : shown;
}

// The problem text gets the /help hint appended; kind is Wrong and the address and text stay
// empty.
ConsoleCommand wrong(const QString &problem)
{
    return {Kind::Wrong, {}, {}, problem + QStringLiteral(" Type /help for the commands.")};
}

// The address argument of a command; the wrong-command answer when it is none.
ConsoleCommand withAddress(Kind kind, const QString &word, const QString &argument)
{
    // An empty argument gets its own message, so "/kick" alone is not reported as an unreadable
    // address.
    if (argument.isEmpty())
        return wrong(QStringLiteral("/%1 needs an address, such as 192.168.1.23.").arg(word));
    const std::optional<ClientAddress> address = readClientAddress(argument);
    if (!address)
        return wrong(QStringLiteral("Not an address: \"%1\" (/%2 needs one such as 192.168.1.23).")
                         .arg(visible(argument), word));
    return {kind, *address, {}, {}};
}
} // namespace

ConsoleCommand readConsoleCommand(const QString &line)
{
    // A line of blanks only gives Kind::None rather than Say, so nothing is sent; any other line
    // without a leading "/" is sent exactly as typed, leading blanks included.
    if (line.trimmed().isEmpty())
        return {};
    if (!line.startsWith(QLatin1Char('/')))
        return {Kind::Say, {}, line, {}};
    // A line that itself begins with "/" (a path, a fraction) is written with the "/" doubled.
    if (line.startsWith(QLatin1String("//")))
        return {Kind::Say, {}, line.mid(1), {}};
    // Static, so the pattern is compiled once and reused by every later call.
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QString command = line.mid(1).trimmed();
    // The first run of blanks ends the command word; without one, the whole command is the word
    // and nothing follows it.
    const qsizetype wordEnd = command.indexOf(blanks);
    const QString word = wordEnd < 0 ? command : command.left(wordEnd);
    const QString rest = wordEnd < 0 ? QString() : command.mid(wordEnd).trimmed();
    // Arguments only count the words or give /to its address; rest keeps the blanks inside the
    // text, which /to needs.
    const QStringList arguments = rest.split(blanks, Qt::SkipEmptyParts);
    // Used by /list and /help: either command followed by any word is refused rather than run with
    // the extra words ignored.
    auto noArguments = [&](Kind kind) {
        return arguments.isEmpty() ? ConsoleCommand{kind, {}, {}, {}}
                                   : wrong(QStringLiteral("/%1 takes nothing after it.").arg(word));
    };

    if (word == QLatin1String("list"))
        return noArguments(Kind::List);
    if (word == QLatin1String("help"))
        return noArguments(Kind::Help);
    if (word == QLatin1String("mute") || word == QLatin1String("unmute")) {
        const bool mute = word == QLatin1String("mute");
        if (arguments.size() > 1)
            return wrong(QStringLiteral("/%1 takes one address or \"all\".").arg(word));
        // "all" is matched against the whole rest, so only the lowercase word counts; "/mute ALL"
        // goes to withAddress and is refused there as no address.
        if (rest == QLatin1String("all"))
            return {mute ? Kind::MuteAll : Kind::UnmuteAll, {}, {}, {}};
        // An empty rest reaches withAddress, which answers with the "needs an address" message.
        return withAddress(mute ? Kind::Mute : Kind::Unmute, word, rest);
    }
    if (word == QLatin1String("kick")) {
        if (arguments.size() > 1)
            return wrong(QStringLiteral("/kick takes one address."));
        return withAddress(Kind::Kick, word, rest);
    }
    if (word == QLatin1String("to")) {
        // Only the first word is read as the address; for "/to" alone it is empty and withAddress
        // refuses it.
        const QString argument = arguments.isEmpty() ? QString() : arguments.front();
        ConsoleCommand to = withAddress(Kind::To, word, argument);
        if (to.kind == Kind::Wrong)
            return to;
        to.text = rest.mid(argument.size()).trimmed();
        if (to.text.isEmpty())
            return wrong(QStringLiteral("/to needs a text after the address."));
        return to;
    }
    // The unknown word is quoted through visible, so control characters typed into it never reach
    // the terminal.
    return wrong(QStringLiteral("Unknown command: \"/%1\".").arg(visible(word)));
}

QString consoleCommandSummary()
{
    QStringList usages;
    for (const CommandHelp &help : Commands)
        usages.append(QString::fromLatin1(help.usage));
    return QStringLiteral("Type a line to write to the class, or a command: %1.")
        .arg(usages.join(QStringLiteral(", ")));
}

QString consoleHelpText()
{
    QStringList lines{QStringLiteral("A line without \"/\" goes to every client; for a line that "
                                     "begins with \"/\", write it twice (//etc/hosts sends "
                                     "/etc/hosts). Commands (ADDRESS as 192.168.1.23 or as the "
                                     "list shows it):")};
    // leftJustified(18) pads each usage to 18 columns; the longest, "/to ADDRESS TEXT", has 16, so
    // every meaning starts in the same column.
    for (const CommandHelp &help : Commands)
        lines.append(QStringLiteral("  %1  %2")
                         .arg(QString::fromLatin1(help.usage).leftJustified(18),
                              QString::fromLatin1(help.meaning)));
    return lines.join(QLatin1Char('\n'));
}
