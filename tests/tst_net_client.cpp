// A client window against a raw server it connects to on 127.0.0.1:1024: taking the line,
// reading markers, lists, lines and pages, and every way a connection ends or fails.

#include "support/ChatWindowFixture.h"
#include "support/ModalDriver.h"
#include "support/NetFixture.h"

#include "platform/ClientSocket.h"
#include "platform/IntervalTimer.h"
#include "platform/MessageBoxes.h"
#include "platform/PanelStatusBar.h"
#include "platform/ServerSocket.h"
#include "platform/SpeedButton.h"
#include "res/ChatAni.h"

#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

namespace {
// The protocol has no framing, so a known tail is sent after each key. Reading exactly the
// expected bytes plus this tail proves nothing else went out before it.
const QByteArray Sentinel = "zz";
} // namespace

class ClientTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { ChatAniStart(); }
    void cleanupTestCase() { ChatAniEnd(); }
    void init();
    void cleanup();

    void connectingShowsBothEnds();
    void enterSendsTheLastLine_data();
    void enterSendsTheLastLine();
    void enterWithAModifierBreaksTheLine_data();
    void enterWithAModifierBreaksTheLine();
    void enterAgainSendsTheLineAgain();
    void readsMessages_data();
    void readsMessages();
    void pageModeMirrorsTheWriteArea();
    void serverGoingDownEndsTheConnection();
    void userDisconnectClearsBothPanels();
    void resetByTheServerIsReported();
    void windows1252TextIsShown();

private:
    // Connects the window to the raw server; false when that did not work out.
    bool connectWindow();
    void sendAndSentinel(int key, Qt::KeyboardModifiers modifiers);

    // Owns the window and its box recorder; FClient points into it and is valid only while it
    // exists.
    std::unique_ptr<StartedWindow> FStarted;
    TFoChat *FClient = nullptr;
    std::unique_ptr<RawListener> FListener;
    std::unique_ptr<RawClient> FServer;
};

void ClientTest::init()
{
    FStarted = std::make_unique<StartedWindow>(ProgramKind::ClientOnly, QStringLiteral("Ombrelin"));
    FClient = FStarted->window.get();
    // Port 1024 is the port the window connects to, so the raw server must be listening before
    // connectWindow runs.
    FListener = std::make_unique<RawListener>(1024);
    QVERIFY(FListener->isListening());
    QVERIFY(connectWindow());
}

void ClientTest::cleanup()
{
    // Teardown order: the window first, then the accepted connection, then the listener.
    FStarted.reset();
    FServer.reset();
    FListener.reset();
}

bool ClientTest::connectWindow()
{
    // Text planted in the read area, so connectingShowsBothEnds can show that connecting clears
    // it.
    FClient->MoRead->setPlainText(QStringLiteral("left over"));
    connectThroughDialog(*FClient, QStringLiteral("127.0.0.1"));
    FServer = FListener->accept();
    // The connection counts as made only once the raw server has accepted it and the window shows
    // a server address.
    return FServer && QTest::qWaitFor([this] { return FClient->LaServer->text().size() > 0; });
}

void ClientTest::sendAndSentinel(int key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(FClient->MoWrit, Qt::Key(key), modifiers);
    // The key under test has already done its part, so the write area is replaced by the tail and
    // Return sends it.
    FClient->MoWrit->setPlainText(QString::fromLatin1(Sentinel));
    QTest::keyClick(FClient->MoWrit, Qt::Key_Return);
}

void ClientTest::connectingShowsBothEnds()
{
    // Both status panels begin with a space.
    QCOMPARE(FClient->StatusBar->panelText(0), QStringLiteral(" 127.0.0.1"));
    QCOMPARE(FClient->StatusBar->panelText(1),
             QStringLiteral(" Client is connected to server 127.0.0.1"));
    QCOMPARE(FClient->LaServer->text(), QStringLiteral("127.000.000.001"));
    QCOMPARE(FClient->serverAddress(), QStringLiteral("127.0.0.1"));
    QVERIFY(FClient->MoRead->toPlainText().isEmpty());
    QVERIFY(FClient->SpBuConnect->down());
    QVERIFY(!FClient->MeConnec->isEnabled());
    QVERIFY(FClient->MeDiscon->isEnabled());
    QVERIFY(!FClient->Timer->enabled());
}

