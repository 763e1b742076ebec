// SPDX-License-Identifier: GPL-3.0-or-later
// The server keeps the lesson: a transcript from Listen to ShutDown, in the window and headless.

#include "tests/support/chatwindow/ChatWindowAccess.h"
#include "tests/support/chatwindow/ChatWindowFixture.h"
#include "tests/support/chatwindow/NetFixture.h"
#include "tests/support/plain/ServerProgram.h"
#include "tests/support/plain/TestFiles.h"
#include "tests/support/res/StripTest.h"

#include "console/LessonTranscript.h"
#include "dialogs/LessonTranscriptsDialog.h"
#include "net/ReadShare.h"
#include "net/ServerSocket.h"
#include "widgets/PanelStatusBar.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QUrl>
#include <csignal>

namespace {
const QByteArray Off = "#EchoOfOf";

// Points XDG_DATA_HOME at a folder of the test's own while it lives.
struct DataHome
{
    DataHome() : previous(qgetenv("XDG_DATA_HOME"))
    {
        qputenv("XDG_DATA_HOME", home.path().toUtf8());
    }
    ~DataHome() { qputenv("XDG_DATA_HOME", previous); }
    QString lessons() const { return home.filePath(QStringLiteral("lanchat/lessons")); }
    QStringList transcripts() const
    {
        return QDir(lessons()).entryList(QStringList{"*.txt"}, QDir::Files, QDir::Name);
    }
    QTemporaryDir home;
    QByteArray previous;
};

// The transcript's lines without their time stamps.
QStringList unstamped(const QString &path)
{
    QStringList lines =
        QString::fromUtf8(readBytes(path)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (QString &line : lines)
        line = line.mid(9);
    return lines;
}

// Receives the URLs the program asks the desktop to open.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    UrlCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    ~UrlCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened.append(url); }
};
} // namespace

class TranscriptWindowTest : public StripTest
{
    Q_OBJECT

private slots:
    void keptFromListenToShutDown();
    void keepTranscriptsZeroKeepsNone();
    void unwritableFolderIsSaidOnceAndTheChatGoesOn();
    void menuEntryShowsTheKeptLessons();
    void headlessTranscriptHoldsTheConsoleLines();
    void floodFromOneStudentLeavesTheLessonWhole();
};

void TranscriptWindowTest::keptFromListenToShutDown()
{
    DataHome data;
    StartedWindow started(ProgramKind::ServerOnly, QStringLiteral("Tarquand"));
    TFoChat &w = *started.window;
    QTRY_VERIFY(inside(w).ServSock()->active());
    QCOMPARE(data.transcripts().size(), 1);
    const QString first = data.lessons() + QLatin1Char('/') + data.transcripts().front();
    QCOMPARE(inside(w).FTranscript().filePath(), first);
    // The lesson begins with where its clients connect: the board's address for browsers too.
    const QString board =
        QStringLiteral("Browsers join at ") + w.webPageAddressTexts().join(QStringLiteral(", "));
    QCOMPARE(unstamped(first), (QStringList{"Listening for Clients on port 1024 ...", board}));

    auto a = connectRawClient("127.0.0.2");
    QVERIFY(a);
    QCOMPARE(readLike(*a, Off + "#CommList127.000.000.002"), Off + "#CommList127.000.000.002");
    // Lines arrive in the file while the server runs; a hostile escape arrives made visible.
    QVERIFY(a->send("hi\x1b[2J"));
    QCOMPARE(readLike(*a, "E 127.000.000.002: hi\x1b[2J"),
             QByteArray("E 127.000.000.002: hi\x1b[2J"));
    QCOMPARE(unstamped(first), (QStringList{"Listening for Clients on port 1024 ...", board,
                                            "Client 127.000.000.002 joined (1 connected)",
                                            "C 127.000.000.002: hi^[[2J"}));

    clickMenu(inside(w).MeShutDn());
    QVERIFY(a->waitForClose());
    const QByteArray closed = readBytes(first);
    QVERIFY(!inside(w).FTranscript().recording());
    // A new lesson, a new file; the first stays as it was, even when both begin in one second.
    clickMenu(inside(w).MeListen());
    QVERIFY(inside(w).ServSock()->active());
    QCOMPARE(data.transcripts().size(), 2);
    QCOMPARE(readBytes(first), closed);
    QVERIFY(inside(w).FTranscript().filePath() != first);
}

