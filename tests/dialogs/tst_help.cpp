// SPDX-License-Identifier: GPL-3.0-or-later
// The Help dialog: finding and reading ChatHelp.txt, its line ends, a missing file, resizing.
#include "dialogs/ChatHelp.h"
#include "dialogs/HelpFile.h"
#include "files/AppTitle.h"
#include "files/ProgramFiles.h"
#include "tests/support/chatwindow/ChatWindowFixture.h"
#include "tests/support/plain/TestFiles.h"
#include "tests/support/widgets/ModalDriver.h"
#include "widgets/Panel.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {
// Writes the given bytes unchanged as ChatHelp.txt in the folder, so each row controls the exact
// line ends and bytes the dialog reads.
void writeHelpFile(const QString &folder, const QByteArray &bytes)
{
    writeBytes(folder + QStringLiteral("/ChatHelp.txt"), bytes);
}
} // namespace

// Each test runs between init and cleanup, which give it an empty current directory and a fake
// installed program whose bin and share/lanchat folders start empty.
class HelpTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void showsTheFile_data();
    void showsTheFile();
    void unreadableFile_data();
    void unreadableFile();
    void readsTheCurrentDirectory();
    void findsTheHelpFile_data();
    void findsTheHelpFile();
    void looksBesideTheProgramThenInItsDataFolder();
    void readsTheFirstFolderThatHoldsIt_data();
    void readsTheFirstFolderThatHoldsIt();
    void hugeFileIsCut();
    void keepsTheButtonStrip_data();
    void keepsTheButtonStrip();
    void textBoxIsWhite();
    void closes_data();
    void closes();

private:
    // The current directory from before init changed it, put back in cleanup.
    QString FStartDirectory;
    // The current directory.
    std::unique_ptr<QTemporaryDir> FFolder;
    // An installed program: bin/Ombrelin and share/lanchat.
    std::unique_ptr<QTemporaryDir> FInstalled;
    // Folder of the program path handed to setProgramFilePathForTesting in init; helpFileFolders
    // is expected to list it second.
    QString programFolder() const { return FInstalled->filePath(QStringLiteral("bin")); }
    // The installed data folder, expected third in helpFileFolders.
    QString dataFolder() const { return FInstalled->filePath(QStringLiteral("share/lanchat")); }
};

void HelpTest::init()
{
    // Saved before the change so cleanup can return to it.
    FStartDirectory = QDir::currentPath();
    FFolder = std::make_unique<QTemporaryDir>();
    QVERIFY(FFolder->isValid());
    // The dialog reads ChatHelp.txt from the current directory first, so most tests write their
    // help file into FFolder.
    QVERIFY(QDir::setCurrent(FFolder->path()));
    FInstalled = std::make_unique<QTemporaryDir>();
    QVERIFY(FInstalled->isValid());
    QVERIFY(QDir().mkpath(programFolder()) && QDir().mkpath(dataFolder()));
    setProgramFilePathForTesting(programFolder() + QStringLiteral("/Ombrelin"));
}

void HelpTest::cleanup()
{
    // Undoes init in reverse: the current directory goes back before the temporary folders are
    // removed, so neither is current while it is deleted.
    setProgramFilePathForTesting(QString());
    QDir::setCurrent(FStartDirectory);
    FFolder.reset();
    FInstalled.reset();
}

void HelpTest::showsTheFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");
    // Expected text for the three plain rows: every line end style ends up as a single newline.
    const QString lines = QStringLiteral("Chat help\nline two\n");
    QTest::newRow("LF") << QByteArray("Chat help\nline two\n") << lines;
    QTest::newRow("CR LF") << QByteArray("Chat help\r\nline two\r\n") << lines;
    QTest::newRow("CR") << QByteArray("Chat help\rline two\r") << lines;
    QTest::newRow("mixed") << QByteArray("a\r\nb\nc\rd") << QStringLiteral("a\nb\nc\nd");
    // A newline followed by a carriage return is not a CR LF pair, so it counts as two breaks and
    // leaves an empty line between.
    QTest::newRow("LF CR is two breaks") << QByteArray("a\n\rb") << QStringLiteral("a\n\nb");
    // An empty file is read without any error box and shows empty text.
    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("ANSI umlaut") << QByteArray("f\xFC"
                                               "r")
                                 << QStringLiteral("f\u00FCr");
}

void HelpTest::showsTheFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    writeHelpFile(FFolder->path(), bytes);
    // The recorder is set up before the dialog, because the dialog's constructor reads the file
    // and would raise any error box then.
    BoxRecorder boxes;
    TDlgHelp help;
    QCOMPARE(help.Memo1->toPlainText(), shown);
    QVERIFY(boxes.boxes.isEmpty());
}