void ClientTest::enterSendsTheLastLine_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QByteArray>("sent");
    // -1 stands for "caret at the end of the text" and is resolved in enterSendsTheLastLine.
    const int end = -1;
    const int enter = Qt::Key_Return;
    QTest::newRow("empty text") << "" << end << enter << 0 << QByteArray();
    QTest::newRow("one line") << "abc" << end << enter << 0 << QByteArray("abc");
    // With "abc\n" a single trailing break is ignored and "abc" goes out; with "abc\n\n" the last
    // line is empty, so nothing goes out.
    QTest::newRow("trailing break") << "abc\n" << end << enter << 0 << QByteArray("abc");
    QTest::newRow("empty last line") << "abc\n\n" << end << enter << 0 << QByteArray();
    // The caret sits on the first line, yet "two" is sent: the last line is taken no matter where
    // the caret is.
    QTest::newRow("caret on first line") << "one\ntwo" << 0 << enter << 0 << QByteArray("two");
    // 5000 characters are cut to 4096 bytes on the wire.
    QTest::newRow("5000 characters")
        << QString(5000, 'x') << end << enter << 0 << QByteArray(4096, 'x');
    QTest::newRow("shift+enter") << "abc" << end << enter << int(Qt::ShiftModifier)
                                 << QByteArray("abc");
    QTest::newRow("ctrl+enter") << "abc" << end << enter << int(Qt::ControlModifier)
                                << QByteArray("abc");
    QTest::newRow("keypad enter") << "abc" << end << int(Qt::Key_Enter) << 0 << QByteArray("abc");
    // A key other than Enter sends nothing, so only the tail arrives.
    QTest::newRow("other key") << "abc" << end << int(Qt::Key_A) << 0 << QByteArray();
    // The characters are sent as single bytes. "e" is split off because \xDFe would be read as one
    // hex escape.
    QTest::newRow("umlauts") << QStringLiteral("Gr\u00FC\u00DFe") << end << enter << 0
                             << QByteArray("Gr\xFC\xDF"
                                           "e");
    // Characters outside the single-byte code page become '?', while ó still maps to its byte.
    QTest::newRow("not in the code page")
        << QStringLiteral("\u0141\u00F3d\u017A") << end << enter << 0
        << QByteArray("?\xF3"
                      "d?");
}

void ClientTest::enterWithAModifierBreaksTheLine_data()
{
    QTest::addColumn<int>("modifiers");
    QTest::newRow("ctrl") << int(Qt::ControlModifier);
    QTest::newRow("shift") << int(Qt::ShiftModifier);
    QTest::newRow("ctrl+shift") << int(Qt::ControlModifier | Qt::ShiftModifier);
    QTest::newRow("alt") << int(Qt::AltModifier);
}

void ClientTest::enterWithAModifierBreaksTheLine()
{
    QFETCH(int, modifiers);
    QTest::keyClicks(FClient->MoWrit, QStringLiteral("first"));
    // Each Enter, with or without a modifier, is expected to send the line it ends and also insert
    // a break; the next key then starts a new line.
    QTest::keyClick(FClient->MoWrit, Qt::Key_Return, Qt::KeyboardModifiers(modifiers));
    QTest::keyClicks(FClient->MoWrit, QStringLiteral("second"));
    QTest::keyClick(FClient->MoWrit, Qt::Key_Return);
    QCOMPARE(FClient->MoWrit->toPlainText(), QStringLiteral("first\nsecond\n"));
    // Each line goes out once, on its own: nothing glues the second line to the first.
    QCOMPARE(FServer->read(11), QByteArray("firstsecond"));
    // Gives the event loop time, so a late extra send would have arrived before the check for
    // leftover bytes.
    settle();
    QCOMPARE(FServer->readAvailable(), QByteArray());
}

void ClientTest::enterSendsTheLastLine()
{
    QFETCH(QString, text);
    QFETCH(int, caret);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QByteArray, sent);
    FClient->MoWrit->setPlainText(text);
    QTextCursor cursor = FClient->MoWrit->textCursor();
    // A negative caret means the end of the text.
    cursor.setPosition(caret < 0 ? int(text.size()) : caret);
    FClient->MoWrit->setTextCursor(cursor);
    sendAndSentinel(key, Qt::KeyboardModifiers(modifiers));
    // Unframed: whatever arrives before the sentinel is what the key sent.
    QCOMPARE(FServer->read(sent.size() + Sentinel.size()), sent + Sentinel);
}

