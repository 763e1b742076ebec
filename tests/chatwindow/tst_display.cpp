// SPDX-License-Identifier: GPL-3.0-or-later
// The windows on a real X display with a window manager: client area, outer sizes, dialogs.

// What only a window manager's frame shows (Xvfb with openbox): the client area below the
// menu bar after every action that lays out, outer sizes stored, restored and kept, usable
// dialogs, one error box at a time under a connect storm, the client list's menu opened by a
// real right click and from the keyboard. scripts/test.sh starts the display and names it in
// CHAT_TEST_DISPLAY.

#include "tests/support/chatwindow/ChatWindowAccess.h"
#include "tests/support/chatwindow/ChatWindowFixture.h"
#include "tests/support/chatwindow/LayoutChecks.h"
#include "tests/support/chatwindow/NetFixture.h"
#include "tests/support/plain/TestFiles.h"
#include "tests/support/widgets/ModalDriver.h"

#include "dialogs/BorderOptionsDialog.h"
#include "dialogs/ChatHelp.h"
#include "dialogs/LessonTranscriptsDialog.h"
#include "net/ServerSocket.h"
#include "res/ChatAni.h"
#include "settings/RoleSettings.h"
#include "widgets/MessageBoxes.h"
#include "widgets/Panel.h"
#include "widgets/PanelStatusBar.h"
#include "widgets/SpinEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <QToolTip>
#include <QTreeWidget>
#include <QWindow>
#include <arpa/inet.h>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <tuple>
#include <unistd.h>

namespace {
// The exit code by which CTest counts the test as skipped.
constexpr int SkippedExitCode = 77;
// The window manager frames a window a moment after it is shown.
constexpr int FrameWaitMs = 10000;
// A dialog opened by another one waits behind the other's checks.
constexpr int NestedDialogWaitMs = 60000;

bool framed(const QWidget *window)
{
    return window->windowHandle() && !window->windowHandle()->frameMargins().isNull();
}

// Shows the window and waits until the window manager has framed it.
bool showFramed(QWidget *window)
{
    window->show();
    return QTest::qWaitForWindowExposed(window, FrameWaitMs) &&
           QTest::qWaitFor([window] { return framed(window); }, FrameWaitMs);
}

// How much the frame adds to the window's size, as the window manager has set it.
QSize frameExtent(const QWidget *window)
{
    const QMargins frame = window->windowHandle()->frameMargins();
    return QSize(frame.left() + frame.right(), frame.top() + frame.bottom());
}

QSize storedSize(const TFoChat &w)
{
    return QSize(RoleSettings().WindowWidth[inside(w).serverMode()],
                 RoleSettings().WindowHeight[inside(w).serverMode()]);
}

// Closes a dialog when the scope ends, so that a failed check never leaves a modal loop open.
struct ClosesAtEnd
{
    QPointer<QWidget> dialog;
    ~ClosesAtEnd()
    {
        if (dialog && dialog->isVisible())
            dialog->close();
    }
};

// Every visible control inside the client area below the menu bar, and the outer size, the
// frame included, as stored for the role.
#define CHECK_WINDOW(window)                                                                       \
    do {                                                                                           \
        VERIFY_CONTROLS_INSIDE(window);                                                            \
        QTRY_COMPARE((window).frameGeometry().size(), storedSize(window));                         \
    } while (false)

// Once the window manager has framed a modal dialog, minimises it as its title bar would, and
// checks that the dialog and the main window behind it both come back.
#define CHECK_COMES_BACK_FROM_MINIMISING(dialog, mainWindow)                                       \
    do {                                                                                           \
        QTRY_VERIFY(framed(dialog));                                                               \
        (dialog)->showMinimized();                                                                 \
        QTRY_VERIFY((dialog)->isVisible() && !(dialog)->isMinimized());                            \
        QTRY_VERIFY(!(mainWindow)->isMinimized() && (mainWindow)->windowHandle()->isExposed());    \
    } while (false)

#define CHECK_CLOSE_BOX_ONLY(dialog)                                                               \
    do {                                                                                           \
        const Qt::WindowFlags flags = (dialog)->windowFlags();                                     \
        QCOMPARE((dialog)->windowType(), Qt::Dialog);                                              \
        QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));                                        \
        QVERIFY(!flags.testAnyFlags(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)); \
    } while (false)

// A dialog of fixed size with a close box only.
#define CHECK_FIXED_DIALOG(dialog)                                                                 \
    do {                                                                                           \
        CHECK_CLOSE_BOX_ONLY(dialog);                                                              \
        QCOMPARE((dialog)->minimumSize(), (dialog)->maximumSize());                                \
    } while (false)

// A student's loop of connect, wait for the server's first bytes, close: every other cycle
// with a reset, so the server's sends to the leaver fail. Runs on a thread of its own, so that
// it goes on while the server's window sits in a modal box. Counts the cycles that connected
// and those that got bytes; the wait for bytes is bounded only so that a dead server ends it.
struct StormFigures
{
    int connected = 0;
    int served = 0;
};
StormFigures connectAndCloseLoop(int cycles, const std::atomic<bool> &stop)
{
    StormFigures figures;
    for (int cycle = 0; cycle < cycles && !stop; ++cycle) {
        const int descriptor = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (descriptor < 0)
            break;
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(0x7F000200u + 1 + cycle % 250); // 127.0.2.1 ... 250
        sockaddr_in server{};
        server.sin_family = AF_INET;
        server.sin_port = htons(1024);
        server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(descriptor, reinterpret_cast<sockaddr *>(&local), sizeof local) == 0 &&
            ::connect(descriptor, reinterpret_cast<sockaddr *>(&server), sizeof server) == 0) {
            ++figures.connected;
            pollfd reading{descriptor, POLLIN, 0};
            char first[64];
            if (::poll(&reading, 1, 60000) == 1 && ::recv(descriptor, first, sizeof first, 0) > 0)
                ++figures.served;
            if (cycle % 2 == 1) {
                const linger abortive{1, 0};
                ::setsockopt(descriptor, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
            }
        }
        ::close(descriptor);
    }
    return figures;
}

// Whether the window asks for attention as the window manager sees it: the urgency hint of its
// WM_HINTS or the demands-attention state; xprop reads both from the X server.
bool asksForAttention(const QWidget *window)
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"),
                {QStringLiteral("-id"), QString::number(window->winId()),
                 QStringLiteral("WM_HINTS"), QStringLiteral("_NET_WM_STATE")});
    if (!xprop.waitForFinished(FrameWaitMs) || xprop.exitCode() != 0)
        qFatal("xprop could not read the window's properties");
    const QByteArray properties = xprop.readAllStandardOutput();
    return properties.contains("_NET_WM_STATE_DEMANDS_ATTENTION") ||
           properties.toLower().contains("urgency");
}

// Brings the window to the front, as a click on it does.
bool activate(QWidget *window)
{
    window->activateWindow();
    return QTest::qWaitForWindowActive(window, FrameWaitMs);
}

// Counts the message boxes on the screen as they are shown and hidden, also inside a box's
// own event loop, and keeps the most that were open at once.
class BoxCounter : public QObject
{
public:
    BoxCounter() { QApplication::instance()->installEventFilter(this); }
    int open = 0;
    int most = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (qobject_cast<QMessageBox *>(watched) && !event->spontaneous()) {
            if (event->type() == QEvent::Show)
                most = std::max(most, ++open);
            else if (event->type() == QEvent::Hide)
                --open;
        }
        return false;
    }
};
// What the client list's menu showed when it opened.
struct MenuSeen
{
    bool opened = false;
    QStringList captions;
    bool muteChecked = false;
    bool lineEnabled = false;
    bool disconnectEnabled = false;
};

