// SPDX-License-Identifier: GPL-3.0-or-later
// Standard input of the headless server: lines as typed, never a wait, a bounded line, and a
// quiet stop at the end of the input or where there is none.

#include "console/ConsoleInput.h"

#include <QTest>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

using Lines = QList<QByteArray>;

namespace {
// A pipe whose read end a ConsoleInput reads; the test writes the other end.
struct Pipe
{
    int ends[2] = {-1, -1};
    Pipe() { QVERIFY(::pipe(ends) == 0); }
    ~Pipe()
    {
        closeWriting();
        ::close(ends[0]);
    }
    void write(const QByteArray &bytes)
    {
        QCOMPARE(::write(ends[1], bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
    }
    void closeWriting()
    {
        if (ends[1] >= 0)
            ::close(std::exchange(ends[1], -1));
    }
};

// Runs the event loop until the input has given count lines or a while has passed.
Lines linesOf(ConsoleInput &input, int count)
{
    Lines lines;
    input.onLine = [&lines](const QByteArray &line) { lines.append(line); };
    for (int i = 0; i < 100 && lines.size() < count; ++i)
        QTest::qWait(20);
    return lines;
}
} // namespace

class ConsoleInputTest : public QObject
{
    Q_OBJECT

private slots:
    void readsLines_data();
    void readsLines();
    void partLineWaitsForItsEnd();
    void endOfInputStopsQuietly();
    void nothingToReadStopsAtOnce_data();
    void nothingToReadStopsAtOnce();
    void flagsAreLeftAlone();
};

void ConsoleInputTest::readsLines_data()
{
    QTest::addColumn<QByteArray>("written");
    QTest::addColumn<Lines>("lines");
    const QByteArray cut(ConsoleInput::MaxLineBytes, 'x');
    QTest::newRow("one line") << QByteArray("hello\n") << Lines{"hello"};
    QTest::newRow("several in one write") << QByteArray("a\nb\n\nc\n") << Lines{"a", "b", "", "c"};
    QTest::newRow("CR LF") << QByteArray("/list\r\n") << Lines{"/list"};
    QTest::newRow("bytes as they came")
        << QByteArray("\x1b[2J\xff\0z\n", 8) << Lines{QByteArray("\x1b[2J\xff\0z", 7)};
    QTest::newRow("a line at the bound") << cut + "\nnext\n" << Lines{cut, "next"};
    QTest::newRow("an endless line is cut, its rest dropped")
        << QByteArray(5 * ConsoleInput::MaxLineBytes, 'x') + "\nnext\n"
        << Lines{cut, "next"};
    QTest::newRow("the last line without a break counts at the end")
        << QByteArray("a\nlast") << Lines{"a", "last"};
}

void ConsoleInputTest::readsLines()
{
    QFETCH(QByteArray, written);
    QFETCH(Lines, lines);
    Pipe pipe;
    ConsoleInput input(pipe.ends[0]);
    QVERIFY(input.reading());
    // A pipe takes 64 KiB; more is written while the input reads.
    Lines got;
    input.onLine = [&got](const QByteArray &line) { got.append(line); };
    for (qsizetype at = 0; at < written.size(); at += 16384) {
        pipe.write(written.mid(at, 16384));
        QTest::qWait(10);
    }
    pipe.closeWriting();
    QTRY_VERIFY(!input.reading());
    QCOMPARE(got, lines);
}

void ConsoleInputTest::partLineWaitsForItsEnd()
{
    Pipe pipe;
    ConsoleInput input(pipe.ends[0]);
    Lines got;
    input.onLine = [&got](const QByteArray &line) { got.append(line); };
    pipe.write("/mute 10.");
    // The read takes what is there and returns: the loop goes on without a line.
    QTest::qWait(100);
    QCOMPARE(got, Lines{});
    QVERIFY(input.reading());
    pipe.write("0.0.7\n");
    QTRY_COMPARE(got, Lines{"/mute 10.0.0.7"});
}

void ConsoleInputTest::endOfInputStopsQuietly()
{
    Pipe pipe;
    ConsoleInput input(pipe.ends[0]);
    pipe.write("one\n");
    QCOMPARE(linesOf(input, 1), Lines{"one"});
    pipe.closeWriting();
    QTRY_VERIFY(!input.reading());
}

void ConsoleInputTest::nothingToReadStopsAtOnce_data()
{
    QTest::addColumn<QString>("what");
    QTest::newRow("/dev/null, as under a service manager") << "null";
    QTest::newRow("a closed descriptor") << "closed";
    QTest::newRow("a descriptor open for writing only") << "write-only";
}

void ConsoleInputTest::nothingToReadStopsAtOnce()
{
    QFETCH(QString, what);
    int descriptor = -1;
    if (what == "null")
        descriptor = ::open("/dev/null", O_RDONLY);
    else if (what == "write-only")
        descriptor = ::open("/dev/null", O_WRONLY);
    else {
        descriptor = ::open("/dev/null", O_RDONLY);
        ::close(descriptor);
    }
    {
        ConsoleInput input(descriptor);
        QCOMPARE(linesOf(input, 1), Lines{});
        QTRY_VERIFY(!input.reading());
    }
    if (what != "closed")
        ::close(descriptor);
}

void ConsoleInputTest::flagsAreLeftAlone()
{
    // A terminal's standard input shares its flags with standard output: they stay as found.
    Pipe pipe;
    const int before = ::fcntl(pipe.ends[0], F_GETFL);
    {
        ConsoleInput input(pipe.ends[0]);
        pipe.write("x\n");
        QCOMPARE(linesOf(input, 1), Lines{"x"});
        QCOMPARE(::fcntl(pipe.ends[0], F_GETFL), before);
    }
    QCOMPARE(::fcntl(pipe.ends[0], F_GETFL), before);
}

QTEST_GUILESS_MAIN(ConsoleInputTest)
#include "tst_consoleinput.moc"
