// SPDX-License-Identifier: GPL-3.0-or-later
// Moderation in the server window, offscreen: the list's menu entries on real connections, the
// muted marks, a muted student coming back, ports shown, and no menu in the client role.

#include "tests/support/chatwindow/ChatWindowAccess.h"
#include "tests/support/chatwindow/ChatWindowFixture.h"
#include "tests/support/chatwindow/NetFixture.h"

#include "net/ServerSocket.h"
#include "res/ChatAni.h"
#include "widgets/TailShowingItems.h"

#include <QApplication>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {
// Tests read until this line arrives and then check that it is there, so extra bytes before it,
// such as a client list, do not matter.
const QByteArray Muted = "S 127.000.000.001: You are muted: your lines reach only the teacher.";

} // namespace

// Unlike the window fixtures, each test here starts its own window in a temporary folder.
// ChatAniStart runs once before every test of the class, and ChatAniEnd runs once after all of
// them.
class ModerationWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { ChatAniStart(); }
    void cleanupTestCase() { ChatAniEnd(); }
    void mutedStudentComesBackMuted();
    void portsShownMarkEveryEntryOfTheHost();
    void lineToOneNeedsALineAndAClient();
    void noMenuInTheClientRole();
    void keyboardReachesAStudentsMenu();
};

void ModerationWindowTest::mutedStudentComesBackMuted()
{
    QTemporaryDir folder;
    BoxRecorder boxes;
    auto server = startChatWindow(ProgramKind::ServerOnly, folder.path(), "Tarquand");
    QTRY_VERIFY(inside(server).ServSock()->active());
    auto a = connectRawClient("127.0.0.2");
    auto b = connectRawClient("127.0.0.3");
    QListWidget *list = inside(server).LiBxClie();
    QTRY_COMPARE(list->count(), 2);
    list->setCurrentRow(0);
    inside(server).MeMuteClick(nullptr);
    QVERIFY(readUntil(*a, Muted).contains(Muted));
    QCOMPARE(listed(list), QStringList({"127.000.000.002 (muted)", "127.000.000.003"}));
    // The list is as narrow as an address: the mark shows, the start of the address gives way.
    list->resize(list->fontMetrics().horizontalAdvance(QStringLiteral("127.000.000.002")) + 8,
                 list->height());
    const auto *items = qobject_cast<TailShowingItems *>(list->itemDelegate());
    QVERIFY(items);
    const QString shown = items->shownText(list->model()->index(0, 0));
    QVERIFY2(shown.endsWith(QStringLiteral(".002 (muted)")) && shown.size() < 23,
             qPrintable(shown));
    QCOMPARE(items->shownText(list->model()->index(1, 0)), QStringLiteral("127.000.000.003"));

    a->close();
    QTRY_COMPARE(list->count(), 1);
    auto again = connectRawClient("127.0.0.2");
    QVERIFY(readUntil(*again, Muted).contains(Muted));
    QTRY_COMPARE(listed(list), QStringList({"127.000.000.003", "127.000.000.002 (muted)"}));
    // The list the clients get stays as the protocol writes it.
    const QByteArray sent = "#CommList127.000.000.003,127.000.000.002";
    QVERIFY(readUntil(*b, sent).contains(sent));
    QVERIFY(again->send("still me"));
    QTRY_VERIFY(inside(server).MoRead()->toPlainText().endsWith(
        QStringLiteral("C 127.000.000.002 (muted): still me")));
    // The wait gives a wrong relay time to arrive before b's bytes are checked for the muted line.
    settle(200);
    QVERIFY(!b->readAvailable().contains("still me"));
    QVERIFY(boxes.boxes.isEmpty());
}

// With ports shown, two connections come from 127.0.0.2. Muting either entry marks every entry of
// that host and sends the muted line to both connections. The port is written with five digits and
// zero padding: port 5678 would read "05678".
void ModerationWindowTest::portsShownMarkEveryEntryOfTheHost()
{
    QTemporaryDir folder;
    auto server = startChatWindow(ProgramKind::ServerOnly, folder.path(), "Tarquand");
    QTRY_VERIFY(inside(server).ServSock()->active());
    inside(server).MeViPortClick(nullptr);
    auto a = connectRawClient("127.0.0.2");
    auto a2 = connectRawClient("127.0.0.2");
    auto b = connectRawClient("127.0.0.3");
    QListWidget *list = inside(server).LiBxClie();
    QTRY_COMPARE(list->count(), 3);
    list->setCurrentRow(1);
    inside(server).MeMuteClick(nullptr);
    const QByteArray muted = "S 127.000.000.001/01024: You are muted";
    QVERIFY(readUntil(*a, muted).contains(muted));
    QVERIFY(readUntil(*a2, muted).contains(muted));
    const QStringList shown = listed(list);
    QVERIFY2(shown.at(0).endsWith(" (muted)") && shown.at(1).endsWith(" (muted)"),
             qPrintable(shown.join(',')));
    QVERIFY(shown.at(0).startsWith("127.000.000.002/"));
    QVERIFY(!shown.at(2).endsWith(" (muted)"));
    QVERIFY(a2->send("x"));
    QTRY_VERIFY(inside(server).MoRead()->toPlainText().contains(
        QStringLiteral("C 127.000.000.002/%1 (muted): x").arg(a2->localPort(), 5, 10, QChar('0'))));
}

