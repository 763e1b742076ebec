// SPDX-License-Identifier: GPL-3.0-or-later
// A client window against a raw server it connects to on 127.0.0.1:1024: taking the line,
// reading markers, lists, lines and pages, and every way a connection ends or fails.

#include "tests/support/chatwindow/ChatWindowAccess.h"
#include "tests/support/chatwindow/NetFixture.h"
#include "tests/support/chatwindow/WindowTest.h"
#include "tests/support/widgets/ModalDriver.h"

#include "core/IntervalTimer.h"
#include "net/ClientSocket.h"
#include "net/ServerSocket.h"
#include "widgets/MessageBoxes.h"
#include "widgets/PanelStatusBar.h"
#include "widgets/SpeedButton.h"

#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

namespace {
// Two bytes typed and sent after the key under test. The stream has no framing, so finding exactly
// these right behind the expected bytes shows the key sent nothing more and nothing less. For the
// "empty text" row the server must read only these two bytes.
const QByteArray Sentinel = "zz";
} // namespace

class ClientTest : public WindowTest
{
    Q_OBJECT

public:
    ClientTest() : WindowTest(ProgramKind::ClientOnly, QStringLiteral("Ombrelin")) {}

private slots:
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
    void textIsShownByTheWireRule_data();
    void textIsShownByTheWireRule();
    void forgedMarkersAndHugeListsAreHarmless();
    void readAreaKeepsTheNewestLines();

protected:
    // Every test in this class starts with a listener on port 1024 and the window already
    // connected to it through the dialog. A failed check here fails the test before its body runs.
    void prepare() override;
    void finish() override;

private:
    // Connects the window to the raw server; false when that did not work out.
    bool connectWindow();
    void sendAndSentinel(int key, Qt::KeyboardModifiers modifiers);

    // Listening socket the window connects to, made anew for each test.
    std::unique_ptr<RawListener> FListener;
    // Server side of the window's connection, as accepted by FListener; null if no connection came
    // in.
    std::unique_ptr<RawClient> FServer;
};

void ClientTest::prepare()
{
    FListener = std::make_unique<RawListener>(1024);
    QVERIFY(FListener->isListening());
    QVERIFY(connectWindow());
}

void ClientTest::finish()
{
    // The accepted connection is dropped before the listener that produced it.
    FServer.reset();
    FListener.reset();
}

bool ClientTest::connectWindow()
{
    // Seeded so that connectingShowsBothEnds can check that a fresh connection empties the read
    // area.
    inside(window()).MoRead()->setPlainText(QStringLiteral("left over"));
    connectThroughDialog(*window(), QStringLiteral("127.0.0.1"));
    FServer = FListener->accept();
    // Success needs an accepted socket and a filled server label, which connectingShowsBothEnds
    // expects after connecting. qWaitFor returns false once its default timeout passes.
    return FServer &&
           QTest::qWaitFor([this] { return inside(window()).LaServer()->text().size() > 0; });
}

// Presses the key under test with the caller's modifiers, against whatever text and caret the
// caller set up, then sends the sentinel behind it.
void ClientTest::sendAndSentinel(int key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(inside(window()).MoWrit(), Qt::Key(key), modifiers);
    // Replacing the text makes the sentinel the whole and only line, so the plain Return after it
    // sends it on its own.
    inside(window()).MoWrit()->setPlainText(QString::fromLatin1(Sentinel));
    QTest::keyClick(inside(window()).MoWrit(), Qt::Key_Return);
}

void ClientTest::connectingShowsBothEnds()
{
    QCOMPARE(inside(window()).StatusBar()->panelText(0), QStringLiteral(" 127.0.0.1"));
    QCOMPARE(inside(window()).StatusBar()->panelText(1),
             QStringLiteral(" Client is connected to server 127.0.0.1"));
    // The label pads each part of the address to three digits, unlike the status bar and
    // serverAddress, which keep the typed form.
    QCOMPARE(inside(window()).LaServer()->text(), QStringLiteral("127.000.000.001"));
    QCOMPARE(inside(window()).serverAddress(), QStringLiteral("127.0.0.1"));
    QVERIFY(inside(window()).MoRead()->toPlainText().isEmpty());
    QVERIFY(inside(window()).SpBuConnect()->down());
    QVERIFY(!inside(window()).MeConnec()->isEnabled());
    QVERIFY(inside(window()).MeDiscon()->isEnabled());
    // The timer is off once the connection stands.
    QVERIFY(!inside(window()).Timer()->enabled());
}

