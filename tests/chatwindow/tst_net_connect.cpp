// SPDX-License-Identifier: GPL-3.0-or-later
// Connecting a client window: the address dialog, attempts that fail at once, are refused or
// stay pending, and a server window and a client window chatting in one process.

#include "tests/support/chatwindow/ChatWindowAccess.h"
#include "tests/support/chatwindow/NetFixture.h"
#include "tests/support/chatwindow/WindowTest.h"
#include "tests/support/widgets/ModalDriver.h"

#include "core/IntervalTimer.h"
#include "net/ClientSocket.h"
#include "net/ServerSocket.h"
#include "widgets/PanelStatusBar.h"
#include "widgets/SpeedButton.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

class ConnectTest : public WindowTest
{
    Q_OBJECT

public:
    // Unlike ClientTest, each test starts with the window not connected. Only
    // watchdogWarnsWhileTheAttemptGoesOn opens a listener on port 1024.
    ConnectTest() : WindowTest(ProgramKind::ClientOnly, QStringLiteral("Ombrelin")) {}

private slots:
    void dialogOffersTheLastAddress();
    void cancelOrEmptyAddressReleasesTheButton();
    void addressThatIsNoIPv4FailsAtOnce();
    void refusedAttemptIsReported();
    void watchdogWarnsWhileTheAttemptGoesOn();
    void serverAndClientWindowsChat();
};

void ConnectTest::dialogOffersTheLastAddress()
{
    QString caption, shown;
    bool allSelected = false;
    // The handler must be registered before the menu click, because the dialog runs modally inside
    // clickMenu. It records what the dialog shows and then cancels it.
    ModalDriver::whenModal([&](QWidget *dialog) {
        caption = dialog->windowTitle();
        auto *edit = dialog->findChild<QLineEdit *>();
        shown = edit->text();
        // True only when the whole pre-filled address is selected, so that typing replaces it.
        allSelected = edit->selectedText() == edit->text();
        ModalDriver::pressKey(dialog, Qt::Key_Escape);
    });
    clickMenu(inside(window()).MeConnec());
    QCOMPARE(caption, QStringLiteral("Server to connect to"));
    QCOMPARE(shown, inside(window()).serverAddress());
    QVERIFY(allSelected);
}

void ConnectTest::cancelOrEmptyAddressReleasesTheButton()
{
    const QString before = inside(window()).serverAddress();
    ModalDriver::whenModal([](QWidget *dialog) {
        ModalDriver::typeText(dialog, QStringLiteral("10.0.0.9"));
        // Escape discards the typed address.
        ModalDriver::pressKey(dialog, Qt::Key_Escape);
    });
    clickMenu(inside(window()).MeConnec());
    // Cancelling leaves the stored address as it was.
    QCOMPARE(inside(window()).serverAddress(), before);
    QVERIFY(!inside(window()).SpBuConnect()->down());
    QVERIFY(inside(window()).MeConnec()->isEnabled());
    QVERIFY(!inside(window()).MeDiscon()->isEnabled());

    // An empty address is stored as empty, starts no socket and shows no box.
    connectThroughDialog(*window(), QString());
    QVERIFY(inside(window()).serverAddress().isEmpty());
    QVERIFY(!inside(window()).SpBuConnect()->down());
    QVERIFY(!inside(window()).ClieSock()->active());
    QVERIFY(boxes().boxes.isEmpty());
}

void ConnectTest::addressThatIsNoIPv4FailsAtOnce()
{
    // "schule-pc" is not an IPv4 address, so the attempt fails at once with an error box.
    connectThroughDialog(*window(), QStringLiteral("schule-pc"));
    QCOMPARE(boxes().boxes.size(), 1);
    QCOMPARE(boxes().boxes.front().first, BoxKind::Error);
    // The system's reason depends on the host's routes: not permitted, or no route.
    QVERIFY(boxes().boxes.front().second.startsWith(QStringLiteral("Windows socket error: ")));
    QVERIFY(boxes().boxes.front().second.endsWith(QStringLiteral("), on API 'connect'")));
    // The status text has nothing between "Server" and "is".
    QCOMPARE(inside(window()).StatusBar()->panelText(1), QStringLiteral(" Server  is down"));
    QVERIFY(!inside(window()).SpBuConnect()->down());
    QVERIFY(inside(window()).MeConnec()->isEnabled());
    QVERIFY(!inside(window()).MeDiscon()->isEnabled());
    // The watchdog started with the attempt and still speaks up.
    QTRY_COMPARE_WITH_TIMEOUT(boxes().boxes.size(), 2, 5000);
    QCOMPARE(boxes().boxes.back(), qMakePair(BoxKind::Message, QStringLiteral("Nicht verbunden")));
}

