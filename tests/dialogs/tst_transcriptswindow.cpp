// SPDX-License-Identifier: GPL-3.0-or-later
// The Lesson Transcripts window: the kept lessons newest first, what an empty or unknown folder
// says, Copy Path, Open through the desktop's opener, and its keys.

#include "tests/support/plain/TestFiles.h"

#include "dialogs/LessonTranscriptsDialog.h"
#include "settings/LessonFolder.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QUrl>

namespace {
// Status text expected whenever the lessons folder can be found but holds no lesson.
const QString NoLessonYet =
    QStringLiteral("No lesson has been kept yet; transcripts appear here from the next Listen on.");

// Sets an environment variable for as long as it lives; an empty value unsets it.
struct EnvironmentValue
{
    // The previous value and wasSet are read before the change, since an unset variable and one
    // set to empty both read back as an empty array.
    EnvironmentValue(const char *variable, const QByteArray &value)
        : name(variable), previous(qgetenv(variable)), wasSet(qEnvironmentVariableIsSet(variable))
    {
        if (value.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    // Restores the value from before construction, or unsets the variable if it had none.
    ~EnvironmentValue()
    {
        if (wasSet)
            qputenv(name, previous);
        else
            qunsetenv(name);
    }
    const char *name;
    QByteArray previous;
    bool wasSet;
};

// A data folder of the test's own, its lessons folder made or not.
struct DataHome
{
    // home is declared before data, so the folder exists when its path goes into XDG_DATA_HOME,
    // and the variable is restored before the folder is removed.
    QTemporaryDir home;
    EnvironmentValue data{"XDG_DATA_HOME", home.path().toUtf8()};
    // Where the window is expected to look, given that XDG_DATA_HOME points at home.
    QString lessons() const { return home.filePath(QStringLiteral("lanchat/lessons")); }
    QString lesson(const QString &name) const { return lessons() + QLatin1Char('/') + name; }
    // Writes a file of size bytes of 'x', making the lessons folder first if needed.
    void keep(const QString &name, qsizetype size) const
    {
        QDir().mkpath(lessons());
        writeBytes(lesson(name), QByteArray(size, 'x'));
    }
    // Three lessons, two of them begun in one second, and files that are no lessons.
    void keepThree() const
    {
        // The three sizes are 5, 2048 and 1572864 bytes, shown as 5 bytes, 2.0 KiB and 1.5 MiB;
        // the _2 file is the second lesson begun in the same second.
        keep(QStringLiteral("2026-12-15_08-00-00.txt"), 5);
        keep(QStringLiteral("2026-12-16_09-45-03.txt"), 2048);
        keep(QStringLiteral("2026-12-16_09-45-03_2.txt"), 3 * 1024 * 1024 / 2);
        // notes.txt and a directory with a lesson's name must be left out of the list, leaving
        // three rows.
        keep(QStringLiteral("notes.txt"), 1);
        QDir().mkpath(lesson(QStringLiteral("2026-12-17_10-00-00.txt")));
    }
};

// Each top-level row as its name column, " | " and its size column.
QStringList rows(const QTreeWidget *list)
{
    QStringList texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        texts.append(list->topLevelItem(i)->text(0) + QLatin1String(" | ") +
                     list->topLevelItem(i)->text(1));
    return texts;
}

// Records what the window asks the desktop to open and answers as the desktop would.
struct OpenerRecorder
{
    explicit OpenerRecorder(LessonTranscriptsDialog &window, bool opens = true)
    {
        // The opener stands in for the desktop: each URL is kept, and the answer is the opens
        // value given here.
        window.setOpener([this, opens](const QUrl &url) {
            opened.append(url);
            return opens;
        });
    }
    QList<QUrl> opened;
};

// Presents the window and waits until it is active, so focus and the chosen row can be checked.
bool shownActive(LessonTranscriptsDialog &window)
{
    window.present();
    return QTest::qWaitForWindowActive(&window);
}
} // namespace

class TranscriptsWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void listsTheNewestFirst();
    void sizeIsReadable_data();
    void sizeIsReadable();
    void emptyFolderSaysSo_data();
    void emptyFolderSaysSo();
    void unknownFolderSaysWhy();
    void copyPathPutsItOnTheClipboard_data();
    void copyPathPutsItOnTheClipboard();
    void openHandsTheFileToTheDesktop_data();
    void openHandsTheFileToTheDesktop();
    void openOfALessonGoneRefreshes();
    void showingAgainReadsTheFolderAgain();
    void keysTabEnterAndEsc();
};

void TranscriptsWindowTest::listsTheNewestFirst()
{
    DataHome data;
    data.keepThree();
    LessonTranscriptsDialog window;
    QVERIFY(shownActive(window));
    QCOMPARE(window.windowTitle(), QStringLiteral("Lesson Transcripts"));
    // It never blocks the main window: the server relays while it is open.
    QVERIFY(!window.isModal());
    QCOMPARE(window.LaFolderPath->text(), data.lessons());
    // The _2 lesson of the shared second sorts above its partner and is shown with "(2)".
    QCOMPARE(rows(window.LiLessons),
             (QStringList{"2026-12-16 09:45:03 (2) | 1.5 MiB", "2026-12-16 09:45:03 | 2.0 KiB",
                          "2026-12-15 08:00:00 | 5 bytes"}));
    // The newest is chosen and the focus is in the list: Enter opens the lesson just held.
    QCOMPARE(window.LiLessons->currentItem(), window.LiLessons->topLevelItem(0));
    QCOMPARE(QApplication::focusWidget(), window.LiLessons);
    QVERIFY(window.LaStatus->text().isEmpty());
    QVERIFY(window.BuOpen->isEnabled());
    // Named for screen readers by its caption, which Alt+L follows.
    QCOMPARE(window.LiLessons->accessibleName(), QStringLiteral("Lessons, newest first"));
    QCOMPARE(window.LaLessons->buddy(), window.LiLessons);
}

void TranscriptsWindowTest::sizeIsReadable_data()
{
    QTest::addColumn<qsizetype>("size");
    QTest::addColumn<QString>("shown");
    QTest::newRow("empty file") << qsizetype(0) << "0 bytes";
    QTest::newRow("under a KiB") << qsizetype(1023) << "1023 bytes";
    QTest::newRow("a KiB") << qsizetype(1024) << "1.0 KiB";
    // Exactly 64 × 1024 × 1024 bytes is expected as 64.0 MiB.
    QTest::newRow("the bound") << qsizetype(64 * 1024 * 1024) << "64.0 MiB";
}

void TranscriptsWindowTest::sizeIsReadable()
{
    QFETCH(qsizetype, size);
    QFETCH(QString, shown);
    DataHome data;
    data.keep(QStringLiteral("2026-12-16_09-45-03.txt"), size);
    LessonTranscriptsDialog window;
    // refresh reads the folder without the window being shown.
    window.refresh();
    QCOMPARE(rows(window.LiLessons), QStringList{"2026-12-16 09:45:03 | " + shown});
}

void TranscriptsWindowTest::emptyFolderSaysSo_data()
{
    QTest::addColumn<bool>("made");
    // With made false nothing is written, so the lessons folder itself does not exist.
    QTest::newRow("before the first lesson") << false;
    QTest::newRow("only other files") << true;
}

void TranscriptsWindowTest::emptyFolderSaysSo()
{
    QFETCH(bool, made);
    DataHome data;
    if (made)
        data.keep(QStringLiteral("notes.txt"), 3);
    LessonTranscriptsDialog window;
    QVERIFY(shownActive(window));
    QCOMPARE(window.LaStatus->text(), NoLessonYet);
    QCOMPARE(window.LaFolderPath->text(), data.lessons());
    QCOMPARE(window.LiLessons->topLevelItemCount(), 0);
    QVERIFY(!window.BuOpen->isEnabled());
    // Not an error: nothing is made and nothing else is said.
    QCOMPARE(QFileInfo::exists(data.lessons()), made);
    // Copy Path stays usable because the folder is known even while it is empty.
    QVERIFY(window.BuCopy->isEnabled());
}

void TranscriptsWindowTest::unknownFolderSaysWhy()
{
    // A relative XDG_DATA_HOME is ignored under the XDG base directory rules, and with HOME unset
    // no fallback folder remains.
    const EnvironmentValue data("XDG_DATA_HOME", "relative/data");
    const EnvironmentValue home("HOME", QByteArray());
    LessonTranscriptsDialog window;
    OpenerRecorder desktop(window);
    QVERIFY(shownActive(window));
    QCOMPARE(window.LaStatus->text(),
             QStringLiteral("No lesson can be kept: ") + noLessonFolderReason() + '.');
    QCOMPARE(window.LaFolderPath->text(), QStringLiteral("none"));
    QVERIFY(!window.BuOpen->isEnabled());
    QVERIFY(!window.BuCopy->isEnabled());
    // Enter in the empty list must neither open anything nor close the window.
    QTest::keyClick(window.LiLessons, Qt::Key_Return);
    QVERIFY(desktop.opened.isEmpty());
    QVERIFY(window.isVisible());
}

void TranscriptsWindowTest::copyPathPutsItOnTheClipboard_data()
{
    QTest::addColumn<bool>("lessons");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("copied");
    QTest::newRow("the newest") << true << 0 << "2026-12-16_09-45-03_2.txt";
    QTest::newRow("the oldest") << true << 2 << "2026-12-15_08-00-00.txt";
    // A row of -1 makes topLevelItem return null, so no row is current and Copy Path copies the
    // folder.
    QTest::newRow("none chosen: the folder") << true << -1 << "";
    QTest::newRow("no lessons: the folder") << false << -1 << "";
}

void TranscriptsWindowTest::copyPathPutsItOnTheClipboard()
{
    QFETCH(bool, lessons);
    QFETCH(int, row);
    QFETCH(QString, copied);
    DataHome data;
    if (lessons)
        data.keepThree();
    LessonTranscriptsDialog window;
    QVERIFY(shownActive(window));
    // The clipboard is filled first so that an unchanged clipboard cannot pass as a copy.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    window.LiLessons->setCurrentItem(window.LiLessons->topLevelItem(row));
    window.BuCopy->click();
    // When copied is empty the lessons folder's own path is expected.
    const QString path = copied.isEmpty() ? data.lessons() : data.lesson(copied);
    QCOMPARE(QGuiApplication::clipboard()->text(), path);
    QCOMPARE(window.LaStatus->text(), QStringLiteral("Copied ") + path);
}

void TranscriptsWindowTest::openHandsTheFileToTheDesktop_data()
{
    QTest::addColumn<bool>("opens");
    QTest::addColumn<QString>("said");
    QTest::newRow("the desktop takes it") << true << "Asked the desktop to open %1";
    QTest::newRow("no program for it")
        << false << "The desktop cannot open %1; Copy Path copies its path.";
}

void TranscriptsWindowTest::openHandsTheFileToTheDesktop()
{
    QFETCH(bool, opens);
    QFETCH(QString, said);
    DataHome data;
    data.keepThree();
    LessonTranscriptsDialog window;
    OpenerRecorder desktop(window, opens);
    QVERIFY(shownActive(window));
    // Row 1 is the plain lesson of the shared second, the 2.0 KiB one.
    window.LiLessons->setCurrentItem(window.LiLessons->topLevelItem(1));
    window.BuOpen->click();
    const QString path = data.lesson(QStringLiteral("2026-12-16_09-45-03.txt"));
    // Exactly one request is made, as a local-file URL, whether or not the desktop accepts it.
    QCOMPARE(desktop.opened, QList<QUrl>{QUrl::fromLocalFile(path)});
    QCOMPARE(window.LaStatus->text(), said.arg(path));
    // The window stays for the next lesson to open or copy.
    QVERIFY(window.isVisible());
}

void TranscriptsWindowTest::openOfALessonGoneRefreshes()
{
    DataHome data;
    data.keepThree();
    LessonTranscriptsDialog window;
    OpenerRecorder desktop(window);
    QVERIFY(shownActive(window));
    // Pruned by the server while the window was open.
    const QString gone = data.lesson(QStringLiteral("2026-12-16_09-45-03_2.txt"));
    QVERIFY(QFile::remove(gone));
    window.BuOpen->click();
    // Open finds the file gone, does not call the opener, and reads the folder again, which leaves
    // two rows.
    QVERIFY(desktop.opened.isEmpty());
    QCOMPARE(window.LaStatus->text(), QStringLiteral("That lesson is no longer kept: ") + gone);
    QCOMPARE(window.LiLessons->topLevelItemCount(), 2);
}

void TranscriptsWindowTest::showingAgainReadsTheFolderAgain()
{
    DataHome data;
    data.keepThree();
    LessonTranscriptsDialog window;
    QVERIFY(shownActive(window));
    window.LiLessons->setCurrentItem(window.LiLessons->topLevelItem(2));
    // Close hides the window rather than destroying it, so it can be presented again.
    window.BuClose->click();
    QVERIFY(!window.isVisible());

    // A lesson later: the new one is listed, the chosen one stays chosen.
    data.keep(QStringLiteral("2026-12-16_13-00-00.txt"), 10);
    QVERIFY(shownActive(window));
    // Presenting again reread the folder: the new lesson is listed as newest and the oldest stays
    // chosen.
    QCOMPARE(window.LiLessons->topLevelItemCount(), 4);
    QCOMPARE(window.LiLessons->topLevelItem(0)->text(0), QStringLiteral("2026-12-16 13:00:00"));
    QCOMPARE(window.LiLessons->currentItem()->text(0), QStringLiteral("2026-12-15 08:00:00"));

    // Asked for while open, it reads the folder too.
    data.keep(QStringLiteral("2026-12-16_14-00-00.txt"), 10);
    // Presenting while already visible also rereads the folder, adding the fifth lesson.
    QVERIFY(shownActive(window));
    QCOMPARE(window.LiLessons->topLevelItemCount(), 5);
}

void TranscriptsWindowTest::keysTabEnterAndEsc()
{
    DataHome data;
    data.keepThree();
    LessonTranscriptsDialog window;
    OpenerRecorder desktop(window);
    QVERIFY(shownActive(window));
    // Tab order: the list, Open, Copy Path, Close, and round again.
    const QList<QWidget *> order{window.BuOpen, window.BuCopy, window.BuClose, window.LiLessons};
    for (QWidget *next : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
    // Enter in the list opens the chosen lesson, once.
    QTest::keyClick(window.LiLessons, Qt::Key_Down);
    QTest::keyClick(window.LiLessons, Qt::Key_Return);
    QCOMPARE(desktop.opened, QList<QUrl>{QUrl::fromLocalFile(
                                 data.lesson(QStringLiteral("2026-12-16_09-45-03.txt")))});
    // Esc hides the window even with focus in the list.
    QTest::keyClick(window.LiLessons, Qt::Key_Escape);
    QVERIFY(!window.isVisible());
}

QTEST_MAIN(TranscriptsWindowTest)
#include "tst_transcriptswindow.moc"