void ClientTest::enterSendsTheLastLine_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QByteArray>("sent");
    // -1 puts the caret at the end of the text, as enterSendsTheLastLine resolves it.
    const int end = -1;
    const int enter = Qt::Key_Return;
    QTest::newRow("empty text") << "" << end << enter << 0 << QByteArray();
    QTest::newRow("one line") << "abc" << end << enter << 0 << QByteArray("abc");
    // The last line goes out wherever the caret stands: with the caret at 0 the row still expects
    // "two".
    QTest::newRow("caret on first line") << "one\ntwo" << 0 << enter << 0 << QByteArray("two");
    QTest::newRow("shift+enter") << "abc" << end << enter << int(Qt::ShiftModifier)
                                 << QByteArray("abc");
    QTest::newRow("ctrl+enter") << "abc" << end << enter << int(Qt::ControlModifier)
                                << QByteArray("abc");
    QTest::newRow("keypad enter") << "abc" << end << int(Qt::Key_Enter) << 0 << QByteArray("abc");
    // Keys other than Return and Enter send nothing, so only the sentinel arrives.
    QTest::newRow("other key") << "abc" << end << int(Qt::Key_A) << 0 << QByteArray();
    // Every character here fits the code page, so each goes out as a single byte.
    QTest::newRow("umlauts") << QStringLiteral("Gr\u00FC\u00DFe") << end << enter << 0
                             << QByteArray("Gr\xFC\xDF"
                                           "e");
    // What the code page cannot hold goes as UTF-8, the whole line.
    QTest::newRow("not in the code page")
        << QStringLiteral("\u0141\u00F3d\u017A") << end << enter << 0
        << QByteArray("\xC5\x81\xC3\xB3"
                      "d\xC5\xBA");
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
    QTest::keyClicks(inside(window()).MoWrit(), QStringLiteral("first"));
    // Enter with any of these modifiers still sends "first" and leaves a line break, so "second"
    // starts a line of its own.
    QTest::keyClick(inside(window()).MoWrit(), Qt::Key_Return, Qt::KeyboardModifiers(modifiers));
    QTest::keyClicks(inside(window()).MoWrit(), QStringLiteral("second"));
    QTest::keyClick(inside(window()).MoWrit(), Qt::Key_Return);
    // The plain Return also leaves its line break in the write area.
    QCOMPARE(inside(window()).MoWrit()->toPlainText(), QStringLiteral("first\nsecond\n"));
    // Each line goes out once, on its own: nothing glues the second line to the first.
    QCOMPARE(FServer->read(11), QByteArray("firstsecond"));
    // Gives any late send time to arrive, so the empty read shows that no third piece followed.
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
    inside(window()).MoWrit()->setPlainText(text);
    QTextCursor cursor = inside(window()).MoWrit()->textCursor();
    // Example: with "one\ntwo" and caret 0 the caret goes before "o"; with -1 it goes to position
    // 7, the end.
    cursor.setPosition(caret < 0 ? int(text.size()) : caret);
    inside(window()).MoWrit()->setTextCursor(cursor);
    sendAndSentinel(key, Qt::KeyboardModifiers(modifiers));
    // Unframed: whatever arrives before the sentinel is what the key sent.
    QCOMPARE(FServer->read(sent.size() + Sentinel.size()), sent + Sentinel);
}

void ClientTest::enterAgainSendsTheLineAgain()
{
    QTest::keyClicks(inside(window()).MoWrit(), QStringLiteral("hi"));
    QTest::keyClick(inside(window()).MoWrit(), Qt::Key_Return);
    // A second Return with nothing typed sends the same line again, so the server reads "hi"
    // twice.
    QTest::keyClick(inside(window()).MoWrit(), Qt::Key_Return);
    QCOMPARE(FServer->read(4), QByteArray("hihi"));
    // The two-byte read expects only the sentinel, so the Return that sendAndSentinel presses
    // first sends nothing here.
    sendAndSentinel(Qt::Key_Return, Qt::NoModifier);
    QCOMPARE(FServer->read(2), Sentinel);
}