// Once the client list's menu is open, notes what it shows and presses key on it (an entry's
// underlined letter). The menu runs its own loop, so this is scheduled before it opens.
void whenMenuOpens(MenuSeen &seen, int key)
{
    auto *timer = new QTimer;
    auto waited = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, waited, &seen, key] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu && ++*waited < 500)
            return;
        timer->deleteLater();
        if (!menu)
            return;
        seen.opened = true;
        for (QAction *entry : menu->actions()) {
            seen.captions.append(entry->isSeparator() ? QStringLiteral("-") : entry->text());
            if (entry->text() == QLatin1String("&Mute"))
                seen.muteChecked = entry->isChecked();
            if (entry->text() == QLatin1String("Send &Line to this Client"))
                seen.lineEnabled = entry->isEnabled();
            if (entry->text() == QLatin1String("&Disconnect"))
                seen.disconnectEnabled = entry->isEnabled();
        }
        QTest::keyClick(menu, Qt::Key(key));
    });
    timer->start(20);
}

// Right-clicks the list's row as the mouse does, through the X server.
bool rightClickRow(QListWidget *list, int row)
{
    const QRect place = list->visualItemRect(list->item(row));
    const QPoint at = list->viewport()->mapToGlobal(place.center());
    return QProcess::execute(QStringLiteral("xdotool"),
                             {QStringLiteral("mousemove"), QStringLiteral("--sync"),
                              QString::number(at.x()), QString::number(at.y()),
                              QStringLiteral("click"), QStringLiteral("3")}) == 0;
}

// A listening server window on the display with two raw clients, from 127.0.0.2 and 127.0.0.3,
// in its list; every box it would show is recorded.
struct ServerWithTwoClients
{
    QTemporaryDir folder;
    BoxRecorder boxes;
    std::unique_ptr<TFoChat> server;
    std::unique_ptr<RawClient> a;
    std::unique_ptr<RawClient> b;
    QListWidget *list = nullptr;

    // False when the window did not show, listen or list both clients.
    bool start()
    {
        server = startChatWindow(ProgramKind::ServerOnly, folder.path(), "Tarquand");
        if (!showFramed(server.get()) ||
            !QTest::qWaitFor([this] { return inside(*server).ServSock()->active(); }))
            return false;
        a = connectRawClient("127.0.0.2");
        b = connectRawClient("127.0.0.3");
        list = inside(*server).LiBxClie();
        return a && b && QTest::qWaitFor([this] { return list->count() == 2; });
    }
};

// Points XDG_DATA_HOME at a folder of the test's own while it lives.
struct DataHome
{
    DataHome() : previous(qgetenv("XDG_DATA_HOME"))
    {
        qputenv("XDG_DATA_HOME", home.path().toUtf8());
    }
    ~DataHome() { qputenv("XDG_DATA_HOME", previous); }
    QString lessons() const { return home.filePath(QStringLiteral("lanchat/lessons")); }
    QTemporaryDir home;
    QByteArray previous;
};

// Where the screenshots for docs/ go when CHAT_SCREENSHOT_FOLDER names a folder: the part of
// the screen that rect covers, the window manager's frames included, taken from the X server.
void screenshot(const QRect &rect, const QString &name)
{
    const QString folder = qEnvironmentVariable("CHAT_SCREENSHOT_FOLDER");
    if (folder.isEmpty())
        return;
    const QString crop = QStringLiteral("%1x%2+%3+%4")
                             .arg(rect.width())
                             .arg(rect.height())
                             .arg(rect.x())
                             .arg(rect.y());
    if (QProcess::execute(QStringLiteral("import"),
                          {QStringLiteral("-window"), QStringLiteral("root"),
                           QStringLiteral("-crop"), crop, QStringLiteral("+repage"),
                           QDir(folder).filePath(name)}) != 0)
        qFatal("import could not take the screenshot %s", qPrintable(name));
}

const QByteArray MutedLine = "S 127.000.000.001: You are muted: your lines reach only the teacher.";
const QByteArray UnmutedLine = "S 127.000.000.001: You may write to the class again.";
} // namespace

class DisplayTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { ChatAniEnd(); }

    void firstStartIsTheOuterSize();
    void roleSwitchKeepsEachRolesSize();
    void closedSizeOpensAgain();
    void menuCommandsKeepTheClientArea();
    void borderOptionsEveryWayOfClosing_data();
    void borderOptionsEveryWayOfClosing();
    void dialogsHaveACloseBoxOnlyAndStay();
    void helpDialogKeepsItsButtonsInTheStrip();
    void connectAndPageMode();
    void badInputKeepsTheWindowUsable_data();
    void badInputKeepsTheWindowUsable();
    void connectAndCloseStormLeavesOneBox();
    void aRunWithoutResizeKeepsTheStoredSize();
    void clientListShowsEveryDigit_data();
    void clientListShowsEveryDigit();
    void commandThatShowsTheWriteAreaGivesItTheFocus_data();
    void commandThatShowsTheWriteAreaGivesItTheFocus();
    void f6MovesBetweenTheAreas();
    void altCOpensTheColourDialog();
    void messageBoxShowsItsCaption();
    void windowBehindAsksForAttentionForLines();
    void clientListMenuMutesAndUnmutes();
    void clientListMenuDisconnectsAndLineToOne();
    void clientListMenuMutesAllWithANewcomer();
    void addressBoxShowsTheBrowsersPage();
    void lessonTranscriptsWindowBesideTheLesson();
    void everyScriptShowsItsCharacters();
};

void DisplayTest::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    ChatAniStart();
}

void DisplayTest::firstStartIsTheOuterSize()
{
    StartedWindow started(ProgramKind::Switchable, QStringLiteral("Fendrake"));
    TFoChat &w = *started.window;
    QVERIFY(showFramed(&w));
    QTRY_COMPARE(w.frameGeometry().size(), QSize(600, 450));
    CHECK_WINDOW(w);
    QTRY_COMPARE(w.frameGeometry().topLeft(), QPoint(423, 313));
    // The first tab stop has the focus.
    QTRY_COMPARE(QApplication::focusWidget(), inside(w).CoBxIPs());
}

void DisplayTest::roleSwitchKeepsEachRolesSize()
{
    QTemporaryDir folder;
    writeBytes(folder.path() + QStringLiteral("/Chat.ini"),
               "[Server]\r\nWindowWidth=700\r\nWindowHeight=520\r\n");
    BoxRecorder boxes;
    auto w = startChatWindow(ProgramKind::Switchable, folder.path());
    QVERIFY(showFramed(w.get()));
    CHECK_WINDOW(*w);
    QCOMPARE(w->frameGeometry().size(), QSize(600, 450));
    for (int round = 0; round < 2; ++round) {
        clickMenu(inside(w).MeServer());
        QVERIFY(inside(w).ServSock()->active());
        CHECK_WINDOW(*w);
        QCOMPARE(w->frameGeometry().size(), QSize(700, 520));
        clickMenu(inside(w).MeClient());
        CHECK_WINDOW(*w);
        QCOMPARE(w->frameGeometry().size(), QSize(600, 450));
    }
    QCOMPARE(RoleSettings().WindowWidth[ServerRole], 700);
    QCOMPARE(RoleSettings().WindowHeight[ServerRole], 520);
    QCOMPARE(RoleSettings().WindowWidth[ClientRole], 600);
    QCOMPARE(RoleSettings().WindowHeight[ClientRole], 450);
}

void DisplayTest::closedSizeOpensAgain()
{
    QTemporaryDir folder;
    auto w = startChatWindow(ProgramKind::ClientOnly, folder.path());
    QVERIFY(showFramed(w.get()));
    w->resize(QSize(702, 525) - frameExtent(w.get()));
    QTRY_COMPARE(storedSize(*w), QSize(702, 525));
    CHECK_WINDOW(*w);
    w.reset();

    w = startChatWindow(ProgramKind::ClientOnly, folder.path());
    QVERIFY(showFramed(w.get()));
    QTRY_COMPARE(w->frameGeometry().size(), QSize(702, 525));
    CHECK_WINDOW(*w);
}

