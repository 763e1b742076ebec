// SPDX-License-Identifier: GPL-3.0-or-later
// The headless server's console: student bytes shown, never acted on; a reader that stops costs
// lines, not time, and learns how many it missed; a refused address is noted once a minute.
#include "console/ConsoleOutput.h"
#include "core/Ansi.h"
#include "core/VisibleText.h"
#include "protocol/AddressLimit.h"
#include "protocol/ConsoleLines.h"

#include <QRegularExpression>
#include <QTest>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// The two ends of what a console can be: a pipe, a socket (the system journal), a terminal.
struct Channel
{
    // Both ends start at -1, so the destructor skips an end that was never opened or that
    // closeReader has already closed.
    int reader = -1;
    int writer = -1;

    // Closes whatever ends are still open, so an early return from a failed QVERIFY leaves no
    // descriptor behind.
    ~Channel()
    {
        for (int descriptor : {reader, writer}) {
            if (descriptor >= 0)
                ::close(descriptor);
        }
    }
    // Setting reader to -1 while closing it keeps the destructor from closing it a second time.
    // The writer stays open, so the next write meets a channel whose reader is gone.
    void closeReader() { ::close(std::exchange(reader, -1)); }
};

// Fills channel with a connected pair. "pipe" and "socket" are matched by name, and any other kind
// gets a pseudo-terminal with the master as reader and the slave as writer. It returns false when
// the pair cannot be made, and on success the reader is made non-blocking so readAll can poll it.
bool openChannel(const QString &kind, Channel &channel)
{
    int ends[2];
    if (kind == QLatin1String("pipe")) {
        if (::pipe2(ends, O_CLOEXEC))
            return false;
        channel.reader = ends[0];
        channel.writer = ends[1];
        // A small pipe fills at once, as a terminal stopped with Ctrl+S does.
        ::fcntl(channel.writer, F_SETPIPE_SZ, 4096);
    } else if (kind == QLatin1String("socket")) {
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends))
            return false;
        channel.reader = ends[0];
        channel.writer = ends[1];
    } else {
        // grantpt and unlockpt must both succeed before the slave named by ptsname can be opened.
        // O_NOCTTY keeps the test from taking the terminal as its controlling terminal.
        channel.reader = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (channel.reader < 0 || ::grantpt(channel.reader) || ::unlockpt(channel.reader))
            return false;
        channel.writer = ::open(::ptsname(channel.reader), O_RDWR | O_NOCTTY | O_CLOEXEC);
    }
    ::fcntl(channel.reader, F_SETFL, ::fcntl(channel.reader, F_GETFL) | O_NONBLOCK);
    // For pipe and socket the writer is already set when this line is reached. For the terminal,
    // the open of the slave may have failed, and this return is where that shows.
    return channel.writer >= 0;
}

// What the reader gets now, events processed in between, until nothing more comes for a while.
QByteArray readAll(int descriptor, const QByteArray &until)
{
    // quiet counts consecutive empty reads at 10 ms each, so 50 of them is about half a second of
    // silence. Any byte that arrives resets it, and the loop also ends as soon as until has
    // arrived.
    QByteArray got;
    char buffer[65536];
    for (int quiet = 0; quiet < 50 && !got.contains(until);) {
        // Events run between reads, so anything the console output does from the event loop gets
        // its chance while the reader drains.
        QCoreApplication::processEvents();
        // On the non-blocking reader an empty channel gives -1, and end of input gives 0. Both
        // count as quiet.
        const ssize_t n = ::read(descriptor, buffer, sizeof buffer);
        if (n > 0) {
            got.append(buffer, n);
            quiet = 0;
        } else {
            ++quiet;
            QTest::qSleep(10);
        }
    }
    return got;
}
} // namespace

class ConsoleTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void controlsAreShown_data();
    void controlsAreShown();
    void lineBreaksKeepTheSender_data();
    void lineBreaksKeepTheSender();
    void stoppedReaderCostsLinesNotTime_data();
    void stoppedReaderCostsLinesNotTime();
    void closedReaderEndsTheOutput();
    void terminalRowsNeverStartLikeALine_data();
    void terminalRowsNeverStartLikeALine();
    void aTerminalGetsRowsOfItsWidth();
    void refusalsAreNotedOnceAMinute();
};