void ClientTest::readsMessages_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<bool>("page");
    QTest::addColumn<QString>("read");
    QTest::addColumn<QStringList>("list");
    const QString two = QStringLiteral("127.000.000.002");
    // Each row gives the wire bytes, then the page state, read area text and client list expected
    // after the window has already shown "old". Here page mode goes off, then on, and the read
    // area ends empty.
    QTest::newRow("off then on: both count")
        << QByteArray("#EchoOfOf#EchoEcho") << true << "" << QStringList();
    QTest::newRow("on twice then list") << QByteArray("#EchoEcho#EchoEcho#CommList127.000.000.002")
                                        << true << "" << QStringList{two};
    QTest::newRow("on alone empties the read area")
        << QByteArray("#EchoEcho") << true << "" << QStringList();
    // Turning page mode off leaves the read area as it was.
    QTest::newRow("off alone") << QByteArray("#EchoOfOf") << false << "old" << QStringList();
    // Plain lines are appended on a new line after "old", and two lines arriving in one read stay
    // glued together as one.
    QTest::newRow("two lines glued")
        << QByteArray("C 1: aC 2: b") << false << "old\nC 1: aC 2: b" << QStringList();
    // The list marker with nothing behind it before the text leaves the list empty, and "z" is
    // taken as the page.
    QTest::newRow("page text behind an empty list")
        << QByteArray("#EchoEcho#CommListz") << true << "z" << QStringList();
    QTest::newRow("a line glued behind a list")
        << QByteArray("#CommList127.000.000.002C 127.000.000.003: hi") << false
        << "old\nC 127.000.000.003: hi" << QStringList{two};
    QTest::newRow("a list glued behind a line")
        << QByteArray("C 127.000.000.003: bye#CommList127.000.000.002") << false
        << "old\nC 127.000.000.003: bye" << QStringList{two};
    // Text before the marker is dropped: page mode turns on and what follows the marker becomes
    // the whole read area.
    QTest::newRow("a marker in the middle of a read")
        << QByteArray("C 1: a#EchoEchoS 1: b") << true << "S 1: b" << QStringList();
    QTest::newRow("a line ending in the start of a marker word waits, then shows")
        << QByteArray("C 1: C#") << false << "old\nC 1: C#" << QStringList();
}

void ClientTest::readsMessages()
{
    QFETCH(QByteArray, message);
    QFETCH(bool, page);
    QFETCH(QString, read);
    QFETCH(QStringList, list);
    // "old" gives every row a known starting text to keep or replace. QTRY waits until it is shown
    // before the row's bytes are sent.
    QVERIFY(FServer->send("old"));
    QTRY_COMPARE(inside(window()).MoRead()->toPlainText(), QStringLiteral("old"));
    QVERIFY(FServer->send(message));
    QTRY_COMPARE(inside(window()).MoRead()->toPlainText(), read);
    QTRY_COMPARE(listed(inside(window()).LiBxClie()), list);
    QCOMPARE(inside(window()).pageActive(), page);
    // The title follows the page state.
    QCOMPARE(inside(window()).LaTitl()->text(),
             page ? QStringLiteral("Page-Client") : QStringLiteral("Chat-Client"));
}

void ClientTest::pageModeMirrorsTheWriteArea()
{
    // In page mode every change of the write area goes out as its whole text.
    QVERIFY(FServer->send("#EchoEcho"));
    QTRY_VERIFY(inside(window()).pageActive());
    QCOMPARE(inside(window()).LaWrit()->text(), QStringLiteral("Write Page to Server"));
    QTest::keyClicks(inside(window()).MoWrit(), QStringLiteral("ok"));
    QTest::keyClick(inside(window()).MoWrit(), Qt::Key_Return);
    // Typing "o" sends "o", typing "k" sends "ok", and Return, which adds a line break, sends
    // "ok\r\n": 1 + 2 + 4 = 7 bytes.
    QCOMPARE(FServer->read(7), QByteArray("o"
                                          "ok"
                                          "ok\r\n"));
    // Emptying the write area sends the empty text, that is nothing.
    inside(window()).MoWrit()->clear();
    inside(window()).MoWrit()->setPlainText(QStringLiteral("x"));
    QCOMPARE(FServer->read(1), QByteArray("x"));

    // A page arrives with \r\n breaks and replaces the read area, where it shows with plain line
    // breaks.
    QVERIFY(FServer->send("ab\r\ncd\r\n"));
    QTRY_COMPARE(inside(window()).MoRead()->toPlainText(), QStringLiteral("ab\ncd\n"));
    // The caret stands one before the end: "ab\ncd\n" has 6 characters and the caret is at 5.
    QCOMPARE(inside(window()).MoRead()->textCursor().position(), 5);
    QVERIFY(!inside(window()).MoRead()->textCursor().hasSelection());
    // A page beyond the code page travels as UTF-8; the caret counts characters, not bytes.
    inside(window()).MoWrit()->setPlainText(QStringLiteral("\u03B1\u03B2"));
    QCOMPARE(FServer->read(4), QByteArray("\xCE\xB1\xCE\xB2"));
    QVERIFY(FServer->send("\xCE\xB1\r\n\xCE\xB2\r\n"));
    QTRY_COMPARE(inside(window()).MoRead()->toPlainText(), QStringLiteral("\u03B1\n\u03B2\n"));
    QCOMPARE(inside(window()).MoRead()->textCursor().position(), 3);

    // Leaving page mode keeps the last page.
    QVERIFY(FServer->send("#EchoOfOf"));
    QTRY_VERIFY(!inside(window()).pageActive());
    QCOMPARE(inside(window()).MoRead()->toPlainText(), QStringLiteral("\u03B1\n\u03B2\n"));
}