void DisplayTest::menuCommandsKeepTheClientArea()
{
    StartedWindow started(ProgramKind::Switchable, QStringLiteral("Fendrake"));
    TFoChat &w = *started.window;
    QVERIFY(showFramed(&w));
    CHECK_WINDOW(w);
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // Show IP-Ports through the menu as a person opens it: Alt+V, then S.
    for (bool ticked : {true, false}) {
        QTest::keyClick(&w, Qt::Key_V, Qt::AltModifier);
        QTRY_VERIFY(QApplication::activePopupWidget() == inside(w).MeView());
        QTest::keyClick(inside(w).MeView(), Qt::Key_S);
        QTRY_VERIFY(!QApplication::activePopupWidget());
        QCOMPARE(inside(w).MeViPort()->isChecked(), ticked);
        CHECK_WINDOW(w);
    }
    clickMenu(inside(w).MeServer());
    CHECK_WINDOW(w);
    for (QAction *entry :
         {inside(w).MeViWrit(), inside(w).MeViRead(), inside(w).MeViPort(), inside(w).MePageEn(),
          inside(w).MeClear(), inside(w).MeViPort(), inside(w).MeViWrit(), inside(w).MePageEn(),
          inside(w).MeShutDn(), inside(w).MeListen()}) {
        clickMenu(entry);
        CHECK_WINDOW(w);
    }
    clickMenu(inside(w).MeClient());
    CHECK_WINDOW(w);
}

void DisplayTest::borderOptionsEveryWayOfClosing_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<bool>("kept");
    QTest::newRow("OK clicked") << "click:OK" << true;
    QTest::newRow("Enter") << "Return" << true;
    QTest::newRow("Cancel clicked") << "click:Cancel" << false;
    QTest::newRow("Esc") << "Esc" << false;
    QTest::newRow("close box") << "close" << false;
    QTest::newRow("Shift+Enter") << "Shift+Return" << false;
}

void DisplayTest::borderOptionsEveryWayOfClosing()
{
    QFETCH(QString, steps);
    QFETCH(bool, kept);
    StartedWindow started(ProgramKind::Switchable, QStringLiteral("Fendrake"));
    TFoChat &w = *started.window;
    // A width other than the dialog's starting 0: opening the dialog lays out at once.
    RoleSettings().BorderWidth[ClientRole] = 9;
    QVERIFY(showFramed(&w));
    ModalDriver::whenModal([&](QWidget *dialog) {
        ClosesAtEnd closer{dialog};
        auto *form = qobject_cast<TFoEinst *>(dialog);
        QVERIFY(form);
        CHECK_WINDOW(w);
        QTRY_VERIFY(framed(form));
        // Centred on the main window, frames included.
        QTRY_VERIFY(
            (form->frameGeometry().center() - w.frameGeometry().center()).manhattanLength() <= 2);
        for (int width : {0, 20, 7}) {
            form->SpWidth->setValue(width);
            QCOMPARE(RoleSettings().BorderWidth[ClientRole], width);
            CHECK_WINDOW(w);
        }
        ModalDriver::perform(dialog, steps);
    });
    clickMenu(inside(w).MeEinst());
    QCOMPARE(RoleSettings().BorderWidth[ClientRole], kept ? 7 : 9);
    CHECK_WINDOW(w);
}

void DisplayTest::dialogsHaveACloseBoxOnlyAndStay()
{
    QTemporaryDir workFolder;
    const QString startFolder = QDir::currentPath();
    QVERIFY(QDir::setCurrent(workFolder.path())); // no ChatHelp.txt: the error box shows
    StartedWindow started(ProgramKind::Switchable, QStringLiteral("Fendrake"));
    TFoChat &w = *started.window;
    setBoxesAnswerThemselves(false);
    QVERIFY(showFramed(&w));
    QStringList seen;

    // Border Options and the About box: fixed dialogs.
    for (QAction *entry : {inside(w).MeEinst(), inside(w).MeAbout()}) {
        ModalDriver::whenModal([&](QWidget *dialog) {
            ClosesAtEnd closer{dialog};
            seen.append(dialog->windowTitle());
            CHECK_FIXED_DIALOG(dialog);
            CHECK_COMES_BACK_FROM_MINIMISING(dialog, &w);
            ModalDriver::perform(dialog, QStringLiteral("Return"));
        });
        clickMenu(entry);
    }

    // The error box for the missing help file, then the Help dialog itself.
    ModalDriver::whenModal([&](QWidget *box) {
        ClosesAtEnd closer{box};
        seen.append(ModalDriver::messageBoxText(box));
        CHECK_CLOSE_BOX_ONLY(box);
        const QList<QPushButton *> buttons = box->findChildren<QPushButton *>();
        QCOMPARE(buttons.size(), 1);
        QCOMPARE(buttons.front()->text(), QStringLiteral("OK"));
        QVERIFY(buttons.front()->icon().isNull());
        ModalDriver::whenModal(
            [&](QWidget *help) {
                ClosesAtEnd helpCloser{help};
                seen.append(help->windowTitle());
                CHECK_COMES_BACK_FROM_MINIMISING(help, &w);
                ModalDriver::perform(help, QStringLiteral("Esc"));
            },
            NestedDialogWaitMs);
        CHECK_COMES_BACK_FROM_MINIMISING(box, &w);
        ModalDriver::perform(box, QStringLiteral("Return"));
    });
    clickMenu(inside(w).MeHelp1());

    // The address dialog, then the message box for a server that is not there.
    ModalDriver::whenModal([&](QWidget *dialog) {
        ModalDriver::whenModal(
            [&](QWidget *box) {
                ClosesAtEnd boxCloser{box};
                seen.append(ModalDriver::messageBoxText(box).isEmpty() ? QString()
                                                                       : QStringLiteral("refused"));
                CHECK_CLOSE_BOX_ONLY(box);
                QVERIFY(box->findChild<QPushButton *>()->icon().isNull());
                CHECK_COMES_BACK_FROM_MINIMISING(box, &w);
                ModalDriver::perform(box, QStringLiteral("Return"));
            },
            NestedDialogWaitMs);
        ClosesAtEnd closer{dialog};
        seen.append(dialog->windowTitle());
        CHECK_FIXED_DIALOG(dialog);
        CHECK_COMES_BACK_FROM_MINIMISING(dialog, &w);
        if (auto *edit = dialog->findChild<QLineEdit *>())
            edit->setText(QStringLiteral("127.0.0.1"));
        ModalDriver::perform(dialog, QStringLiteral("Return"));
    });
    clickMenu(inside(w).MeConnec());
    QTRY_COMPARE_WITH_TIMEOUT(seen.size(), 6, FrameWaitMs);
    resetBoxesAnswerThemselves();
    QDir::setCurrent(startFolder);
    QCOMPARE(seen, (QStringList{"Border Options", "About", "Cannot open file ChatHelp.txt.",
                                "Dialog", "Server to connect to", "refused"}));
    CHECK_WINDOW(w);
}

