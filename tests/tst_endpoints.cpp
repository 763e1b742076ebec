// Endpoint texts of connections and the host's own addresses.

#include "support/ChatWindowFixture.h"
#include "support/StripTest.h"

#include "net/EndpointText.h"
#include "net/LocalAddresses.h"
#include "platform/SocketEndpoints.h"
#include "settings/RoleSettings.h"

#include <QComboBox>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Endpoints with fields the test sets directly. The local port starts at -1 and the remote port at
// 0.
struct FakeEndpoints : SocketEndpoints
{
    QString local, remote;
    int localPortNumber = -1, remotePortNumber = 0;
    QString localAddress() const override { return local; }
    int localPort() const override { return localPortNumber; }
    QString remoteAddress() const override { return remote; }
    int remotePort() const override { return remotePortNumber; }
};
} // namespace

class EndpointsTest : public StripTest
{
    Q_OBJECT

private slots:
    void formatsAddresses_data();
    void formatsAddresses();
    void endpointTexts_data();
    void endpointTexts();
    void showPortsOfTheCurrentRoleCounts();
    void localAddressesFillTheList();
};

void EndpointsTest::formatsAddresses_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("text");
    QTest::newRow("private") << "192.168.0.5"
                             << "192.168.000.005";
    QTest::newRow("short octets") << "10.1.20.3"
                                  << "010.001.020.003";
    QTest::newRow("zeros") << "0.0.0.0"
                           << "000.000.000.000";
    // Empty input is rejected like any other unreadable address.
    QTest::newRow("empty") << ""
                           << "255.255.255.255";
    QTest::newRow("part above 255") << "300.1.1.1"
                                    << "255.255.255.255";
    QTest::newRow("broadcast") << "255.255.255.255"
                               << "255.255.255.255";
    // An octet with a leading zero is read as octal: "010" is eight, written "008".
    QTest::newRow("leading zero is octal") << "192.168.010.005"
                                           << "192.168.008.005";
    // "008" holds the digit 8, which octal does not have, so the whole address is rejected.
    QTest::newRow("invalid octal digit") << "192.168.008.005"
                                         << "255.255.255.255";
    // A host name is not resolved; it is rejected.
    QTest::newRow("host name") << "schule-pc"
                               << "255.255.255.255";
}

void EndpointsTest::formatsAddresses()
{
    QFETCH(QString, address);
    QFETCH(QString, text);
    QCOMPARE(FormatIPv4(address), text);
}

void EndpointsTest::endpointTexts_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("port");
    QTest::addColumn<bool>("showPorts");
    QTest::addColumn<QString>("text");
    // With showPorts the port follows a slash, padded to five digits: 1024 gives "01024", 80 gives
    // "00080".
    QTest::newRow("no port") << "192.168.0.5" << 1024 << false << "192.168.000.005";
    QTest::newRow("chat port") << "192.168.0.5" << 1024 << true << "192.168.000.005/01024";
    QTest::newRow("port 80") << "127.0.0.1" << 80 << true << "127.000.000.001/00080";
    QTest::newRow("highest port") << "127.0.0.1" << 65535 << true << "127.000.000.001/65535";
    // A closed connection, with an empty address and port 0, gives the rejected address with port
    // "00000".
    QTest::newRow("closed") << "" << 0 << true << "255.255.255.255/00000";
}

void EndpointsTest::endpointTexts()
{
    QFETCH(QString, address);
    QFETCH(int, port);
    QFETCH(bool, showPorts);
    QFETCH(QString, text);
    FakeEndpoints connection;
    // Both sides get the same values, so the local and remote texts can be checked against one
    // expected text.
    connection.local = connection.remote = address;
    connection.localPortNumber = connection.remotePortNumber = port;
    QCOMPARE(localEndpointText(connection, showPorts), text);
    QCOMPARE(remoteEndpointText(connection, showPorts), text);
}

void EndpointsTest::showPortsOfTheCurrentRoleCounts()
{
    QTemporaryDir folder;
    auto w = startChatWindow(ProgramKind::Switchable, folder.path());
    // ShowPorts is switched on only for the server role, so the first text below, taken before
    // SetServerMode, has no port.
    RoleSettings().ShowPorts[ServerRole] = true;
    FakeEndpoints connection;
    connection.local = QStringLiteral("10.0.0.1");
    connection.localPortNumber = 1024;
    connection.remote = QStringLiteral("10.0.0.2");
    connection.remotePortNumber = 40000;
    QCOMPARE(w->LocalEndpointText(connection), QStringLiteral("010.000.000.001"));
    w->SetServerMode(true);
    // In server mode the same connection gains its ports: the local side's 1024 and the remote
    // side's 40000.
    QCOMPARE(w->LocalEndpointText(connection), QStringLiteral("010.000.000.001/01024"));
    QCOMPARE(w->RemoteEndpointText(connection), QStringLiteral("010.000.000.002/40000"));
}

void EndpointsTest::localAddressesFillTheList()
{
    QStringList addresses;
    const bool found = GetLocalAddresses(addresses);
    // GetLocalAddresses reports success exactly when it filled the list.
    QCOMPARE(found, !addresses.isEmpty());

    QTemporaryDir folder;
    auto w = startChatWindow(ProgramKind::ClientOnly, folder.path());
    QStringList items;
    for (int i = 0; i < w->CoBxIPs->count(); ++i)
        items.append(w->CoBxIPs->itemText(i));
    // The address box must list the host's addresses in the order GetLocalAddresses returns them.
    QCOMPARE(items, addresses);
    // value(0) gives an empty string when there are no addresses, which the server address must
    // then equal.
    QCOMPARE(w->serverAddress(), addresses.value(0));
    // The box selects its first entry, or nothing (-1) when it is empty.
    QCOMPARE(w->CoBxIPs->currentIndex(), addresses.isEmpty() ? -1 : 0);
    for (const QString &address : addresses)
        QVERIFY(FormatIPv4(address) != QLatin1String("255.255.255.255"));
}

QTEST_MAIN(EndpointsTest)
#include "tst_endpoints.moc"