void ClientTest::serverGoingDownEndsTheConnection()
{
    // The list entry and page mode are set up so the checks below can see both cleared.
    QVERIFY(FServer->send("#EchoEcho#CommList127.000.000.001"));
    QTRY_VERIFY(inside(window()).pageActive());
    inside(window()).MoWrit()->setPlainText(QStringLiteral("kept"));
    // Reads away the four bytes of the "kept" page that setPlainText sent in page mode.
    FServer->read(4);
    FServer->close();
    QTRY_COMPARE(inside(window()).StatusBar()->panelText(1),
                 QStringLiteral(" Server 127.0.0.1 is down"));
    QCOMPARE(inside(window()).StatusBar()->panelText(0), QStringLiteral(" "));
    QCOMPARE(inside(window()).LiBxClie()->count(), 0);
    QVERIFY(inside(window()).LaServer()->text().isEmpty());
    QVERIFY(!inside(window()).SpBuConnect()->down());
    QVERIFY(inside(window()).MeConnec()->isEnabled());
    QVERIFY(!inside(window()).MeDiscon()->isEnabled());
    QVERIFY(!inside(window()).pageActive());
    QCOMPARE(inside(window()).MoWrit()->toPlainText(), QStringLiteral("kept"));
    // An orderly close from the server raises no message box, unlike the reset in
    // resetByTheServerIsReported.
    QVERIFY(boxes().boxes.isEmpty());
}

void ClientTest::userDisconnectClearsBothPanels()
{
    QVERIFY(FServer->send("#CommList127.000.000.001"));
    QTRY_COMPARE(inside(window()).LiBxClie()->count(), 1);
    // Disconnecting from the menu blanks both status panels, whereas a server going down leaves
    // its message in panel 1.
    clickMenu(inside(window()).MeDiscon());
    QCOMPARE(inside(window()).StatusBar()->panelText(0), QStringLiteral(" "));
    QCOMPARE(inside(window()).StatusBar()->panelText(1), QStringLiteral(" "));
    QCOMPARE(inside(window()).LiBxClie()->count(), 0);
    QVERIFY(inside(window()).LaServer()->text().isEmpty());
    QVERIFY(!inside(window()).SpBuConnect()->down());
    // The server end sees the window close its socket.
    QVERIFY(FServer->waitForClose());
}

void ClientTest::resetByTheServerIsReported()
{
    // Resets rather than closes, so the window sees an error instead of an orderly end.
    FServer->reset();
    QTRY_COMPARE(boxes().boxes.size(), 1);
    // The error is reported once, as a message box holding the system's text.
    QCOMPARE(boxes().boxes.front(),
             qMakePair(BoxKind::Message, QStringLiteral("Connection reset by peer")));
    QCOMPARE(inside(window()).StatusBar()->panelText(1),
             QStringLiteral(" Client-Error connecting to Server: 127.0.0.1"));
    QCOMPARE(inside(window()).StatusBar()->panelText(0), QStringLiteral(" "));
    QVERIFY(!inside(window()).SpBuConnect()->down());
    QVERIFY(inside(window()).LaServer()->text().isEmpty());
    QVERIFY(!inside(window()).ClieSock()->active());
}