void HelpTest::unreadableFile_data()
{
    QTest::addColumn<bool>("directoryInItsPlace");
    QTest::newRow("missing") << false;
    QTest::newRow("a directory in its place") << true;
}

void HelpTest::unreadableFile()
{
    QFETCH(bool, directoryInItsPlace);
    if (directoryInItsPlace)
        QVERIFY(QDir(FFolder->path()).mkdir(QStringLiteral("ChatHelp.txt")));
    BoxRecorder boxes;
    TDlgHelp help;
    QCOMPARE(boxes.boxes.size(), 1);
    QCOMPARE(boxes.boxes[0].first, BoxKind::Error);
    QCOMPARE(boxes.boxes[0].second, QStringLiteral("Cannot open file ChatHelp.txt."));
    // After the failure the text box keeps the text it was built with.
    QCOMPARE(help.Memo1->toPlainText(), QStringLiteral("Memo1"));
}

void HelpTest::readsTheCurrentDirectory()
{
    QTemporaryDir other;
    QVERIFY(other.isValid());
    writeHelpFile(FFolder->path(), "first");
    writeHelpFile(other.path(), "second");
    // Each dialog reads the directory that is current when it is built: the first sees FFolder,
    // the second, made after the change, sees the other folder.
    QCOMPARE(TDlgHelp().Memo1->toPlainText(), QStringLiteral("first"));
    QVERIFY(QDir::setCurrent(other.path()));
    QCOMPARE(TDlgHelp().Memo1->toPlainText(), QStringLiteral("second"));
}

void HelpTest::findsTheHelpFile_data()
{
    // One character per folder in search order: f holds ChatHelp.txt, d a folder of that name,
    // - nothing, x does not exist.
    QTest::addColumn<QString>("folders");
    QTest::addColumn<int>("found");
    QTest::newRow("the first of three") << "fff" << 0;
    QTest::newRow("the second") << "-ff" << 1;
    QTest::newRow("the last") << "--f" << 2;
    QTest::newRow("none") << "---" << -1;
    QTest::newRow("a folder of that name is passed over") << "df-" << 1;
    QTest::newRow("only folders of that name") << "ddd" << -1;
    QTest::newRow("a folder that does not exist") << "xxf" << 2;
    QTest::newRow("no folders") << "" << -1;
}

void HelpTest::findsTheHelpFile()
{
    QFETCH(QString, folders);
    QFETCH(int, found);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    QStringList candidates;
    // Folder i is root/i; every one goes into candidates, even an 'x' that is never made, so the
    // index in found matches the position in folders.
    for (qsizetype i = 0; i < folders.size(); ++i) {
        const QString folder = root.filePath(QString::number(i));
        candidates.append(folder);
        if (folders[i] == QLatin1Char('x'))
            continue;
        QVERIFY(QDir().mkpath(folder));
        if (folders[i] == QLatin1Char('f'))
            writeHelpFile(folder, "help");
        else if (folders[i] == QLatin1Char('d'))
            QVERIFY(QDir(folder).mkdir(QStringLiteral("ChatHelp.txt")));
    }
    // For example "df-" gives found 1: folder 0 holds only a directory named ChatHelp.txt and is
    // passed over, so root/1/ChatHelp.txt is expected; a found of -1 expects an empty path.
    const QString expected =
        found < 0 ? QString() : candidates[found] + QStringLiteral("/ChatHelp.txt");
    QCOMPARE(findHelpFile(candidates), expected);
}

void HelpTest::looksBesideTheProgramThenInItsDataFolder()
{
    // The search order: the current directory, then bin beside the program, then share/lanchat.
    QCOMPARE(helpFileFolders(), (QStringList{QDir::currentPath(), programFolder(), dataFolder()}));
}

void HelpTest::readsTheFirstFolderThatHoldsIt_data()
{
    QTest::addColumn<bool>("inCurrentDirectory");
    QTest::addColumn<bool>("besideTheProgram");
    QTest::addColumn<bool>("inDataFolder");
    QTest::addColumn<QString>("shown");
    // Each row writes the file into every folder from the first one that holds it onward, so the
    // shown text proves the earliest folder wins.
    QTest::newRow("current directory first") << true << true << true << "current";
    QTest::newRow("beside the program") << false << true << true << "beside";
    QTest::newRow("installed data folder") << false << false << true << "installed";
}

void HelpTest::readsTheFirstFolderThatHoldsIt()
{
    QFETCH(bool, inCurrentDirectory);
    QFETCH(bool, besideTheProgram);
    QFETCH(bool, inDataFolder);
    QFETCH(QString, shown);
    if (inCurrentDirectory)
        writeHelpFile(FFolder->path(), "current");
    if (besideTheProgram)
        writeHelpFile(programFolder(), "beside");
    if (inDataFolder)
        writeHelpFile(dataFolder(), "installed");
    BoxRecorder boxes;
    TDlgHelp help;
    QCOMPARE(help.Memo1->toPlainText(), shown);
    QVERIFY(boxes.boxes.isEmpty());
}