void DisplayTest::helpDialogKeepsItsButtonsInTheStrip()
{
    QTemporaryDir workFolder;
    const QString startFolder = QDir::currentPath();
    QVERIFY(QDir::setCurrent(workFolder.path()));
    QFile text(QStringLiteral("ChatHelp.txt"));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write(QByteArray("Chat help\r\n").repeated(100));
    text.close();
    StartedWindow started(ProgramKind::Switchable, QStringLiteral("Fendrake"));
    TFoChat &w = *started.window;
    QVERIFY(showFramed(&w));
    int checkedSizes = 0;
    ModalDriver::whenModal([&](QWidget *dialog) {
        ClosesAtEnd closer{dialog};
        auto *help = qobject_cast<TDlgHelp *>(dialog);
        QVERIFY(help);
        QTRY_VERIFY(framed(help));
        // 520 x 298 with the frame.
        QTRY_COMPARE(help->frameGeometry().size(), QSize(520, 298));
        const QSize frame = frameExtent(help);
        for (QSize outer : {QSize(520, 298), QSize(520, 600), QSize(400, 200), QSize(700, 298)}) {
            help->resize(outer - frame);
            QTRY_COMPARE(help->frameGeometry().size(), outer);
            const QRect strip(0, help->height() - 40, help->width(), 40);
            QCOMPARE(help->Panel1->geometry().bottom(), strip.top() - 1);
            for (QPushButton *button : {help->OKBtn, help->CancelBtn}) {
                QVERIFY2(strip.contains(button->geometry()), qPrintable(button->text()));
                // Nothing covers the button: it is what a click at its centre hits.
                QCOMPARE(help->childAt(button->geometry().center()), button);
            }
            QCOMPARE(help->OKBtn->x(), 143);
            QCOMPARE(help->CancelBtn->x(), 227);
            ++checkedSizes;
        }
        QTest::mouseClick(help->OKBtn, Qt::LeftButton);
    });
    clickMenu(inside(w).MeHelp1());
    QDir::setCurrent(startFolder);
    QCOMPARE(checkedSizes, 4);
    CHECK_WINDOW(w);
}

void DisplayTest::connectAndPageMode()
{
    // Both windows share the program-wide settings, one role each.
    QTemporaryDir serverFolder;
    QTemporaryDir clientFolder;
    BoxRecorder boxes;
    auto server = startChatWindow(ProgramKind::ServerOnly, serverFolder.path(), "Tarquand");
    auto client = startChatWindow(ProgramKind::ClientOnly, clientFolder.path(), "Ombrelin");
    TFoChat &s = *server;
    TFoChat &c = *client;
    QVERIFY(showFramed(&s));
    QTRY_VERIFY(inside(s).ServSock()->active());
    s.move(20, 20);
    QVERIFY(showFramed(&c));
    CHECK_WINDOW(s);
    CHECK_WINDOW(c);

    // The client lays out again on every page marker it receives: on connecting too.
    connectThroughDialog(c, QStringLiteral("127.0.0.1"));
    QTRY_COMPARE(inside(c).LiBxClie()->count(), 1);
    QTRY_COMPARE(inside(s).LiBxClie()->count(), 1);
    CHECK_WINDOW(c);
    CHECK_WINDOW(s);
    QTest::keyClicks(inside(c).MoWrit(), QStringLiteral("hello"));
    QTest::keyClick(inside(c).MoWrit(), Qt::Key_Return);
    QTRY_VERIFY(inside(c).MoRead()->toPlainText().endsWith(QStringLiteral("hello")));

    clickMenu(inside(s).MePageEn());
    clickMenu(inside(s).MePageDo());
    QTRY_VERIFY(inside(c).pageActive());
    QVERIFY(inside(s).pageActive());
    CHECK_WINDOW(s);
    CHECK_WINDOW(c);
    // One key at a time: pages sent close together would arrive glued in one read.
    const QString page = QStringLiteral("page");
    for (qsizetype typed = 1; typed <= page.size(); ++typed) {
        QTest::keyClick(inside(s).MoWrit(), page.at(typed - 1).toLatin1());
        QTRY_COMPARE(inside(c).MoRead()->toPlainText(), page.left(typed));
    }

    clickMenu(inside(s).MePageDo());
    QTRY_VERIFY(!inside(c).pageActive());
    CHECK_WINDOW(s);
    CHECK_WINDOW(c);
    clickMenu(inside(c).MeDiscon());
    QTRY_COMPARE(inside(s).LiBxClie()->count(), 0);
    CHECK_WINDOW(s);
    CHECK_WINDOW(c);
}

void DisplayTest::badInputKeepsTheWindowUsable_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QSize>("stored");
    QTest::addColumn<QSize>("dragTo");
    QTest::newRow("stored 1 x 1") << QByteArray("[Client]\r\nWindowWidth=1\r\nWindowHeight=1\r\n")
                                  << QSize(1, 1) << QSize();
    QTest::newRow("stored 3000 x 3000")
        << QByteArray("[Client]\r\nWindowWidth=3000\r\nWindowHeight=3000\r\n") << QSize(3000, 3000)
        << QSize();
    QTest::newRow("stored as large as the screen")
        << QByteArray("[Client]\r\nWindowWidth=1280\r\nWindowHeight=1024\r\n") << QSize(1280, 1024)
        << QSize();
    QTest::newRow("stored 100000 x 100000")
        << QByteArray("[Client]\r\nWindowWidth=100000\r\nWindowHeight=100000\r\n")
        << QSize(100000, 100000) << QSize();
    QTest::newRow("border 100000")
        << QByteArray("[Client]\r\nBorderWidth=100000\r\n") << QSize(600, 450) << QSize();
    QTest::newRow("dragged to 450 x 300") << QByteArray() << QSize(600, 450) << QSize(450, 300);
    QTest::newRow("dragged below 450 x 300") << QByteArray() << QSize(600, 450) << QSize(200, 100);
}

void DisplayTest::badInputKeepsTheWindowUsable()
{
    QFETCH(QByteArray, settings);
    QFETCH(QSize, stored);
    QFETCH(QSize, dragTo);
    QTemporaryDir folder;
    writeBytes(folder.path() + QStringLiteral("/Chat.ini"), settings);
    auto w = startChatWindow(ProgramKind::ClientOnly, folder.path());
    QVERIFY(showFramed(w.get()));
    // Never smaller than the smallest size, never larger than the screen's free area.
    const QSize available = w->screen()->availableGeometry().size();
    QTRY_COMPARE(w->frameGeometry().size(), stored.boundedTo(available).expandedTo({450, 300}));
    VERIFY_CONTROLS_INSIDE(*w);
    // All of it on the screen: the close box, the status bar and the read area's bottom.
    QTRY_VERIFY2(w->screen()->availableGeometry().contains(w->frameGeometry()),
                 qPrintable(QStringLiteral("%1,%2 %3 x %4")
                                .arg(w->frameGeometry().x())
                                .arg(w->frameGeometry().y())
                                .arg(w->frameGeometry().width())
                                .arg(w->frameGeometry().height())));
    // Opening the window, also once its frame is known, records nothing: the stored size is
    // kept as it was read.
    QCOMPARE(storedSize(*w), stored);
    if (dragTo.isValid()) {
        w->resize(dragTo - frameExtent(w.get()));
        QTRY_COMPARE(w->frameGeometry().size(), dragTo.expandedTo(QSize(450, 300)));
        CHECK_WINDOW(*w);
    }
    // Still responsive: a command runs and lays out at once.
    clickMenu(inside(w).MeViPort());
    QVERIFY(inside(w).MeViPort()->isChecked());
    VERIFY_CONTROLS_INSIDE(*w);
}

