// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader is told: names after captions, roles, pressed state, the status bar.
// (That changes reach it as events is read through the accessibility bus by
// accessibility_tree.py on the real display: the offscreen platform has no bridge to send them;
// what Orca makes of a spoken notice, screen_reader_speech.py hears there.)

#include "tests/support/chatwindow/ChatWindowAccess.h"
#include "tests/support/chatwindow/ChatWindowFixture.h"

#include "dialogs/BorderOptionsDialog.h"
#include "res/ChatAni.h"
#include "widgets/ColorPanel.h"
#include "widgets/PanelStatusBar.h"
#include "widgets/SpeedButton.h"
#include "widgets/SpinEdit.h"
#include "widgets/SpokenNotice.h"

#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {
QAccessibleInterface *accessible(QObject *object)
{
    return QAccessible::queryAccessibleInterface(object);
}

QString nameOf(QObject *object)
{
    QAccessibleInterface *face = accessible(object);
    return face ? face->text(QAccessible::Name) : QStringLiteral("<none>");
}

QStringList toldTexts(const QSignalSpy &told)
{
    QStringList texts;
    for (const QList<QVariant> &arguments : told)
        texts.append(arguments.at(0).toString());
    return texts;
}

// A window of its own, active, with a notice that waits only briefly between two tellings.
struct NoticeWindow
{
    static constexpr int IntervalMs = 20;
    QWidget window;
    SpokenNotice *notice = new SpokenNotice(&window, IntervalMs);
    QSignalSpy told{notice, &SpokenNotice::noticeTold};

    bool activate()
    {
        window.show();
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }
};
} // namespace

class AccessibilityTest : public QObject
{
    Q_OBJECT

private slots:
    // The test's windows draw from the animation strip, as the program's do.
    void initTestCase() { ChatAniStart(); }
    void cleanupTestCase() { ChatAniEnd(); }

    void controlsAreNamedAfterTheirCaptions_data();
    void controlsAreNamedAfterTheirCaptions();
    void writeAreaNameFollowsItsCaption();
    void speedButtonsArePressableToggleButtons();
    void statusBarShowsItsPanelsAndTellsChanges();
    void borderOptionsNamesItsControls();
    void spokenNoticeTellsLinesAndStatus_data();
    void spokenNoticeTellsLinesAndStatus();
    void spokenNoticeIsSilentInTheBackground();
    void chatWindowTellsLinesAndTheLastPanel();
};

void AccessibilityTest::controlsAreNamedAfterTheirCaptions_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("role");
    QTest::newRow("write area") << "MoWrit"
                                << "Write Line to other Clients:" << int(QAccessible::EditableText);
    QTest::newRow("read area") << "MoRead"
                               << "Read Lines from all Clients:" << int(QAccessible::EditableText);
    QTest::newRow("client list") << "LiBxClie"
                                 << "Clients at Server:" << int(QAccessible::List);
    QTest::newRow("Connect button") << "SpBuConnect"
                                    << "Connect as Client" << int(QAccessible::Button);
    QTest::newRow("Listen button") << "SpBuListen"
                                   << "Listen as Server" << int(QAccessible::Button);
}

void AccessibilityTest::controlsAreNamedAfterTheirCaptions()
{
    QFETCH(QString, control);
    QFETCH(QString, name);
    QFETCH(int, role);
    QTemporaryDir folder;
    auto w = startChatWindow(ProgramKind::Switchable, folder.path());
    const QHash<QString, QObject *> controls{{"MoWrit", inside(w).MoWrit()},
                                             {"MoRead", inside(w).MoRead()},
                                             {"LiBxClie", inside(w).LiBxClie()},
                                             {"SpBuConnect", inside(w).SpBuConnect()},
                                             {"SpBuListen", inside(w).SpBuListen()}};
    QAccessibleInterface *face = accessible(controls.value(control));
    QVERIFY(face);
    QCOMPARE(face->text(QAccessible::Name), name);
    QCOMPARE(int(face->role()), role);
}

