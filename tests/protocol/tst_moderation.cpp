// SPDX-License-Identifier: GPL-3.0-or-later
// The teacher's say without a window: addresses as the teacher types them, who is muted, what a
// muted line becomes, who is told, and the console's commands.

#include "tests/support/protocol/FakePeers.h"

#include "protocol/ConsoleCommand.h"
#include "protocol/Moderation.h"

#include <QTest>

using Received = QList<QByteArray>;
using Kind = ConsoleCommand::Kind;
// QTest::addColumn<Kind> below needs the enum registered as a metatype.
Q_DECLARE_METATYPE(ConsoleCommand::Kind)

namespace {
// The server lines that peers made without a third address receive. Their "S" endpoint is the
// server's end of the connection, as the closed-and-discarded test shows with 192.168.0.5.
const QByteArray Muted = "S 010.000.000.001: You are muted: your lines reach only the teacher.";
const QByteArray Unmuted = "S 010.000.000.001: You may write to the class again.";
} // namespace

// Works on FakePeer and FakeList alone, so moderation runs with no sockets and no window.
class ModerationTest : public QObject
{
    Q_OBJECT

private slots:
    void readsClientAddresses_data();
    void readsClientAddresses();
    void addressNamesItsConnections_data();
    void addressNamesItsConnections();
    void muteChangesTellExactlyThoseWhoseStateChanged_data();
    void muteChangesTellExactlyThoseWhoseStateChanged();
    void muteChangeSkipsClosedAndDiscardedEntries();
    void newcomerAtAMutedAddressIsTold_data();
    void newcomerAtAMutedAddressIsTold();
    void mutedLineIsMarkedAfterTheEndpoint_data();
    void mutedLineIsMarkedAfterTheEndpoint();
    void lineToOneClientReachesOnlyIt();
    void listEntriesAreMarkedByHost_data();
    void listEntriesAreMarkedByHost();
    void readsConsoleCommands_data();
    void readsConsoleCommands();
    void wrongCommandsSayWhatAndPointToHelp_data();
    void wrongCommandsSayWhatAndPointToHelp();
    void summaryNamesEveryCommandInOneLine();
};

// A valid address is four parts of one to three ASCII decimal digits, each at most 255, with an
// optional "/port" of 0 to 65535. The host comes back padded to three digits per part, and -1
// stands for no port.
void ModerationTest::readsClientAddresses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("hostText");
    QTest::addColumn<int>("port");
    // Each part is padded to three digits: 1 becomes 001 and 23 becomes 023.
    QTest::newRow("dotted") << "192.168.1.23" << true << "192.168.001.023" << -1;
    QTest::newRow("endpoint text") << "192.168.001.023" << true << "192.168.001.023" << -1;
    // Not octal as inet_addr would read it: the list's zeros only fill the width.
    QTest::newRow("leading zeros are decimal")
        << "010.077.000.001" << true << "010.077.000.001" << -1;
    // The port is read as decimal, so "01234" gives 1234.
    QTest::newRow("with port") << "127.000.000.002/01234" << true << "127.000.000.002" << 1234;
    QTest::newRow("short port") << "127.0.0.2/80" << true << "127.000.000.002" << 80;
    QTest::newRow("highest") << "255.255.255.255/65535" << true << "255.255.255.255" << 65535;
    QTest::newRow("octet above 255") << "192.168.1.256" << false << "" << -1;
    // Four digits are refused even though 0192 is only 192: a part is at most three characters
    // wide.
    QTest::newRow("four digits") << "0192.168.1.23" << false << "" << -1;
    QTest::newRow("three parts") << "192.168.1" << false << "" << -1;
    QTest::newRow("five parts") << "1.2.3.4.5" << false << "" << -1;
    QTest::newRow("empty part") << "1..3.4" << false << "" << -1;
    QTest::newRow("sign") << "1.2.3.+4" << false << "" << -1;
    QTest::newRow("blank inside") << "1.2.3. 4" << false << "" << -1;
    QTest::newRow("port above 65535") << "1.2.3.4/65536" << false << "" << -1;
    QTest::newRow("empty port") << "1.2.3.4/" << false << "" << -1;
    QTest::newRow("two slashes") << "1.2.3.4/1/2" << false << "" << -1;
    QTest::newRow("host name") << "teacher-pc" << false << "" << -1;
    // The 0x prefix fails the digits-only rule.
    QTest::newRow("hex as inet_addr takes it") << "0x7f.0.0.1" << false << "" << -1;
    // Only ASCII digits count. A digit from another script is refused even though it is a decimal
    // digit.
    QTest::newRow("Arabic-Indic digits") << QStringLiteral("\u0661.2.3.4") << false << "" << -1;
    QTest::newRow("empty") << "" << false << "" << -1;
}