void ConnectTest::refusedAttemptIsReported()
{
    connectThroughDialog(*window(), QStringLiteral("127.0.0.1"));
    QTRY_VERIFY(!boxes().boxes.isEmpty());
    QCOMPARE(boxes().boxes.front(),
             qMakePair(BoxKind::Message, QStringLiteral("Connection refused")));
    QCOMPARE(inside(window()).StatusBar()->panelText(1),
             QStringLiteral(" Client-Error connecting to Server: 127.0.0.1"));
    QVERIFY(!inside(window()).SpBuConnect()->down());
    QVERIFY(!inside(window()).ClieSock()->active());
    // An error does not stop the watchdog.
    QTRY_COMPARE_WITH_TIMEOUT(boxes().boxes.size(), 2, 5000);
    QCOMPARE(boxes().boxes.back().second, QStringLiteral("Nicht verbunden"));
}

void ConnectTest::watchdogWarnsWhileTheAttemptGoesOn()
{
    // A listener that never accepts, its small backlog filled: further connects wait.
    RawListener holder(1024, "127.0.0.1", 0);
    QVERIFY(holder.isListening());
    std::vector<std::unique_ptr<RawClient>> fillers;
    // Three connects fill the backlog, and settle(200) gives them time to be queued before the
    // window's own attempt.
    for (int i = 0; i < 3; ++i) {
        fillers.push_back(std::make_unique<RawClient>("127.0.0.1"));
        QVERIFY(fillers.back()->startConnect(1024));
    }
    settle(200);
    connectThroughDialog(*window(), QStringLiteral("127.0.0.1"));
    QCOMPARE(inside(window()).StatusBar()->panelText(1),
             QStringLiteral(" Looking for server: 127.0.0.1"));
    // While the attempt is pending the watchdog timer runs.
    QVERIFY(inside(window()).Timer()->enabled());
    QTRY_COMPARE_WITH_TIMEOUT(boxes().boxes.size(), 1, 5000);
    QCOMPARE(boxes().boxes.front(), qMakePair(BoxKind::Message, QStringLiteral("Nicht verbunden")));
    // The watchdog fires once: after its message the timer is off, yet the button stays down and
    // the socket stays active.
    QVERIFY(!inside(window()).Timer()->enabled());
    QVERIFY(inside(window()).SpBuConnect()->down());
    QVERIFY(inside(window()).ClieSock()->active());

    // Giving up abandons the attempt without any event for it.
    clickMenu(inside(window()).MeDiscon());
    QVERIFY(!inside(window()).ClieSock()->active());
    QCOMPARE(inside(window()).StatusBar()->panelText(1), QStringLiteral(" "));
    // Waits so that a late box for the abandoned attempt would show up in the count.
    settle(200);
    QCOMPARE(boxes().boxes.size(), 1);
}

void ConnectTest::serverAndClientWindowsChat()
{
    // The server window keeps its files in a temporary folder that is removed when the test ends.
    QTemporaryDir serverFolder;
    auto server =
        startChatWindow(ProgramKind::ServerOnly, serverFolder.path(), QStringLiteral("Tarquand"));
    QTRY_VERIFY(inside(server).ServSock()->active());
    connectThroughDialog(*window(), QStringLiteral("127.0.0.1"));
    QTRY_COMPARE(inside(window()).LiBxClie()->count(), 1);
    // The list the client receives holds its own address, padded to three digits per part.
    QCOMPARE(inside(window()).LiBxClie()->item(0)->text(), QStringLiteral("127.000.000.001"));
    QCOMPARE(inside(server).LiBxClie()->count(), 1);

    QTest::keyClicks(inside(window()).MoWrit(), QStringLiteral("hi"));
    QTest::keyClick(inside(window()).MoWrit(), Qt::Key_Return);
    // The server echoes the line back to the sender with an "E" prefix, while its own read area
    // shows it with "C".
    QTRY_COMPARE(inside(window()).MoRead()->toPlainText(), QStringLiteral("E 127.000.000.001: hi"));
    QCOMPARE(inside(server).MoRead()->toPlainText(), QStringLiteral("C 127.000.000.001: hi"));

    // Shutting the server down ends the client's connection as a closed socket does: down message,
    // empty list, released button, kept read area, no box.
    clickMenu(inside(server).MeShutDn());
    QTRY_COMPARE(inside(window()).StatusBar()->panelText(1),
                 QStringLiteral(" Server 127.0.0.1 is down"));
    QCOMPARE(inside(window()).LiBxClie()->count(), 0);
    QVERIFY(!inside(window()).SpBuConnect()->down());
    QCOMPARE(inside(window()).MoRead()->toPlainText(), QStringLiteral("E 127.000.000.001: hi"));
    QVERIFY(boxes().boxes.isEmpty());
}

QTEST_MAIN(ConnectTest)
#include "tst_net_connect.moc"
