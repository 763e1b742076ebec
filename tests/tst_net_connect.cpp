// Connecting a client window: the address dialog, attempts that fail at once, are refused or
// stay pending, and a server window and a client window chatting in one process.

#include "support/ChatWindowFixture.h"
#include "support/ModalDriver.h"
#include "support/NetFixture.h"

#include "platform/ClientSocket.h"
#include "platform/IntervalTimer.h"
#include "platform/PanelStatusBar.h"
#include "platform/ServerSocket.h"
#include "platform/SpeedButton.h"
#include "res/ChatAni.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

class ConnectTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { ChatAniStart(); }
    void cleanupTestCase() { ChatAniEnd(); }
    void init();
    void cleanup();

    void dialogOffersTheLastAddress();
    void cancelOrEmptyAddressReleasesTheButton();
    void addressThatIsNoIPv4FailsAtOnce();
    void refusedAttemptIsReported();
    void watchdogWarnsWhileTheAttemptGoesOn();
    void serverAndClientWindowsChat();

private:
    std::unique_ptr<StartedWindow> FStarted;
    TFoChat *FClient = nullptr;
};

void ConnectTest::init()
{
    FStarted = std::make_unique<StartedWindow>(ProgramKind::ClientOnly, QStringLiteral("Ombrelin"));
    FClient = FStarted->window.get();
}

void ConnectTest::cleanup()
{
    FStarted.reset();
}

void ConnectTest::dialogOffersTheLastAddress()
{
    QString caption, shown;
    bool allSelected = false;
    // Runs once the address dialog is modal: it records the title, the offered text and whether
    // that text is fully selected, then cancels with Esc.
    ModalDriver::whenModal([&](QWidget *dialog) {
        caption = dialog->windowTitle();
        auto *edit = dialog->findChild<QLineEdit *>();
        shown = edit->text();
        allSelected = edit->selectedText() == edit->text();
        ModalDriver::pressKey(dialog, Qt::Key_Escape);
    });
    clickMenu(FClient->MeConnec);
    QCOMPARE(caption, QStringLiteral("Server to connect to"));
    QCOMPARE(shown, FClient->serverAddress());
    QVERIFY(allSelected);
}

void ConnectTest::cancelOrEmptyAddressReleasesTheButton()
{
    const QString before = FClient->serverAddress();
    // Text typed before Esc is discarded, and the stored address stays as it was.
    ModalDriver::whenModal([](QWidget *dialog) {
        ModalDriver::typeText(dialog, QStringLiteral("10.0.0.9"));
        ModalDriver::pressKey(dialog, Qt::Key_Escape);
    });
    clickMenu(FClient->MeConnec);
    QCOMPARE(FClient->serverAddress(), before);
    QVERIFY(!FClient->SpBuConnect->down());
    QVERIFY(FClient->MeConnec->isEnabled());
    QVERIFY(!FClient->MeDiscon->isEnabled());

    // An empty address starts no attempt and raises no box, yet it is kept as the address.
    connectThroughDialog(*FClient, QString());
    QVERIFY(FClient->serverAddress().isEmpty());
    QVERIFY(!FClient->SpBuConnect->down());
    QVERIFY(!FClient->ClieSock->active());
    QVERIFY(FStarted->boxes.boxes.isEmpty());
}

void ConnectTest::addressThatIsNoIPv4FailsAtOnce()
{
    // A name that is not a dotted IPv4 address fails at once with a socket error box, and nothing
    // is resolved.
    connectThroughDialog(*FClient, QStringLiteral("schule-pc"));
    QCOMPARE(FStarted->boxes.boxes.size(), 1);
    QCOMPARE(FStarted->boxes.boxes.front().first, BoxKind::Error);
    // The system's reason depends on the host's routes: not permitted, or no route.
    QVERIFY(
        FStarted->boxes.boxes.front().second.startsWith(QStringLiteral("Windows socket error: ")));
    QVERIFY(FStarted->boxes.boxes.front().second.endsWith(QStringLiteral("), on API 'connect'")));
    // The message has two spaces because the address part is empty.
    QCOMPARE(FClient->StatusBar->panelText(1), QStringLiteral(" Server  is down"));
    QVERIFY(!FClient->SpBuConnect->down());
    QVERIFY(FClient->MeConnec->isEnabled());
    QVERIFY(!FClient->MeDiscon->isEnabled());
    // The watchdog started with the attempt and still speaks up.
    QTRY_COMPARE_WITH_TIMEOUT(FStarted->boxes.boxes.size(), 2, 5000);
    QCOMPARE(FStarted->boxes.boxes.back(),
             qMakePair(BoxKind::Message, QStringLiteral("Nicht verbunden")));
}

