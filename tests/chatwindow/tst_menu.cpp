// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's menu commands: role switching, page enabling, the view entries, clearing
// and exit, the Border Options dialog as the window runs it, and the About and Help entries.

#include "tests/support/chatwindow/ChatWindowAccess.h"
#include "tests/support/chatwindow/ChatWindowFixture.h"
#include "tests/support/chatwindow/NetFixture.h"
#include "tests/support/res/StripTest.h"
#include "tests/support/widgets/ModalDriver.h"

#include "core/HandlerGuard.h"
#include "dialogs/BorderOptionsDialog.h"
#include "dialogs/ChatHelp.h"
#include "dialogs/FoAbout.h"
#include "net/ClientSocket.h"
#include "net/ServerSocket.h"
#include "settings/RoleSettings.h"
#include "widgets/ColorPanel.h"
#include "widgets/Colors.h"
#include "widgets/Panel.h"
#include "widgets/PanelStatusBar.h"
#include "widgets/SpeedButton.h"
#include "widgets/SpinEdit.h"

#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <vector>

namespace {
// Drives the chat window's menu actions and checks roles, page mode, view entries, clearing, exit
// and the dialogs these open. Network tests use RawClient and RawListener on loopback at ChatPort,
// the port the window listens on and connects to. Any dialog an action opens is answered by a
// callback registered with ModalDriver::whenModal before the action is triggered. The callback
// records what the dialog shows, and the test compares those records after the trigger returns.
// BoxRecorder collects the message boxes raised: some tests require none, while others check the
// single box they expect.
constexpr quint16 ChatPort = 1024;
using Clients = std::vector<std::unique_ptr<RawClient>>;

// A switchable window that has been switched to the server role, and so listens.
std::unique_ptr<TFoChat> startServer(const QString &folder)
{
    auto w = startChatWindow(ProgramKind::Switchable, folder);
    inside(w).MeServer()->trigger();
    return w;
}

// Connects count raw clients from 127.0.0.2 on and waits until the window lists them.
bool connectClients(TFoChat &w, Clients &clients, int count)
{
    for (int i = 0; i < count; ++i) {
        clients.push_back(std::make_unique<RawClient>("127.0.0." + QByteArray::number(i + 2)));
        // Returns at the first failed connect, leaving the clients already made in the vector.
        if (!clients.back()->connectTo(ChatPort))
            return false;
    }
    // Succeeds only when the window's list holds exactly count entries before the wait times out.
    return QTest::qWaitFor([&] { return inside(w).LiBxClie()->count() == count; });
}

// Reads up to and including the first tail; what the peer sent before it comes along.
QByteArray readThrough(RawClient &client, const QByteArray &tail)
{
    QByteArray got;
    const QDeadlineTimer deadline(RawClient::DefaultWaitMs);
    // Reading one byte per call stops right after the tail, so any later bytes stay unread for the
    // next call. A closed peer or an expired deadline also ends the loop and returns what arrived,
    // which callers detect with endsWith or a full compare.
    while (!got.endsWith(tail) && !client.peerClosed() && !deadline.hasExpired())
        got += client.read(1, int(qMax<qint64>(deadline.remainingTime(), 1)));
    return got;
}

// Page mode in force between the server window and its only client, whose earlier bytes
// have been read.
bool enterPageMode(TFoChat &w, RawClient &client)
{
    // Enabling page mode makes the Page-On entry visible, and triggering that entry requests page
    // mode with the single client.
    inside(w).MePageEn()->trigger();
    inside(w).MePageDo()->trigger();
    // True only when page mode is active and the client has received the marker, so later reads
    // begin after it.
    return inside(w).pageActive() && readThrough(client, "#EchoEcho").endsWith("#EchoEcho");
}

QColor shownBorder(const TFoChat &w)
{
    // The list column's Window colour is taken as the border colour the window currently shows.
    return inside(w).PaMittLi()->palette().color(QPalette::Window);
}

// Answers the colour picker: the colour 1, 2, 3 (0x030201) confirmed, or cancelled.
void answerColorPicker(bool confirm)
{
    // Any modal other than a colour picker is closed, so a stray dialog cannot block the test.
    ModalDriver::whenModal([confirm](QWidget *dialog) {
        auto *picker = qobject_cast<QColorDialog *>(dialog);
        if (!picker) {
            dialog->close();
            return;
        }
        picker->setCurrentColor(QColor(1, 2, 3));
        confirm ? picker->accept() : picker->reject();
    });
}
} // namespace

