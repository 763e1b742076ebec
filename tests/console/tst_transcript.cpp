// SPDX-License-Identifier: GPL-3.0-or-later
// The lesson transcript's file: made with the first line, flushed per line, never overwritten,
// pruned to the newest lessons, fed by the console log, stopped once when it cannot be written;
// a student's flood shortens that student's lines and ends nothing.

#include "tests/support/plain/TestFiles.h"

#include "console/ConsoleLog.h"
#include "console/LessonTranscript.h"
#include "settings/LessonFolder.h"
#include "settings/SettingsFile.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <sys/resource.h>

namespace {
// A fixed start time makes every expected file name predictable.
const QDateTime Began(QDate(2026, 12, 16), QTime(9, 45, 3));

// The file's lines without their time stamps.
QStringList unstamped(const QString &path)
{
    // The final newline leaves an empty last element, which is removed. Every line then loses its
    // first nine characters, the "HH:MM:SS " stamp.
    QStringList lines = QString::fromUtf8(readBytes(path)).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    for (QString &line : lines)
        line = line.mid(9);
    return lines;
}

// Records what the transcript says when it ends by itself.
struct StopRecorder
{
    // Setting onStopped replaces any earlier handler. reasons gets one entry per call, so tests
    // can count how often the transcript ended by itself.
    explicit StopRecorder(LessonTranscript &transcript)
    {
        transcript.onStopped = [this](const QString &reason) { reasons.append(reason); };
    }
    QStringList reasons;
};
} // namespace

class TranscriptTest : public QObject
{
    Q_OBJECT

private slots:
    void madeWithTheFirstLineAndFlushedPerLine();
    void consoleLinesReachItMadeSafe_data();
    void consoleLinesReachItMadeSafe();
    void twoStartsInOneSecondKeepBoth();
    void unwritableFolderStopsItOnce_data();
    void unwritableFolderStopsItOnce();
    void failedWriteStopsItOnce();
    void floodStopsItAtItsBound();
    void floodShortensOnlyTheFloodersLines();
    void everyLessonHasItsOwnBudget();
    void shortForm_data();
    void shortForm();
    void prunedToTheNewestLessons();
    void lessonFolderFollowsXdg_data();
    void lessonFolderFollowsXdg();
    void keepTranscriptsIsRead_data();
    void keepTranscriptsIsRead();
};

void TranscriptTest::madeWithTheFirstLineAndFlushedPerLine()
{
    QTemporaryDir data;
    const QString folder = data.filePath(QStringLiteral("lanchat/lessons"));
    LessonTranscript transcript;
    StopRecorder stops(transcript);
    // record only notes the folder and start. Neither folder nor file exists, and filePath stays
    // empty, until the first line is written.
    transcript.record(folder, Began);
    // Nothing yet: the file comes with its first line.
    QVERIFY(!QFileInfo::exists(folder));
    QVERIFY(transcript.filePath().isEmpty());
    const QString path = folder + QStringLiteral("/2026-12-16_09-45-03.txt");
    const QStringList lines{"09:45:03 Listening for Clients on port 1024 ...",
                            "09:45:04 Client 127.000.000.002 joined (1 connected)",
                            "09:45:05 C 127.000.000.002: Grüße"};
    for (qsizetype i = 0; i < lines.size(); ++i) {
        transcript.writeLine(lines.at(i));
        QCOMPARE(transcript.filePath(), path);
        // Readable at once, while the transcript is still open.
        QCOMPARE(readBytes(path), (lines.mid(0, i + 1).join(QLatin1Char('\n')) + '\n').toUtf8());
    }
    // Neither group nor others may read the file.
    QCOMPARE(QFileInfo(path).permissions() & (QFile::ReadOther | QFile::ReadGroup),
             QFile::Permissions());
    // After stop a further line adds nothing. A stop asked for by the caller is not reported
    // through onStopped.
    transcript.stop();
    transcript.writeLine(QStringLiteral("after the end"));
    QCOMPARE(unstamped(path).size(), 3);
    QVERIFY(stops.reasons.isEmpty());
}

void TranscriptTest::consoleLinesReachItMadeSafe_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("kept");
    QTest::newRow("plain") << "C 127.000.000.002: hello" << QStringList{"C 127.000.000.002: hello"};
    QTest::newRow("terminal escape")
        << QStringLiteral("C x: \x1b[2J\x1b]0;owned\x07") << QStringList{"C x: ^[[2J^[]0;owned^G"};
    QTest::newRow("carriage return fakes a line")
        << QStringLiteral("C x: hi\rS 127.000.000.001: fake")
        << QStringList{"C x: hi^MS 127.000.000.001: fake"};
    QTest::newRow("tab stays, DEL and C1 shown")
        << QStringLiteral("a\tb\x7f\u009d\u0090c") << QStringList{"a\tb^?\\x9d\\x90c"};
    QTest::newRow("each line break begins a stamped line")
        << "first\nsecond" << QStringList{"first", "second"};
    QTest::newRow("umlauts and euro as UTF-8") << "C x: äöü €" << QStringList{"C x: äöü €"};
}

