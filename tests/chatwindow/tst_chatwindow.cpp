// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's start-up per program kind, its role and page state, the sizes it keeps
// per role, and the settings it saves at shut-down.

#include "tests/support/chatwindow/ChatWindowAccess.h"
#include "tests/support/chatwindow/ChatWindowFixture.h"
#include "tests/support/res/StripTest.h"

#include "core/IntervalTimer.h"
#include "dialogs/BorderOptionsDialog.h"
#include "dialogs/ChatHelp.h"
#include "dialogs/FoAbout.h"
#include "files/AppTitle.h"
#include "files/ProgramFiles.h"
#include "net/ServerSocket.h"
#include "net/SocketLayer.h"
#include "server/ChatServer.h"
#include "settings/RoleSettings.h"
#include "widgets/Panel.h"
#include "widgets/PanelStatusBar.h"
#include "widgets/SpeedButton.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {
QStringList visibleEntries(const QList<QAction *> &actions)
{
    QStringList captions;
    // Starting as if a separator had just been seen drops any separators before the first visible
    // caption.
    bool lastWasSeparator = true;
    for (QAction *action : actions) {
        // A hidden action is skipped without touching lastWasSeparator, so a separator after it
        // still counts as following the last visible caption.
        if (!action->isVisible())
            continue;
        if (action->isSeparator()) {
            // A separator shows as "-" only right after a caption, so a run of separators
            // collapses to one: [A, sep, sep, B] gives ["A", "-", "B"].
            if (!lastWasSeparator)
                captions.append(QStringLiteral("-"));
            lastWasSeparator = true;
            continue;
        }
        captions.append(action->text());
        lastWasSeparator = false;
    }
    // A separator that ends the list is dropped as well. For example, [sep, A, sep, hidden B, sep]
    // traces to ["A", "-"] and then to ["A"].
    if (!captions.isEmpty() && captions.back() == QLatin1String("-"))
        captions.removeLast();
    return captions;
}

// The captions that each role and page state shows.
struct Captions
{
    // Compared with serverMode(), the role the window currently has.
    quint8 role;
    // Compared with pageActive(), not with pageWanted().
    bool page;
    const char *title;
    const char *write;
    const char *read;
};
// checkInvariants looks up the row whose role and page match the window's current state. For a
// pair with no row, the loop below checks no captions.
const Captions ShownCaptions[] = {
    {ClientRole, false, "Chat-Client",
     "Write Line to other Clients:", "Read Lines from all Clients:"},
    {ServerRole, false, "Chat-Server",
     "Write Server-Line to all Clients:", "Read Lines from all Clients:"},
    {ClientRole, true, "Page-Client", "Write Page to Server", "Read Page from Server:"},
    {ServerRole, true, "Page-Server", "Write Page to Client:", "Read Page from Client:"},
};

// What must hold after every operation on role and page state.
void checkInvariants(const TFoChat &w)
{
    // Exactly one of the Connect and Listen buttons is hidden at any time.
    QVERIFY(inside(w).SpBuConnect()->isHidden() != inside(w).SpBuListen()->isHidden());
    // Connect is hidden exactly when the window is in the server role, so Listen shows only then.
    QCOMPARE(inside(w).SpBuConnect()->isHidden(), inside(w).serverMode() == ServerRole);
    // Each input panel and its explaining label take turns: exactly one of the two is hidden.
    QVERIFY(inside(w).PaWritIn()->isHidden() != inside(w).LaWritIn()->isHidden());
    QVERIFY(inside(w).PaReadIn()->isHidden() != inside(w).LaReadIn()->isHidden());
    // In the client role both input panels are always visible. Only the server role can hide them.
    if (inside(w).serverMode() == ClientRole) {
        QVERIFY(!inside(w).PaWritIn()->isHidden());
        QVERIFY(!inside(w).PaReadIn()->isHidden());
    }
    for (const Captions &shown : ShownCaptions) {
        if (shown.role != inside(w).serverMode() || shown.page != inside(w).pageActive())
            continue;
        QCOMPARE(inside(w).LaTitl()->text(), QString::fromLatin1(shown.title));
        QCOMPARE(inside(w).LaWrit()->text(), QString::fromLatin1(shown.write));
        QCOMPARE(inside(w).LaRead()->text(), QString::fromLatin1(shown.read));
    }
}
} // namespace