class MenuTest : public StripTest
{
    Q_OBJECT

private slots:
    void tickedRoleEntryChangesNothing_data();
    void tickedRoleEntryChangesNothing();
    void clientToServerAndBack_data();
    void clientToServerAndBack();
    void serverSwitchWithThePortTaken();
    void serverToClientDropsTheClients();
    void pageEnabledShowsBothAreas_data();
    void pageEnabledShowsBothAreas();
    void pageDisabledEndsPageMode();
    void viewEntryHidesItsAreaInPageMode_data();
    void viewEntryHidesItsAreaInPageMode();
    void clearEmptiesBothMemosInPageMode();
    void exitClosesAndSaves();

    void borderOptionsKeepOrRestore_data();
    void borderOptionsKeepOrRestore();
    void borderOptionsShowTheStoredWidth_data();
    void borderOptionsShowTheStoredWidth();
    void borderHandlersCheckTheirSender_data();
    void borderHandlersCheckTheirSender();

    void aboutShowsTheProgram_data();
    void aboutShowsTheProgram();
    void helpShowsTheFileItFinds_data();
    void helpShowsTheFileItFinds();
};

void MenuTest::tickedRoleEntryChangesNothing_data()
{
    QTest::addColumn<bool>("server");
    QTest::newRow("Client in the client role") << false;
    QTest::newRow("Server in the server role") << true;
}

void MenuTest::tickedRoleEntryChangesNothing()
{
    QFETCH(bool, server);
    QTemporaryDir folder;
    BoxRecorder boxes;
    // In the server case startServer has already switched the role, so the server entry is ticked
    // before it is triggered again.
    auto w = server ? startServer(folder.path())
                    : startChatWindow(ProgramKind::Switchable, folder.path());
    QAction *entry = server ? inside(w).MeServer() : inside(w).MeClient();
    // Every role switch ends by setting both status panels.
    inside(w).SetStatus(QStringLiteral("left"), QStringLiteral("right"));
    // Triggering the ticked entry again must not run a switch. The status texts, shown with a
    // leading space, stay as set, listening matches the role, and no box appears.
    entry->trigger();
    QCOMPARE(int(inside(w).serverMode()), server ? int(ServerRole) : int(ClientRole));
    QVERIFY(entry->isChecked());
    QCOMPARE(inside(w).StatusBar()->panelText(0), QStringLiteral(" left"));
    QCOMPARE(inside(w).StatusBar()->panelText(1), QStringLiteral(" right"));
    QCOMPARE(inside(w).ServSock()->active(), server);
    QVERIFY(boxes.boxes.isEmpty());
}

void MenuTest::clientToServerAndBack_data()
{
    QTest::addColumn<bool>("established");
    QTest::newRow("connected") << true;
    QTest::newRow("still connecting") << false;
}

void MenuTest::clientToServerAndBack()
{
    QFETCH(bool, established);
    QTemporaryDir folder;
    BoxRecorder boxes;
    // A listener that never accepts, its backlog filled, keeps a connect attempt waiting.
    auto holder = std::make_unique<RawListener>(ChatPort, "127.0.0.1", established ? 5 : 0);
    QVERIFY(holder->isListening());
    Clients fillers;
    // Only when not established: three connects occupy the zero backlog, so the window's own
    // attempt stays in progress.
    for (int i = 0; !established && i < 3; ++i) {
        fillers.push_back(std::make_unique<RawClient>("127.0.0.1"));
        QVERIFY(fillers.back()->startConnect(ChatPort));
    }
    if (!established)
        QTest::qWait(200); // the fillers' handshakes
    auto w = startChatWindow(ProgramKind::Switchable, folder.path());
    // The connect entry asks for an address, answered here with the loopback address and Return.
    ModalDriver::whenModal([](QWidget *dialog) {
        ModalDriver::typeText(dialog, QStringLiteral("127.0.0.1"));
        ModalDriver::pressKey(dialog, Qt::Key_Return);
    });
    inside(w).MeConnec()->trigger();
    std::unique_ptr<RawClient> server;
    // Established: accept the window's connection and wait until the status reports it. Otherwise
    // the status shows the search straight away.
    if (established) {
        server = holder->accept();
        QVERIFY(server);
        QTRY_COMPARE(inside(w).StatusBar()->panelText(1),
                     QStringLiteral(" Client is connected to server 127.0.0.1"));
    } else {
        QCOMPARE(inside(w).StatusBar()->panelText(1),
                 QStringLiteral(" Looking for server: 127.0.0.1"));
    }
    // In both cases the client socket counts as active, the connect button is held down and the
    // connect entry is disabled.
    QVERIFY(inside(w).ClieSock()->active());
    QVERIFY(inside(w).SpBuConnect()->down() && !inside(w).MeConnec()->isEnabled());
    // The window needs the port for its own listening; an accepted connection stays.
    holder.reset();
    fillers.clear();

    // Switching to server must close the accepted connection; waitForClose is checked only when
    // one exists.
    inside(w).MeServer()->trigger();
    QVERIFY(!server || server->waitForClose());
    QVERIFY(!inside(w).ClieSock()->active());
    QCOMPARE(int(inside(w).serverMode()), int(ServerRole));
    QVERIFY(inside(w).ServSock()->active());
    QVERIFY(inside(w).SpBuListen()->down());
    QCOMPARE(inside(w).StatusBar()->panelText(0), QStringLiteral(" Listening for Clients ..."));

    // Whatever the client role was doing before, it comes back disconnected.
    inside(w).MeClient()->trigger();
    QVERIFY(!inside(w).ServSock()->active());
    QVERIFY(!inside(w).SpBuConnect()->down());
    QVERIFY(inside(w).MeConnec()->isEnabled());
    QVERIFY(!inside(w).MeDiscon()->isEnabled());
    QVERIFY(boxes.boxes.isEmpty());
}