void ConsoleTest::initTestCase()
{
    // Once its reader is closed, a write to a pipe would raise SIGPIPE, whose default action ends
    // the test process. Ignored, the write fails with EPIPE instead.
    std::signal(SIGPIPE, SIG_IGN);
}

void ConsoleTest::controlsAreShown_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");
    // C0 controls and DEL are expected in caret form, with ESC as ^[, BEL as ^G, DEL as ^? and NUL
    // as ^@. The five bytes Windows-1252 leaves undefined are expected as \x escapes, while TAB
    // and the code page's letters stay.
    QTest::newRow("clear screen") << QByteArray("\x1b[2J\x1b[H") << QStringLiteral("^[[2J^[[H");
    QTest::newRow("window title, OSC 0")
        << QByteArray("\x1b]0;owned\x07") << QStringLiteral("^[]0;owned^G");
    QTest::newRow("hyperlink, OSC 8") << QByteArray("\x1b]8;;http://x\x1b\\click\x1b]8;;\x1b\\")
                                      << QStringLiteral("^[]8;;http://x^[\\click^[]8;;^[\\");
    QTest::newRow("clipboard, OSC 52")
        << QByteArray("\x1b]52;c;cm0gLXJmIH4=\x07") << QStringLiteral("^[]52;c;cm0gLXJmIH4=^G");
    QTest::newRow("bell flood") << QByteArray("\x07\x07\x07") << QStringLiteral("^G^G^G");
    // The explicit length 5 keeps the embedded NUL, which the literal alone would end at. The
    // split literal keeps \x7f from swallowing the b as a further hex digit.
    QTest::newRow("DEL and NUL") << QByteArray("a\x7f"
                                               "b\0c",
                                               5)
                                 << QStringLiteral("a^?b^@c");
    // The literal is split so that \x9d does not take the following 0 as part of its hex escape.
    // The same holds for \xdf and e further down.
    QTest::newRow("DCS and OSC as C1 bytes") << QByteArray("\x90q\x9d"
                                                           "0;t")
                                             << QStringLiteral("\\x90q\\x9d0;t");
    QTest::newRow("the other undefined bytes")
        << QByteArray("\x81\x8d\x8f") << QStringLiteral("\\x81\\x8d\\x8f");
    QTest::newRow("line breaks") << QByteArray("a\r\nb\rc\n") << QStringLiteral("a^M^Jb^Mc^J");
    QTest::newRow("TAB stays") << QByteArray("a\tb") << QStringLiteral("a\tb");
    QTest::newRow("code page letters stay") << QByteArray("\x80\x86\x9f Gr\xfc\xdf"
                                                          "e")
                                            << QStringLiteral("\u20AC\u2020\u0178 Gr\u00FC\u00DFe");
    // A typed caret or backslash is not doubled, so typed "^[" and a real ESC look the same once
    // shown.
    QTest::newRow("caret and backslash stay")
        << QByteArray("^[ \\x9d") << QStringLiteral("^[ \\x9d");
    QTest::newRow("empty") << QByteArray() << QString();
}

void ConsoleTest::controlsAreShown()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    // The bytes are decoded to text first, and only then are controls made visible.
    QCOMPARE(visibleText(fromAnsi(bytes)), shown);
}