void TranscriptTest::consoleLinesReachItMadeSafe()
{
    QFETCH(QString, text);
    QFETCH(QStringList, kept);
    QTemporaryDir data;
    // No transcript exists yet, so console logging is off. It reaches the transcript only while
    // the transcript below is alive.
    QVERIFY(!consoleLogEnabled());
    {
        LessonTranscript transcript;
        transcript.record(data.path(), Began);
        consoleLog(text);
        QCOMPARE(unstamped(transcript.filePath()), kept);
        // The console's own lines are the same ones.
        QStringList console = stampedConsoleLines(text);
        for (QString &line : console)
            line = line.mid(9);
        QCOMPARE(console, kept);
    }
    // Once it is gone, the console feeds nothing.
    consoleLog(QStringLiteral("after the end"));
    const QString path = data.filePath(transcriptFileName(Began));
    QCOMPARE(unstamped(path), kept);
    // Without the multiline option, ^ matches only at the start of the file, so this checks that
    // the first line carries a stamp.
    QVERIFY(
        QString::fromUtf8(readBytes(path)).contains(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d ")));
}

void TranscriptTest::twoStartsInOneSecondKeepBoth()
{
    QTemporaryDir data;
    QStringList made;
    // Each transcript ends at the close of the loop body. The next one, begun in the same second,
    // takes a free name and leaves the earlier file alone.
    for (const char *first : {"one", "two", "three"}) {
        LessonTranscript transcript;
        transcript.record(data.path(), Began);
        transcript.writeLine(QString::fromLatin1(first));
        made.append(QFileInfo(transcript.filePath()).fileName());
    }
    // The first name has no suffix and the second is _2; no _1 is used.
    QCOMPARE(made, (QStringList{"2026-12-16_09-45-03.txt", "2026-12-16_09-45-03_2.txt",
                                "2026-12-16_09-45-03_3.txt"}));
    QCOMPARE(readBytes(data.filePath(made.at(0))), QByteArray("one\n"));
    QCOMPARE(readBytes(data.filePath(made.at(1))), QByteArray("two\n"));
}

void TranscriptTest::unwritableFolderStopsItOnce_data()
{
    // Tests run as root: a regular file where a folder should be stops even root.
    QTest::addColumn<QString>("fileAt");
    QTest::newRow("file in place of the lessons folder") << "lanchat/lessons";
    QTest::newRow("file in place of the program's folder") << "lanchat";
}

void TranscriptTest::unwritableFolderStopsItOnce()
{
    QFETCH(QString, fileAt);
    QTemporaryDir data;
    // The parent of fileAt is made as a folder, and fileAt itself becomes a regular file. For
    // "lanchat", the lessons folder beneath it cannot be made.
    QVERIFY(QDir(data.path()).mkpath(QFileInfo(data.filePath(fileAt)).path()));
    writeBytes(data.filePath(fileAt), "not a folder");
    LessonTranscript transcript;
    StopRecorder stops(transcript);
    transcript.record(data.filePath(QStringLiteral("lanchat/lessons")), Began);
    // Three lines are logged and one reason comes back, so the failure is reported once and the
    // later lines are dropped quietly.
    for (int i = 0; i < 3; ++i)
        consoleLog(QStringLiteral("line %1").arg(i));
    QCOMPARE(stops.reasons.size(), 1);
    QVERIFY2(
        stops.reasons.front().startsWith(QStringLiteral("Lesson transcript off: cannot write ") +
                                         data.filePath(QStringLiteral("lanchat/lessons/"))),
        qPrintable(stops.reasons.front()));
    // "(Not a directory)" is the system's text for ENOTDIR.
    QVERIFY(stops.reasons.front().endsWith(QStringLiteral("(Not a directory)")));
    QVERIFY(!transcript.recording());
    // The file standing where the folder should be is left untouched.
    QCOMPARE(readBytes(data.filePath(fileAt)), QByteArray("not a folder"));
}

void TranscriptTest::failedWriteStopsItOnce()
{
    // A disk that fills up mid-lesson: a file size limit makes the writes fail the same way.
    QTemporaryDir data;
    // Writing past RLIMIT_FSIZE raises SIGXFSZ, whose default action ends the process. Ignored,
    // the write fails instead.
    const auto previousSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &previous), 0);
    rlimit small = previous;
    // Each line is 23 bytes with its newline, so four lines make 92 bytes and the fifth passes the
    // 100-byte limit.
    small.rlim_cur = 100;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    LessonTranscript transcript;
    StopRecorder stops(transcript);
    transcript.record(data.path(), Began);
    for (int i = 0; i < 20; ++i)
        transcript.writeLine(QStringLiteral("09:45:03 line number %1").arg(i));
    // The limit and the signal are restored before any check, because a failing QCOMPARE returns
    // at once and would otherwise leave them set for later tests.
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousSignal);
    // One reason comes back for 20 writes. "stopped" marks a failure mid-lesson, where a folder
    // that cannot be made says "off".
    QCOMPARE(stops.reasons.size(), 1);
    QVERIFY2(
        stops.reasons.front().startsWith(
            QStringLiteral("Lesson transcript stopped: cannot write ") + transcript.filePath()),
        qPrintable(stops.reasons.front()));
    QVERIFY(!transcript.recording());
    // What was written before stays.
    QVERIFY(readBytes(transcript.filePath()).startsWith("09:45:03 line number 0\n"));
}