// Each slot ending in _data supplies the rows for the slot of the same name without the suffix, as
// QTest's data-driven tests require.
class ChatWindowTest : public StripTest
{
    Q_OBJECT

private slots:
    void startsAsItsKind_data();
    void startsAsItsKind();
    void autoListenRunsOnceFromTheQueue_data();
    void autoListenRunsOnceFromTheQueue();
    void captionIsTheProgramFileName_data();
    void captionIsTheProgramFileName();
    void roleSwitchAppliesTheRole();
    void pageCommandWithoutClients();
    void statusTextsHaveALeadingBlank();
    void borderColourIsKeptPerRole();
    void windowKeepsASizePerRole();
    void storedSizeOpensBounded_data();
    void storedSizeOpensBounded();
    void focusAndTabFollowTheTabStops();
    void windowIsNeverSmallerThanItsMinimum();
    void firstRunWritesTheSettingsFile();
    void unwritableSettingsAreReportedOnce();
    void socketLayerFailureLeavesAPlainWindow();
    void everyWindowClassLivesOnTheHeap();
    void readAreaFollowsTheNewestLine_data();
    void readAreaFollowsTheNewestLine();
};

void ChatWindowTest::startsAsItsKind_data()
{
    // The expected visible Mode-menu captions, the menu-bar captions and the role number (0
    // client, 1 server) for each program kind.
    QTest::addColumn<ProgramKind>("kind");
    QTest::addColumn<QStringList>("modeMenu");
    QTest::addColumn<QStringList>("menuBar");
    QTest::addColumn<int>("role");

    QTest::newRow("client only") << ProgramKind::ClientOnly << QStringList{"&Exit"}
                                 << QStringList{"&Mode",  "&Connect", "&Disconnect",
                                                "Clea&r", "&View",    "&Help"}
                                 << 0;
    QTest::newRow("server only") << ProgramKind::ServerOnly
                                 << QStringList{"&Page Enabled", "-", "&Exit"}
                                 << QStringList{"&Mode",  "&Listen", "&ShutDown",
                                                "Clea&r", "&View",   "&Help"}
                                 << 1;
    QTest::newRow("switchable") << ProgramKind::Switchable
                                << QStringList{"&Client", "&Server", "&Page Enabled", "-", "&Exit"}
                                << QStringList{"&Mode",  "&Connect", "&Disconnect",
                                               "Clea&r", "&View",    "&Help"}
                                << 0;
}

void ChatWindowTest::startsAsItsKind()
{
    QFETCH(ProgramKind, kind);
    QFETCH(QStringList, modeMenu);
    QFETCH(QStringList, menuBar);
    QFETCH(int, role);
    QTemporaryDir folder;
    auto w = startChatWindow(kind, folder.path());

    // Comparing through visibleEntries ignores hidden actions and redundant separators, so only
    // what a user sees is compared.
    QCOMPARE(visibleEntries(inside(w).MeMode()->actions()), modeMenu);
    QCOMPARE(visibleEntries(w->menuBar()->actions()), menuBar);
    QCOMPARE(int(inside(w).serverMode()), role);
    QVERIFY(inside(w).ready());
    // At the designed place, or as near as the screen lets all of the window be seen.
    const QRect room = w->screen()->availableGeometry();
    // The window is placed at 423,313 unless its frame would pass the right or bottom edge of the
    // free area. For example, with a free area 800 wide and a frame 600 wide, x becomes min(423,
    // 800 - 600) = 200.
    QCOMPARE(w->pos(), QPoint(qMin(423, room.right() + 1 - w->frameGeometry().width()),
                              qMin(313, room.bottom() + 1 - w->frameGeometry().height())));
    QVERIFY(room.contains(w->frameGeometry()));
    QCOMPARE(inside(w).MeClient()->isChecked(), role == ClientRole);
    QCOMPARE(inside(w).MeServer()->isChecked(), role == ServerRole);
    QVERIFY(!inside(w).MeDiscon()->isEnabled());
    // The client role shows neither view entry nor their separator.
    if (role == ClientRole)
        QCOMPARE(visibleEntries(inside(w).MeView()->actions()),
                 (QStringList{"&Border Options...", "&Show IP-Ports"}));
    // The timer runs only in the server role, at 125 ms. The client role keeps it stopped with a
    // 1000 ms interval.
    QCOMPARE(inside(w).Timer()->enabled(), role == ServerRole);
    QCOMPARE(inside(w).Timer()->interval(), role == ServerRole ? 125 : 1000);
    checkInvariants(*w);
}