void ConnectTest::refusedAttemptIsReported()
{
    connectThroughDialog(*FClient, QStringLiteral("127.0.0.1"));
    QTRY_VERIFY(!FStarted->boxes.boxes.isEmpty());
    QCOMPARE(FStarted->boxes.boxes.front(),
             qMakePair(BoxKind::Message, QStringLiteral("Connection refused")));
    QCOMPARE(FClient->StatusBar->panelText(1),
             QStringLiteral(" Client-Error connecting to Server: 127.0.0.1"));
    QVERIFY(!FClient->SpBuConnect->down());
    QVERIFY(!FClient->ClieSock->active());
    // An error does not stop the watchdog.
    QTRY_COMPARE_WITH_TIMEOUT(FStarted->boxes.boxes.size(), 2, 5000);
    QCOMPARE(FStarted->boxes.boxes.back().second, QStringLiteral("Nicht verbunden"));
}

void ConnectTest::watchdogWarnsWhileTheAttemptGoesOn()
{
    // A listener that never accepts, its small backlog filled: further connects wait.
    RawListener holder(1024, "127.0.0.1", 0);
    QVERIFY(holder.isListening());
    std::vector<std::unique_ptr<RawClient>> fillers;
    // Three pending connects take up the listener's queue, so the window's own attempt neither
    // completes nor is refused.
    for (int i = 0; i < 3; ++i) {
        fillers.push_back(std::make_unique<RawClient>("127.0.0.1"));
        QVERIFY(fillers.back()->startConnect(1024));
    }
    // Gives the three fillers time to reach the listener before the window tries.
    settle(200);
    connectThroughDialog(*FClient, QStringLiteral("127.0.0.1"));
    // While the attempt is pending, the status shows that it is looking for the server and the
    // timer runs.
    QCOMPARE(FClient->StatusBar->panelText(1), QStringLiteral(" Looking for server: 127.0.0.1"));
    QVERIFY(FClient->Timer->enabled());
    QTRY_COMPARE_WITH_TIMEOUT(FStarted->boxes.boxes.size(), 1, 5000);
    QCOMPARE(FStarted->boxes.boxes.front(),
             qMakePair(BoxKind::Message, QStringLiteral("Nicht verbunden")));
    // After warning once, the timer stops, but the attempt goes on: the button stays down and the
    // socket is active.
    QVERIFY(!FClient->Timer->enabled());
    QVERIFY(FClient->SpBuConnect->down());
    QVERIFY(FClient->ClieSock->active());

    // Giving up abandons the attempt without any event for it.
    clickMenu(FClient->MeDiscon);
    QVERIFY(!FClient->ClieSock->active());
    QCOMPARE(FClient->StatusBar->panelText(1), QStringLiteral(" "));
    // Waits to prove that the abandoned attempt raises no later box.
    settle(200);
    QCOMPARE(FStarted->boxes.boxes.size(), 1);
}

void ConnectTest::serverAndClientWindowsChat()
{
    QTemporaryDir serverFolder;
    // A server window started in its own temporary folder, in the same process as the client.
    auto server =
        startChatWindow(ProgramKind::ServerOnly, serverFolder.path(), QStringLiteral("Tarquand"));
    QTRY_VERIFY(server->ServSock->active());
    connectThroughDialog(*FClient, QStringLiteral("127.0.0.1"));
    // The client's list receives one entry, its own padded address.
    QTRY_COMPARE(FClient->LiBxClie->count(), 1);
    QCOMPARE(FClient->LiBxClie->item(0)->text(), QStringLiteral("127.000.000.001"));
    QCOMPARE(server->LiBxClie->count(), 1);

    QTest::keyClicks(FClient->MoWrit, QStringLiteral("hi"));
    QTest::keyClick(FClient->MoWrit, Qt::Key_Return);
    // The client's line comes back with an E prefix, while the server's window shows it with a C
    // prefix.
    QTRY_COMPARE(FClient->MoRead->toPlainText(), QStringLiteral("E 127.000.000.001: hi"));
    QCOMPARE(server->MoRead->toPlainText(), QStringLiteral("C 127.000.000.001: hi"));

    // After the server shuts down, the client reports it as down, empties its list and keeps the
    // chat text.
    clickMenu(server->MeShutDn);
    QTRY_COMPARE(FClient->StatusBar->panelText(1), QStringLiteral(" Server 127.0.0.1 is down"));
    QCOMPARE(FClient->LiBxClie->count(), 0);
    QVERIFY(!FClient->SpBuConnect->down());
    QCOMPARE(FClient->MoRead->toPlainText(), QStringLiteral("E 127.000.000.001: hi"));
    QVERIFY(FStarted->boxes.boxes.isEmpty());
}

QTEST_MAIN(ConnectTest)
#include "tst_net_connect.moc"