// The host and port are checked only for valid rows; invalid rows end after the has_value check.
void ModerationTest::readsClientAddresses()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(QString, hostText);
    QFETCH(int, port);
    const std::optional<ClientAddress> address = readClientAddress(text);
    QCOMPARE(address.has_value(), valid);
    if (!valid)
        return;
    QCOMPARE(address->host, hostText);
    QCOMPARE(address->port.value_or(-1), port);
}

// An address without a port names every connection of its host, and one with a port names only
// that port's connection. Both typed forms of the host match alike.
void ModerationTest::addressNamesItsConnections_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("namesFirst");
    QTest::addColumn<bool>("namesSecond");
    QTest::addColumn<bool>("namesOther");
    QTest::newRow("host: both of its connections") << "10.77.0.1" << true << true << false;
    QTest::newRow("host as the list shows it") << "010.077.000.001" << true << true << false;
    QTest::newRow("endpoint with port: that one")
        << "010.077.000.001/04000" << true << false << false;
    // A port that no connection uses names nothing, even on a known host.
    QTest::newRow("port of nobody") << "10.77.0.1/4002" << false << false << false;
    QTest::newRow("other host") << "10.77.0.2" << false << false << true;
}

// Every typed value in the table is valid, so dereferencing the optional is sound here.
void ModerationTest::addressNamesItsConnections()
{
    QFETCH(QString, typed);
    QFETCH(bool, namesFirst);
    QFETCH(bool, namesSecond);
    QFETCH(bool, namesOther);
    const FakePeer first("10.77.0.1", 4000), second("10.77.0.1", 4001), other("10.77.0.2", 4000);
    // Same host and port as first. It differs only in being closed, so the last check isolates
    // that a closed connection is never named.
    FakePeer closed("10.77.0.1", 4000);
    closed.isConnected = false;
    const ClientAddress address = *readClientAddress(typed);
    QCOMPARE(addressNames(address, first), namesFirst);
    QCOMPARE(addressNames(address, second), namesSecond);
    QCOMPARE(addressNames(address, other), namesOther);
    QVERIFY(!addressNames(address, closed));
}