void ChatWindowTest::autoListenRunsOnceFromTheQueue_data()
{
    QTest::addColumn<ProgramKind>("kind");
    // Only the server-only kind is expected to start listening on its own.
    QTest::addColumn<bool>("listens");
    QTest::newRow("client only") << ProgramKind::ClientOnly << false;
    QTest::newRow("server only") << ProgramKind::ServerOnly << true;
    QTest::newRow("switchable") << ProgramKind::Switchable << false;
}

void ChatWindowTest::autoListenRunsOnceFromTheQueue()
{
    QFETCH(ProgramKind, kind);
    QFETCH(bool, listens);
    QTemporaryDir folder;
    BoxRecorder boxes;
    // The window is built directly here, not through startChatWindow, so that the spy can be
    // attached before SetProgramKind is called.
    resetRoleSettings();
    setProgramFilePathForTesting(folder.path() + QStringLiteral("/Tarquand"));
    TFoChat w;
    // Counts the server's listeningChanged signals, which tells how many times the queued Listen
    // actually ran.
    QSignalSpy listening(inside(w).server(), &ChatServer::listeningChanged);
    w.SetProgramKind(kind);
    // Handing the kind over a second time checks that no second Listen gets queued.
    w.SetProgramKind(kind);
    // Nothing listens inside the start-up call: the Listen command waits in the queue.
    QCOMPARE(listening.count(), 0);
    QVERIFY(!inside(w).ServSock()->active());
    QVERIFY(!inside(w).SpBuListen()->down());
    // Runs the queued Listen command, if one was posted.
    QCoreApplication::processEvents();
    // Run from the queue, once however often the kind is handed over.
    QCOMPARE(listening.count(), listens ? 1 : 0);
    QCOMPARE(inside(w).ServSock()->active(), listens);
    QCOMPARE(inside(w).SpBuListen()->down(), listens);
    // Closes the listening socket so the next data row can listen again.
    inside(w).ServSock()->close();
}

void ChatWindowTest::captionIsTheProgramFileName_data()
{
    // Each row gives a program path and the title expected from it. The folders are ignored,
    // everything from the first dot in the file name is cut, the first letter is kept as written
    // and the rest is lower-cased: "/x/TALK2.NEW.EXE" gives "Talk2".
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("title");
    QTest::newRow("plain") << "/opt/chat/Fendrake"
                           << "Fendrake";
    QTest::newRow("two extensions") << "/x/TALK2.NEW.EXE"
                                    << "Talk2";
    QTest::newRow("upper case") << "/x/FENDRAKE.EXE"
                                << "Fendrake";
    QTest::newRow("dots in the folder") << "/a.b/c.d/Ombrelin"
                                        << "Ombrelin";
    QTest::newRow("first letter kept") << "/x/tARQUAND"
                                       << "tarquand";
}

void ChatWindowTest::captionIsTheProgramFileName()
{
    QFETCH(QString, file);
    QFETCH(QString, title);
    QCOMPARE(applicationTitleFromPath(file), title);

    QTemporaryDir folder;
    // Only the file-name part after the last slash is passed, so "/a.b/c.d/Ombrelin" becomes
    // "Ombrelin".
    auto w = startChatWindow(ProgramKind::Switchable, folder.path(),
                             file.mid(file.lastIndexOf('/') + 1));
    QCOMPARE(w->windowTitle(), title);
    QCOMPARE(applicationTitle(), title);
}