void ClientTest::textIsShownByTheWireRule_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");
    // Each row pairs raw bytes with the text expected on screen, one row for each encoding the
    // read area must recognise.
    QTest::newRow("Windows-1252") << QByteArray("C 127.000.000.002: Gr\xFC\xDF \x80")
                                  << QStringLiteral("C 127.000.000.002: Gr\u00FC\u00DF \u20AC");
    QTest::newRow("UTF-8") << QByteArray(
                                  "C 127.000.000.002: \xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2"
                                  "\xD0\xB5\xD1\x82, \xE4\xBD\xA0\xE5\xA5\xBD \xF0\x9F\x98\x80")
                           << QStringLiteral("C 127.000.000.002: \u041F\u0440\u0438\u0432\u0435"
                                             "\u0442, \u4F60\u597D \U0001F600");
    // Two lines that one read glued together, each in its own encoding.
    QTest::newRow("glued") << QByteArray("C 127.000.000.002: \xFC"
                                         "C 127.000.000.003: \xC5\x82")
                           << QStringLiteral("C 127.000.000.002: \u00FC"
                                             "C 127.000.000.003: \u0142");
}

void ClientTest::textIsShownByTheWireRule()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    QVERIFY(FServer->send(bytes));
    QTRY_COMPARE(inside(window()).MoRead()->toPlainText(), shown);
}

void ClientTest::forgedMarkersAndHugeListsAreHarmless()
{
    // Three comma-separated entries become three list items.
    QVERIFY(FServer->send("#CommList127.000.000.002,127.000.000.003,127.000.000.004"));
    QTRY_COMPARE(inside(window()).LiBxClie()->count(), 3);
    // A student's long line, read from where the marker stands in it.
    QVERIFY(FServer->send("#EchoEcho forged"));
    QTRY_COMPARE(inside(window()).MoRead()->toPlainText(), QStringLiteral("#EchoEcho forged"));
    // The marker inside this text does not switch page mode on.
    QVERIFY(!inside(window()).pageActive());

    // Builds 5000 entries: entry i is 010.000.(100 + i/100).(100 + i%100), so entry 0 is
    // 010.000.100.100.
    QByteArray list = "#CommList";
    for (int i = 0; i < 5000; ++i)
        list += (i ? ",010.000." : "010.000.") + QByteArray::number(100 + i / 100) + "." +
                QByteArray::number(100 + i % 100);
    QVERIFY(FServer->send(list));
    QTRY_COMPARE(inside(window()).LiBxClie()->count(), 4096);
    QCOMPARE(inside(window()).LiBxClie()->item(4095)->text(), QStringLiteral("010.000.140.195"));
}

void ClientTest::readAreaKeepsTheNewestLines()
{
    QByteArray lines;
    // 120000 lines with \r\n breaks, then "end" with none, so "end" is the last block.
    for (int i = 0; i < 120000; ++i)
        lines += "line " + QByteArray::number(i) + "\r\n";
    QVERIFY(FServer->send(lines + "end"));
    // Allows up to 20 seconds for the window to take in the large write.
    QTRY_COMPARE_WITH_TIMEOUT(inside(window()).MoRead()->document()->lastBlock().text(),
                              QStringLiteral("end"), 20000);
    QCOMPARE(inside(window()).MoRead()->document()->lastBlock().previous().text(),
             QStringLiteral("line 119999"));
    // The oldest lines are dropped, so the block count holds at MaxReadAreaLines while the newest
    // line and "end" remain.
    QCOMPARE(inside(window()).MoRead()->document()->blockCount(), TFoChat::MaxReadAreaLines);

    // Long lines: the oldest leave once the area holds too many characters.
    const QByteArray mebibyte(1024 * 1024, 'x');
    for (int i = 0; i < 18; ++i)
        QVERIFY(FServer->send(mebibyte));
    QVERIFY(FServer->send("end"));
    // With no line breaks the x's and "end" share one block, so only its ending is checked.
    QTRY_VERIFY_WITH_TIMEOUT(
        inside(window()).MoRead()->document()->lastBlock().text().endsWith(QStringLiteral("end")),
        20000);
    // After trimming, the area holds no more than MaxReadAreaCharacters and more than half of
    // KeptReadAreaCharacters, so trimming did not empty it.
    QVERIFY(inside(window()).MoRead()->document()->characterCount() <=
            TFoChat::MaxReadAreaCharacters);
    QVERIFY(inside(window()).MoRead()->document()->characterCount() >
            TFoChat::KeptReadAreaCharacters / 2);
}

QTEST_MAIN(ClientTest)
#include "tst_net_client.moc"