void ModerationTest::muteChangesTellExactlyThoseWhoseStateChanged_data()
{
    // Three clients: A and A2 share a host (a terminal-server lab), B is another host. Each row
    // runs steps, then compares what each client received in all.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<Received>("a");
    QTest::addColumn<Received>("b");
    QTest::addColumn<QString>("muted");
    QTest::newRow("mute one host: both its connections")
        << QStringList{"mute A"} << Received{Muted} << Received{} << "A";
    // Muting a host that is already muted changes nothing, so no second line goes out.
    QTest::newRow("mute twice tells once")
        << QStringList{"mute A", "mute A"} << Received{Muted} << Received{} << "A";
    QTest::newRow("unmute") << QStringList{"mute A", "unmute A"} << Received{Muted, Unmuted}
                            << Received{} << "";
    // The unmute line goes only to hosts whose state changes from muted to not muted.
    QTest::newRow("unmute of a host not muted tells nobody")
        << QStringList{"unmute B"} << Received{} << Received{} << "";
    QTest::newRow("mute all") << QStringList{"mute all"} << Received{Muted} << Received{Muted}
                              << "AB";
    // Mute all tells only B here: A was told by its own mute and is not told twice.
    QTest::newRow("mute all tells nobody muted already")
        << QStringList{"mute A", "mute all"} << Received{Muted} << Received{Muted} << "AB";
    // Unmuting B while all are muted makes B an exception, and only B hears of it.
    QTest::newRow("one unmuted while all are muted")
        << QStringList{"mute all", "unmute B"} << Received{Muted} << Received{Muted, Unmuted}
        << "A";
    QTest::newRow("unmute all") << QStringList{"mute all", "unmute B", "unmute all"}
                                << Received{Muted, Unmuted} << Received{Muted, Unmuted} << "";
    // Unmute all drops B's exception, so the next mute all mutes B again and tells it again.
    QTest::newRow("mute all after unmute all mutes the once-unmuted too")
        << QStringList{"mute all", "unmute B", "unmute all", "mute all"}
        << Received{Muted, Unmuted, Muted} << Received{Muted, Unmuted, Muted} << "AB";
    // Unmute all also clears mutes of single hosts, so A is unmuted and told.
    QTest::newRow("a host muted before unmute all is unmuted by it")
        << QStringList{"mute A", "unmute all"} << Received{Muted, Unmuted} << Received{} << "";
}

void ModerationTest::muteChangesTellExactlyThoseWhoseStateChanged()
{
    QFETCH(QStringList, steps);
    QFETCH(Received, a);
    QFETCH(Received, b);
    QFETCH(QString, muted);
    const QString hostA = QStringLiteral("010.077.000.001");
    const QString hostB = QStringLiteral("010.077.000.002");
    FakeList list;
    FakePeer &clientA = list.add("10.77.0.1", 4000);
    FakePeer &clientA2 = list.add("10.77.0.1", 4001);
    FakePeer &clientB = list.add("10.77.0.2", 4000);
    MuteList mutes;
    for (const QString &step : steps) {
        // For "mute all" this yields "all" and named falls to hostB, but those steps never pass
        // named on.
        const QString target = step.section(' ', 1);
        const QString named = target == "A" ? hostA : hostB;
        // "mute all" must be tested before startsWith("mute"), or it would be taken as muting a
        // host. "unmute …" does not start with "mute" and falls through to the last branch.
        if (step == "mute all")
            changeMutes(mutes, MuteChange::MuteAll, {}, list, false);
        else if (step == "unmute all")
            changeMutes(mutes, MuteChange::UnmuteAll, {}, list, false);
        else if (step.startsWith("mute"))
            changeMutes(mutes, MuteChange::Mute, named, list, false);
        else
            changeMutes(mutes, MuteChange::Unmute, named, list, false);
    }
    QCOMPARE(clientA.received, a);
    // A2 shares A's host, so a host-wide change must reach it exactly as it reaches A.
    QCOMPARE(clientA2.received, a);
    QCOMPARE(clientB.received, b);
    // Besides what was told, the list itself must end in the expected state.
    QCOMPARE(mutes.muted(hostA), muted.contains('A'));
    QCOMPARE(mutes.muted(hostB), muted.contains('B'));
    // A newcomer from a third host follows "all".
    QCOMPARE(mutes.muted(QStringLiteral("010.077.000.003")), mutes.allMuted());
}

// A discarded entry is a null slot in the list; it and the closed peer must be passed over without
// being told.
void ModerationTest::muteChangeSkipsClosedAndDiscardedEntries()
{
    FakeList list;
    FakePeer &closed = list.add("10.77.0.1", 4000);
    closed.isConnected = false;
    list.add("10.77.0.1", 4001);
    list.entries[1] = nullptr;
    // The third argument is the server's end of this connection, which the server line then names.
    FakePeer &open = list.add("10.77.0.1", 4002, "192.168.0.5");
    MuteList mutes;
    // The last argument true shows ports, hence /01024 in the line. The return is the number of
    // connections told: only the open one here, so 1.
    QCOMPARE(changeMutes(mutes, MuteChange::Mute, "010.077.000.001", list, true), 1);
    QCOMPARE(closed.received, Received{});
    // The server line names the server's own end of that connection, with its port when shown.
    QCOMPARE(open.received, Received{"S 192.168.000.005/01024: You are muted: your lines reach "
                                     "only the teacher."});
}