void AccessibilityTest::writeAreaNameFollowsItsCaption()
{
    QTemporaryDir folder;
    auto w = startChatWindow(ProgramKind::ServerOnly, folder.path(), QStringLiteral("Tarquand"));
    QCOMPARE(nameOf(inside(w).MoWrit()), QStringLiteral("Write Server-Line to all Clients:"));
    // The address box is labelled by its caption (on Linux a combo box's name is its entry).
    QAccessibleInterface *box = accessible(inside(w).CoBxIPs());
    bool labelled = false;
    for (const auto &relation : box->relations(QAccessible::Label))
        labelled |= relation.first->object() == inside(w).LaIP();
    QVERIFY(labelled);
}

void AccessibilityTest::speedButtonsArePressableToggleButtons()
{
    QTemporaryDir folder;
    auto w = startChatWindow(ProgramKind::ServerOnly, folder.path(), QStringLiteral("Tarquand"));
    SpeedButton *button = inside(w).SpBuListen();
    QAccessibleInterface *face = accessible(button);
    QVERIFY(face->state().checkable);
    QVERIFY(!face->state().checked && !face->state().pressed);
    button->setDown(true);
    QVERIFY(face->state().checked && face->state().pressed);
    button->setDown(false);
    QVERIFY(!face->state().checked);

    // Pressing it through assistive technology is a click: it goes down and raises clicked()
    // (the window's handler, which would start listening, is taken off first).
    disconnect(button, &SpeedButton::clicked, nullptr, nullptr);
    QSignalSpy clicks(button, &SpeedButton::clicked);
    QAccessibleActionInterface *actions = face->actionInterface();
    QVERIFY(actions);
    QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    actions->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(clicks.count(), 1);
    QVERIFY(button->down());
}

void AccessibilityTest::statusBarShowsItsPanelsAndTellsChanges()
{
    QTemporaryDir folder;
    auto w = startChatWindow(ProgramKind::ClientOnly, folder.path(), QStringLiteral("Ombrelin"));
    QAccessibleInterface *bar = accessible(inside(w).StatusBar());
    QCOMPARE(bar->role(), QAccessible::StatusBar);
    QCOMPARE(bar->childCount(), 2);
    inside(w).SetStatus(QStringLiteral("Client is connected"), QStringLiteral("Server is down"));
    for (int index = 0; index < 2; ++index) {
        QAccessibleInterface *panel = bar->child(index);
        QVERIFY(panel);
        QCOMPARE(panel->role(), QAccessible::StaticText);
        QCOMPARE(panel->parent()->object(), inside(w).StatusBar());
        QCOMPARE(bar->indexOfChild(panel), index);
    }
    QCOMPARE(bar->child(0)->text(QAccessible::Name), QStringLiteral("Client is connected"));
    QCOMPARE(bar->child(1)->text(QAccessible::Name), QStringLiteral("Server is down"));
    QVERIFY(!bar->child(2));
}

void AccessibilityTest::borderOptionsNamesItsControls()
{
    TFoEinst dialog;
    QCOMPARE(nameOf(dialog.SpWidth), QStringLiteral("Border Width:"));
    QAccessibleInterface *colour = accessible(dialog.PaColor);
    QCOMPARE(colour->text(QAccessible::Name), QStringLiteral("Border Color:"));
    QCOMPARE(colour->role(), QAccessible::Button);
    // The caption shows its mnemonic; pressing the panel, or Alt+C, clicks it.
    QCOMPARE(dialog.Label2->text(), QStringLiteral("Border &Color:"));
    QSignalSpy clicks(dialog.PaColor, &ColorPanel::clicked);
    colour->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(clicks.count(), 1);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QTest::keyClick(dialog.focusWidget(), Qt::Key_C, Qt::AltModifier);
    QCOMPARE(clicks.count(), 2);
    // Tab still cycles OK, Cancel and the width box only.
    QCOMPARE(dialog.focusWidget(), dialog.BuOK);
}