void ClientTest::enterAgainSendsTheLineAgain()
{
    QTest::keyClicks(FClient->MoWrit, QStringLiteral("hi"));
    QTest::keyClick(FClient->MoWrit, Qt::Key_Return);
    // This Return sees "hi\n": its single trailing break is ignored, so "hi" goes out a second
    // time.
    QTest::keyClick(FClient->MoWrit, Qt::Key_Return);
    QCOMPARE(FServer->read(4), QByteArray("hihi"));
    sendAndSentinel(Qt::Key_Return, Qt::NoModifier);
    // The third Return meets "hi\n\n", whose last line is empty, so only the tail arrives.
    QCOMPARE(FServer->read(2), Sentinel);
}

void ClientTest::readsMessages_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<bool>("page");
    QTest::addColumn<QString>("read");
    QTest::addColumn<QStringList>("list");
    // A leading off marker is consumed, and the on marker behind it is shown as plain text instead
    // of switching page mode on.
    QTest::newRow("off then on") << QByteArray("#EchoOfOf#EchoEcho") << false << "old\n#EchoEcho"
                                 << QStringList();
    QTest::newRow("on twice then list")
        << QByteArray("#EchoEcho#EchoEcho#CommLista,b") << true << "old" << QStringList{"a", "b"};
    // A lone on marker switches page mode on and empties the read area.
    QTest::newRow("on alone empties the read area")
        << QByteArray("#EchoEcho") << true << "" << QStringList();
    QTest::newRow("off alone") << QByteArray("#EchoOfOf") << false << "old" << QStringList();
    // Everything after the list marker is parsed as the list, including what looks like a relay
    // line; spaces separate entries just as commas do.
    QTest::newRow("list then relay line")
        << QByteArray("#CommList127.000.000.002C 127.000.000.003: hi there") << false << "old"
        << QStringList{"127.000.000.002C", "127.000.000.003:", "hi", "there"};
    // A list marker after other text is not acted on; the whole packet becomes one line in the
    // read area.
    QTest::newRow("relay line then list")
        << QByteArray("C 1: x#CommList2") << false << "old\nC 1: x#CommList2" << QStringList();
    // Two relay lines in one packet show as one line, because nothing separates them.
    QTest::newRow("two lines glued")
        << QByteArray("C 1: aC 2: b") << false << "old\nC 1: aC 2: b" << QStringList();
    // Quotes keep a space inside an entry, a doubled quote gives one quote, an empty entry between
    // commas is kept, and a trailing comma adds nothing.
    QTest::newRow("quoted entries") << QByteArray("#CommList \"a b\",\"c\"\"d\",,e,") << false
                                    << "old" << QStringList{"a b", "c\"d", "", "e"};
    QTest::newRow("page text with list marker")
        << QByteArray("#EchoEcho#CommListz") << true << "old" << QStringList{"z"};
}

void ClientTest::readsMessages()
{
    QFETCH(QByteArray, message);
    QFETCH(bool, page);
    QFETCH(QString, read);
    QFETCH(QStringList, list);
    // "old" is shown first and awaited, so the message arrives separately and any change it makes
    // to the read area can be seen.
    QVERIFY(FServer->send("old"));
    QTRY_COMPARE(FClient->MoRead->toPlainText(), QStringLiteral("old"));
    QVERIFY(FServer->send(message));
    QTRY_COMPARE(FClient->MoRead->toPlainText(), read);
    QTRY_COMPARE(listed(FClient->LiBxClie), list);
    QCOMPARE(FClient->pageActive(), page);
    // The title follows page mode.
    QCOMPARE(FClient->LaTitl->text(),
             page ? QStringLiteral("Page-Client") : QStringLiteral("Chat-Client"));
}