void ChatWindowTest::roleSwitchAppliesTheRole()
{
    QTemporaryDir folder;
    BoxRecorder boxes;
    auto w = startChatWindow(ProgramKind::Switchable, folder.path());
    // The handler is called with a null sender, as a direct call rather than a menu click.
    inside(w).MeServerClick(nullptr);
    QCOMPARE(int(inside(w).serverMode()), int(ServerRole));
    QVERIFY(inside(w).ServSock()->active());
    QCOMPARE(inside(w).StatusBar()->panelText(0), QStringLiteral(" Listening for Clients ..."));
    QVERIFY(inside(w).MeServer()->isChecked());
    QVERIFY(!inside(w).MeClient()->isChecked());
    QVERIFY(!inside(w).MeListen()->isEnabled());
    QVERIFY(inside(w).MeShutDn()->isEnabled());
    QCOMPARE(inside(w).Timer()->interval(), 125);
    QVERIFY(inside(w).Timer()->enabled());
    // A server is mute and deaf until its view entries are ticked.
    QVERIFY(inside(w).PaWritIn()->isHidden());
    QVERIFY(inside(w).PaReadIn()->isHidden());
    // Only the first line of the label's text is compared.
    QCOMPARE(inside(w).LaWritIn()->text().split('\n').first(),
             QStringLiteral("A server is usually mute."));
    checkInvariants(*w);

    // Ticking the write view entry brings back the write panel while the window stays in the
    // server role.
    inside(w).MeViWritClick(nullptr);
    QVERIFY(!inside(w).PaWritIn()->isHidden());
    checkInvariants(*w);

    inside(w).MeServerClick(nullptr); // the ticked role changes nothing
    QVERIFY(inside(w).ServSock()->active());

    // Returning to the client role closes the listening socket and stops the timer.
    inside(w).MeClientClick(nullptr);
    QCOMPARE(int(inside(w).serverMode()), int(ClientRole));
    QVERIFY(!inside(w).ServSock()->active());
    QVERIFY(!inside(w).SpBuConnect()->down());
    QVERIFY(inside(w).MeConnec()->isEnabled());
    QVERIFY(!inside(w).MeDiscon()->isEnabled());
    QVERIFY(!inside(w).Timer()->enabled());
    QCOMPARE(inside(w).Timer()->interval(), 1000);
    checkInvariants(*w);
}

void ChatWindowTest::pageCommandWithoutClients()
{
    QTemporaryDir folder;
    BoxRecorder boxes;
    auto w = startChatWindow(ProgramKind::ServerOnly, folder.path());
    // In the server-only kind the Page command is neither visible nor enabled, yet its handler is
    // called directly.
    QVERIFY(!inside(w).MePageDo()->isVisible());
    QVERIFY(!inside(w).MePageDo()->isEnabled());
    inside(w).MePageDoClick(nullptr);
    // With no clients connected, the click only records the wish for paging: page state stays
    // inactive, and the entry and the second status panel show that the wish is pending.
    QVERIFY(inside(w).pageWanted());
    QVERIFY(!inside(w).pageActive());
    QCOMPARE(inside(w).MePageDo()->text(), QStringLiteral("&Page-On"));
    QCOMPARE(inside(w).StatusBar()->panelText(0), QStringLiteral(" "));
    QCOMPARE(inside(w).StatusBar()->panelText(1), QStringLiteral(" Page"));
    checkInvariants(*w);
    // A second click withdraws the wish.
    inside(w).MePageDoClick(nullptr);
    QVERIFY(!inside(w).pageWanted());
    checkInvariants(*w);
}

void ChatWindowTest::statusTextsHaveALeadingBlank()
{
    QTemporaryDir folder;
    auto w = startChatWindow(ProgramKind::ClientOnly, folder.path());
    // Even empty texts get the leading blank, so each panel shows " ".
    inside(w).SetStatus(QString(), QString());
    QCOMPARE(inside(w).StatusBar()->panelText(0), QStringLiteral(" "));
    QCOMPARE(inside(w).StatusBar()->panelText(1), QStringLiteral(" "));
    inside(w).SetStatusText(1, QStringLiteral("x"));
    QCOMPARE(inside(w).StatusBar()->panelText(1), QStringLiteral(" x"));
    // The first status panel keeps a fixed width of 130.
    QCOMPARE(inside(w).StatusBar()->panelWidth(0), 130);
}

void ChatWindowTest::borderColourIsKeptPerRole()
{
    QTemporaryDir folder;
    auto w = startChatWindow(ProgramKind::ClientOnly, folder.path());
    inside(w).SetBorderColor(0x0000FF); // red in the 0x00BBGGRR form
    // Only the current role's colour changes. The server entry keeps its 0x008000 default.
    QCOMPARE(RoleSettings().BorderColor[ClientRole], 0x0000FFu);
    QCOMPARE(RoleSettings().BorderColor[ServerRole], 0x008000u);
    // The three border panels and the title text all take the new colour.
    for (QWidget *panel :
         {static_cast<QWidget *>(inside(w).PaMittLi()),
          static_cast<QWidget *>(inside(w).PaMittRe()), static_cast<QWidget *>(inside(w).PaUntn())})
        QCOMPARE(panel->palette().color(QPalette::Window), QColor(255, 0, 0));
    QCOMPARE(inside(w).LaTitl()->palette().color(QPalette::WindowText), QColor(255, 0, 0));
}

