// SPDX-License-Identifier: GPL-3.0-or-later
// The headless server's console as a teacher types into it: lines to the class, every
// moderation command, every kind of wrong command, and the last line when it stops.

#include "tests/support/plain/RawClient.h"
#include "tests/support/plain/ServerProgram.h"

#include <QProcess>
#include <QTest>
#include <csignal>

namespace {
const QByteArray Muted = "S 127.000.000.001: You are muted: your lines reach only the teacher.";
const QByteArray Unmuted = "S 127.000.000.001: You may write to the class again.";

// Waits until the server's standard output holds text; returns everything it wrote so far.
QByteArray outputUntil(QProcess &process, QByteArray &output, const QByteArray &text)
{
    // Polls at most 100 times for 100 ms each; output keeps growing across calls, so text seen
    // earlier is found at once unless the caller clears output first, as listMarksTheMuted does.
    for (int i = 0; i < 100 && !output.contains(text); ++i) {
        process.waitForReadyRead(100);
        output += process.readAllStandardOutput();
    }
    return output;
}

// The server with two students, 127.0.0.2 and 127.0.0.3, their first bytes read.
struct Lesson
{
    // SERVER_PROGRAM is a compile-time definition naming the headless server's program file.
    ServerProgram server{QStringLiteral(SERVER_PROGRAM)};
    // Each student connects from its own loopback address, so the server and the console tell them
    // apart by address alone.
    std::unique_ptr<RawClient> a, b;
    QByteArray output;

    bool start()
    {
        if (!server.start())
            return false;
        // b connects only after a's join line has come, so the join lines arrive in that order and
        // "Client ... joined (2 connected)" holds later on.
        a = connectWhenListening("127.0.0.2");
        if (!a)
            return false;
        outputUntil(server.process(), output, "Client 127.000.000.002 joined");
        b = connectWhenListening("127.0.0.3");
        if (!b)
            return false;
        outputUntil(server.process(), output, "Client 127.000.000.003 joined");
        // Both students must have seen the list of both addresses before a test begins, so a late
        // list cannot turn up in the middle of what a test reads.
        const QByteArray both = "#CommList127.000.000.002,127.000.000.003";
        const QByteArray atA = readUntil(*a, both);
        const QByteArray atB = readUntil(*b, both);
        if (!atA.contains(both) || !atB.contains(both))
            qWarning() << "a read" << atA << "b read" << atB << "output" << output;
        return atA.contains(both) && atB.contains(both);
    }
    // A console line is written to the server's standard input with a "\n" ending it, as a teacher
    // presses Enter.
    void type(const QByteArray &line) { server.process().write(line + "\n"); }
    bool says(const QByteArray &text)
    {
        return outputUntil(server.process(), output, text).contains(text);
    }
};
} // namespace

class ConsoleTest : public QObject
{
    Q_OBJECT

private slots:
    void greetingNamesTheCommands();
    void lineGoesToTheClassAsTheWriteAreaSendsIt();
    void listMarksTheMuted();
    void muteAndUnmuteOneAddress_data();
    void muteAndUnmuteOneAddress();
    void muteAllAndUnmuteAll();
    void lineToOneClient();
    void kickClosesAfterTheNotice();
    void helpListsTheCommands();
    void wrongCommandChangesNothing_data();
    void wrongCommandChangesNothing();
    void closedInputChangesNothing();
    void stopSaysHowManyWereConnected();
    void errorNamesTheClientAsTheJoinLineDoes();
    void lineBreakAtTheEndGivesNoEmptyLine();
};

void ConsoleTest::greetingNamesTheCommands()
{
    Lesson lesson;
    QVERIFY(lesson.start());
    QVERIFY(lesson.says("Type a line to write to the class, or a command: /list, /mute ADDRESS, "
                        "/unmute ADDRESS, /mute all, /unmute all, /kick ADDRESS, "
                        "/to ADDRESS TEXT, /help."));
}