void DisplayTest::connectAndCloseStormLeavesOneBox()
{
    constexpr int Cycles = 5000;
    QTemporaryDir folder;
    struct AnswersAgainAtEnd
    {
        ~AnswersAgainAtEnd() { resetBoxesAnswerThemselves(); }
    } answersAgain;
    setBoxesAnswerThemselves(false);
    auto server = startChatWindow(ProgramKind::ServerOnly, folder.path(), "Tarquand");
    TFoChat &s = *server;
    QVERIFY(showFramed(&s));
    QTRY_VERIFY(inside(s).ServSock()->active());

    // The teacher answers nothing while the class attacks.
    BoxCounter boxes;
    std::atomic<bool> stop = false;
    bool done = false;
    int boxesAtEnd = -1;
    StormFigures figures;
    // When the student is through, the teacher closes what is open, and errors still on their
    // way answer themselves; this runs in whichever event loop is running then, a box's too.
    const auto teacherAnswers = [&] {
        boxesAtEnd = boxes.open;
        setBoxesAnswerThemselves(true);
        if (QWidget *box = QApplication::activeModalWidget())
            box->close();
        done = true;
    };
    std::thread student([&] {
        figures = connectAndCloseLoop(Cycles, stop);
        QMetaObject::invokeMethod(&boxes, teacherAnswers, Qt::QueuedConnection);
    });
    const bool finished = QTest::qWaitFor([&] { return done; }, 240000);
    stop = true;
    student.join();
    QTRY_COMPARE(boxes.open, 0);
    QVERIFY(finished);
    qInfo("%d of %d cycles connected, %d served; at most %d boxes open; panel 1: %s",
          figures.connected, Cycles, figures.served, boxes.most,
          qPrintable(inside(s).StatusBar()->panelText(1)));
    QVERIFY(figures.connected > 0);
    QCOMPARE(figures.served, figures.connected);
    QVERIFY2(boxes.most >= 1, "the attack raised no connection error");
    QVERIFY2(boxes.most <= 1, qPrintable(QStringLiteral("%1 boxes open at once").arg(boxes.most)));
    QVERIFY(boxesAtEnd <= 1);
    QVERIFY(QApplication::activeModalWidget() == nullptr);

    // Alive and serving: a new student gets the marker and a list with only themself.
    RawClient late("127.0.3.1");
    QVERIFY(late.connectTo(1024));
    const QByteArray expected = "#EchoOfOf#CommList127.000.003.001";
    QTRY_COMPARE(inside(s).LiBxClie()->count(), 1);
    QCOMPARE(late.read(expected.size()), expected);
    CHECK_WINDOW(s);
}

void DisplayTest::aRunWithoutResizeKeepsTheStoredSize()
{
    // Also at a fractional scale factor (the test runs again with QT_SCALE_FACTOR=1.5), where
    // the inside and the frame are each rounded to whole pixels.
    QTemporaryDir folder;
    const QString ini = folder.path() + QStringLiteral("/Chat.ini");
    writeBytes(ini, "[Client]\r\nWindowWidth=600\r\nWindowHeight=450\r\n");
    auto w = startChatWindow(ProgramKind::ClientOnly, folder.path());
    QVERIFY(showFramed(w.get()));
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    // Whatever the window manager still tells of the frame arrives meanwhile.
    QTest::qWait(500);
    VERIFY_CONTROLS_INSIDE(*w);
    w.reset();
    const QByteArray saved = readBytes(ini);
    QVERIFY2(saved.contains("WindowWidth=600\r\n") && saved.contains("WindowHeight=450\r\n"),
             saved.constData());
}

void DisplayTest::clientListShowsEveryDigit_data()
{
    QTest::addColumn<int>("border");
    QTest::addColumn<bool>("ports");
    for (int border : {0, 4, 6, 12, 20}) {
        for (bool ports : {false, true}) {
            QTest::addRow("border %d%s", border, ports ? ", ports" : "") << border << ports;
        }
    }
}

void DisplayTest::clientListShowsEveryDigit()
{
    QFETCH(int, border);
    QFETCH(bool, ports);
    StartedWindow started(ProgramKind::ServerOnly, QStringLiteral("Tarquand"));
    TFoChat &w = *started.window;
    QVERIFY(showFramed(&w));
    RoleSettings().BorderWidth[ServerRole] = border;
    if (ports)
        clickMenu(inside(w).MeViPort());
    inside(w).ArrangePanels();
    // A class of 25, each with the widest address the list can show.
    const QString widest =
        ports ? QStringLiteral("255.255.255.255/65535") : QStringLiteral("255.255.255.255");
    for (int student = 0; student < 25; ++student)
        inside(w).LiBxClie()->addItem(widest);
    QListWidget *list = inside(w).LiBxClie();
    QTRY_VERIFY(list->verticalScrollBar()->isVisible());
    QVERIFY(!list->horizontalScrollBar()->isVisible());
    QCOMPARE(list->horizontalScrollBar()->maximum(), 0);
    // Each entry's text fits its row beside the scroll bar, nothing cut or elided.
    const int textWidth = list->fontMetrics().horizontalAdvance(widest);
    QVERIFY2(list->viewport()->width() >= list->sizeHintForColumn(0),
             qPrintable(QStringLiteral("%1 < %2")
                            .arg(list->viewport()->width())
                            .arg(list->sizeHintForColumn(0))));
    QVERIFY(list->visualItemRect(list->item(24)).width() > textWidth);
    VERIFY_CONTROLS_INSIDE(w);
}

void DisplayTest::commandThatShowsTheWriteAreaGivesItTheFocus_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("View > Write To Clients") << QStringLiteral("MeViWrit");
    QTest::newRow("Mode > Page Enabled") << QStringLiteral("MePageEn");
}

void DisplayTest::commandThatShowsTheWriteAreaGivesItTheFocus()
{
    QFETCH(QString, command);
    StartedWindow started(ProgramKind::ServerOnly, QStringLiteral("Tarquand"));
    TFoChat &w = *started.window;
    QVERIFY(showFramed(&w));
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QVERIFY(!inside(w).PaWritIn()->isVisible());
    QTRY_COMPARE(QApplication::focusWidget(), inside(w).CoBxIPs());
    clickMenu(command == QLatin1String("MeViWrit") ? inside(w).MeViWrit() : inside(w).MePageEn());
    QVERIFY(inside(w).PaWritIn()->isVisible());
    QTRY_COMPARE(QApplication::focusWidget(), inside(w).MoWrit());
    // The teacher's first keys land in the write area, not in the address box.
    const QString address = inside(w).CoBxIPs()->currentText();
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("first"));
    QCOMPARE(inside(w).MoWrit()->toPlainText(), QStringLiteral("first"));
    QCOMPARE(inside(w).CoBxIPs()->currentText(), address);
    CHECK_WINDOW(w);
}

void DisplayTest::f6MovesBetweenTheAreas()
{
    StartedWindow started(ProgramKind::Switchable, QStringLiteral("Fendrake"));
    TFoChat &w = *started.window;
    QVERIFY(showFramed(&w));
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QTRY_COMPARE(QApplication::focusWidget(), inside(w).CoBxIPs());
    inside(w).MoRead()->setPlainText(QStringLiteral("line\n").repeated(200));
    for (QWidget *next :
         {static_cast<QWidget *>(inside(w).MoWrit()), static_cast<QWidget *>(inside(w).MoRead()),
          static_cast<QWidget *>(inside(w).MoWrit())}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
        QTRY_COMPARE(QApplication::focusWidget(), next);
    }
    // In the read area Page Up and the arrows scroll back.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
    QTRY_COMPARE(QApplication::focusWidget(), inside(w).MoRead());
    QTest::keyClick(inside(w).MoRead(), Qt::Key_End, Qt::ControlModifier);
    const int bottom = inside(w).MoRead()->verticalScrollBar()->value();
    QTest::keyClick(inside(w).MoRead(), Qt::Key_PageUp);
    QVERIFY(inside(w).MoRead()->verticalScrollBar()->value() < bottom);
    // Tab still knows only the address box and the write area.
    QTest::keyClick(inside(w).MoRead(), Qt::Key_F6);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTRY_COMPARE(QApplication::focusWidget(), inside(w).CoBxIPs());

    // A server with the write area hidden: F6 leads to the read area and stays there.
    clickMenu(inside(w).MeServer());
    clickMenu(inside(w).MeViRead());
    QVERIFY(!inside(w).PaWritIn()->isVisible() && inside(w).PaReadIn()->isVisible());
    for (int press = 0; press < 2; ++press) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
        QTRY_COMPARE(QApplication::focusWidget(), inside(w).MoRead());
    }
    CHECK_WINDOW(w);
}