void ChatWindowTest::windowKeepsASizePerRole()
{
    QTemporaryDir folder;
    BoxRecorder boxes;
    auto w = startChatWindow(ProgramKind::Switchable, folder.path());
    // The outer size includes the window frame. The expected sizes are outer sizes.
    const auto outer = [&w] { return w->frameGeometry().size(); };
    // The frame's extra width and height, subtracted before resize() because resize() takes the
    // inner size. For example, with a 16x39 frame, asking for 784x461 yields an 800x500 outer
    // size.
    const QSize frame = outer() - w->size();
    QCOMPARE(outer(), QSize(600, 450));
    w->show();
    w->resize(QSize(800, 500) - frame);
    // QTRY waits until the window has recorded the new size in the client entry.
    QTRY_COMPARE(RoleSettings().WindowWidth[ClientRole], 800);
    QCOMPARE(RoleSettings().WindowHeight[ClientRole], 500);

    // Switching to the server role opens at the server's own stored size, not at the client's
    // 800x500.
    inside(w).MeServerClick(nullptr);
    QCOMPARE(outer(), QSize(600, 450));
    w->resize(QSize(650, 470) - frame);
    QTRY_COMPARE(RoleSettings().WindowWidth[ServerRole], 650);
    QCOMPARE(RoleSettings().WindowWidth[ClientRole], 800);

    // Each role switch restores the size last recorded for that role.
    inside(w).MeClientClick(nullptr);
    QCOMPARE(outer(), QSize(800, 500));
    inside(w).MeServerClick(nullptr);
    QCOMPARE(outer(), QSize(650, 470));
    // Closes the socket the server role opened.
    inside(w).ServSock()->close();
}

void ChatWindowTest::storedSizeOpensBounded_data()
{
    QTest::addColumn<QSize>("stored");
    QTest::newRow("narrow and tall") << QSize(100, 2000);
    QTest::newRow("tiny") << QSize(1, 1);
    QTest::newRow("huge") << QSize(100000, 100000);
    // The largest int checks that bounding the stored size does not overflow.
    QTest::newRow("largest integer") << QSize(2147483647, 2147483647);
}

