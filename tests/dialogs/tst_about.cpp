// SPDX-License-Identifier: GPL-3.0-or-later
// The About box: texts per ProgramKind, places, the animation, its keys.
#include "core/IntervalTimer.h"
#include "dialogs/FoAbout.h"
#include "files/AppTitle.h"
#include "files/ProgramFiles.h"
#include "res/ChatAni.h"
#include "tests/support/widgets/ModalDriver.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {
// QImage equality also compares the pixel format, so both sides are brought to ARGB32 and only the
// pixels decide.
QImage comparable(const QImage &image)
{
    return image.convertToFormat(QImage::Format_ARGB32);
}

// The picture a box must show before any timer tick. framesFollowOneAnother and
// eachOpeningStartsAfresh compare against it.
QImage startingPicture()
{
    return comparable(aboutPicture().toImage());
}
} // namespace

class AboutTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void texts_data();
    void texts();
    void titleFollowsProgramFile();
    void framesFollowOneAnother();
    void timerRunsFromCreation();
    void escLeavesItOpen();
    void closeBoxCloses();
    void eachOpeningStartsAfresh();
};

void AboutTest::initTestCase()
{
    // ChatAniStart runs once before every test of this class and is paired with ChatAniEnd in
    // cleanupTestCase.
    ChatAniStart();
}

void AboutTest::cleanupTestCase()
{
    ChatAniEnd();
}

void AboutTest::cleanup()
{
    // Runs after each test, so the program path set in titleFollowsProgramFile does not carry into
    // the tests that follow it.
    setProgramFilePathForTesting(QString());
}

// Each ProgramKind has its own three-line comment. The client-only and server-only texts name the
// other program, and the switchable one names its own.
void AboutTest::texts_data()
{
    QTest::addColumn<ProgramKind>("kind");
    QTest::addColumn<QString>("comment");
    QTest::newRow("client only") << ProgramKind::ClientOnly
                                 << QStringLiteral("\"Ombrelin.exe\" ist ein Chat-Client\n"
                                                   "f\u00FCr den Chat-Server \"Tarquand.exe\".\n"
                                                   "(Zum Einsatz im Informatikunterricht)");
    QTest::newRow("server only") << ProgramKind::ServerOnly
                                 << QStringLiteral("\"Tarquand.exe\" ist der Chat-Server\n"
                                                   "f\u00FCr die Chat-Clienten \"Ombrelin.exe\".\n"
                                                   "(Zum Einsatz im Informatikunterricht)");
    QTest::newRow("switchable") << ProgramKind::Switchable
                                << QStringLiteral("\"Fendrake.exe\" ist als Chat-Client\n"
                                                  "und als Chat-Server umschaltbar.\n"
                                                  "(Zum Einsatz im Informatikunterricht)");
}

void AboutTest::texts()
{
    QFETCH(ProgramKind, kind);
    QFETCH(QString, comment);
    TAboutBox box(kind);
    QCOMPARE(box.LaComm->text(), comment);
    // The comment keeps a fixed 189 × 45 place and must wrap words, so a line longer than the
    // label does not widen it.
    QCOMPARE(box.LaComm->geometry(), QRect(84, 108, 189, 45));
    QVERIFY(box.LaComm->wordWrap());
    QCOMPARE(box.LaProg->text(), applicationTitle());
    QCOMPARE(box.LaVers->text(), QStringLiteral("1.0"));
    QCOMPARE(box.windowTitle(), QStringLiteral("About"));
    QCOMPARE(box.size(), QSize(298, 211));
}

void AboutTest::titleFollowsProgramFile()
{
    // The title comes from the program file. "/lessons/FENDRAKE.EXE" must give "Fendrake": the
    // folder and ".EXE" are dropped, and the letters after the first are lowered.
    setProgramFilePathForTesting(QStringLiteral("/lessons/FENDRAKE.EXE"));
    TAboutBox box(ProgramKind::Switchable);
    QCOMPARE(box.LaProg->text(), QStringLiteral("Fendrake"));
}

void AboutTest::framesFollowOneAnother()
{
    TAboutBox box(ProgramKind::Switchable);
    QCOMPARE(box.frame(), 0);
    QCOMPARE(comparable(box.picture()), startingPicture());
    // Five ticks from frame 0 must give 1, 2, 3, then wrap to 0 and 1, so the animation has four
    // frames and the counter wraps after 3.
    for (int frame : {1, 2, 3, 0, 1}) {
        box.Timer1Timer();
        QCOMPARE(box.frame(), frame);
        // Cell frame of the strip, pixel for pixel.
        const QImage cell = AniStrip().copy(AniCellSize * frame, 0, AniCellSize, AniCellSize);
        QCOMPARE(comparable(box.picture()), comparable(cell));
    }
}

void AboutTest::timerRunsFromCreation()
{
    TAboutBox box(ProgramKind::ClientOnly);
    QVERIFY(box.Timer1->enabled());
    // The timer is already enabled with interval 125 right after construction, before exec is ever
    // called.
    QCOMPARE(box.Timer1->interval(), 125);
}

void AboutTest::escLeavesItOpen()
{
    TAboutBox box(ProgramKind::Switchable);
    bool openAfterEsc = false;
    QWidget *focused = nullptr;
    // The hook runs once the box is modal. Esc must leave the box visible, so Return is then
    // pressed to end exec, which must give ModalOK.
    ModalDriver::whenModal([&](QWidget *dialog) {
        focused = dialog->focusWidget();
        ModalDriver::pressKey(dialog, Qt::Key_Escape);
        openAfterEsc = dialog->isVisible();
        ModalDriver::pressKey(dialog, Qt::Key_Return);
    });
    QCOMPARE(box.exec(), int(ModalOK));
    QVERIFY(openAfterEsc);
    // The focus starts on OKButton, which is why the Return in the hook confirms the box.
    QCOMPARE(focused, box.OKButton);
}

void AboutTest::closeBoxCloses()
{
    TAboutBox box(ProgramKind::Switchable);
    // The close box ends exec with ModalCancel, not ModalOK.
    ModalDriver::whenModal([](QWidget *dialog) { dialog->close(); });
    QCOMPARE(box.exec(), int(ModalCancel));
}

void AboutTest::eachOpeningStartsAfresh()
{
    // Two boxes are opened one after another, and each ticks twice before closing. The second must
    // still start at frame 0 with the starting picture, so no frame is kept from the first box.
    for (int opening = 0; opening < 2; ++opening) {
        TAboutBox box(ProgramKind::Switchable);
        QCOMPARE(box.frame(), 0);
        QCOMPARE(comparable(box.picture()), startingPicture());
        ModalDriver::whenModal([&](QWidget *dialog) {
            box.Timer1Timer();
            box.Timer1Timer();
            ModalDriver::perform(dialog, QStringLiteral("click:OK"));
        });
        QCOMPARE(box.exec(), int(ModalOK));
    }
}

QTEST_MAIN(AboutTest)
#include "tst_about.moc"