void DisplayTest::altCOpensTheColourDialog()
{
    StartedWindow started(ProgramKind::Switchable, QStringLiteral("Fendrake"));
    TFoChat &w = *started.window;
    QVERIFY(showFramed(&w));
    QString caption;
    QString picker;
    ModalDriver::whenModal([&](QWidget *dialog) {
        ClosesAtEnd closer{dialog};
        auto *form = qobject_cast<TFoEinst *>(dialog);
        QVERIFY(form);
        caption = form->Label2->text();
        ModalDriver::whenModal(
            [&](QWidget *colours) {
                ClosesAtEnd pickerCloser{colours};
                picker = QString::fromLatin1(colours->metaObject()->className());
                ModalDriver::perform(colours, QStringLiteral("Esc"));
            },
            NestedDialogWaitMs);
        QTRY_VERIFY(form->isActiveWindow());
        QTest::keyClick(form->focusWidget(), Qt::Key_C, Qt::AltModifier);
        QTRY_VERIFY(!picker.isEmpty());
        // The focus stays on OK: Alt+C clicked the panel and did not move through the form.
        QCOMPARE(form->focusWidget(), form->BuOK);
        ModalDriver::perform(dialog, QStringLiteral("Esc"));
    });
    clickMenu(inside(w).MeEinst());
    QCOMPARE(caption, QStringLiteral("Border &Color:"));
    QCOMPARE(picker, QStringLiteral("QColorDialog"));
}

void DisplayTest::messageBoxShowsItsCaption()
{
    StartedWindow started(ProgramKind::ClientOnly, QStringLiteral("Ombrelin"));
    TFoChat &w = *started.window;
    QVERIFY(showFramed(&w));
    struct AnswersAgainAtEnd
    {
        ~AnswersAgainAtEnd() { resetBoxesAnswerThemselves(); }
    } answersAgain;
    setBoxesAnswerThemselves(false);
    int boxWidth = 0;
    int titleBar = 0;
    ModalDriver::whenModal([&](QWidget *box) {
        ClosesAtEnd closer{box};
        QTRY_VERIFY(framed(box));
        boxWidth = box->frameGeometry().width();
        titleBar = box->windowHandle()->frameMargins().top();
        ModalDriver::perform(box, QStringLiteral("Return"));
    });
    showMessageBoxCentred(QStringLiteral("Nicht verbunden"), &w);
    // The caption in bold, beside the window manager's icon and three buttons, each about as
    // wide as the title bar is high.
    QFont title = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    title.setBold(true);
    const int needed =
        QFontMetrics(title).horizontalAdvance(QStringLiteral("Ombrelin")) + 4 * titleBar;
    QVERIFY2(boxWidth >= needed, qPrintable(QStringLiteral("%1 < %2").arg(boxWidth).arg(needed)));
}

void DisplayTest::windowBehindAsksForAttentionForLines()
{
    QTemporaryDir serverFolder;
    QTemporaryDir clientFolder;
    BoxRecorder boxes;
    auto server = startChatWindow(ProgramKind::ServerOnly, serverFolder.path(), "Tarquand");
    auto client = startChatWindow(ProgramKind::ClientOnly, clientFolder.path(), "Ombrelin");
    TFoChat &s = *server;
    TFoChat &c = *client;
    QVERIFY(showFramed(&s));
    QTRY_VERIFY(inside(s).ServSock()->active());
    s.move(20, 20);
    QVERIFY(showFramed(&c));
    clickMenu(inside(s).MeViWrit());
    clickMenu(inside(s).MePageEn());
    connectThroughDialog(c, QStringLiteral("127.0.0.1"));
    QTRY_COMPARE(inside(c).LiBxClie()->count(), 1);

    // The teacher's window in front, the student's behind it.
    QVERIFY(activate(&s));
    QVERIFY(!asksForAttention(&c));
    // Page updates and list changes ask for nothing.
    clickMenu(inside(s).MePageDo());
    QTRY_VERIFY(inside(c).pageActive());
    QTest::keyClick(inside(s).MoWrit(), Qt::Key_P);
    QTRY_COMPARE(inside(c).MoRead()->toPlainText(), QStringLiteral("p"));
    clickMenu(inside(s).MePageDo());
    QTRY_VERIFY(!inside(c).pageActive());
    inside(s).MoWrit()->clear();
    RawClient other("127.0.0.2");
    QVERIFY(other.connectTo(1024));
    QTRY_COMPARE(inside(c).LiBxClie()->count(), 2);
    settle(500);
    QVERIFY(s.isActiveWindow());
    QVERIFY(!asksForAttention(&c));

    // A relayed line asks for attention until the student's window comes to the front.
    QVERIFY(other.send("look here"));
    QTRY_VERIFY(inside(c).MoRead()->toPlainText().endsWith(QStringLiteral("look here")));
    QTRY_VERIFY(asksForAttention(&c));
    QVERIFY(!asksForAttention(&s));
    QVERIFY(activate(&c));
    QTRY_VERIFY(!asksForAttention(&c));

    // So does the teacher's line.
    QVERIFY(activate(&s));
    QTest::keyClicks(inside(s).MoWrit(), QStringLiteral("teacher"));
    QTest::keyClick(inside(s).MoWrit(), Qt::Key_Return);
    QTRY_VERIFY(inside(c).MoRead()->toPlainText().endsWith(QStringLiteral("teacher")));
    QTRY_VERIFY(asksForAttention(&c));
    QVERIFY(activate(&c));
    QTRY_VERIFY(!asksForAttention(&c));
    // What the server sent the other client is read, so its close is in order.
    other.read(1 << 16, 200);
}

void DisplayTest::clientListMenuMutesAndUnmutes()
{
    ServerWithTwoClients lesson;
    QVERIFY(lesson.start());
    TFoChat &s = *lesson.server;
    const auto &[a, b, list, boxes] = std::tie(lesson.a, lesson.b, lesson.list, lesson.boxes);
    readUntil(*b, "127.000.000.003");

    // A real right click selects the entry under the mouse and opens the menu.
    MenuSeen seen;
    whenMenuOpens(seen, Qt::Key_M);
    QVERIFY(rightClickRow(list, 0));
    QTRY_VERIFY(seen.opened);
    QCOMPARE(seen.captions, QStringList({"&Mute", "Send &Line to this Client", "&Disconnect", "-",
                                         "Mute &All", "&Unmute All"}));
    QVERIFY(!seen.muteChecked);
    QVERIFY(!seen.lineEnabled); // the write area is empty
    QVERIFY(seen.disconnectEnabled);
    QCOMPARE(list->currentRow(), 0);
    QVERIFY(readUntil(*a, MutedLine).contains(MutedLine));
    QTRY_COMPARE(list->item(0)->text(), QStringLiteral("127.000.000.002 (muted)"));
    QCOMPARE(list->item(1)->text(), QStringLiteral("127.000.000.003"));

    // Its line reaches nobody, not even itself; the teacher reads it, marked.
    QVERIFY(a->send("psst"));
    QTRY_VERIFY(inside(s).MoRead()->toPlainText().endsWith("C 127.000.000.002 (muted): psst"));
    settle(300);
    QVERIFY(!a->readAvailable().contains("psst"));
    QVERIFY(!b->readAvailable().contains("psst"));

    // Shift+F10 opens it for the selected entry, ticked now; choosing it unmutes.
    list->setFocus();
    MenuSeen again;
    whenMenuOpens(again, Qt::Key_M);
    QTest::keyClick(list, Qt::Key_F10, Qt::ShiftModifier);
    QVERIFY(again.opened);
    QVERIFY(again.muteChecked);
    QVERIFY(readUntil(*a, UnmutedLine).contains(UnmutedLine));
    QTRY_COMPARE(list->item(0)->text(), QStringLiteral("127.000.000.002"));
    QVERIFY(a->send("back"));
    QVERIFY(readUntil(*b, "C 127.000.000.002: back").contains("C 127.000.000.002: back"));
    // The list box is still no tab stop.
    QCOMPARE(list->focusPolicy(), Qt::ClickFocus);
    QVERIFY(boxes.boxes.isEmpty());
}