void TranscriptWindowTest::keepTranscriptsZeroKeepsNone()
{
    DataHome data;
    QTemporaryDir folder;
    writeBytes(folder.filePath(QStringLiteral("Chat.ini")), "[Server]\r\nKeepTranscripts=0\r\n");
    BoxRecorder boxes;
    auto w = startChatWindow(ProgramKind::ServerOnly, folder.path(), QStringLiteral("Tarquand"));
    QTRY_VERIFY(inside(w).ServSock()->active());
    auto a = connectRawClient("127.0.0.2");
    QVERIFY(a);
    QCOMPARE(readLike(*a, Off + "#CommList127.000.000.002"), Off + "#CommList127.000.000.002");
    QVERIFY(a->send("hello"));
    QCOMPARE(readLike(*a, "E 127.000.000.002: hello"), QByteArray("E 127.000.000.002: hello"));
    QVERIFY(!QFileInfo::exists(data.lessons()));
    QCOMPARE(inside(w).StatusBar()->panelText(1),
             QStringLiteral(" Server is new connected to Client: 127.0.0.2"));
    w.reset();
    // Read, never written: the key stays as the teacher wrote it, and no other appears.
    QVERIFY(readBytes(folder.filePath(QStringLiteral("Chat.ini"))).contains("KeepTranscripts=0"));
}

void TranscriptWindowTest::unwritableFolderIsSaidOnceAndTheChatGoesOn()
{
    DataHome data;
    // Tests run as root: a regular file where the program's data folder should be stops it.
    writeBytes(data.home.filePath(QStringLiteral("lanchat")), "in the way");
    StartedWindow started(ProgramKind::ServerOnly, QStringLiteral("Tarquand"));
    TFoChat &w = *started.window;
    QTRY_VERIFY(inside(w).ServSock()->active());
    const QString said = inside(w).StatusBar()->panelText(1);
    QVERIFY2(
        said.startsWith(QStringLiteral(" Lesson transcript off: cannot write ") + data.lessons()),
        qPrintable(said));
    QVERIFY(said.endsWith(QStringLiteral("(Not a directory)")));
    QVERIFY(started.boxes.boxes.isEmpty());

    auto a = connectRawClient("127.0.0.2");
    QVERIFY(a);
    QCOMPARE(readLike(*a, Off + "#CommList127.000.000.002"), Off + "#CommList127.000.000.002");
    QVERIFY(a->send("still here"));
    QCOMPARE(readLike(*a, "E 127.000.000.002: still here"),
             QByteArray("E 127.000.000.002: still here"));
    // Said once: the joins and lines after it say nothing more about it.
    QCOMPARE(inside(w).StatusBar()->panelText(1),
             QStringLiteral(" Server is new connected to Client: 127.0.0.2"));
    QVERIFY(!inside(w).FTranscript().recording());
}

void TranscriptWindowTest::menuEntryShowsTheKeptLessons()
{
    DataHome data;
    StartedWindow started(ProgramKind::Switchable, QStringLiteral("Fendrake"));
    TFoChat &w = *started.window;
    QVERIFY(!inside(w).MeViTrans()->isVisible());
    clickMenu(inside(w).MeServer());
    QVERIFY(inside(w).MeViTrans()->isVisible());
    QCOMPARE(inside(w).MeViTrans()->text(), QStringLiteral("Lesson &Transcripts..."));
    QVERIFY(inside(w).FTranscript().recording());

    // A window of the program's own lists the lesson being kept, beside the main window: no
    // box, no modal loop, and a second click brings back the same window.
    clickMenu(inside(w).MeViTrans());
    LessonTranscriptsDialog *window = inside(w).FTranscriptsWindow();
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QVERIFY(!window->isModal());
    QCOMPARE(window->parentWidget(), &w);
    QCOMPARE(window->LaFolderPath->text(), data.lessons());
    const QString lesson = inside(w).FTranscript().filePath();
    QCOMPARE(window->LiLessons->topLevelItemCount(), 1);
    QCOMPARE(window->LiLessons->currentItem()->data(0, Qt::UserRole).toString(),
             QFileInfo(lesson).fileName());
    window->close();
    clickMenu(inside(w).MeViTrans());
    QCOMPARE(inside(w).FTranscriptsWindow(), window);
    QVERIFY(window->isVisible());
    // Open hands the file to the desktop, which finds the editor for it.
    {
        UrlCatcher desktop;
        window->BuOpen->click();
        QCOMPARE(desktop.opened, QList<QUrl>{QUrl::fromLocalFile(lesson)});
    }
    QVERIFY(started.boxes.texts().isEmpty());

    // The client role ends the lesson's transcript, and its lines never reach it.
    clickMenu(inside(w).MeClient());
    QVERIFY(!inside(w).MeViTrans()->isVisible());
    QVERIFY(!inside(w).FTranscript().recording());
    const QString file = inside(w).FTranscript().filePath();
    const QByteArray kept = readBytes(file);
    inside(w).AppendReadLine(QByteArray("S 127.000.000.001: a client's line"));
    QCOMPARE(readBytes(file), kept);
}