void ModerationTest::newcomerAtAMutedAddressIsTold_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<bool>("told");
    QTest::newRow("nothing muted") << QStringList{} << false;
    QTest::newRow("its host muted, as when it comes back") << QStringList{"host"} << true;
    QTest::newRow("another host muted") << QStringList{"other"} << false;
    QTest::newRow("all muted") << QStringList{"all"} << true;
    // A host unmuted while all are muted stays an exception, so its newcomer is not told.
    QTest::newRow("all muted but its host") << QStringList{"all", "unhost"} << false;
}

// Only the endsWith("other") test picks the host, and "unhost" ends in "host". Only the "un"
// prefix decides between muting and unmuting.
void ModerationTest::newcomerAtAMutedAddressIsTold()
{
    QFETCH(QStringList, steps);
    QFETCH(bool, told);
    MuteList mutes;
    for (const QString &step : steps) {
        if (step == "all")
            mutes.setAllMuted(true);
        else
            mutes.setMuted(step.endsWith("other") ? "010.077.000.009" : "010.077.000.001",
                           !step.startsWith("un"));
    }
    FakePeer newcomer("10.77.0.1", 4000);
    // A connection arriving at a muted address gets the same Muted line as one muted while
    // connected.
    greetMuted(mutes, newcomer, false);
    QCOMPARE(newcomer.received, told ? Received{Muted} : Received{});
}

// The mark sits between the sender's endpoint and the colon, before any message byte, so no
// message text can move or hide it.
void ModerationTest::mutedLineIsMarkedAfterTheEndpoint_data()
{
    QTest::addColumn<bool>("showPorts");
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QByteArray>("shown");
    QTest::newRow("plain") << false << QByteArray("hi")
                           << QByteArray("C 010.077.000.001 (muted): hi");
    QTest::newRow("with port") << true << QByteArray("hi")
                               << QByteArray("C 010.077.000.001/04000 (muted): hi");
    // Every byte passes as in any relay line; the mark cannot be faked away by the text.
    QTest::newRow("bytes as they came")
        << false << QByteArray("\xFF\x00 (x)", 6)
        << QByteArray("C 010.077.000.001 (muted): \xFF\x00 (x)", 33);
}

void ModerationTest::mutedLineIsMarkedAfterTheEndpoint()
{
    QFETCH(bool, showPorts);
    QFETCH(QByteArray, message);
    QFETCH(QByteArray, shown);
    const FakePeer sender("10.77.0.1", 4000);
    QCOMPARE(mutedLineOf(sender, message, showPorts), shown);
}

// The returned line is the teacher's echo, naming the client. The client gets the same text under
// the server's end with "(to you alone)", and no other peer gets anything. With ports shown, the
// echo carries the client's /04000.
void ModerationTest::lineToOneClientReachesOnlyIt()
{
    FakeList list;
    FakePeer &other = list.add("10.77.0.2", 4000);
    FakePeer &client = list.add("10.77.0.1", 4000, "192.168.0.5");
    QCOMPARE(sendLineToClient(client, "see me after class", false),
             QByteArray("S to 010.077.000.001: see me after class"));
    QCOMPARE(client.received, Received{"S 192.168.000.005: (to you alone) see me after class"});
    QCOMPARE(other.received, Received{});
    QCOMPARE(sendLineToClient(client, "x", true), QByteArray("S to 010.077.000.001/04000: x"));
}