void ChatWindowTest::storedSizeOpensBounded()
{
    QFETCH(QSize, stored);
    QTemporaryDir folder;
    // Chat.ini is written before the window starts, using CRLF line ends, so the window reads the
    // stored client size at start-up.
    QFile ini(folder.filePath(QStringLiteral("Chat.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("[Client]\r\nWindowWidth=%1\r\nWindowHeight=%2\r\n")
                  .arg(stored.width())
                  .arg(stored.height())
                  .toLatin1());
    ini.close();
    auto w = startChatWindow(ProgramKind::ClientOnly, folder.path());
    w->show();
    QCoreApplication::processEvents();
    // Never smaller than the smallest size, never larger than the screen's free area.
    const QSize available = w->screen()->availableGeometry().size();
    // The stored size is first cut to the free area and then raised to 450x300. For example,
    // 100x2000 on a 1920x1040 free area gives 100x1040 and then 450x1040, and 1x1 gives 450x300.
    QCOMPARE(w->frameGeometry().size(), stored.boundedTo(available).expandedTo(QSize(450, 300)));
    // The resizes of the start-up record nothing: the stored value is kept as read.
    QCOMPARE(RoleSettings().WindowWidth[ClientRole], stored.width());
    QCOMPARE(RoleSettings().WindowHeight[ClientRole], stored.height());
}

void ChatWindowTest::focusAndTabFollowTheTabStops()
{
    QTemporaryDir folder;
    auto w = startChatWindow(ProgramKind::Switchable, folder.path());
    w->show();
    // Waiting for activation makes focusWidget() meaningful.
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    // The address box is the first tab stop, the write area the second; the list and the
    // read area are none.
    QCOMPARE(QApplication::focusWidget(), inside(w).CoBxIPs());
    // Tab and Shift+Tab both cycle between the only two tab stops, in either direction.
    QTest::keyClick(inside(w).CoBxIPs(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), inside(w).MoWrit());
    QTest::keyClicks(inside(w).MoWrit(), QStringLiteral("ab"));
    QTest::keyClick(inside(w).MoWrit(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), inside(w).CoBxIPs());
    QTest::keyClick(inside(w).CoBxIPs(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), inside(w).MoWrit());
    QTest::keyClick(inside(w).MoWrit(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), inside(w).CoBxIPs());
    inside(w).MoWrit()->setFocus();
    // Ctrl+Tab is tried as well. Focus is then put back on the write area so the next typed
    // character lands there.
    QTest::keyClick(inside(w).MoWrit(), Qt::Key_Tab, Qt::ControlModifier);
    inside(w).MoWrit()->setFocus();
    QTest::keyClicks(inside(w).MoWrit(), QStringLiteral("c"));
    // No tab character ever reaches a line typed by hand.
    QCOMPARE(inside(w).MoWrit()->toPlainText(), QStringLiteral("abc"));
}

void ChatWindowTest::windowIsNeverSmallerThanItsMinimum()
{
    QTemporaryDir folder;
    auto w = startChatWindow(ProgramKind::ClientOnly, folder.path());
    w->show();
    // Asks for 100x50. The outer frame stays at the 450x300 minimum.
    w->resize(100, 50);
    QCOMPARE(w->frameGeometry().size(), QSize(450, 300));
    // The second status panel still reaches the right edge.
    QCOMPARE(inside(w).StatusBar()->geometry().right(), inside(w).ClientArea()->width() - 2);
}

void ChatWindowTest::firstRunWritesTheSettingsFile()
{
    QTemporaryDir folder;
    // The first pass closes the window by destroying it only; the second uses the Exit command
    // first. Both must write the same file.
    for (bool byExitCommand : {false, true}) {
        // Removing the file makes each pass a first run with default settings.
        QFile::remove(folder.filePath(QStringLiteral("Chat.ini")));
        auto w = startChatWindow(ProgramKind::Switchable, folder.path());
        QCOMPARE(inside(w).iniFileName(), folder.filePath(QStringLiteral("Chat.ini")));
        if (byExitCommand)
            inside(w).MeEndeClick(nullptr);
        // Destroying the window is what writes the settings file.
        w.reset();
        QFile ini(folder.filePath(QStringLiteral("Chat.ini")));
        QVERIFY(ini.open(QIODevice::ReadOnly));
        // The exact bytes: client and server sections with CRLF line ends, and the three extra
        // keys only in the server section.
        QCOMPARE(ini.readAll(), QByteArray("[Client]\r\nBorderColor=000000\r\nBorderWidth=4\r\n"
                                           "WindowWidth=600\r\nWindowHeight=450\r\nShowPorts=0\r\n"
                                           "[Server]\r\nBorderColor=008000\r\nBorderWidth=4\r\n"
                                           "WindowWidth=600\r\nWindowHeight=450\r\nShowPorts=0\r\n"
                                           "ShowWrite=0\r\nShow_Read=0\r\nPageEnabled=0\r\n"));
    }
}

void ChatWindowTest::unwritableSettingsAreReportedOnce()
{
    QTemporaryDir folder;
    // A folder named Chat.ini stands where the settings file would go, so writing it must fail.
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("Chat.ini")));
    BoxRecorder boxes;
    auto w = startChatWindow(ProgramKind::Switchable, folder.path());
    w.reset();
    // Exactly one message box names the file, and the folder is left as it was.
    QCOMPARE(boxes.texts(), QStringList{QStringLiteral("Unable to write to %1.")
                                            .arg(folder.filePath(QStringLiteral("Chat.ini")))});
    QVERIFY(QFileInfo(folder.filePath(QStringLiteral("Chat.ini"))).isDir());
}

void ChatWindowTest::socketLayerFailureLeavesAPlainWindow()
{
    QTemporaryDir folder;
    BoxRecorder boxes;
    // The socket start-up error is injected before the window is built. It is cleared right after,
    // so later tests start without it.
    setSocketLayerStartupErrorForTesting(EPROTONOSUPPORT);
    auto w = startChatWindow(ProgramKind::Switchable, folder.path());
    setSocketLayerStartupErrorForTesting(0);
    // Exactly one error box, whose text ends with the error number and the API name.
    QCOMPARE(boxes.boxes.size(), 1);
    QCOMPARE(boxes.boxes.front().first, BoxKind::Error);
    QVERIFY(boxes.texts().front().endsWith(
        QStringLiteral("(%1), on API 'WSAStartup'").arg(EPROTONOSUPPORT)));
    // With the socket layer unavailable, the window keeps empty state: no server address, no
    // settings path, no label text and no addresses.
    QVERIFY(inside(w).serverAddress().isEmpty());
    QVERIFY(inside(w).iniFileName().isEmpty());
    QVERIFY(inside(w).LaWritIn()->text().isEmpty());
    QCOMPARE(inside(w).CoBxIPs()->count(), 0);
    // Nothing is written anywhere when there is no settings path.
    w.reset();
    QCOMPARE(boxes.boxes.size(), 1);
    // A relative name, so this checks the current working directory.
    QVERIFY(!QFile::exists(QStringLiteral("Chat.ini")));
}