void DisplayTest::clientListMenuDisconnectsAndLineToOne()
{
    ServerWithTwoClients lesson;
    QVERIFY(lesson.start());
    TFoChat &s = *lesson.server;
    const auto &[a, b, list, boxes] = std::tie(lesson.a, lesson.b, lesson.list, lesson.boxes);
    readUntil(*a, "127.000.000.003");
    readUntil(*b, "127.000.000.003");

    // A line to one client: the last line of the write area, as Enter would take it.
    QTest::keyClicks(inside(s).MoWrit(), QStringLiteral("first line"));
    inside(s).MoWrit()->insertPlainText(QStringLiteral("\nsee me after class"));
    MenuSeen seen;
    whenMenuOpens(seen, Qt::Key_L);
    QVERIFY(rightClickRow(list, 1));
    QTRY_VERIFY(seen.opened);
    QVERIFY(seen.lineEnabled);
    const QByteArray line = "S 127.000.000.001: (to you alone) see me after class";
    QVERIFY(readUntil(*b, line).contains(line));
    QTRY_VERIFY(inside(s).MoRead()->toPlainText().endsWith(
        QStringLiteral("S to 127.000.000.003: see me after class")));
    settle(300);
    QVERIFY(!a->readAvailable().contains("see me"));

    // Disconnect, from the Menu key: the notice, then the end of the stream.
    list->setFocus();
    list->setCurrentRow(0);
    MenuSeen kicked;
    whenMenuOpens(kicked, Qt::Key_D);
    QTest::keyClick(list, Qt::Key_Menu);
    QVERIFY(kicked.opened);
    QByteArray rest;
    for (int i = 0; i < 50 && !a->peerClosed(); ++i)
        rest += a->read(1 << 16, 100);
    QVERIFY(rest.endsWith("S 127.000.000.001: The teacher has disconnected you."));
    QVERIFY(a->peerClosed());
    QTRY_COMPARE(listed(list), QStringList{"127.000.000.003"});
    QVERIFY(readUntil(*b, "#CommList127.000.000.003").contains("#CommList127.000.000.003"));

    // It may come back.
    auto again = connectRawClient("127.0.0.2");
    QTRY_COMPARE(list->count(), 2);
    QVERIFY(again->send("hello again"));
    QVERIFY(readUntil(*b, "C 127.000.000.002: hello again").contains("hello again"));
    QVERIFY(boxes.boxes.isEmpty());
}

void DisplayTest::clientListMenuMutesAllWithANewcomer()
{
    ServerWithTwoClients lesson;
    QVERIFY(lesson.start());
    TFoChat &s = *lesson.server;
    const auto &[a, b, list, boxes] = std::tie(lesson.a, lesson.b, lesson.list, lesson.boxes);

    MenuSeen seen;
    whenMenuOpens(seen, Qt::Key_A);
    QVERIFY(rightClickRow(list, 0));
    QTRY_VERIFY(seen.opened);
    QVERIFY(readUntil(*a, MutedLine).contains(MutedLine));
    QVERIFY(readUntil(*b, MutedLine).contains(MutedLine));

    // A newcomer is muted too, and told so; the list the clients get stays unmarked.
    auto c = connectRawClient("127.0.0.4");
    QVERIFY(readUntil(*c, MutedLine).contains(MutedLine));
    QTRY_COMPARE(listed(list), QStringList({"127.000.000.002 (muted)", "127.000.000.003 (muted)",
                                            "127.000.000.004 (muted)"}));
    const QByteArray list3 = "#CommList127.000.000.002,127.000.000.003,127.000.000.004";
    QVERIFY(readUntil(*a, list3).contains(list3));

    // One unmuted while the rest stay muted.
    MenuSeen one;
    whenMenuOpens(one, Qt::Key_M);
    QVERIFY(rightClickRow(list, 2));
    QTRY_VERIFY(one.opened);
    QVERIFY(one.muteChecked);
    QVERIFY(readUntil(*c, UnmutedLine).contains(UnmutedLine));
    QVERIFY(c->send("may I"));
    QVERIFY(readUntil(*a, "C 127.000.000.004: may I").contains("may I"));
    QVERIFY(b->send("me too"));
    QTRY_VERIFY(inside(s).MoRead()->toPlainText().endsWith("C 127.000.000.003 (muted): me too"));
    settle(300);
    QVERIFY(!c->readAvailable().contains("me too"));

    MenuSeen all;
    whenMenuOpens(all, Qt::Key_U);
    QVERIFY(rightClickRow(list, 0));
    QTRY_VERIFY(all.opened);
    QVERIFY(readUntil(*a, UnmutedLine).contains(UnmutedLine));
    QVERIFY(readUntil(*b, UnmutedLine).contains(UnmutedLine));
    QTRY_COMPARE(listed(list),
                 QStringList({"127.000.000.002", "127.000.000.003", "127.000.000.004"}));
    settle(300);
    QVERIFY(!c->readAvailable().contains("You may"));
    QVERIFY(boxes.boxes.isEmpty());
}

void DisplayTest::addressBoxShowsTheBrowsersPage()
{
    QTemporaryDir folder;
    auto server = startChatWindow(ProgramKind::ServerOnly, folder.path(), "Tarquand");
    TFoChat &s = *server;
    QVERIFY(showFramed(&s));
    QTRY_VERIFY(inside(s).ServSock()->active());
    QVERIFY(activate(&s));
    // The real mouse rests on the address box: its tooltip names the page, whole, on the screen.
    QComboBox *box = inside(s).CoBxIPs();
    const QPoint at = box->mapToGlobal(box->rect().center());
    QCOMPARE(QProcess::execute(QStringLiteral("xdotool"),
                               {QStringLiteral("mousemove"), QStringLiteral("--sync"),
                                QString::number(at.x() - 5), QString::number(at.y()),
                                QStringLiteral("mousemove"), QStringLiteral("--sync"),
                                QString::number(at.x()), QString::number(at.y())}),
             0);
    QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible(), 5000);
    const QString page = QStringLiteral("http://%1:8080/").arg(box->currentText());
    QCOMPARE(QToolTip::text(), QStringLiteral("Students with a browser open ") + page);
    const QWidget *tip = nullptr;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->inherits("QTipLabel") && widget->isVisible())
            tip = widget;
    }
    QVERIFY(tip);
    QVERIFY(s.screen()->geometry().contains(tip->frameGeometry()));
    QVERIFY(tip->fontMetrics().horizontalAdvance(QToolTip::text()) <= tip->contentsRect().width());
}