void TranscriptTest::floodStopsItAtItsBound()
{
    QTemporaryDir data;
    LessonTranscript::Bounds bounds;
    bounds.maxBytes = 4 * 1024 * 1024;
    LessonTranscript transcript(bounds);
    StopRecorder stops(transcript);
    transcript.record(data.path(), Began);
    const QString mebibyteLine(1024 * 1024 - 1, QLatin1Char('x'));
    for (int i = 0; i < 6; ++i)
        transcript.writeLine(mebibyteLine);
    QCOMPARE(stops.reasons, QStringList{QStringLiteral("Lesson transcript stopped at 4 MiB: ") +
                                        transcript.filePath()});
    // The size equals the bound exactly, so the line that would pass it is not partly written.
    QCOMPARE(QFileInfo(transcript.filePath()).size(), bounds.maxBytes);
    // The safety bound of a real lesson stands far above every student's budget.
    const LessonTranscript::Bounds lesson;
    QVERIFY(lesson.maxBytes >= 500 * lesson.fullBytesPerSender);
}

void TranscriptTest::floodShortensOnlyTheFloodersLines()
{
    QTemporaryDir data;
    LessonTranscript::Bounds bounds;
    bounds.fullBytesPerSender = 1000;
    bounds.shortCharacters = 24;
    LessonTranscript transcript(bounds);
    StopRecorder stops(transcript);
    transcript.record(data.path(), Began);
    const QString a = QStringLiteral("127.000.000.002");
    const QString b = QStringLiteral("127.000.000.003");
    // The flood line is 19 characters of prefix plus 81 x, 100 in all.
    const QString floodLine = QStringLiteral("C 127.000.000.002: ") + QString(81, QLatin1Char('x'));
    // Each flood line is 110 bytes with its stamp: nine fit the budget, the tenth does not.
    for (int i = 0; i < 1000; ++i)
        consoleLogFrom(a, {floodLine});
    consoleLog(QStringLiteral("Client 127.000.000.004 joined (3 connected)"));
    consoleLogFrom(b, {QStringLiteral("C 127.000.000.003: a classmate's line, long and whole")});
    // The first line, 24 characters, fits as it is, and the second is only counted as one more
    // line.
    consoleLogFrom(a, {QStringLiteral("C 127.000.000.002: short"),
                       QStringLiteral("C 127.000.000.002: second line")});
    consoleLog(QStringLiteral("S 127.000.000.001: the teacher's line, long and whole as ever"));
    consoleLogFrom(a, {QStringLiteral("C 127.000.000.002: \x1b[2J a last line")});
    consoleLog(QStringLiteral("Client 127.000.000.002 left (2 connected)"));

    const QStringList lines = unstamped(transcript.filePath());
    // The 24 kept characters are the 19-character prefix plus five x, and 81 minus 5 leaves 76.
    const QString shortFlood = QStringLiteral("C 127.000.000.002: xxxxx [... 76 more characters]");
    QStringList expected(9, floodLine);
    expected.append(QStringLiteral(
        "Lines from 127.000.000.002 are kept short from here on: they passed 1000 bytes in this "
        "lesson."));
    for (int i = 9; i < 1000; ++i)
        expected.append(shortFlood);
    expected += QStringList{"Client 127.000.000.004 joined (3 connected)",
                            "C 127.000.000.003: a classmate's line, long and whole",
                            "C 127.000.000.002: short [... 1 more line]",
                            "S 127.000.000.001: the teacher's line, long and whole as ever",
                            "C 127.000.000.002: ^[[2J [... 12 more characters]",
                            "Client 127.000.000.002 left (2 connected)"};
    QCOMPARE(lines.size(), expected.size());
    QCOMPARE(lines, expected);
    // The flood shortened only one sender's lines: nothing stopped and the transcript still
    // records.
    QVERIFY(stops.reasons.isEmpty());
    QVERIFY(transcript.recording());
}