void AccessibilityTest::spokenNoticeTellsLinesAndStatus_data()
{
    // What is told, in turn ("status:" a status, "lines:" a text of rows), and what a screen
    // reader hears: the first at once, what comes within the interval after it, together.
    QTest::addColumn<QStringList>("told");
    QTest::addColumn<QStringList>("heard");
    const QString longLine = QStringLiteral("C 127.000.000.002: ") + QString(1 << 20, u'x');
    const QString shortened = longLine.left(SpokenNotice::MaxToldCharacters) + QChar(0x2026);
    QTest::newRow("one line") << QStringList{"lines:C 127.000.000.002: hello"}
                              << QStringList{"C 127.000.000.002: hello"};
    QTest::newRow("a few lines, together")
        << QStringList{"lines:C a: one", "lines:C b: two", "lines:C c: three"}
        << QStringList{"C a: one", "C b: two\nC c: three"};
    QTest::newRow("a flood: its count and the newest")
        << QStringList{"lines:first", "lines:2", "lines:3", "lines:4", "lines:5", "lines:newest"}
        << QStringList{"first", "5 new lines, the last: newest"};
    QTest::newRow("rows of one message count each")
        << QStringList{"lines:first", "lines:a\nb\nc\nnewest"}
        << QStringList{"first", "4 new lines, the last: newest"};
    QTest::newRow("status before the lines")
        << QStringList{"status:Client is connected", "lines:C a: hi", "status:Server is down"}
        << QStringList{"Client is connected", "Server is down\nC a: hi"};
    QTest::newRow("the same status once")
        << QStringList{"status:Server is down", "status:Server is down", "status:"}
        << QStringList{"Server is down"};
    QTest::newRow("a mebibyte line, cut")
        << QStringList{"lines:" + longLine} << QStringList{shortened};
}

void AccessibilityTest::spokenNoticeTellsLinesAndStatus()
{
    QFETCH(QStringList, told);
    QFETCH(QStringList, heard);
    NoticeWindow shown;
    QVERIFY(shown.activate());
    QAccessibleInterface *notice = accessible(shown.notice);
    QCOMPARE(notice->role(), QAccessible::Notification);
    for (const QString &item : told) {
        const QString text = item.section(u':', 1);
        if (item.startsWith(QStringLiteral("status:")))
            shown.notice->tellStatus(text);
        else
            shown.notice->tellLines(text);
    }
    // A last line after the interval shows that nothing else was told in between.
    QTRY_COMPARE(shown.told.size(), heard.size());
    shown.notice->tellLines(QStringLiteral("end"));
    QTRY_COMPARE(shown.told.size(), heard.size() + 1);
    QCOMPARE(toldTexts(shown.told), heard + QStringList{"end"});
    QCOMPARE(notice->text(QAccessible::Name), QStringLiteral("end"));
}

void AccessibilityTest::spokenNoticeIsSilentInTheBackground()
{
    NoticeWindow shown;
    QVERIFY(shown.activate());
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    shown.notice->tellStatus(QStringLiteral("Server is down"));
    shown.notice->tellLines(QStringLiteral("C a: unheard"));
    QVERIFY(shown.activate());
    shown.notice->tellLines(QStringLiteral("C a: heard"));
    QTRY_COMPARE(shown.told.size(), 1);
    QCOMPARE(toldTexts(shown.told), QStringList{"C a: heard"});
}

void AccessibilityTest::chatWindowTellsLinesAndTheLastPanel()
{
    QTemporaryDir folder;
    auto w = startChatWindow(ProgramKind::ClientOnly, folder.path(), QStringLiteral("Ombrelin"));
    auto *notice = w->findChild<SpokenNotice *>();
    QVERIFY(notice);
    QSignalSpy told(notice, &SpokenNotice::noticeTold);
    w->show();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    QWidget *focus = w->focusWidget();
    // The first panel's text (the own address) is no news; the last panel's is.
    inside(w).SetStatus(QStringLiteral("127.0.0.1"),
                        QStringLiteral("Client is connected to server 127.0.0.1"));
    // A student's line that ends with a line break shows an empty last row, which says nothing.
    inside(w).AppendReadLine(QByteArray("C 127.000.000.002: hello\r\nC 127.000.000.002: "));
    QTRY_COMPARE(told.size(), 2);
    QCOMPARE(toldTexts(told),
             (QStringList{"Client is connected to server 127.0.0.1", "C 127.000.000.002: hello"}));
    QCOMPARE(w->focusWidget(), focus);
}

QTEST_MAIN(AccessibilityTest)
#include "tst_accessibility.moc"