void ClientTest::pageModeMirrorsTheWriteArea()
{
    QVERIFY(FServer->send("#EchoEcho"));
    QTRY_VERIFY(FClient->pageActive());
    QCOMPARE(FClient->LaWrit->text(), QStringLiteral("Write Page to Server"));
    QTest::keyClicks(FClient->MoWrit, QStringLiteral("ok"));
    QTest::keyClick(FClient->MoWrit, Qt::Key_Return);
    // Each change to the write area sends all of it: "o", "ok", then "ok\r\n" after Return, 1 + 2
    // + 4 = 7 bytes. The break goes out as CR LF.
    QCOMPARE(FServer->read(7), QByteArray("o"
                                          "ok"
                                          "ok\r\n"));
    // Emptying the write area sends the empty text, that is nothing.
    FClient->MoWrit->clear();
    FClient->MoWrit->setPlainText(QStringLiteral("x"));
    QCOMPARE(FServer->read(1), QByteArray("x"));

    QVERIFY(FServer->send("ab\r\ncd\r\n"));
    QTRY_COMPARE(FClient->MoRead->toPlainText(), QStringLiteral("ab\ncd\n"));
    // The server's CR LF arrive as \n, and the caret is left at 5, after "cd" and before the final
    // break.
    QCOMPARE(FClient->MoRead->textCursor().position(), 5);
    QVERIFY(!FClient->MoRead->textCursor().hasSelection());

    // Leaving page mode keeps the last page.
    QVERIFY(FServer->send("#EchoOfOf"));
    QTRY_VERIFY(!FClient->pageActive());
    QCOMPARE(FClient->MoRead->toPlainText(), QStringLiteral("ab\ncd\n"));
}

void ClientTest::serverGoingDownEndsTheConnection()
{
    QVERIFY(FServer->send("#EchoEcho#CommList127.000.000.001"));
    QTRY_VERIFY(FClient->pageActive());
    FClient->MoWrit->setPlainText(QStringLiteral("kept"));
    // Takes the 4 bytes that setting "kept" sent in page mode, so nothing is left unread when the
    // server closes.
    FServer->read(4);
    FServer->close();
    // An orderly close is reported as the server being down, with no box.
    QTRY_COMPARE(FClient->StatusBar->panelText(1), QStringLiteral(" Server 127.0.0.1 is down"));
    QCOMPARE(FClient->StatusBar->panelText(0), QStringLiteral(" "));
    QCOMPARE(FClient->LiBxClie->count(), 0);
    QVERIFY(FClient->LaServer->text().isEmpty());
    QVERIFY(!FClient->SpBuConnect->down());
    QVERIFY(FClient->MeConnec->isEnabled());
    QVERIFY(!FClient->MeDiscon->isEnabled());
    QVERIFY(!FClient->pageActive());
    // The write area keeps its text after the connection ends.
    QCOMPARE(FClient->MoWrit->toPlainText(), QStringLiteral("kept"));
    QVERIFY(FStarted->boxes.boxes.isEmpty());
}

void ClientTest::userDisconnectClearsBothPanels()
{
    QVERIFY(FServer->send("#CommList127.000.000.001"));
    QTRY_COMPARE(FClient->LiBxClie->count(), 1);
    // Disconnecting from the menu blanks both panels, unlike a server shutdown, which leaves a
    // message in panel 1.
    clickMenu(FClient->MeDiscon);
    QCOMPARE(FClient->StatusBar->panelText(0), QStringLiteral(" "));
    QCOMPARE(FClient->StatusBar->panelText(1), QStringLiteral(" "));
    QCOMPARE(FClient->LiBxClie->count(), 0);
    QVERIFY(FClient->LaServer->text().isEmpty());
    QVERIFY(!FClient->SpBuConnect->down());
    QVERIFY(FServer->waitForClose());
}

void ClientTest::resetByTheServerIsReported()
{
    // An abortive close by the server yields a box with the system's reason and an error line
    // naming the address.
    FServer->reset();
    QTRY_COMPARE(FStarted->boxes.boxes.size(), 1);
    QCOMPARE(FStarted->boxes.boxes.front(),
             qMakePair(BoxKind::Message, QStringLiteral("Connection reset by peer")));
    QCOMPARE(FClient->StatusBar->panelText(1),
             QStringLiteral(" Client-Error connecting to Server: 127.0.0.1"));
    QCOMPARE(FClient->StatusBar->panelText(0), QStringLiteral(" "));
    QVERIFY(!FClient->SpBuConnect->down());
    QVERIFY(FClient->LaServer->text().isEmpty());
    QVERIFY(!FClient->ClieSock->active());
}

void ClientTest::windows1252TextIsShown()
{
    // The byte 0x80 is expected as €, which is Windows-1252 and not Latin-1.
    QVERIFY(FServer->send("C 127.000.000.002: Gr\xFC\xDF \x80"));
    QTRY_COMPARE(FClient->MoRead->toPlainText(),
                 QStringLiteral("C 127.000.000.002: Gr\u00FC\u00DF \u20AC"));
}

QTEST_MAIN(ClientTest)
#include "tst_net_client.moc"