void TranscriptTest::everyLessonHasItsOwnBudget()
{
    QTemporaryDir data;
    LessonTranscript::Bounds bounds;
    bounds.fullBytesPerSender = 100;
    bounds.shortCharacters = 10;
    LessonTranscript transcript(bounds);
    const QString a = QStringLiteral("127.000.000.002");
    const QStringList line{QStringLiteral("C 127.000.000.002: ") + QString(60, QLatin1Char('y'))};
    transcript.record(data.path(), Began);
    // The 79-character line plus a 9-character stamp and newline is 89 bytes, within the 100. The
    // second write passes the budget, so the file gets the notice at index 1 and the cut line at
    // index 2.
    transcript.writeLines(QStringLiteral("09:45:03"), line, a);
    transcript.writeLines(QStringLiteral("09:45:04"), line, a);
    const QString first = transcript.filePath();
    // Recording a new lesson switches to a new file and gives the sender a fresh budget.
    transcript.record(data.path(), Began.addSecs(3600));
    transcript.writeLines(QStringLiteral("10:45:03"), line, a);
    QCOMPARE(unstamped(first).value(0), line.front());
    // Ten characters are kept and 79 minus 10 leaves 69.
    QCOMPARE(unstamped(first).value(2), QStringLiteral("C 127.000. [... 69 more characters]"));
    QCOMPARE(unstamped(transcript.filePath()), line);
}

void TranscriptTest::shortForm_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("keep");
    QTest::addColumn<QString>("kept");
    // One character outside the Basic Multilingual Plane takes two UTF-16 units. Lengths here
    // count those units.
    const QString pair = QStringLiteral("\U0001F600");
    QTest::newRow("fits: kept as it is") << QStringList{"C x: hello"} << 10 << "C x: hello";
    QTest::newRow("one character over")
        << QStringList{"C x: hello!"} << 10 << "C x: hello [... 1 more character]";
    QTest::newRow("cut") << QStringList{"C x: 0123456789"} << 7
                         << "C x: 01 [... 8 more characters]";
    QTest::newRow("later lines left out")
        << QStringList{"C x: one", "C x: two", "C x: three"} << 10 << "C x: one [... 2 more lines]";
    QTest::newRow("one later line")
        << QStringList{"C x: one", "C x: two"} << 100 << "C x: one [... 1 more line]";
    QTest::newRow("cut and lines") << QStringList{"C x: 0123456789", "C x: more"} << 5
                                   << "C x:  [... 10 more characters, 1 more line]";
    // Keeping six would split the pair, so the cut falls before it. "C x: " is kept, and the pair
    // plus z count as three more.
    QTest::newRow("a character pair is never split")
        << QStringList{"C x: " + pair + "z"} << 6 << "C x:  [... 3 more characters]";
    QTest::newRow("a whole pair fits")
        << QStringList{"C x: " + pair + "z"} << 7 << "C x: " + pair + " [... 1 more character]";
    // With nothing kept, the summary still begins with its blank.
    QTest::newRow("nothing kept") << QStringList{"abc"} << 0 << " [... 3 more characters]";
    QTest::newRow("an empty line") << QStringList{""} << 5 << "";
    QTest::newRow("no lines") << QStringList{} << 5 << "";
}

void TranscriptTest::shortForm()
{
    QFETCH(QStringList, lines);
    QFETCH(int, keep);
    QFETCH(QString, kept);
    QCOMPARE(shortenedLines(lines, keep), kept);
}

