// The Help dialog: reading ChatHelp.txt, its line ends, a missing file, resizing.
#include "dialogs/ChatHelp.h"
#include "platform/Panel.h"
#include "support/ChatWindowFixture.h"
#include "support/ModalDriver.h"

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {
// Writes the bytes unchanged as ChatHelp.txt in folder. A failed QVERIFY or QCOMPARE only returns
// from this helper, so the calling test keeps running, but QTest has already recorded the failure.
void writeHelpFile(const QString &folder, const QByteArray &bytes)
{
    QFile file(folder + QStringLiteral("/ChatHelp.txt"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}
} // namespace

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
    void hugeFileIsCut();
    void keepsTheButtonStrip_data();
    void keepsTheButtonStrip();
    void closes_data();
    void closes();

private:
    // Holds the working directory as it was before the test, so cleanup can put it back.
    QString FStartDirectory;
    // A fresh temporary directory, made current for each test, because the dialog is expected to
    // read ChatHelp.txt from the current directory.
    std::unique_ptr<QTemporaryDir> FFolder;
};

void HelpTest::init()
{
    FStartDirectory = QDir::currentPath();
    FFolder = std::make_unique<QTemporaryDir>();
    QVERIFY(FFolder->isValid());
    QVERIFY(QDir::setCurrent(FFolder->path()));
}

void HelpTest::cleanup()
{
    // The old directory is restored before the temporary one is deleted; otherwise the process
    // would be left in a removed folder.
    QDir::setCurrent(FStartDirectory);
    FFolder.reset();
}

void HelpTest::showsTheFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");
    // The LF, CR LF and CR rows all expect this text: each break style comes out as a single \n.
    const QString lines = QStringLiteral("Chat help\nline two\n");
    QTest::newRow("LF") << QByteArray("Chat help\nline two\n") << lines;
    QTest::newRow("CR LF") << QByteArray("Chat help\r\nline two\r\n") << lines;
    QTest::newRow("CR") << QByteArray("Chat help\rline two\r") << lines;
    QTest::newRow("mixed") << QByteArray("a\r\nb\nc\rd") << QStringLiteral("a\nb\nc\nd");
    // LF followed by CR is read as two separate breaks, which leaves an empty line between a and
    // b, not one reversed pair.
    QTest::newRow("LF CR is two breaks") << QByteArray("a\n\rb") << QStringLiteral("a\n\nb");
    QTest::newRow("empty") << QByteArray() << QString();
    // The lone byte 0xFC is expected to appear as ü, so the file is read as single-byte text
    // rather than UTF-8.
    QTest::newRow("ANSI umlaut") << QByteArray("f\xFC"
                                               "r")
                                 << QStringLiteral("f\u00FCr");
}

void HelpTest::showsTheFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    writeHelpFile(FFolder->path(), bytes);
    // BoxRecorder collects the message boxes shown while it exists; an empty list means the dialog
    // opened without an error.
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
    // After the failed open, the memo keeps its design-time text "Memo1".
    QCOMPARE(help.Memo1->toPlainText(), QStringLiteral("Memo1"));
}

void HelpTest::readsTheCurrentDirectory()
{
    QTemporaryDir other;
    QVERIFY(other.isValid());
    writeHelpFile(FFolder->path(), "first");
    writeHelpFile(other.path(), "second");
    // Each temporary dialog reads the file when it is built, so changing the current directory
    // between the two changes what it shows.
    QCOMPARE(TDlgHelp().Memo1->toPlainText(), QStringLiteral("first"));
    QVERIFY(QDir::setCurrent(other.path()));
    QCOMPARE(TDlgHelp().Memo1->toPlainText(), QStringLiteral("second"));
}

void HelpTest::hugeFileIsCut()
{
    // Each line is 63 x's plus a newline, 64 bytes. The loop stops at 2 MiB (2097152 bytes), which
    // is exactly 32768 lines.
    const QByteArray line(63, 'x');
    QByteArray bytes;
    while (bytes.size() < 2 * 1024 * 1024)
        bytes += line + '\n';
    writeHelpFile(FFolder->path(), bytes);
    BoxRecorder boxes;
    TDlgHelp help;
    const QString shown = help.Memo1->toPlainText();
    QVERIFY(boxes.boxes.isEmpty());
    // The dialog shows a non-empty part that is shorter than the file, and raises no box; the
    // first line arrives intact.
    QVERIFY(shown.size() > 0 && shown.size() < bytes.size());
    QVERIFY(shown.startsWith(QString::fromLatin1(line + '\n')));
}

void HelpTest::keepsTheButtonStrip_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("panelHeight");
    // In every row the panel is the dialog height minus 40: 298 gives 258, 500 gives 460, 100
    // gives 60. A height of 30 would give -10, and the test expects 0 instead.
    QTest::newRow("at opening") << QSize(520, 298) << 258;
    QTest::newRow("larger") << QSize(700, 500) << 460;
    QTest::newRow("smaller") << QSize(300, 100) << 60;
    QTest::newRow("lower than the strip") << QSize(300, 30) << 0;
}

void HelpTest::keepsTheButtonStrip()
{
    QFETCH(QSize, size);
    QFETCH(int, panelHeight);
    writeHelpFile(FFolder->path(), "help");
    TDlgHelp help;
    QCOMPARE(help.size(), QSize(520, 298));
    help.show();
    help.resize(size);
    QCOMPARE(help.size(), size);
    QCOMPARE(help.Panel1->geometry(), QRect(0, 0, size.width(), panelHeight));
    // The memo is checked only when the panel is taller than 2, because insetting a smaller
    // rectangle by 1 on each side would leave an empty or inverted one.
    if (panelHeight > 2)
        QCOMPARE(help.Memo1->geometry(), help.Panel1->rect().adjusted(1, 1, -1, -1));
    // The buttons keep their place.
    QCOMPARE(help.OKBtn->geometry(), QRect(143, 240, 75, 25));
    // Both buttons keep y 240 at every size, even when the dialog is shorter than that.
    QCOMPARE(help.CancelBtn->geometry(), QRect(227, 240, 75, 25));
}

void HelpTest::closes_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<int>("result");
    // Enter at once gives 1 and Esc gives 2. Tab moves focus to Cancel, and a second Tab reaches
    // the memo, which keeps Esc and Return, so a button click is needed to close the dialog.
    QTest::newRow("Enter at once") << "Return" << 1;
    QTest::newRow("Esc") << "Esc" << 2;
    QTest::newRow("Enter on Cancel") << "Tab Return" << 2;
    QTest::newRow("close box") << "close" << 2;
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
    // The callback must be registered before exec(), since it runs once the dialog has become
    // modal inside exec().
    ModalDriver::whenModal([&](QWidget *dialog) { ModalDriver::perform(dialog, steps); });
    QCOMPARE(help.exec(), result);
}

QTEST_MAIN(HelpTest)
#include "tst_help.moc"