void MenuTest::serverSwitchWithThePortTaken()
{
    QTemporaryDir folder;
    BoxRecorder boxes;
    // A listener already on ChatPort makes the window's attempt to listen fail.
    RawListener holder(ChatPort);
    QVERIFY(holder.isListening());
    auto w = startChatWindow(ProgramKind::Switchable, folder.path());
    inside(w).MeServer()->trigger();
    // Exactly one error box appears, carrying the text the window reports for the failed bind.
    QCOMPARE(boxes.boxes.size(), 1);
    QCOMPARE(boxes.boxes[0].first, BoxKind::Error);
    QCOMPARE(boxes.boxes[0].second,
             QStringLiteral("Windows socket error: Address already in use (98), on API 'bind'"));
    // The role has changed all the same; only the listening failed.
    QCOMPARE(int(inside(w).serverMode()), int(ServerRole));
    QVERIFY(inside(w).MeServer()->isChecked());
    QVERIFY(!inside(w).ServSock()->active());
    QVERIFY(!inside(w).SpBuListen()->down());
    // The listen button stays up and the listen entry stays enabled.
    QVERIFY(inside(w).MeListen()->isEnabled());
}

void MenuTest::serverToClientDropsTheClients()
{
    QTemporaryDir folder;
    BoxRecorder boxes;
    auto w = startServer(folder.path());
    Clients clients;
    QVERIFY(connectClients(*w, clients, 2));
    // The server label's text is kept so the check after the switch can show that it is unchanged.
    const QString serverText = inside(w).LaServer()->text();
    QVERIFY(!serverText.isEmpty());

    // Switching to the client role closes each connected client, which every RawClient must
    // observe.
    inside(w).MeClient()->trigger();
    for (const auto &client : clients)
        QVERIFY(client->waitForClose());
    QCOMPARE(int(inside(w).serverMode()), int(ClientRole));
    QVERIFY(!inside(w).ServSock()->active());
    QVERIFY(!inside(w).SpBuConnect()->isHidden());
    QVERIFY(!inside(w).SpBuConnect()->down());
    QVERIFY(inside(w).MeConnec()->isEnabled());
    QVERIFY(!inside(w).MeDiscon()->isEnabled());
    // The former clients stay listed until the client role fills the list.
    QCOMPARE(listed(inside(w).LiBxClie()),
             (QStringList{QStringLiteral("127.000.000.002"), QStringLiteral("127.000.000.003")}));
    // The server label keeps its text after the switch as well.
    QCOMPARE(inside(w).LaServer()->text(), serverText);
    QVERIFY(boxes.boxes.isEmpty());
}

void MenuTest::pageEnabledShowsBothAreas_data()
{
    QTest::addColumn<int>("clients");
    QTest::newRow("no client") << 0;
    QTest::newRow("one client") << 1;
    QTest::newRow("two clients") << 2;
}