void TranscriptTest::prunedToTheNewestLessons()
{
    QTemporaryDir data;
    QDir folder(data.path());
    // 204 older lessons, some begun in the same second, in no particular order of making.
    QStringList ours;
    for (int i = 203; i >= 0; --i) {
        // i / 3 puts three files in each second, the oldest 67 seconds before the rest. i % 3
        // gives them the plain name, _2 and _10.
        const QDateTime at = Began.addSecs(-3600 - (i / 3));
        const QString name = transcriptFileName(at, i % 3 == 0 ? 1 : (i % 3 == 1 ? 2 : 10));
        writeBytes(folder.filePath(name), "old\n");
        ours.prepend(name);
    }
    // Not ours: other names, and a folder with our name, stay whatever their age.
    const QStringList others{"notes.txt", "2020-01-01_00-00-00.txt.bak",
                             "2020-01-01_00-00-00_0.txt", "2020-1-1_0-0-0.txt"};
    for (const QString &name : others)
        writeBytes(folder.filePath(name), "keep\n");
    // A folder bearing a transcript name is not removed, and QDir::Files keeps it out of the list
    // below.
    QVERIFY(folder.mkdir(QStringLiteral("2020-01-01_00-00-01.txt")));

    LessonTranscript transcript;
    transcript.record(data.path(), Began);
    transcript.writeLine(QStringLiteral("new"));

    QStringList kept = folder.entryList(QDir::Files);
    for (const QString &name : others) {
        QVERIFY2(kept.removeOne(name), qPrintable(name));
    }
    // With the new lesson there are 205 transcripts. The five oldest are removed and KeptLessons
    // remain, the new one among them.
    QCOMPARE(kept.size(), LessonTranscript::KeptLessons);
    QVERIFY(kept.contains(QFileInfo(transcript.filePath()).fileName()));
    QVERIFY(folder.exists(QStringLiteral("2020-01-01_00-00-01.txt")));
    // The five oldest went: those of the earliest seconds, the plain name before _2 before _10.
    const QDateTime oldest = Began.addSecs(-3600 - 67);
    const QStringList gone{transcriptFileName(oldest, 1), transcriptFileName(oldest, 2),
                           transcriptFileName(oldest, 10), transcriptFileName(oldest.addSecs(1), 1),
                           transcriptFileName(oldest.addSecs(1), 2)};
    for (const QString &name : gone)
        QVERIFY2(!kept.contains(name), qPrintable(name));
    QVERIFY(kept.contains(transcriptFileName(oldest.addSecs(1), 10)));
}

void TranscriptTest::lessonFolderFollowsXdg_data()
{
    QTest::addColumn<QString>("dataHome");
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("folder");
    QTest::newRow("XDG_DATA_HOME") << "/d"
                                   << "/h"
                                   << "/d/lanchat/lessons";
    QTest::newRow("home only") << ""
                               << "/h"
                               << "/h/.local/share/lanchat/lessons";
    // As in the XDG base directory rules, XDG_DATA_HOME counts only when absolute; otherwise the
    // folder falls under home. When neither is absolute, the result is empty.
    QTest::newRow("relative XDG_DATA_HOME counts as unset") << "d"
                                                            << "/h"
                                                            << "/h/.local/share/lanchat/lessons";
    QTest::newRow("nothing absolute") << "d"
                                      << "h"
                                      << "";
}

void TranscriptTest::lessonFolderFollowsXdg()
{
    QFETCH(QString, dataHome);
    QFETCH(QString, home);
    QFETCH(QString, folder);
    QCOMPARE(lessonFolder(dataHome, home), folder);
}

void TranscriptTest::keepTranscriptsIsRead_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<bool>("fallback");
    QTest::addColumn<bool>("keep");
    QTest::newRow("absent") << QByteArray("[Server]\r\nShowPorts=1\r\n") << true << true;
    QTest::newRow("absent, room says none") << QByteArray() << false << false;
    QTest::newRow("0 keeps none") << QByteArray("[Server]\r\nKeepTranscripts=0\r\n") << true
                                  << false;
    // Section and key are matched without regard to case.
    QTest::newRow("1 keeps") << QByteArray("[server]\r\nkeeptranscripts=1\r\n") << false << true;
    QTest::newRow("in the client section it is not ours")
        << QByteArray("[Client]\r\nKeepTranscripts=0\r\n") << true << true;
    // A value that is not 0 or 1 is treated like an absent key, and the fallback is used.
    QTest::newRow("not parsed keeps the default")
        << QByteArray("[Server]\r\nKeepTranscripts=no\r\n") << true << true;
}

void TranscriptTest::keepTranscriptsIsRead()
{
    QFETCH(QByteArray, ini);
    QFETCH(bool, fallback);
    QFETCH(bool, keep);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Chat.ini"));
    writeBytes(path, ini);
    QCOMPARE(loadKeepTranscripts(path, fallback), keep);
    // Reading the setting leaves the file byte for byte as it was.
    QCOMPARE(readBytes(path), ini);
}

QTEST_GUILESS_MAIN(TranscriptTest)

#include "tst_transcript.moc"