// The mark follows any entry whose host is muted, with or without a port. An empty entry stays
// empty.
void ModerationTest::listEntriesAreMarkedByHost_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("shown");
    QTest::newRow("muted host") << "010.077.000.001"
                                << "010.077.000.001 (muted)";
    QTest::newRow("muted host with port") << "010.077.000.001/04000"
                                          << "010.077.000.001/04000 (muted)";
    QTest::newRow("other host") << "010.077.000.002"
                                << "010.077.000.002";
    QTest::newRow("no address") << ""
                                << "";
}

void ModerationTest::listEntriesAreMarkedByHost()
{
    QFETCH(QString, entry);
    QFETCH(QString, shown);
    MuteList mutes;
    mutes.setMuted(QStringLiteral("010.077.000.001"), true);
    QCOMPARE(shownClientEntry(entry, mutes), shown);
}

// Only a slash as the very first character starts a command, and "//" sends the rest as text with
// one slash. Words may be split by any blanks, tabs included. Addresses come back padded as
// readClientAddress gives them, and /to trims only the ends of its text.
void ModerationTest::readsConsoleCommands_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("hostText");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty line") << "" << Kind::None << "" << -1 << "";
    QTest::newRow("blanks only") << "   " << Kind::None << "" << -1 << "";
    QTest::newRow("line to the class") << "Good morning" << Kind::Say << "" << -1 << "Good morning";
    QTest::newRow("slash later in the line is text")
        << "1/2 of you" << Kind::Say << "" << -1 << "1/2 of you";
    QTest::newRow("blank before the slash is text")
        << " /mute all" << Kind::Say << "" << -1 << " /mute all";
    QTest::newRow("doubled slash sends the line with one")
        << "//etc/hosts" << Kind::Say << "" << -1 << "/etc/hosts";
    QTest::newRow("doubled slash before a command word is text")
        << "//kick 10.0.0.7" << Kind::Say << "" << -1 << "/kick 10.0.0.7";
    QTest::newRow("/list") << "/list" << Kind::List << "" << -1 << "";
    QTest::newRow("/help with blanks around") << "/help  " << Kind::Help << "" << -1 << "";
    QTest::newRow("/mute dotted") << "/mute 192.168.1.23" << Kind::Mute << "192.168.001.023" << -1
                                  << "";
    QTest::newRow("/mute endpoint text with port")
        << "/mute 192.168.001.023/01234" << Kind::Mute << "192.168.001.023" << 1234 << "";
    QTest::newRow("/unmute") << "/unmute 10.0.0.7" << Kind::Unmute << "010.000.000.007" << -1 << "";
    QTest::newRow("/mute all") << "/mute all" << Kind::MuteAll << "" << -1 << "";
    QTest::newRow("/unmute all, tab between")
        << "/unmute\tall" << Kind::UnmuteAll << "" << -1 << "";
    QTest::newRow("/kick") << "/kick 10.0.0.7" << Kind::Kick << "010.000.000.007" << -1 << "";
    QTest::newRow("/to keeps the text's inner blanks")
        << "/to 10.0.0.7  see  me later " << Kind::To << "010.000.000.007" << -1 << "see  me later";
    QTest::newRow("/to a text that looks like a command")
        << "/to 10.0.0.7 /kick 10.0.0.8" << Kind::To << "010.000.000.007" << -1 << "/kick 10.0.0.8";
}

// A line read without error leaves problem empty, whatever its kind.
void ModerationTest::readsConsoleCommands()
{
    QFETCH(QString, line);
    QFETCH(Kind, kind);
    QFETCH(QString, hostText);
    QFETCH(int, port);
    QFETCH(QString, text);
    const ConsoleCommand command = readConsoleCommand(line);
    QCOMPARE(command.kind, kind);
    QCOMPARE(command.address.host, hostText);
    QCOMPARE(command.address.port.value_or(-1), port);
    QCOMPARE(command.text, text);
    QVERIFY(command.problem.isEmpty());
}