void MenuTest::pageEnabledShowsBothAreas()
{
    QFETCH(int, clients);
    QTemporaryDir folder;
    BoxRecorder boxes;
    auto w = startServer(folder.path());
    Clients peers;
    QVERIFY(connectClients(*w, peers, clients));
    // Before enabling, both areas are hidden and the Page-On entry is not visible.
    QVERIFY(inside(w).PaWritIn()->isHidden() && inside(w).PaReadIn()->isHidden());
    QVERIFY(!inside(w).MePageDo()->isVisible());

    // After enabling, both areas are shown with their placeholders hidden, and Page-On is visible.
    // Page-On is enabled only with exactly one client. Enabling alone neither requests nor starts
    // page mode.
    inside(w).MePageEn()->trigger();
    QVERIFY(inside(w).MePageEn()->isChecked());
    QVERIFY(!inside(w).PaWritIn()->isHidden() && inside(w).LaWritIn()->isHidden());
    QVERIFY(!inside(w).PaReadIn()->isHidden() && inside(w).LaReadIn()->isHidden());
    QVERIFY(inside(w).MePageDo()->isVisible());
    QCOMPARE(inside(w).MePageDo()->text(), QStringLiteral("&Page-On"));
    QCOMPARE(inside(w).MePageDo()->isEnabled(), clients == 1);
    QVERIFY(!inside(w).pageWanted());
    QVERIFY(!inside(w).pageActive());
}

void MenuTest::pageDisabledEndsPageMode()
{
    QTemporaryDir folder;
    BoxRecorder boxes;
    auto w = startServer(folder.path());
    // Ticking the write view entry first makes the two areas differ once page mode ends.
    inside(w).MeViWrit()->trigger();
    Clients clients;
    QVERIFY(connectClients(*w, clients, 1));
    QVERIFY(enterPageMode(*w, *clients[0]));

    // Unticking page enabling while page mode is active sends the client the off marker and ends
    // page mode. pageWanted stays true.
    inside(w).MePageEn()->trigger();
    QCOMPARE(readThrough(*clients[0], "#EchoOfOf"), QByteArray("#EchoOfOf"));
    QVERIFY(!inside(w).MePageEn()->isChecked());
    QVERIFY(!inside(w).pageActive());
    QVERIFY(inside(w).pageWanted());
    QVERIFY(!inside(w).MePageDo()->isVisible());
    // The title falls back to the plain server title.
    QCOMPARE(inside(w).LaTitl()->text(), QStringLiteral("Chat-Server"));
    // Each area follows its own view entry again: write ticked, read not.
    QVERIFY(!inside(w).PaWritIn()->isHidden() && inside(w).LaWritIn()->isHidden());
    QVERIFY(inside(w).PaReadIn()->isHidden() && !inside(w).LaReadIn()->isHidden());
    QVERIFY(boxes.boxes.isEmpty());
}

void MenuTest::viewEntryHidesItsAreaInPageMode_data()
{
    QTest::addColumn<bool>("writeArea");
    QTest::newRow("Write To Clients") << true;
    QTest::newRow("Read From Clients") << false;
}

void MenuTest::viewEntryHidesItsAreaInPageMode()
{
    QFETCH(bool, writeArea);
    QTemporaryDir folder;
    BoxRecorder boxes;
    auto w = startServer(folder.path());
    QAction *entry = writeArea ? inside(w).MeViWrit() : inside(w).MeViRead();
    // The static_cast gives both branches of the conditional the same pointer type.
    QWidget *area = writeArea ? static_cast<QWidget *>(inside(w).PaWritIn()) : inside(w).PaReadIn();
    QWidget *placeholder = writeArea ? inside(w).LaWritIn() : inside(w).LaReadIn();
    QWidget *otherArea =
        writeArea ? static_cast<QWidget *>(inside(w).PaReadIn()) : inside(w).PaWritIn();
    Clients clients;
    QVERIFY(connectClients(*w, clients, 1));
    QVERIFY(enterPageMode(*w, *clients[0]));
    // Both view entries start unticked in server mode, so the first trigger ticks this one and the
    // area stays shown.
    entry->trigger();
    QVERIFY(entry->isChecked() && !area->isHidden());

    // The second trigger unticks the entry. Page mode stays active, this area is hidden behind its
    // placeholder, and the other area is unaffected.
    entry->trigger();
    QVERIFY(!entry->isChecked());
    QVERIFY(inside(w).pageActive());
    QVERIFY(area->isHidden() && !placeholder->isHidden());
    QVERIFY(!otherArea->isHidden());

    // SetPageMode(true) shows the area again even though its entry is unticked.
    inside(w).SetPageMode(true);
    QVERIFY(inside(w).pageActive());
    QVERIFY(!area->isHidden() && placeholder->isHidden());
}