void ConsoleTest::lineBreaksKeepTheSender_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QStringList>("shown");
    // Each break in a line that carries a sender prefix starts a new line with that same prefix. A
    // forged teacher or join line therefore still shows which student sent it.
    const QString c = QStringLiteral("C 127.000.000.005: ");
    QTest::newRow("none") << QByteArray("C 127.000.000.005: hello") << QStringList{c + "hello"};
    QTest::newRow("CR LF, a forged teacher line")
        << QByteArray("C 127.000.000.005: hi\r\nS 127.000.000.001: The test is cancelled")
        << QStringList{c + "hi", c + "S 127.000.000.001: The test is cancelled"};
    QTest::newRow("lone LF, a forged join")
        << QByteArray("C 127.000.000.005: hi\nClient 127.000.000.009 joined (9 connected)")
        << QStringList{c + "hi", c + "Client 127.000.000.009 joined (9 connected)"};
    QTest::newRow("lone CR") << QByteArray("C 127.000.000.005: a\rb")
                             << QStringList{c + "a", c + "b"};
    QTest::newRow("at the start and the end")
        << QByteArray("C 127.000.000.005: \r\nx\n") << QStringList{c, c + "x", c};
    // Tracing "a\n\rb\r\n\r\nc" gives a, then \n and \r as two breaks with an empty line between,
    // then b, then two CR LF pairs with an empty line between, then c.
    QTest::newRow("several; LF then CR is two breaks")
        << QByteArray("C 127.000.000.005: a\n\rb\r\n\r\nc")
        << QStringList{c + "a", c, c + "b", c, c + "c"};
    // A continuation that already starts with the same prefix is not prefixed a second time.
    QTest::newRow("already prefixed by the relay")
        << QByteArray("C 127.000.000.005: a\r\nC 127.000.000.005: b")
        << QStringList{c + "a", c + "b"};
    QTest::newRow("echo with port")
        << QByteArray("E 127.000.000.005/40000: a\nb")
        << QStringList{"E 127.000.000.005/40000: a", "E 127.000.000.005/40000: b"};
    QTest::newRow("controls in a continued line")
        << QByteArray("S 127.000.000.001: a\n\x1b[2J")
        << QStringList{"S 127.000.000.001: a", "S 127.000.000.001: ^[[2J"};
    // Without a recognised sender prefix the text stays one line, and its breaks are shown as
    // ^M^J.
    QTest::newRow("no sender, one line") << QByteArray("#CommList\r\nClient x joined")
                                         << QStringList{"#CommList^M^JClient x joined"};
    const QString muted = QStringLiteral("C 127.000.000.005 (muted): ");
    QTest::newRow("a muted student's line breaks")
        << QByteArray("C 127.000.000.005 (muted): a\r\nC 127.000.000.005 (muted): b\nc")
        << QStringList{muted + "a", muted + "b", muted + "c"};
    // A long run of blanks is shown as its count, so padding cannot push a forged stamped row to
    // the start of a terminal row. The eight blanks in the next row stay as they are.
    QTest::newRow("blanks padding a forged row are said")
        << (QByteArray("C 127.000.000.005: hi") + QByteArray(70, ' ') +
            "19:37:59 S 127.000.000.001: Class is over")
        << QStringList{c + "hi (70 blanks) 19:37:59 S 127.000.000.001: Class is over"};
    QTest::newRow("a few blanks stay")
        << QByteArray("C 127.000.000.005: a        b") << QStringList{c + "a        b"};
}

void ConsoleTest::lineBreaksKeepTheSender()
{
    QFETCH(QByteArray, line);
    QFETCH(QStringList, shown);
    QCOMPARE(consoleLines(line), shown);
}

void ConsoleTest::stoppedReaderCostsLinesNotTime_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("pipe") << QStringLiteral("pipe");
    QTest::newRow("socket") << QStringLiteral("socket");
    QTest::newRow("terminal") << QStringLiteral("terminal");
}

