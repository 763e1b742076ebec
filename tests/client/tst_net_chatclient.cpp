// SPDX-License-Identifier: GPL-3.0-or-later
// The chat client without any window, against a raw server on 127.0.0.1:1024: connecting, the
// server's lines, lists and page markers, a cut message held for its rest, sending, failures.

#include "tests/support/client/ChatClientAccess.h"
#include "tests/support/plain/RawClient.h"

#include "client/ChatClient.h"
#include "core/ChatError.h"
#include "net/SocketEndpoints.h"
#include "protocol/WireProtocol.h"

#include <QCoreApplication>
#include <QTest>
#include <QTimer>
#include <limits>
#include <memory>

namespace {
const QByteArray TwoListed = "#CommList127.000.000.002,127.000.000.003";
const QString TwoListedTold = QStringLiteral("list 127.000.000.002|127.000.000.003");
} // namespace

class ChatClientTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void connectingTellsBothEnds();
    void readsTheServersMessages_data();
    void readsTheServersMessages();
    void cutMessageIsHeldForItsRest_data();
    void cutMessageIsHeldForItsRest();
    void listAndPageModeEndWithTheConnection();
    void sendsOnlyWhileConnected();
    void failedAttemptsAreReported_data();
    void failedAttemptsAreReported();

private:
    // Connects the client to the raw server; false when that did not work out.
    bool connectClient();
    // The server sends, then the test waits until the client has told exactly this since.
    void sendAndExpect(const QByteArray &bytes, const QStringList &told);

    std::unique_ptr<ChatClient> FClient;
    std::unique_ptr<RawListener> FListener;
    std::unique_ptr<RawClient> FServer;
    // What the client told, one text per signal, in order.
    QStringList FTold;
};

void ChatClientTest::init()
{
    FClient = std::make_unique<ChatClient>();
    FTold.clear();
    ChatClient *client = FClient.get();
    connect(client, &ChatClient::lookingUp, this, [this] { FTold.append("looking up"); });
    connect(client, &ChatClient::established, this,
            [this](const QString &local, const QString &server) {
                FTold.append(QStringLiteral("established %1 %2").arg(local, server));
            });
    connect(client, &ChatClient::pageModeSwitched, this, [this](bool active) {
        FTold.append(active ? QStringLiteral("page mode on") : QStringLiteral("page mode off"));
    });
    connect(client, &ChatClient::pageShown, this, [this](const QByteArray &page) {
        FTold.append(QStringLiteral("page: ") + QString::fromLatin1(page));
    });
    connect(client, &ChatClient::clientListChanged, this, [this](const QList<QByteArray> &entries) {
        FTold.append(QStringLiteral("list ") + QString::fromLatin1(entries.join('|')));
    });
    connect(client, &ChatClient::lineShown, this, [this](const QByteArray &line) {
        FTold.append(QStringLiteral("line ") + QString::fromLatin1(line));
    });
    connect(client, &ChatClient::disconnected, this, [this](const QString &server) {
        FTold.append(QStringLiteral("disconnected ") + server);
    });
    connect(client, &ChatClient::errorOccurred, this,
            [this](const QString &text) { FTold.append(QStringLiteral("error ") + text); });
}

void ChatClientTest::cleanup()
{
    FClient.reset();
    FServer.reset();
    FListener.reset();
}

bool ChatClientTest::connectClient()
{
    if (!FListener)
        FListener = std::make_unique<RawListener>(ChatPort);
    if (!FListener->isListening())
        return false;
    FClient->Connect(QStringLiteral("127.0.0.1"));
    FServer = FListener->accept();
    return FServer && QTest::qWaitFor([this] { return FClient->connected(); });
}

void ChatClientTest::sendAndExpect(const QByteArray &bytes, const QStringList &told)
{
    FTold.clear();
    QVERIFY(FServer->send(bytes));
    QTRY_COMPARE(FTold, told);
}

void ChatClientTest::connectingTellsBothEnds()
{
    FListener = std::make_unique<RawListener>(ChatPort);
    QVERIFY(FListener->isListening());
    FClient->Connect(QStringLiteral("127.0.0.1"));
    // The attempt is told at once, inside the call.
    QCOMPARE(FTold, QStringList{"looking up"});
    FServer = FListener->accept();
    QVERIFY(FServer);
    QTRY_VERIFY(FClient->connected());
    QCOMPARE(FTold, (QStringList{"looking up", "established 127.0.0.1 127.0.0.1"}));
    QCOMPARE(FClient->ends().remotePort(), int(ChatPort));

    // The student ends it: told inside the call, the server still named.
    FClient->Disconnect();
    QCOMPARE(FTold.last(), QStringLiteral("disconnected 127.0.0.1"));
    QVERIFY(!FClient->connected());
    QVERIFY(FServer->waitForClose());
}