void MenuTest::clearEmptiesBothMemosInPageMode()
{
    QTemporaryDir folder;
    BoxRecorder boxes;
    auto w = startServer(folder.path());
    Clients clients;
    QVERIFY(connectClients(*w, clients, 1));
    RawClient &client = *clients[0];
    QVERIFY(enterPageMode(*w, client));
    // Typing "ab" into the write memo reaches the client, which receives "aab" up to the end of
    // that text.
    QTest::keyClicks(inside(w).MoWrit(), QStringLiteral("ab"));
    QCOMPARE(readThrough(client, "ab"), QByteArray("aab"));
    // Bytes the client sends appear in the read memo.
    QVERIFY(client.send("page"));
    QTRY_COMPARE(inside(w).MoRead()->toPlainText(), QStringLiteral("page"));

    // Clear empties both memos while page mode stays on.
    inside(w).MeClear()->trigger();
    QVERIFY(inside(w).MoWrit()->toPlainText().isEmpty());
    QVERIFY(inside(w).MoRead()->toPlainText().isEmpty());
    // An empty page is not sent: the next bytes the client sees are the off marker.
    inside(w).MePageDo()->trigger();
    QCOMPARE(readThrough(client, "#EchoOfOf"), QByteArray("#EchoOfOf"));
    // No box is raised along the way.
    QVERIFY(boxes.boxes.isEmpty());
}

void MenuTest::exitClosesAndSaves()
{
    QTemporaryDir folder;
    auto w = startChatWindow(ProgramKind::Switchable, folder.path());
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    // Toggling the port view sets the client's ShowPorts to 1, which the saved file must then
    // contain.
    inside(w).MeViPort()->trigger();
    inside(w).MeExit()->trigger();
    QVERIFY(!w->isVisible());
    // The settings file is read only after the window has been destroyed.
    w.reset();
    // Chat.ini is expected in the folder given to startChatWindow, with CRLF line ends as the
    // searched text shows.
    QFile ini(folder.filePath(QStringLiteral("Chat.ini")));
    QVERIFY(ini.open(QIODevice::ReadOnly));
    // The client's entries come first and end with ShowPorts.
    QVERIFY(ini.readAll().contains("ShowPorts=1\r\n[Server]"));
}

void MenuTest::borderOptionsKeepOrRestore_data()
{
    // Each row gives the role, whether the colour picker is confirmed, the keys or clicks that end
    // the dialog, and whether the changes are kept.
    QTest::addColumn<bool>("server");
    QTest::addColumn<bool>("pickerConfirmed");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<bool>("kept");
    // The steps start with the focus in the spin edit, where the new width was typed.
    QTest::newRow("OK clicked") << false << true << "click:OK" << true;
    QTest::newRow("Enter") << false << true << "Return" << true;
    QTest::newRow("Cancel clicked") << false << true << "click:Cancel" << false;
    QTest::newRow("Esc") << false << true << "Esc" << false;
    QTest::newRow("close box") << false << true << "close" << false;
    // Shift+Return does not confirm the dialog; it restores the old values like Esc.
    QTest::newRow("Shift+Enter") << false << true << "Shift+Return" << false;
    // With the picker cancelled, the chosen colour is the old one, so OK keeps only the new width.
    QTest::newRow("colour picker cancelled") << false << false << "click:OK" << true;
    QTest::newRow("server role, OK") << true << true << "click:OK" << true;
    QTest::newRow("server role, Esc") << true << true << "Esc" << false;
}