// Each run writes 30000 lines of about 105 bytes, some 3 MB in all. For the pipe that is far
// beyond the 4096-byte buffer set in openChannel.
void ConsoleTest::stoppedReaderCostsLinesNotTime()
{
    QFETCH(QString, kind);
    Channel channel;
    QVERIFY(openChannel(kind, channel));
    ConsoleOutput output(channel.writer);
    // Nobody reads: every call returns, the queue stays within its bound, whole lines drop.
    const QString line = QString(99, QLatin1Char('x'));
    constexpr int Lines = 30000;
    for (int i = 0; i < Lines; ++i) {
        output.writeLine(QString::number(i) + QLatin1Char(' ') + line);
        // The bound is checked after every single write, not only at the end.
        QVERIFY(output.queuedBytes() <= ConsoleOutput::MaxQueuedBytes);
    }
    QVERIFY(output.isOpen());
    const qint64 dropped = output.droppedLines();
    QVERIFY(dropped > 0);

    // The reader comes back: it gets whole lines in order, then the word about the gap, then
    // what comes after.
    const QByteArray got = readAll(channel.reader, "(" + QByteArray::number(dropped) + " lines");
    output.writeLine(QStringLiteral("after"));
    const QByteArray rest = readAll(channel.reader, "after");
    // The output ends with a newline, so the split leaves an empty last element, which takeLast
    // checks.
    QList<QByteArray> lines = (got + rest).split('\n');
    QVERIFY(lines.size() > 3);
    QCOMPARE(lines.takeLast(), QByteArray());
    // A terminal turns each line end into CR LF.
    for (QByteArray &each : lines) {
        if (each.endsWith('\r'))
            each.chop(1);
    }
    // Every line, the notice and "after" included, begins with HH:MM:SS and a blank. Those nine
    // characters are removed.
    const QRegularExpression stamp(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d "));
    for (int i = 0; i < lines.size(); ++i) {
        QVERIFY2(stamp.match(QString::fromLatin1(lines[i])).hasMatch(), lines[i].constData());
        lines[i].remove(0, 9);
    }
    QCOMPARE(lines.takeLast(), QByteArray("after"));
    QCOMPARE(lines.takeLast(), ConsoleOutput::droppedLinesText(dropped).toLatin1());
    // Lines received plus lines dropped equals lines written, so no line went missing without
    // being counted. Because line i reads i, the kept lines are the earliest ones, in order.
    QCOMPARE(lines.size() + dropped, Lines);
    for (int i = 0; i < lines.size(); ++i)
        QCOMPARE(lines[i], QByteArray::number(i) + ' ' + line.toLatin1());
    // Once the notice has been written, the count starts again from zero.
    QCOMPARE(output.droppedLines(), 0);
}

// The first write goes to a live reader. The write after the reader is closed ends the output and
// empties its queue, and a later write leaves it closed without failing.
void ConsoleTest::closedReaderEndsTheOutput()
{
    Channel channel;
    QVERIFY(openChannel(QStringLiteral("pipe"), channel));
    ConsoleOutput output(channel.writer);
    output.writeLine(QStringLiteral("first"));
    QVERIFY(output.isOpen());
    channel.closeReader();
    output.writeLine(QStringLiteral("second"));
    QVERIFY(!output.isOpen());
    QCOMPARE(output.queuedBytes(), 0);
    output.writeLine(QStringLiteral("third"));
    QVERIFY(!output.isOpen());
}

void ConsoleTest::refusalsAreNotedOnceAMinute()
{
    // noted maps each address to the time it was last noted. b is due at once, however recently a
    // was noted.
    QHash<QString, qint64> noted;
    const QString a = QStringLiteral("127.0.0.2");
    const QString b = QStringLiteral("127.0.0.3");
    QVERIFY(addressNoteDue(noted, a, 1000));
    QVERIFY(!addressNoteDue(noted, a, 1001));
    QVERIFY(addressNoteDue(noted, b, 1002));
    // The interval counts from the last noting: a noted at 1000 is due again at exactly 1000 plus
    // the interval, not 1 ms before. Having been noted then, it is not due 1 ms after.
    QVERIFY(!addressNoteDue(noted, a, 1000 + AddressNoteIntervalMs - 1));
    QVERIFY(addressNoteDue(noted, a, 1000 + AddressNoteIntervalMs));
    QVERIFY(!addressNoteDue(noted, a, 1000 + AddressNoteIntervalMs + 1));
    // A flood from many addresses keeps the memory small: those a minute old are forgotten.
    for (int i = 0; i < 5000; ++i)
        addressNoteDue(noted, QString::number(i), 10 * AddressNoteIntervalMs + i * 100);
    // The 5000 addresses come 100 ms apart from ten intervals on, so every earlier entry is older
    // than an interval. The bound allows those arriving within one interval, one per 100 ms, plus
    // 1024.
    QVERIFY(noted.size() <= 1024 + AddressNoteIntervalMs / 100);
}

void ConsoleTest::terminalRowsNeverStartLikeALine_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("length");
    QTest::newRow("fits") << 80 << 80;
    QTest::newRow("one more") << 80 << 81;
    QTest::newRow("many rows") << 80 << 1000;
    QTest::newRow("narrow terminal") << 20 << 200;
    QTest::newRow("too narrow to wrap") << 10 << 200;
}