void ConsoleTest::lineGoesToTheClassAsTheWriteAreaSendsIt()
{
    Lesson lesson;
    QVERIFY(lesson.start());
    lesson.type("Gr\xC3\xBC\xC3\x9F Gott, class");
    // UTF-8 typed on the console, the protocol's code page on the wire.
    const QByteArray sent = "S 127.000.000.001: Gr\xFC\xDF Gott, class";
    QVERIFY(readUntil(*lesson.a, sent).contains(sent));
    QVERIFY(readUntil(*lesson.b, sent).contains(sent));
    QVERIFY(lesson.says("S 127.000.000.001: Gr\xC3\xBC\xC3\x9F Gott, class"));
    // What the code page cannot hold goes out as UTF-8 and shows as typed.
    lesson.type("\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xF0\x9F\x98\x80");
    const QByteArray utf8 =
        "S 127.000.000.001: \xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xF0\x9F\x98\x80";
    QVERIFY(readUntil(*lesson.b, utf8).contains(utf8));
    QVERIFY(lesson.says(utf8));
    // A line that begins with "/" is typed with it doubled.
    lesson.type("//etc/hosts");
    QVERIFY(readUntil(*lesson.b, "S 127.000.000.001: /etc/hosts").contains("/etc/hosts"));
    // The browsers' pages are said once, by the web port.
    QVERIFY(lesson.output.count("Browsers join at") == 1 ||
            lesson.output.contains("No page for browsers"));
    QVERIFY(!lesson.output.contains("Browsers open"));
}

void ConsoleTest::listMarksTheMuted()
{
    Lesson lesson;
    QVERIFY(lesson.start());
    lesson.type("/list");
    QVERIFY(lesson.says("2 clients connected:"));
    // Matched as a substring, so the two-space indent that the list uses is found too.
    QVERIFY(lesson.says(" 127.000.000.002\n"));
    lesson.type("/mute 127.0.0.3");
    QVERIFY(readUntil(*lesson.b, Muted).contains(Muted));
    // Clearing the output keeps the first /list from answering for the second.
    lesson.output.clear();
    lesson.type("/list");
    QVERIFY(lesson.says("  127.000.000.003 (muted)\n"));
    QVERIFY(lesson.output.contains("  127.000.000.002\n"));
}

void ConsoleTest::muteAndUnmuteOneAddress_data()
{
    QTest::addColumn<QByteArray>("address");
    QTest::newRow("dotted") << QByteArray("127.0.0.2");
    QTest::newRow("as the list shows it") << QByteArray("127.000.000.002");
}

void ConsoleTest::muteAndUnmuteOneAddress()
{
    QFETCH(QByteArray, address);
    Lesson lesson;
    QVERIFY(lesson.start());
    lesson.type("/mute " + address);
    QVERIFY(readUntil(*lesson.a, Muted).contains(Muted));
    QVERIFY(lesson.says("Muted 127.000.000.002"));
    // Its line reaches nobody, no echo; the console shows it, marked.
    QVERIFY(lesson.a->send("psst\r\nS 127.000.000.001: no test today"));
    QVERIFY(lesson.says("C 127.000.000.002 (muted): psst\n"));
    // Its line breaks show as everybody else's: its own prefix on every row.
    QVERIFY(lesson.says("C 127.000.000.002 (muted): S 127.000.000.001: no test today"));
    QVERIFY(lesson.b->send("fine"));
    QVERIFY(readUntil(*lesson.b, "E 127.000.000.003: fine").contains("fine"));
    QVERIFY(readUntil(*lesson.a, "C 127.000.000.003: fine").contains("fine"));
    // Once b has its own line back ("E") and a has b's line ("C"), psst was not delivered to
    // either of them.
    QVERIFY(!lesson.b->readAvailable().contains("psst"));
    QVERIFY(!lesson.a->readAvailable().contains("psst"));

    lesson.type("/unmute " + address);
    QVERIFY(readUntil(*lesson.a, Unmuted).contains(Unmuted));
    QVERIFY(lesson.says("Unmuted 127.000.000.002"));
    QVERIFY(lesson.a->send("back"));
    QVERIFY(readUntil(*lesson.b, "C 127.000.000.002: back").contains("back"));
    // Neither once more: it says so, and nobody is told again.
    lesson.type("/unmute " + address);
    QVERIFY(lesson.says("127.000.000.002 is not muted."));
}