void MenuTest::borderOptionsKeepOrRestore()
{
    QFETCH(bool, server);
    QFETCH(bool, pickerConfirmed);
    QFETCH(QString, steps);
    QFETCH(bool, kept);
    QTemporaryDir folder;
    BoxRecorder boxes;
    auto w = server ? startServer(folder.path())
                    : startChatWindow(ProgramKind::Switchable, folder.path());
    const int role = server ? ServerRole : ClientRole;
    const int other = 1 - role;
    // Both roles' colours are recorded so the role not being edited can be shown untouched
    // afterwards.
    const TColor oldColor = RoleSettings().BorderColor[role];
    const TColor otherColor = RoleSettings().BorderColor[other];
    const TColor chosen = pickerConfirmed ? TColor(0x030201) : oldColor;
    // Every row starts from the default width 4, which is restored on cancel.
    QCOMPARE(RoleSettings().BorderWidth[role], 4);

    QWidget *owner = nullptr;
    TColor panelWhileOpen = 0;
    QColor shownWhileOpen;
    int leftWhileOpen = -1;
    // Inside the dialog: Tab twice and type 9, click the colour panel to open the picker, and
    // record what the panel and window show. The dialog is then ended with the row's steps.
    ModalDriver::whenModal([&](QWidget *dialog) {
        auto *form = qobject_cast<TFoEinst *>(dialog);
        if (!form) {
            dialog->close();
            return;
        }
        owner = form->parentWidget();
        ModalDriver::perform(form, QStringLiteral("Tab Tab 9"));
        // The picker's answer must be registered before the click, because the click on the colour
        // panel opens the picker.
        answerColorPicker(pickerConfirmed);
        QTest::mouseClick(form->PaColor, Qt::LeftButton, {}, QPoint(10, 10));
        panelWhileOpen = form->PaColor->color();
        shownWhileOpen = shownBorder(*w);
        leftWhileOpen = inside(w).PaClieOu()->x();
        ModalDriver::perform(form, steps);
    });
    inside(w).MeEinst()->trigger();
    QCOMPARE(owner, w.get());
    QCOMPARE(panelWhileOpen, chosen);
    QCOMPARE(shownWhileOpen, colorFromTColor(chosen));
    // While the dialog is open, the window already shows the chosen colour and the new width 9.
    QCOMPARE(leftWhileOpen, 9);

    // Kept rows end with the chosen colour and width 9; the others end with the old colour and 4.
    // For example, Esc leaves oldColor and 4.
    const TColor color = kept ? chosen : oldColor;
    const int width = kept ? 9 : 4;
    QCOMPARE(RoleSettings().BorderColor[role], color);
    QCOMPARE(RoleSettings().BorderWidth[role], width);
    QCOMPARE(shownBorder(*w), colorFromTColor(color));
    // The title label's text colour follows the border colour too.
    QCOMPARE(inside(w).LaTitl()->palette().color(QPalette::WindowText), colorFromTColor(color));
    QCOMPARE(inside(w).PaClieOu()->x(), width);
    QCOMPARE(RoleSettings().BorderColor[other], otherColor);
    QCOMPARE(RoleSettings().BorderWidth[other], 4);
    // No modal dialog is left open once the trigger returns.
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(boxes.boxes.isEmpty());
}

void MenuTest::borderOptionsShowTheStoredWidth_data()
{
    // Columns: the width stored before opening, the spin edit's text, the stored width and panel
    // position while open, the closing steps, and the stored width and position afterwards.
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("widthWhileOpen");
    QTest::addColumn<int>("leftWhileOpen");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<int>("widthAfter");
    QTest::addColumn<int>("leftAfter");
    // The window is laid out with width 4 when the stored width is set, so a layout that
    // nothing redoes keeps showing 4.
    QTest::newRow("in range") << 7 << "7" << 7 << 7 << "click:OK" << 7 << 7;
    // 25 is shown as 20 and stored as 20 while open, and the layout follows. Cancel restores 25
    // and lays out with it.
    QTest::newRow("above the range, OK") << 25 << "20" << 20 << 20 << "click:OK" << 20 << 20;
    QTest::newRow("above the range, Cancel")
        << 25 << "20" << 20 << 20 << "click:Cancel" << 25 << 25;
    // 0 is shown and stored as it is, but opening lays nothing out, so the panel stays at 4 both
    // while open and after OK.
    QTest::newRow("zero changes nothing at opening") << 0 << "0" << 0 << 4 << "click:OK" << 0 << 4;
}