// Each wrong line must give Kind::Wrong and a problem that begins with the text here.
void ModerationTest::wrongCommandsSayWhatAndPointToHelp_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("says");
    QTest::newRow("unknown command") << "/ban 10.0.0.7"
                                     << "Unknown command: \"/ban\"";
    // A slash with no word is still an unknown command, not a line to the class.
    QTest::newRow("a slash alone") << "/"
                                   << "Unknown command: \"/\"";
    // Command words are matched case-sensitively.
    QTest::newRow("command in capitals") << "/LIST"
                                         << "Unknown command: \"/LIST\"";
    QTest::newRow("/mute without address") << "/mute"
                                           << "/mute needs an address";
    QTest::newRow("/unmute without address") << "/unmute "
                                             << "/unmute needs an address";
    QTest::newRow("/kick without address") << "/kick"
                                           << "/kick needs an address";
    QTest::newRow("/to without anything") << "/to"
                                          << "/to needs an address";
    // A trailing blank after the address does not count as a text.
    QTest::newRow("/to without text") << "/to 10.0.0.7 "
                                      << "/to needs a text";
    QTest::newRow("/mute of a host name") << "/mute pc12"
                                          << "Not an address: \"pc12\"";
    QTest::newRow("/kick of a bad address") << "/kick 10.0.0.256"
                                            << "Not an address: \"10.0.0.256\"";
    QTest::newRow("/to of a bad address") << "/to 10.0.0 hi"
                                          << "Not an address: \"10.0.0\"";
    QTest::newRow("/mute of two addresses") << "/mute 10.0.0.1 10.0.0.2"
                                            << "/mute takes one";
    QTest::newRow("/kick of two addresses") << "/kick 10.0.0.1 10.0.0.2"
                                            << "/kick takes one";
    // After "all", any further word is one argument too many, as with a second address.
    QTest::newRow("/mute all and more") << "/mute all now"
                                        << "/mute takes one";
    QTest::newRow("/list with an argument") << "/list all"
                                            << "/list takes nothing";
    QTest::newRow("/help with an argument") << "/help mute"
                                            << "/help takes nothing";
    // What the teacher typed comes back without anything a terminal would act on.
    QTest::newRow("control characters quoted back")
        << QStringLiteral("/\x1b]0;owned\x07") << "Unknown command: \"/?]0;owned?\"";
    // Only the first 40 characters of a 500-character word are quoted back, followed by "...".
    QTest::newRow("a long word is cut")
        << "/" + QString(500, 'x') << "Unknown command: \"/" + QString(40, 'x') + "...\"";
}

// Every problem must end by pointing to /help, fit on one line and hold only printable characters.
// The control-character row shows them quoted back as '?'.
void ModerationTest::wrongCommandsSayWhatAndPointToHelp()
{
    QFETCH(QString, line);
    QFETCH(QString, says);
    const ConsoleCommand command = readConsoleCommand(line);
    QCOMPARE(command.kind, Kind::Wrong);
    QVERIFY2(command.problem.startsWith(says), qPrintable(command.problem));
    QVERIFY2(command.problem.endsWith(QStringLiteral("Type /help for the commands.")),
             qPrintable(command.problem));
    QVERIFY(!command.problem.contains('\n'));
    for (const QChar character : command.problem)
        QVERIFY(character.isPrint());
}

// The summary must fit on one line, while the help text may span several; each must name all eight
// command forms.
void ModerationTest::summaryNamesEveryCommandInOneLine()
{
    const QString summary = consoleCommandSummary();
    QVERIFY(!summary.contains('\n'));
    const QString help = consoleHelpText();
    for (const char *command : {"/list", "/mute ADDRESS", "/unmute ADDRESS", "/mute all",
                                "/unmute all", "/kick ADDRESS", "/to ADDRESS TEXT", "/help"}) {
        QVERIFY2(summary.contains(QLatin1String(command)), command);
        QVERIFY2(help.contains(QLatin1String(command)), command);
    }
}

// No application object is created: these tests use no event loop or sockets.
QTEST_APPLESS_MAIN(ModerationTest)
#include "tst_moderation.moc"