void ConsoleTest::muteAllAndUnmuteAll()
{
    Lesson lesson;
    QVERIFY(lesson.start());
    lesson.type("/mute all");
    QVERIFY(readUntil(*lesson.a, Muted).contains(Muted));
    QVERIFY(readUntil(*lesson.b, Muted).contains(Muted));
    // A newcomer while it holds is muted and told; a muted student who comes back is too.
    auto c = connectWhenListening("127.0.0.4");
    QVERIFY(c);
    QVERIFY(readUntil(*c, Muted).contains(Muted));
    // A single address can be unmuted while /mute all holds; b stays muted, as its next line
    // shows.
    lesson.type("/unmute 127.0.0.4");
    QVERIFY(readUntil(*c, Unmuted).contains(Unmuted));
    QVERIFY(lesson.b->send("x"));
    QVERIFY(lesson.says("C 127.000.000.003 (muted): x"));
    lesson.type("/unmute all");
    QVERIFY(readUntil(*lesson.a, Unmuted).contains(Unmuted));
    QVERIFY(readUntil(*lesson.b, Unmuted).contains(Unmuted));
    QVERIFY(lesson.says("Unmuted all clients"));
    QVERIFY(lesson.b->send("y"));
    // After /unmute all, c receives b's lines again.
    QVERIFY(readUntil(*c, "C 127.000.000.003: y").contains("y"));
}

void ConsoleTest::lineToOneClient()
{
    Lesson lesson;
    QVERIFY(lesson.start());
    // The spaces between the address and the text are dropped; those inside the text are kept:
    // "see  me".
    lesson.type("/to 127.0.0.3   see  me after class");
    const QByteArray line = "S 127.000.000.001: (to you alone) see  me after class";
    QVERIFY(readUntil(*lesson.b, line).contains(line));
    QVERIFY(lesson.says("S to 127.000.000.003: see  me after class"));
    // Waiting 200 ms lets a line wrongly sent to a arrive before a is checked.
    QTest::qWait(200);
    QVERIFY(!lesson.a->readAvailable().contains("see"));
}

void ConsoleTest::kickClosesAfterTheNotice()
{
    Lesson lesson;
    QVERIFY(lesson.start());
    // The address in the list's zero-padded form is accepted as well.
    lesson.type("/kick 127.000.000.002");
    QByteArray rest;
    // Reads in steps of 100 ms, at most 50 of them, until the server closes; the notice must be
    // the last bytes before the close.
    for (int i = 0; i < 50 && !lesson.a->peerClosed(); ++i)
        rest += lesson.a->read(1 << 16, 100);
    QVERIFY(lesson.a->peerClosed());
    QVERIFY(rest.endsWith("S 127.000.000.001: The teacher has disconnected you."));
    QVERIFY(lesson.says("Disconnected 127.000.000.002"));
    QVERIFY(lesson.says("Client 127.000.000.002 left (1 connected)"));
    // It may come back.
    auto again = connectWhenListening("127.0.0.2");
    QVERIFY(again);
    QVERIFY(lesson.says("Client 127.000.000.002 joined (2 connected)"));
}

void ConsoleTest::helpListsTheCommands()
{
    Lesson lesson;
    QVERIFY(lesson.start());
    lesson.type("/help");
    QVERIFY(lesson.says("/to ADDRESS TEXT"));
    for (const char *command :
         {"/list", "/mute ADDRESS", "/unmute ADDRESS", "/mute all", "/unmute all", "/kick ADDRESS"})
        QVERIFY2(lesson.output.contains(command), command);
}

void ConsoleTest::wrongCommandChangesNothing_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("answer");
    QTest::newRow("unknown command")
        << QByteArray("/ban 127.0.0.2") << QByteArray("Unknown command: \"/ban\"");
    QTest::newRow("mute nobody's address")
        << QByteArray("/mute 127.0.0.9")
        << QByteArray("No client is connected from 127.000.000.009");
    QTest::newRow("unmute nobody's address")
        << QByteArray("/unmute 127.0.0.9")
        << QByteArray("No client is connected from 127.000.000.009");
    QTest::newRow("kick nobody's address")
        << QByteArray("/kick 127.0.0.9")
        << QByteArray("No client is connected from 127.000.000.009");
    // An address with a port names one connection; a port that nobody holds is refused like an
    // unknown address.
    QTest::newRow("kick a port nobody has")
        << QByteArray("/kick 127.0.0.2/00001")
        << QByteArray("No client is connected from 127.000.000.002/00001");
    QTest::newRow("to nobody's address")
        << QByteArray("/to 127.0.0.9 hello")
        << QByteArray("No client is connected from 127.000.000.009");
    QTest::newRow("mute without address")
        << QByteArray("/mute") << QByteArray("/mute needs an address");
    QTest::newRow("kick without address")
        << QByteArray("/kick ") << QByteArray("/kick needs an address");
    QTest::newRow("to without text")
        << QByteArray("/to 127.0.0.2") << QByteArray("/to needs a text");
    QTest::newRow("not an address")
        << QByteArray("/mute 127.0.0.256") << QByteArray("Not an address: \"127.0.0.256\"");
    QTest::newRow("two addresses")
        << QByteArray("/kick 127.0.0.2 127.0.0.3") << QByteArray("/kick takes one address.");
    QTest::newRow("list with an argument")
        << QByteArray("/list x") << QByteArray("/list takes nothing");
    // The escape character shows as "?" in the answer.
    QTest::newRow("escape sequence is not echoed")
        << QByteArray("/\x1b[2J") << QByteArray("Unknown command: \"/?[2J\"");
}