void MenuTest::borderOptionsShowTheStoredWidth()
{
    QFETCH(int, stored);
    QFETCH(QString, shown);
    QFETCH(int, widthWhileOpen);
    QFETCH(int, leftWhileOpen);
    QFETCH(QString, steps);
    QFETCH(int, widthAfter);
    QFETCH(int, leftAfter);
    QTemporaryDir folder;
    BoxRecorder boxes;
    auto w = startChatWindow(ProgramKind::ClientOnly, folder.path());
    // The window's first layout uses the default width 4.
    QCOMPARE(inside(w).PaClieOu()->x(), 4);
    // The stored width changes here without any layout pass.
    RoleSettings().BorderWidth[ClientRole] = stored;

    QString text;
    int width = -1;
    int left = -1;
    // Reads the spin edit only when the dialog is the options form, records the stored width and
    // panel position while open, then runs the steps.
    ModalDriver::whenModal([&](QWidget *dialog) {
        if (auto *form = qobject_cast<TFoEinst *>(dialog))
            text = form->SpWidth->text();
        width = RoleSettings().BorderWidth[ClientRole];
        left = inside(w).PaClieOu()->x();
        ModalDriver::perform(dialog, steps);
    });
    inside(w).MeEinst()->trigger();
    QCOMPARE(text, shown);
    QCOMPARE(width, widthWhileOpen);
    QCOMPARE(left, leftWhileOpen);
    QCOMPARE(RoleSettings().BorderWidth[ClientRole], widthAfter);
    QCOMPARE(inside(w).PaClieOu()->x(), leftAfter);
    QVERIFY(boxes.boxes.isEmpty());
}

void MenuTest::borderHandlersCheckTheirSender_data()
{
    QTest::addColumn<bool>("colourHandler");
    QTest::addColumn<bool>("senderIsPanel");
    QTest::newRow("colour from a spin edit") << true << false;
    QTest::newRow("colour from a panel outside the dialog") << true << true;
    QTest::newRow("width from a colour panel") << false << true;
}

void MenuTest::borderHandlersCheckTheirSender()
{
    QFETCH(bool, colourHandler);
    QFETCH(bool, senderIsPanel);
    QTemporaryDir folder;
    BoxRecorder boxes;
    auto w = startChatWindow(ProgramKind::ClientOnly, folder.path());
    // holder is the Qt parent of both widgets and deletes them when it goes out of scope.
    QWidget holder;
    auto *panel = new ColorPanel(&holder);
    auto *spin = new SpinEdit(&holder);
    spin->setValue(9);
    // The static_cast gives both branches of the conditional the same pointer type.
    QObject *sender = senderIsPanel ? static_cast<QObject *>(panel) : spin;

    runHandler([&] {
        if (colourHandler)
            inside(w).BorderColorClick(sender);
        else
            inside(w).BorderWidthChange(sender);
    });
    // Each wrong sender raises one error box with this text and leaves the client's width at 4 and
    // colour at 0.
    QCOMPARE(boxes.boxes.size(), 1);
    QCOMPARE(boxes.boxes[0].first, BoxKind::Error);
    QCOMPARE(boxes.boxes[0].second, QStringLiteral("Invalid class typecast."));
    QCOMPARE(RoleSettings().BorderWidth[ClientRole], 4);
    QCOMPARE(RoleSettings().BorderColor[ClientRole], TColor(0));
}

void MenuTest::aboutShowsTheProgram_data()
{
    QTest::addColumn<ProgramKind>("kind");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("comment");
    // The program name is passed to startChatWindow, and each kind has its own German comment
    // text.
    QTest::newRow("client only") << ProgramKind::ClientOnly << "Ombrelin"
                                 << QStringLiteral("\"Ombrelin.exe\" ist ein Chat-Client\n"
                                                   "f\u00FCr den Chat-Server \"Tarquand.exe\".\n"
                                                   "(Zum Einsatz im Informatikunterricht)");
    QTest::newRow("server only") << ProgramKind::ServerOnly << "Tarquand"
                                 << QStringLiteral("\"Tarquand.exe\" ist der Chat-Server\n"
                                                   "f\u00FCr die Chat-Clienten \"Ombrelin.exe\".\n"
                                                   "(Zum Einsatz im Informatikunterricht)");
    QTest::newRow("switchable") << ProgramKind::Switchable << "FENDRAKE.EXE"
                                << QStringLiteral("\"Fendrake.exe\" ist als Chat-Client\n"
                                                  "und als Chat-Server umschaltbar.\n"
                                                  "(Zum Einsatz im Informatikunterricht)");
}

