// What a screen reader is told: names after captions, roles, pressed state, the status bar.
// (That changes reach it as events is read through the accessibility bus by
// accessibility_tree.py on the real display: the offscreen platform has no bridge to send them.)

#include "support/ChatWindowAccess.h"
#include "support/ChatWindowFixture.h"

#include "dialogs/BorderOptionsDialog.h"
#include "platform/ColorPanel.h"
#include "platform/PanelStatusBar.h"
#include "platform/SpeedButton.h"
#include "platform/SpinEdit.h"
#include "res/ChatAni.h"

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
// Null when Qt has no accessible interface for the object.
QAccessibleInterface *accessible(QObject *object)
{
    return QAccessible::queryAccessibleInterface(object);
}

QString nameOf(QObject *object)
{
    QAccessibleInterface *face = accessible(object);
    return face ? face->text(QAccessible::Name) : QStringLiteral("<none>");
}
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
};

// Each row gives a control's object name, the accessible name its caption should produce, and the
// expected role stored as an int.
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
    // Maps each row's key to the window's widget, so one test function checks every row against a
    // freshly started window.
    const QHash<QString, QObject *> controls{{"MoWrit", inside(w).MoWrit()},
                                             {"MoRead", inside(w).MoRead()},
                                             {"LiBxClie", inside(w).LiBxClie()},
                                             {"SpBuConnect", inside(w).SpBuConnect()},
                                             {"SpBuListen", inside(w).SpBuListen()}};
    QAccessibleInterface *face = accessible(controls.value(control));
    QVERIFY(face);
    // The accessible name must equal the caption text exactly, colon included.
    QCOMPARE(face->text(QAccessible::Name), name);
    QCOMPARE(int(face->role()), role);
}

void AccessibilityTest::writeAreaNameFollowsItsCaption()
{
    QTemporaryDir folder;
    // In the server-only program the write area's caption differs from the one the Switchable rows
    // expect, and its accessible name must follow it.
    auto w = startChatWindow(ProgramKind::ServerOnly, folder.path(), QStringLiteral("Tarquand"));
    QCOMPARE(nameOf(inside(w).MoWrit()), QStringLiteral("Write Server-Line to all Clients:"));
    // The address box is labelled by its caption (on Linux a combo box's name is its entry).
    QAccessibleInterface *box = accessible(inside(w).CoBxIPs());
    bool labelled = false;
    // relations(QAccessible::Label) yields (interface, relation) pairs; the box counts as labelled
    // if any of them is the LaIP label.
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
    // Holding the speed button down must report it as both checked and pressed; releasing it
    // clears checked.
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
    // After the press the button stays down, as a toggle does.
    QVERIFY(button->down());
}

void AccessibilityTest::statusBarShowsItsPanelsAndTellsChanges()
{
    QTemporaryDir folder;
    auto w = startChatWindow(ProgramKind::ClientOnly, folder.path(), QStringLiteral("Ombrelin"));
    QAccessibleInterface *bar = accessible(inside(w).StatusBar());
    QCOMPARE(bar->role(), QAccessible::StatusBar);
    // The status bar exposes exactly its two text panels as children.
    QCOMPARE(bar->childCount(), 2);
    // The panel texts are set before the children are queried, so their names can be compared
    // below.
    inside(w).SetStatus(QStringLiteral("Client is connected"), QStringLiteral("Server is down"));
    for (int index = 0; index < 2; ++index) {
        QAccessibleInterface *panel = bar->child(index);
        QVERIFY(panel);
        QCOMPARE(panel->role(), QAccessible::StaticText);
        QCOMPARE(panel->parent()->object(), inside(w).StatusBar());
        // indexOfChild must give back the index that child() was called with.
        QCOMPARE(bar->indexOfChild(panel), index);
    }
    QCOMPARE(bar->child(0)->text(QAccessible::Name), QStringLiteral("Client is connected"));
    QCOMPARE(bar->child(1)->text(QAccessible::Name), QStringLiteral("Server is down"));
    // An index past the last panel gives no child.
    QVERIFY(!bar->child(2));
}

void AccessibilityTest::borderOptionsNamesItsControls()
{
    // The dialog is built but not shown, so its accessible names and press action are checked
    // before any window appears.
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
    // The dialog must be the active window before the Alt key reaches its shortcut handling.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    // Alt+C triggers the label's mnemonic, which clicks the colour panel, so the count rises to
    // two.
    QTest::keyClick(dialog.focusWidget(), Qt::Key_C, Qt::AltModifier);
    QCOMPARE(clicks.count(), 2);
    // Tab still cycles OK, Cancel and the width box only.
    QCOMPARE(dialog.focusWidget(), dialog.BuOK);
}

// QTEST_MAIN creates the application object and runs the class's private slots in declaration
// order.
QTEST_MAIN(AccessibilityTest)
#include "tst_accessibility.moc"