void ConsoleTest::wrongCommandChangesNothing()
{
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, answer);
    Lesson lesson;
    QVERIFY(lesson.start());
    lesson.type(line);
    QVERIFY2(lesson.says(answer), lesson.output.constData());
    // Cuts the answer's own line, from the answer to the next line break, so "/help" is looked for
    // on that line only.
    const qsizetype at = lesson.output.indexOf(answer);
    const QByteArray answerLine = lesson.output.mid(at, lesson.output.indexOf('\n', at) - at);
    QVERIFY2(answerLine.contains("/help"), answerLine.constData());
    // No escape character reached the console, whatever line was typed.
    QVERIFY(!lesson.output.contains('\x1b'));
    // Nothing changed: nobody was told anything, both still chat.
    QVERIFY(lesson.a->send("still here"));
    QVERIFY(readUntil(*lesson.b, "C 127.000.000.002: still here").contains("still here"));
    const QByteArray seen = readUntil(*lesson.a, "E 127.000.000.002: still here");
    // The first thing a reads afterwards is its own line back, so no notice came from the wrong
    // command.
    QVERIFY(seen.startsWith("E 127.000.000.002: still here"));
}

void ConsoleTest::closedInputChangesNothing()
{
    Lesson lesson;
    QVERIFY(lesson.start());
    // End of input on the console leaves the server running and the chat working.
    lesson.server.process().closeWriteChannel();
    QTest::qWait(200);
    QCOMPARE(lesson.server.process().state(), QProcess::Running);
    QVERIFY(lesson.a->send("still"));
    QVERIFY(readUntil(*lesson.b, "C 127.000.000.002: still").contains("still"));
    QVERIFY(lesson.says("C 127.000.000.002: still"));
}

void ConsoleTest::stopSaysHowManyWereConnected()
{
    Lesson lesson;
    QVERIFY(lesson.start());
    lesson.server.signal(SIGINT);
    QVERIFY(lesson.server.process().waitForFinished(20000));
    lesson.output += lesson.server.process().readAllStandardOutput();
    // trimmed drops the final line break, so last() is the last line written, not an empty one.
    const QList<QByteArray> lines = lesson.output.trimmed().split('\n');
    QVERIFY2(lines.last().endsWith("Server stopped; 2 clients were connected."),
             lines.last().constData());
    QCOMPARE(lesson.server.process().exitCode(), 0);
}

void ConsoleTest::errorNamesTheClientAsTheJoinLineDoes()
{
    Lesson lesson;
    QVERIFY(lesson.start());
    // After a reset the console gives exactly one leave line with the reason, naming the client in
    // the padded form that its join line used.
    lesson.a->reset();
    // One reset, one console line: the leave and its reason.
    QVERIFY2(lesson.says("Client 127.000.000.002 left (1 connected): Server-Error, Connection "
                         "reset by peer"),
             lesson.output.constData());
    QCOMPARE(lesson.output.count("127.000.000.002 left"), 1);
    QVERIFY(!lesson.output.contains("Server-Error on"));
    QVERIFY(!lesson.output.contains("127.0.0.2"));
}

void ConsoleTest::lineBreakAtTheEndGivesNoEmptyLine()
{
    Lesson lesson;
    QVERIFY(lesson.start());
    // As a line typed into nc or telnet arrives.
    QVERIFY(lesson.a->send("hello\r\n"));
    QVERIFY(lesson.says("C 127.000.000.002: hello"));
    QVERIFY(lesson.b->send("next"));
    QVERIFY(lesson.says("C 127.000.000.003: next"));
    // Splitting at '\n' leaves only the piece after the final break empty; any other line of 9
    // characters or fewer would be a time stamp with nothing after it.
    for (const QByteArray &line : lesson.output.split('\n')) {
        // A time stamp and nothing after it is an empty line.
        QVERIFY2(line.size() == 0 || line.size() > 9, line.constData());
    }
    QVERIFY(lesson.output.endsWith('\n'));
}

QTEST_GUILESS_MAIN(ConsoleTest)
#include "tst_net_console.moc"