void MenuTest::aboutShowsTheProgram()
{
    QFETCH(ProgramKind, kind);
    QFETCH(QString, program);
    QFETCH(QString, comment);
    QTemporaryDir folder;
    BoxRecorder boxes;
    auto w = startChatWindow(kind, folder.path(), program);

    QString shownProgram;
    QString shownComment;
    QWidget *owner = nullptr;
    bool closedByEnter = false;
    // Reads the labels and the parent when the dialog is the about box, then presses Return. If
    // the dialog is still visible, it is closed so the test cannot hang, and closedByEnter records
    // the failure.
    ModalDriver::whenModal([&](QWidget *dialog) {
        if (auto *box = qobject_cast<TAboutBox *>(dialog)) {
            shownProgram = box->LaProg->text();
            shownComment = box->LaComm->text();
            owner = box->parentWidget();
        }
        ModalDriver::pressKey(dialog, Qt::Key_Return);
        closedByEnter = !dialog->isVisible();
        if (!closedByEnter)
            dialog->close();
    });
    inside(w).MeAbout()->trigger();
    // The program label shows the window title, which must not be empty.
    QCOMPARE(shownProgram, w->windowTitle());
    QVERIFY(!shownProgram.isEmpty());
    QCOMPARE(shownComment, comment);
    QCOMPARE(owner, w.get());
    QVERIFY(closedByEnter);
}

void MenuTest::helpShowsTheFileItFinds_data()
{
    QTest::addColumn<bool>("inCurrentDirectory");
    QTest::addColumn<bool>("besideTheProgram");
    QTest::addColumn<QString>("memo");
    QTest::newRow("current directory first") << true << true << "Chat help\nline two";
    QTest::newRow("beside the program") << false << true << "beside the program";
    QTest::newRow("nowhere") << false << false << "Memo1";
}

void MenuTest::helpShowsTheFileItFinds()
{
    QFETCH(bool, inCurrentDirectory);
    QFETCH(bool, besideTheProgram);
    QFETCH(QString, memo);
    // An error box is expected only when neither location holds the help file.
    const bool fileThere = inCurrentDirectory || besideTheProgram;
    QTemporaryDir folder;
    // folder is the window's own folder, taken here as beside the program, and current becomes the
    // working directory.
    QTemporaryDir current;
    const QString startDirectory = QDir::currentPath();
    // The guard restores the starting directory even when a failed check returns early.
    const auto restore = qScopeGuard([&] { QDir::setCurrent(startDirectory); });
    QVERIFY(QDir::setCurrent(current.path()));
    // Succeeds only when the whole content is written.
    auto writeHelp = [](const QString &path, const QByteArray &bytes) {
        QFile file(path + QStringLiteral("/ChatHelp.txt"));
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    if (besideTheProgram)
        QVERIFY(writeHelp(folder.path(), "beside the program"));
    if (inCurrentDirectory)
        QVERIFY(writeHelp(current.path(), "Chat help\r\nline two"));
    BoxRecorder boxes;
    auto w = startChatWindow(ProgramKind::Switchable, folder.path());
    setBoxesAnswerThemselves(false);

    QString boxText;
    QString boxCaption;
    QString shownMemo;
    QWidget *owner = nullptr;
    const auto onHelp = [&](QWidget *dialog) {
        if (auto *help = qobject_cast<TDlgHelp *>(dialog)) {
            shownMemo = help->Memo1->toPlainText();
            owner = help->parentWidget();
        }
        dialog->close();
    };
    // With a file present, only the help dialog opens. Without one, an error box comes first; its
    // callback registers onHelp for the help dialog that follows, then presses Return, or closes
    // the box when no text was found.
    if (fileThere) {
        ModalDriver::whenModal(onHelp);
    } else {
        ModalDriver::whenModal([&](QWidget *box) {
            boxText = ModalDriver::messageBoxText(box);
            boxCaption = box->windowTitle();
            ModalDriver::whenModal(onHelp);
            if (boxText.isEmpty())
                box->close();
            else
                ModalDriver::pressKey(box, Qt::Key_Return);
        });
    }
    inside(w).MeHelp1()->trigger();
    // The current directory's file wins over the one beside the program; with neither, the memo
    // keeps its default text.
    QCOMPARE(shownMemo, memo);
    QCOMPARE(owner, w.get());
    // One error box appears only when no file exists, and its caption is the window title.
    QCOMPARE(boxes.boxes.size(), fileThere ? 0 : 1);
    if (!fileThere) {
        QCOMPARE(boxes.boxes[0].first, BoxKind::Error);
        QCOMPARE(boxText, QStringLiteral("Cannot open file ChatHelp.txt."));
        QCOMPARE(boxCaption, w->windowTitle());
    }
}

QTEST_MAIN(MenuTest)
#include "tst_menu.moc"