void ChatWindowTest::everyWindowClassLivesOnTheHeap()
{
    // Events reach a window while it is being built; each of its control pointers is null until
    // the control exists. What fails here is the address and undefined-behaviour sanitizers'
    // report of a read of a control that is not set yet, or a crash: the test script builds
    // with them.
    QTemporaryDir folder;
    // Message boxes raised while the windows are built and shown are captured here.
    BoxRecorder boxes;
    setProgramFilePathForTesting(folder.filePath(QStringLiteral("Fendrake")));
    std::vector<std::unique_ptr<QWidget>> windows;
    windows.push_back(std::make_unique<TFoChat>());
    // The second window gets the first window as its constructor argument.
    windows.push_back(std::make_unique<TFoEinst>(windows.front().get()));
    windows.push_back(std::make_unique<TAboutBox>(ProgramKind::Switchable));
    windows.push_back(std::make_unique<TDlgHelp>());
    // Showing, resizing by 10x10 and processing events drives resize and paint events through each
    // window class.
    for (const auto &window : windows) {
        window->show();
        window->resize(window->size() + QSize(10, 10));
        QCoreApplication::processEvents();
        window->hide();
    }
    // The later windows are removed from the back so the first window, handed to the second, is
    // destroyed last. std::vector does not specify the order in which it destroys its own
    // elements.
    while (windows.size() > 1)
        windows.pop_back();
}

void ChatWindowTest::readAreaFollowsTheNewestLine_data()
{
    // The kind travels as an int and is cast back to ProgramKind when the window is started.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("program");
    QTest::newRow("client") << int(ProgramKind::ClientOnly) << QStringLiteral("Ombrelin");
    QTest::newRow("server") << int(ProgramKind::ServerOnly) << QStringLiteral("Tarquand");
}

void ChatWindowTest::readAreaFollowsTheNewestLine()
{
    QFETCH(int, kind);
    QFETCH(QString, program);
    QTemporaryDir folder;
    auto window = startChatWindow(ProgramKind(kind), folder.path(), program);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // The read panel is shown explicitly, since a server shows it only after its view entry is
    // ticked.
    inside(window).ShowReadPanel(true);
    QScrollBar *bar = inside(window).MoRead()->verticalScrollBar();
    int next = 0;
    // Each line carries a running number and `width` 'w' characters. Processing events after each
    // append lets layout and scrolling settle before the checks.
    auto append = [&](int width) {
        const QByteArray text = QByteArray::number(next++) + ' ' + QByteArray(width, 'w');
        inside(window).AppendReadLine("C 127.000.000.002: " + text);
        QCoreApplication::processEvents();
    };
    // 40 short lines are enough to make the vertical scroll bar appear.
    for (int i = 0; i < 40; ++i)
        append(10);
    QVERIFY(bar->maximum() > 0);
    QCOMPARE(bar->value(), bar->maximum());
    // An ordinary long sentence, wider than the area, brings the horizontal scroll bar.
    append(80);
    append(10);
    QVERIFY(inside(window).MoRead()->horizontalScrollBar()->isVisible());
    QCOMPARE(bar->value(), bar->maximum());
    // Widths alternate 10, 200, 10, 200, 10, mixing short and very wide lines.
    for (int i = 0; i < 5; ++i)
        append(i % 2 ? 200 : 10);
    QCOMPARE(bar->value(), bar->maximum());
    // A reader who scrolled back keeps the place, and is followed again back at the bottom.
    bar->setValue(3);
    append(10);
    QCOMPARE(bar->value(), 3);
    // Back at the bottom, following resumes with the next line.
    bar->setValue(bar->maximum());
    append(10);
    QCOMPARE(bar->value(), bar->maximum());
}

// QTEST_MAIN provides main(), which creates the application object and runs every slot above.
QTEST_MAIN(ChatWindowTest)
#include "tst_chatwindow.moc"