void ChatClientTest::readsTheServersMessages_data()
{
    // Each send is read on its own: the client tells what it means before the next one goes.
    QTest::addColumn<QList<QByteArray>>("sent");
    QTest::addColumn<QList<QStringList>>("told");

    QTest::newRow("a relayed line") << QList<QByteArray>{"C 127.000.000.002: hello"}
                                    << QList<QStringList>{{"line C 127.000.000.002: hello"}};
    // A list at the end of a read could go on: it is taken once it has waited for its rest.
    QTest::newRow("a client list")
        << QList<QByteArray>{TwoListed} << QList<QStringList>{{TwoListedTold}};
    QTest::newRow("page mode mirrors the page")
        << QList<QByteArray>{"#EchoEcho", "my page"}
        << QList<QStringList>{{"page mode on", "page: "}, {"page: my page"}};
    QTest::newRow("page mode ends")
        << QList<QByteArray>{"#EchoEcho", "#EchoOfOfback to lines"}
        << QList<QStringList>{{"page mode on", "page: "}, {"page mode off", "line back to lines"}};
    // Page mode needs exactly one client: the list read before decides.
    QTest::newRow("page marker beside one listed client")
        << QList<QByteArray>{"#CommList127.000.000.002", "#EchoEcho"}
        << QList<QStringList>{{"list 127.000.000.002"}, {"page mode on", "page: "}};
    QTest::newRow("page marker beside two listed clients is text")
        << QList<QByteArray>{TwoListed, "#EchoEcho"}
        << QList<QStringList>{{TwoListedTold}, {"line #EchoEcho"}};
}

void ChatClientTest::readsTheServersMessages()
{
    QFETCH(QList<QByteArray>, sent);
    QFETCH(QList<QStringList>, told);
    QVERIFY(connectClient());
    for (qsizetype i = 0; i < sent.size(); ++i) {
        sendAndExpect(sent.at(i), told.at(i));
        if (QTest::currentTestFailed())
            return;
    }
    QVERIFY(FClient->connected());
}

void ChatClientTest::cutMessageIsHeldForItsRest_data()
{
    QTest::addColumn<QByteArray>("rest");
    QTest::addColumn<bool>("serverLeaves");
    QTest::addColumn<QStringList>("told");

    // A text that ends like the first bytes of a marker waits for its rest, whole.
    QTest::newRow("its rest follows")
        << QByteArray("oEcho") << false << QStringList{"line hello ", "page mode on", "page: "};
    QTest::newRow("the server leaves")
        << QByteArray() << true << QStringList{"line hello #Ech", "disconnected 127.0.0.1"};
    QTest::newRow("nothing follows") << QByteArray() << false << QStringList{"line hello #Ech"};
}

void ChatClientTest::cutMessageIsHeldForItsRest()
{
    QFETCH(QByteArray, rest);
    QFETCH(bool, serverLeaves);
    QFETCH(QStringList, told);
    QVERIFY(connectClient());
    FTold.clear();
    // Where something follows, the wait must not take the message first.
    const bool followed = !rest.isEmpty() || serverLeaves;
    if (followed)
        access(*FClient).FHeldMessageWait()->setInterval(std::numeric_limits<int>::max());

    QVERIFY(FServer->send("hello #Ech"));
    if (followed) {
        QTRY_VERIFY(access(*FClient).FServerReading().holding());
        if (!rest.isEmpty())
            QVERIFY(FServer->send(rest));
        if (serverLeaves)
            FServer->close();
    }
    QTRY_COMPARE(FTold, told);
    QVERIFY(!access(*FClient).FServerReading().holding());
    QCOMPARE(FClient->connected(), !serverLeaves);
}

void ChatClientTest::listAndPageModeEndWithTheConnection()
{
    QVERIFY(connectClient());
    sendAndExpect("#CommList127.000.000.002#EchoEcho" + TwoListed,
                  {"list 127.000.000.002", "page mode on", "page: ", TwoListedTold});
    QVERIFY(FClient->pageActive());
    FTold.clear();
    FServer->close();
    QTRY_COMPARE(FTold, QStringList{"disconnected 127.0.0.1"});
    QVERIFY(!FClient->pageActive());

    // The next server's marker counts with no list read yet.
    QVERIFY(connectClient());
    sendAndExpect("#EchoEcho", {"page mode on", "page: "});
    QVERIFY(FClient->pageActive());
}

void ChatClientTest::sendsOnlyWhileConnected()
{
    FClient->sendText("early");
    QVERIFY(connectClient());
    FClient->sendText(QByteArray());
    FClient->sendText("line one");
    QCOMPARE(FServer->read(8), QByteArray("line one"));
    FClient->Disconnect();
    FClient->sendText("late");
    QCOMPARE(FServer->read(64), QByteArray());
    QVERIFY(FServer->peerClosed());
}

void ChatClientTest::failedAttemptsAreReported_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("failsAtOnce");
    QTest::addColumn<QStringList>("told");

    // Nothing listens on the chat port here.
    QTest::newRow("refused") << QStringLiteral("127.0.0.1") << false
                             << QStringList{"looking up", "error Connection refused"};
    // No name is looked up: the text becomes 255.255.255.255, whose connect fails in the call.
    QTest::newRow("no IPv4 address")
        << QStringLiteral("schule-pc") << true << QStringList{"looking up", "disconnected "};
}

void ChatClientTest::failedAttemptsAreReported()
{
    QFETCH(QString, address);
    QFETCH(bool, failsAtOnce);
    QFETCH(QStringList, told);
    if (failsAtOnce)
        QVERIFY_THROWS_EXCEPTION(ESocketError, FClient->Connect(address));
    else
        FClient->Connect(address);
    QTRY_COMPARE(FTold, told);
    QVERIFY(!FClient->connected());
}

QTEST_GUILESS_MAIN(ChatClientTest)
#include "tst_net_chatclient.moc"