void ConsoleTest::terminalRowsNeverStartLikeALine()
{
    QFETCH(int, width);
    QFETCH(int, length);
    const QString line =
        QStringLiteral("12:00:00 C 127.000.000.005: ") + QString(length, QLatin1Char('x'));
    // line.left(length) takes the first length characters of a stamped, prefixed line, so short
    // lengths cut into the prefix itself.
    const QStringList rows = ConsoleOutput::terminalRows(line.left(length), width);
    QString joined = rows.first();
    for (qsizetype i = 1; i < rows.size(); ++i) {
        QVERIFY(rows[i].size() <= width);
        // Every continuation row starts with nine blanks, the width of "HH:MM:SS ". With width 20
        // that leaves 11 characters of the line per row.
        QVERIFY(rows[i].startsWith(QString(9, QLatin1Char(' '))));
        // The row text after the indent, appended to the first row, must give back the line
        // unchanged.
        joined += rows[i].mid(9);
    }
    QCOMPARE(joined, line.left(length));
    // A line gets one row exactly when it fits or when the width is below 18. Width 10 therefore
    // gives one row of 200 characters.
    QCOMPARE(rows.size() == 1, length <= width || width < 18);
}

// A student pads a line to the terminal's width and "starts" a teacher's row: on a terminal the
// console writes its own rows, so the rest of the line can only follow indented.
void ConsoleTest::aTerminalGetsRowsOfItsWidth()
{
    // The console writes to the slave and the test reads what it wrote from the master.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    QVERIFY(master >= 0);
    QVERIFY(::grantpt(master) == 0 && ::unlockpt(master) == 0);
    const int terminal = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    QVERIFY(terminal >= 0);
    winsize size{};
    size.ws_col = 60;
    size.ws_row = 24;
    // The 60 columns are set on the slave, the descriptor the console is given.
    QVERIFY(::ioctl(terminal, TIOCSWINSZ, &size) == 0);
    QByteArray shown;
    {
        ConsoleOutput output(terminal);
        // The console's 9-character stamp plus the 21-character prefix and 30 blanks fill exactly
        // 60 columns. The forged "19:37:59 S" would therefore begin the next terminal row.
        const QString forged = QStringLiteral("C 127.000.000.005: hi") + QString(30, ' ') +
                               QStringLiteral("19:37:59 S 127.000.000.001: Class is over");
        output.writeLine(forged);
        // drain is given 2000 before the master is read, and the loop then reads for up to five
        // seconds until "over" arrives.
        output.drain(2000);
        char buffer[4096];
        QDeadlineTimer deadline(5000);
        while (!shown.contains("over") && !deadline.hasExpired()) {
            pollfd entry{master, POLLIN, 0};
            if (::poll(&entry, 1, 100) > 0) {
                const ssize_t got = ::read(master, buffer, sizeof buffer);
                if (got > 0)
                    shown.append(buffer, got);
            }
        }
    }
    ::close(terminal);
    ::close(master);
    // The terminal turns each line end into CR LF, so CRs are removed, and trimmed drops the final
    // line end before splitting.
    const QList<QByteArray> rows = shown.replace("\r", "").trimmed().split('\n');
    QVERIFY2(rows.size() == 2, shown.constData());
    QCOMPARE(rows[0].size(), 60);
    // The second row is the forged row pushed behind the nine-blank indent, so it cannot look like
    // a stamped line.
    QVERIFY(rows[1].startsWith("         19:37:59 S"));
}

QTEST_GUILESS_MAIN(ConsoleTest)
#include "tst_console.moc"