void DisplayTest::lessonTranscriptsWindowBesideTheLesson()
{
    DataHome data;
    QDir().mkpath(data.lessons());
    const QByteArray lines = "09:45:03 Listening for Clients on port 1024 ...\n"
                             "09:46:10 C 127.000.000.002: Hello class\n";
    writeBytes(data.lessons() + QStringLiteral("/2025-11-14_08-00-00.txt"), lines.repeated(40));
    writeBytes(data.lessons() + QStringLiteral("/2025-11-15_09-45-03.txt"), lines.repeated(900));
    writeBytes(data.lessons() + QStringLiteral("/2025-11-15_09-45-03_2.txt"), lines);
    QTemporaryDir folder;
    auto server = startChatWindow(ProgramKind::ServerOnly, folder.path(), "Tarquand");
    TFoChat &s = *server;
    QVERIFY(showFramed(&s));
    QTRY_VERIFY(inside(s).ServSock()->active());
    QTRY_VERIFY(!inside(s).FTranscript().filePath().isEmpty());
    QVERIFY(activate(&s));

    // From the keyboard, as a teacher without a mouse opens it: Alt+V, then T.
    QTest::keyClick(&s, Qt::Key_V, Qt::AltModifier);
    QTRY_VERIFY(QApplication::activePopupWidget() == inside(s).MeView());
    QTest::keyClick(inside(s).MeView(), Qt::Key_T);
    QTRY_VERIFY(inside(s).FTranscriptsWindow());
    LessonTranscriptsDialog *window = inside(s).FTranscriptsWindow();
    ClosesAtEnd closes{window};
    QTRY_VERIFY_WITH_TIMEOUT(framed(window), FrameWaitMs);
    QVERIFY(QTest::qWaitForWindowActive(window, FrameWaitMs));
    QTRY_COMPARE(QApplication::focusWidget(), window->LiLessons);
    CHECK_FIXED_DIALOG(window);

    // Whole on the screen, every control inside it, and each lesson's start and size whole in
    // its column.
    const QRect screen = s.screen()->availableGeometry();
    QVERIFY2(screen.contains(window->frameGeometry()),
             qPrintable(QStringLiteral("%1 x %2 at %3, %4")
                            .arg(window->frameGeometry().width())
                            .arg(window->frameGeometry().height())
                            .arg(window->frameGeometry().x())
                            .arg(window->frameGeometry().y())));
    for (QWidget *control : window->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (control->isVisible())
            QVERIFY2(window->rect().contains(control->geometry()),
                     control->metaObject()->className());
    }
    QTreeWidget *list = window->LiLessons;
    QCOMPARE(list->topLevelItemCount(), 4);
    QCOMPARE(list->topLevelItem(1)->text(0), QStringLiteral("2025-11-15 09:45:03 (2)"));
    QCOMPARE(list->topLevelItem(2)->text(1), QStringLiteral("77.3 KiB"));
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        for (int column = 0; column < 2; ++column) {
            const QRect place = list->visualRect(list->model()->index(row, column));
            const QString text = list->topLevelItem(row)->text(column);
            QVERIFY2(list->fontMetrics().horizontalAdvance(text) < place.width(), qPrintable(text));
            QVERIFY(list->viewport()->rect().contains(place));
        }
    }
    QVERIFY(window->LaFolderPath->fontMetrics().horizontalAdvance(data.lessons()) <=
            window->LaFolderPath->width());

    // The lesson goes on while it is open: a student's line reaches the class.
    auto a = connectRawClient("127.0.0.2");
    auto b = connectRawClient("127.0.0.3");
    QVERIFY(a && b);
    QVERIFY(readUntil(*a, "127.000.000.003").contains("127.000.000.003"));
    QVERIFY(a->send("while the teacher looks back"));
    QVERIFY(readUntil(*b, "C 127.000.000.002: while the teacher looks back")
                .contains("while the teacher looks back"));
    QVERIFY(window->isVisible());
    QTRY_COMPARE(QApplication::activeWindow(), window);

    // The newest lesson's path on the X clipboard, for a desktop without a file manager.
    window->BuCopy->click();
    const QString newest = inside(s).FTranscript().filePath();
    QTRY_COMPARE(QGuiApplication::clipboard()->text(), newest);
    QCOMPARE(window->LaStatus->text(), QStringLiteral("Copied ") + newest);
    QCOMPARE(QApplication::focusWidget(), list);
    // On the screen before the picture is taken.
    window->repaint();
    screenshot(window->frameGeometry().united(s.frameGeometry()),
               QStringLiteral("lesson-transcripts.png"));

    // Esc closes it; the main window is the teacher's again.
    QTest::keyClick(list, Qt::Key_Escape);
    QTRY_VERIFY(!window->isVisible());
    QTRY_COMPARE(QApplication::activeWindow(), &s);
}

namespace {
// The characters of the text box that no font on the screen can draw: each would show as an
// empty box. Each line is laid out in the box's font as the box lays it out, fallbacks included.
QStringList boxesIn(const QPlainTextEdit *box)
{
    QStringList missing;
    for (QTextBlock block = box->document()->begin(); block.isValid(); block = block.next()) {
        QTextLayout layout(block.text(), box->font());
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        for (const QGlyphRun &run : layout.glyphRuns()) {
            if (run.glyphIndexes().contains(0))
                missing.append(run.rawFont().familyName() + QStringLiteral(" in ") + block.text());
        }
    }
    return missing;
}
} // namespace

void DisplayTest::everyScriptShowsItsCharacters()
{
    if (QFontDatabase::families().filter(QStringLiteral("Noto")).isEmpty())
        QSKIP("the Noto fonts are not installed");
    QTemporaryDir serverFolder;
    QTemporaryDir clientFolder;
    auto server = startChatWindow(ProgramKind::ServerOnly, serverFolder.path(), "Tarquand");
    auto client = startChatWindow(ProgramKind::ClientOnly, clientFolder.path(), "Ombrelin");
    TFoChat &s = *server;
    TFoChat &c = *client;
    QVERIFY(showFramed(&s));
    QTRY_VERIFY(inside(s).ServSock()->active());
    s.move(20, 20);
    QVERIFY(showFramed(&c));
    connectThroughDialog(c, QStringLiteral("127.0.0.1"));
    QTRY_COMPARE(inside(c).LiBxClie()->count(), 1);

    // Students from everywhere, each line in UTF-8 as their clients send it.
    const QStringList lines = {
        QStringLiteral("Cze\u015B\u0107, \u0142\u00F3d\u017A"),
        QStringLiteral("\u0395\u03BB\u03BB\u03B7\u03BD\u03B9\u03BA\u03AC \u2713"),
        QStringLiteral("\u041F\u0440\u0438\u0432\u0435\u0442, \u043A\u043B\u0430\u0441\u0441"),
        QStringLiteral("G\u00FCnayd\u0131n, \u011F\u015F\u0130"),
        QStringLiteral("\u0645\u0631\u062D\u0628\u0627"),
        QStringLiteral("\u4F60\u597D\uFF0C\u65E5\u672C\u8A9E"),
        QStringLiteral("\U0001F600 \U0001F44D \U0001F680")};
    std::vector<std::unique_ptr<RawClient>> students;
    for (int i = 0; i < lines.size(); ++i) {
        students.push_back(
            std::make_unique<RawClient>(QStringLiteral("127.0.0.%1").arg(i + 2).toLatin1()));
        QVERIFY(students.back()->connectTo(1024));
    }
    QTRY_COMPARE(inside(c).LiBxClie()->count(), int(lines.size()) + 1);
    for (int i = 0; i < lines.size(); ++i) {
        QVERIFY(students[i]->send(lines[i].toUtf8()));
        const QString shown =
            QStringLiteral("C 127.000.000.%1: ").arg(i + 2, 3, 10, QLatin1Char('0')) + lines[i];
        QTRY_VERIFY2(inside(c).MoRead()->toPlainText().endsWith(shown), qPrintable(shown));
    }
    settle(300);
    const QStringList missing = boxesIn(inside(c).MoRead());
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char('\n'))));
    screenshot(c.frameGeometry(), QStringLiteral("every-language.png"));
}

int main(int argc, char **argv)
{
    // Only this test sees the display; every other test runs on the offscreen platform.
    const QByteArray display = qgetenv("CHAT_TEST_DISPLAY");
    if (display.isEmpty()) {
        std::printf("SKIP: no X display to test on; scripts/test.sh starts Xvfb and openbox "
                    "and names the display in CHAT_TEST_DISPLAY.\n");
        return SkippedExitCode;
    }
    const QString socket =
        QStringLiteral("/tmp/.X11-unix/X") +
        QString::fromLatin1(display).section(QLatin1Char(':'), 1).section('.', 0, 0);
    if (!QFileInfo::exists(socket)) {
        std::printf("SKIP: the X display %s is not running (%s is missing).\n", display.constData(),
                    qPrintable(socket));
        return SkippedExitCode;
    }
    qputenv("DISPLAY", display);
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication application(argc, argv);
    DisplayTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_display.moc"