// MeLineToClick sends only to the current entry. Its line is shown on the server as "S to
// <address>: text", and the client gets it with "(to you alone)".
void ModerationWindowTest::lineToOneNeedsALineAndAClient()
{
    QTemporaryDir folder;
    auto server = startChatWindow(ProgramKind::ServerOnly, folder.path(), "Tarquand");
    QTRY_VERIFY(inside(server).ServSock()->active());
    auto a = connectRawClient("127.0.0.2");
    QListWidget *list = inside(server).LiBxClie();
    QTRY_COMPARE(list->count(), 1);
    list->setCurrentRow(0);
    // An empty write area sends nothing; a line ending in a line break sends the line before.
    inside(server).MeLineToClick(nullptr);
    inside(server).MoWrit()->setPlainText(QStringLiteral("one\ntwo\n"));
    inside(server).MeLineToClick(nullptr);
    const QByteArray got = readUntil(*a, "S 127.000.000.001: (to you alone) two");
    QVERIFY(got.endsWith("S 127.000.000.001: (to you alone) two"));
    // Only one server line arrives. This proves that the first click, made with an empty write
    // area, sent nothing.
    QCOMPARE(got.count("S 127.000.000.001:"), 1);
    QCOMPARE(inside(server).MoRead()->toPlainText(), QStringLiteral("S to 127.000.000.002: two"));
    // Once it has gone, the entry stands for nobody.
    a->close();
    QTRY_COMPARE(list->count(), 0);
    // With the list empty there is no current client. Kick and line-to must then leave the read
    // area as it was.
    inside(server).MeKickClick(nullptr);
    inside(server).MeLineToClick(nullptr);
    QCOMPARE(inside(server).MoRead()->toPlainText(), QStringLiteral("S to 127.000.000.002: two"));
}

// In the client role, neither the list's context-menu slot nor Shift+F10 may open a popup, even
// with an entry selected.
void ModerationWindowTest::noMenuInTheClientRole()
{
    QTemporaryDir folder;
    auto client = startChatWindow(ProgramKind::ClientOnly, folder.path(), "Ombrelin");
    QListWidget *list = inside(client).LiBxClie();
    list->addItem(QStringLiteral("127.000.000.002"));
    list->setCurrentRow(0);
    bool opened = false;
    // A menu that opened would run its own loop: this closes it again.
    QTimer::singleShot(300, [&opened] {
        if (QWidget *popup = QApplication::activePopupWidget()) {
            opened = true;
            popup->close();
        }
    });
    inside(client).LiBxClieContextMenu(QPoint(10, 10));
    QTest::keyClick(list, Qt::Key_F10, Qt::ShiftModifier);
    // The 400 ms wait outlasts the 300 ms timer, so the popup check runs before opened is read.
    settle(400);
    QVERIFY(!opened);
}

// The window must be shown and active so that key presses go where focus is. Without that, F7, the
// Menu key and Tab would not reach the list.
void ModerationWindowTest::keyboardReachesAStudentsMenu()
{
    QTemporaryDir folder;
    auto server = startChatWindow(ProgramKind::ServerOnly, folder.path(), "Tarquand");
    server->show();
    QVERIFY(QTest::qWaitForWindowActive(server.get()));
    QTRY_VERIFY(inside(server).ServSock()->active());
    auto a = connectRawClient("127.0.0.2");
    QListWidget *list = inside(server).LiBxClie();
    QTRY_COMPARE(list->count(), 1);
    clickMenu(inside(server).MeViWrit());
    QTRY_VERIFY(inside(server).MoWrit()->hasFocus());
    // The list keeps out of the Tab order; F7 takes the focus there, on the first student.
    QTest::keyClick(server.get(), Qt::Key_F7);
    QTRY_VERIFY(list->hasFocus());
    QCOMPARE(list->currentRow(), 0);
    QString firstEntry;
    // A popup menu runs its own event loop. The timer reads the menu's first entry and closes the
    // menu, so that the keyClick below returns.
    QTimer::singleShot(300, [&firstEntry] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            firstEntry = menu->actions().value(0)->text();
            menu->close();
        }
    });
    QTest::keyClick(list, Qt::Key_Menu);
    QTRY_VERIFY(!firstEntry.isEmpty());
    // The list is outside the Tab order, so Tab moves focus away from it.
    QTest::keyClick(server.get(), Qt::Key_Tab);
    QVERIFY(!list->hasFocus());
}

QTEST_MAIN(ModerationWindowTest)
#include "tst_net_moderation.moc"