void HelpTest::hugeFileIsCut()
{
    // 63 letters plus a newline make 64-byte lines; the loop stops at exactly 2 MiB, which is
    // 32768 lines.
    const QByteArray line(63, 'x');
    QByteArray bytes;
    while (bytes.size() < 2 * 1024 * 1024)
        bytes += line + '\n';
    writeHelpFile(FFolder->path(), bytes);
    BoxRecorder boxes;
    TDlgHelp help;
    const QString shown = help.Memo1->toPlainText();
    QVERIFY(boxes.boxes.isEmpty());
    // The dialog shows only part of the file, raises no error box, and what it keeps begins with
    // the first whole line.
    QVERIFY(shown.size() > 0 && shown.size() < bytes.size());
    QVERIFY(shown.startsWith(QString::fromLatin1(line + '\n')));
}

void HelpTest::keepsTheButtonStrip_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("larger") << QSize(700, 500);
    QTest::newRow("smaller") << QSize(300, 100);
    // A height of 73 leaves a panel 33 high, with the buttons from 41 to 65, still inside the
    // dialog.
    QTest::newRow("just the strip and the buttons") << QSize(300, 73);
    // A height of 30 makes strip -10: the panel is clamped to height 0 and the buttons sit at -2,
    // so the overlap checks below are skipped.
    QTest::newRow("lower than the strip") << QSize(300, 30);
}

void HelpTest::keepsTheButtonStrip()
{
    QFETCH(QSize, size);
    writeHelpFile(FFolder->path(), "help");
    TDlgHelp help;
    help.show();
    QVERIFY(QTest::qWaitForWindowExposed(&help));
    // 520 x 298 is the size with the frame.
    QCOMPARE(help.frameGeometry().size(), QSize(520, 298));
    // The layout is checked once at the first size and again after the resize.
    for (bool resized : {false, true}) {
        if (resized)
            help.resize(size);
        // The panel's height: the dialog's height less the 40 pixels kept below it for the
        // buttons.
        const int strip = help.height() - 40;
        QCOMPARE(help.Panel1->geometry(), QRect(0, 0, help.width(), qMax(0, strip)));
        // The text box is inset one pixel on each side of the panel, which leaves it room only
        // when the panel is over 2 high.
        if (strip > 2)
            QCOMPARE(help.Memo1->geometry(), help.Panel1->rect().adjusted(1, 1, -1, -1));
        // The buttons keep their places across and stand in the strip, clear of the panel.
        QCOMPARE(help.OKBtn->geometry(), QRect(143, strip + 8, 75, 25));
        QCOMPARE(help.CancelBtn->geometry(), QRect(227, strip + 8, 75, 25));
        if (strip >= 0) {
            QVERIFY(!help.Panel1->geometry().intersects(help.OKBtn->geometry()));
            QVERIFY(help.CancelBtn->geometry().bottom() < help.height());
        }
    }
}

void HelpTest::textBoxIsWhite()
{
    writeHelpFile(FFolder->path(), "help");
    TDlgHelp help;
    // The panel's face colour, which the text box must not share.
    const QColor face = help.Panel1->palette().color(QPalette::Window);
    // The text boxes' white: the palette's base colour.
    QCOMPARE(help.Memo1->palette().color(QPalette::Base),
             QApplication::palette().color(QPalette::Base));
    QVERIFY(help.Memo1->palette().color(QPalette::Base) != face);
}

void HelpTest::closes_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<int>("result");
    // exec returns 1 for each way that ends on OK and 2 for Esc, Cancel and the close box.
    QTest::newRow("Enter at once") << "Return" << 1;
    QTest::newRow("Esc") << "Esc" << 2;
    QTest::newRow("Enter on Cancel") << "Tab Return" << 2;
    QTest::newRow("close box") << "close" << 2;
    // Two Tabs move focus into the text box, where Esc and Enter do not close the dialog; the
    // click that follows decides the result.
    QTest::newRow("text box keeps Esc") << "Tab Tab Esc click:OK" << 1;
    QTest::newRow("text box keeps Enter") << "Tab Tab Return click:Cancel" << 2;
}

void HelpTest::closes()
{
    QFETCH(QString, steps);
    QFETCH(int, result);
    writeHelpFile(FFolder->path(), "help");
    TDlgHelp help;
    QVERIFY(help.Memo1->isReadOnly());
    // The steps run once the dialog becomes modal, since exec blocks until they close it.
    ModalDriver::whenModal([&](QWidget *dialog) { ModalDriver::perform(dialog, steps); });
    QCOMPARE(help.exec(), result);
}

QTEST_MAIN(HelpTest)
#include "tst_help.moc"