void TranscriptWindowTest::headlessTranscriptHoldsTheConsoleLines()
{
    DataHome data;
    ServerProgram server(QStringLiteral(SERVER_PROGRAM));
    QVERIFY(server.start());
    auto a = connectWhenListening("127.0.0.2");
    QVERIFY(a);
    QCOMPARE(readLike(*a, Off + "#CommList127.000.000.002"), Off + "#CommList127.000.000.002");
    QVERIFY(a->send("Gr\xFC\xDF"
                    "e \x1b]0;x\x07"));
    QVERIFY(!readLike(*a, "E 127.000.000.002: Gr\xFC\xDF"
                          "e \x1b]0;x\x07")
                 .isEmpty());
    // Text beyond the code page arrives as UTF-8 and is kept as the student wrote it.
    const QByteArray utf8 =
        "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82, \xE4\xBD\xA0\xE5\xA5\xBD "
        "\xF0\x9F\x98\x80";
    QVERIFY(a->send(utf8));
    QVERIFY(!readLike(*a, "E 127.000.000.002: " + utf8).isEmpty());
    QVERIFY(a->finish());
    QTRY_VERIFY(readBytes(data.lessons() + QLatin1Char('/') + data.transcripts().value(0))
                    .contains("left (0 connected)"));
    server.signal(SIGTERM);
    QVERIFY(server.process().waitForFinished(20000));
    const QStringList console = QString::fromLocal8Bit(server.process().readAllStandardOutput())
                                    .split('\n', Qt::SkipEmptyParts);
    QCOMPARE(data.transcripts().size(), 1);
    const QStringList transcript =
        QString::fromUtf8(readBytes(data.lessons() + QLatin1Char('/') + data.transcripts().front()))
            .split('\n', Qt::SkipEmptyParts);
    // Every line of the console from Listen on, the same in the file.
    const qsizetype from = console.indexOf(transcript.value(0));
    QVERIFY2(from >= 0, qPrintable(console.join('\n')));
    QCOMPARE(console.mid(from, transcript.size()), transcript);
    QVERIFY(transcript.join('\n').contains(QStringLiteral("C 127.000.000.002: Grüße ^[]0;x^G")));
    QVERIFY(transcript.join('\n').contains(
        QStringLiteral("C 127.000.000.002: Привет, 你好 \U0001F600")));
    QVERIFY(transcript.join('\n').contains(
        QStringLiteral("Client 127.000.000.002 left (0 connected)")));
}

void TranscriptWindowTest::floodFromOneStudentLeavesTheLessonWhole()
{
    DataHome data;
    StartedWindow started(ProgramKind::ServerOnly, QStringLiteral("Tarquand"));
    TFoChat &w = *started.window;
    QTRY_VERIFY(inside(w).ServSock()->active());
    const LessonTranscript &transcript = inside(w).FTranscript();
    // The flooder's budget is used up at once, not at its share of the server (tested apart).
    liftShare(w);
    auto flooder = connectRawClient("127.0.0.2");
    QVERIFY(flooder);
    QVERIFY(readUntil(*flooder, "#CommList127.000.000.002").endsWith("#CommList127.000.000.002"));
    auto classmate = connectRawClient("127.0.0.3");
    QVERIFY(classmate);
    const QByteArray both = "#CommList127.000.000.002,127.000.000.003";
    QVERIFY(readUntil(*classmate, both).endsWith(both));

    // A line in class, then the flood: more than the student's budget, the others reading all
    // along.
    const QByteArray before = "before the flood " + QByteArray(3000, 'b');
    QVERIFY(flooder->send(before));
    QVERIFY(readUntil(*flooder, before).endsWith(before));
    const qint64 budget = transcript.bounds().fullBytesPerSender;
    const QByteArray floodLine(4000, 'f');
    for (qint64 sent = 0; sent < budget + 64 * 1024; sent += floodLine.size()) {
        QVERIFY(flooder->send(floodLine));
        flooder->readAvailable();
        classmate->readAvailable();
    }
    QVERIFY(flooder->send("end of the flood"));
    QVERIFY(readUntil(*flooder, "end of the flood").endsWith("end of the flood"));

    // The rest of the lesson: a classmate's long line, a join and a leave, the teacher, and
    // more lines of the flooder, each its own message.
    const QByteArray classmateLine = "a classmate " + QByteArray(3000, 'c');
    QVERIFY(classmate->send(classmateLine));
    QVERIFY(readUntil(*classmate, classmateLine).endsWith(classmateLine));
    auto visitor = connectRawClient("127.0.0.4");
    QVERIFY(visitor);
    QVERIFY(readUntil(*classmate, "127.000.000.004").endsWith("127.000.000.004"));
    QVERIFY(visitor->finish());
    QVERIFY(readUntil(*classmate, both).endsWith(both));
    inside(w).MoWrit()->setPlainText(QStringLiteral("Stop that, please"));
    inside(w).MoWritKeyDown(Qt::Key_Return, Qt::NoModifier);
    QVERIFY(readUntil(*classmate, "Stop that, please").endsWith("Stop that, please"));
    QStringList later;
    for (int i = 1; i <= 3; ++i) {
        const QByteArray line = "later " + QByteArray::number(i) + ' ' + QByteArray(300, 'h');
        QVERIFY(flooder->send(line));
        QVERIFY(readUntil(*flooder, line).endsWith(line));
        later.append(QStringLiteral("C 127.000.000.002: ") + QString::fromLatin1(line.left(181)) +
                     QStringLiteral(" [... 127 more characters]"));
    }
    QVERIFY(transcript.recording());

    const QStringList lines = unstamped(transcript.filePath());
    const QString note = QStringLiteral("Lines from 127.000.000.002 are kept short from here on: "
                                        "they passed 1 MiB in this lesson.");
    QCOMPARE(lines.count(note), 1);
    const qsizetype from = lines.indexOf(note);
    // Before the note, the flood in full and within the budget; after it, every line of the
    // flooder short, the lesson's other lines whole.
    qint64 full = 0;
    for (const QString &line : lines.mid(0, from)) {
        if (line.startsWith(QStringLiteral("C 127.000.000.002: ")))
            full += line.toUtf8().size() + 10;
    }
    QVERIFY(lines.mid(0, from).contains("C 127.000.000.002: " + QString::fromLatin1(before)));
    QVERIFY2(full <= budget, qPrintable(QString::number(full)));
    // However the server's reads cut the flood into messages: one short line each.
    static const QRegularExpression shortFlood(QStringLiteral(
        R"(^C 127\.000\.000\.002: [a-z ]{1,181}( \[\.\.\. \d+ more characters\])?$)"));
    const QStringList after = lines.mid(from + 1);
    qsizetype flooded = 0;
    while (flooded < after.size() && shortFlood.match(after.at(flooded)).hasMatch())
        ++flooded;
    QVERIFY(flooded > 0);
    const QStringList rest{"C 127.000.000.003: " + QString::fromLatin1(classmateLine),
                           "Client 127.000.000.004 joined (3 connected)",
                           "Client 127.000.000.004 left (2 connected)"};
    QCOMPARE(after.mid(flooded, 3), rest);
    QVERIFY2(after.value(flooded + 3).startsWith(QStringLiteral("S ")) &&
                 after.value(flooded + 3).endsWith(QStringLiteral(": Stop that, please")),
             qPrintable(after.value(flooded + 3)));
    QCOMPARE(after.mid(flooded + 4), later);
}

QTEST_MAIN(TranscriptWindowTest)

#include "tst_net_transcript.moc"
