// SPDX-License-Identifier: GPL-3.0-or-later
// Endpoint texts of connections and the host's own addresses.

#include "tests/support/chatwindow/ChatWindowAccess.h"
#include "tests/support/chatwindow/ChatWindowFixture.h"
#include "tests/support/res/StripTest.h"

#include "net/SocketEndpoints.h"
#include "protocol/EndpointText.h"
#include "protocol/LocalAddresses.h"
#include "settings/RoleSettings.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Test double for SocketEndpoints. The endpoint texts read address and port only through these
// four overrides, so a test can set the public fields directly instead of opening a socket. The
// local port starts at -1 and the remote one at 0; endpointTexts overwrites both.
struct FakeEndpoints : SocketEndpoints
{
    QString local, remote;
    int localPortNumber = -1, remotePortNumber = 0;
    QString localAddress() const override { return local; }
    int localPort() const override { return localPortNumber; }
    QString remoteAddress() const override { return remote; }
    int remotePort() const override { return remotePortNumber; }
};

// Bit flags that are combined with | and passed as an int to entry(). Down is zero, so Down |
// Physical equals Physical and only marks that Up is absent.
enum InterfaceFlag
{
    Down = 0,
    Up = 1,
    Physical = 2,
    Loopback = 4
};

// Builds an InterfaceAddress by aggregate initialisation in field order: name, up, loopback,
// physical, address. Each bool comes from masking the flags; for example Up | Physical (3) gives
// up true, loopback false and physical true.
InterfaceAddress entry(const char *name, int flags, const char *address)
{
    return {QString::fromLatin1(name), bool(flags & Up), bool(flags & Loopback),
            bool(flags & Physical), QString::fromLatin1(address)};
}

// Shared entries reused across many data rows. The expected lists put Lo's address last and Eth0's
// first.
const InterfaceAddress Lo = entry("lo", Up | Loopback, "127.0.0.1");
const InterfaceAddress Eth0 = entry("eth0", Up | Physical, "192.168.1.10");
} // namespace

// Registers InterfaceAddress as a metatype so that QList<InterfaceAddress> can serve as a QTest
// column and a QFETCH target.
Q_DECLARE_METATYPE(InterfaceAddress)

class EndpointsTest : public StripTest
{
    Q_OBJECT

private slots:
    void formatsAddresses_data();
    void formatsAddresses();
    void endpointTexts_data();
    void endpointTexts();
    void showPortsOfTheCurrentRoleCounts();
    void ordersLocalAddresses_data();
    void ordersLocalAddresses();
    void tellsPhysicalInterfaces_data();
    void tellsPhysicalInterfaces();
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
    QTest::newRow("empty") << ""
                           << "255.255.255.255";
    QTest::newRow("part above 255") << "300.1.1.1"
                                    << "255.255.255.255";
    QTest::newRow("broadcast") << "255.255.255.255"
                               << "255.255.255.255";
    // A leading zero makes an octet octal, so 010 reads as eight and comes out as 008. In the next
    // row, 008 holds a digit that octal lacks, so the whole address is rejected.
    QTest::newRow("leading zero is octal") << "192.168.010.005"
                                           << "192.168.008.005";
    QTest::newRow("invalid octal digit") << "192.168.008.005"
                                         << "255.255.255.255";
    QTest::newRow("host name") << "schule-pc"
                               << "255.255.255.255";
}

void EndpointsTest::formatsAddresses()
{
    QFETCH(QString, address);
    QFETCH(QString, text);
    QCOMPARE(FormatIPv4(address), text);
}

// With showPorts false only the padded address remains. With it true, a slash and the port padded
// to five digits are appended, so 1024 becomes 01024 and 80 becomes 00080.
void EndpointsTest::endpointTexts_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("port");
    QTest::addColumn<bool>("showPorts");
    QTest::addColumn<QString>("text");
    QTest::newRow("no port") << "192.168.0.5" << 1024 << false << "192.168.000.005";
    QTest::newRow("chat port") << "192.168.0.5" << 1024 << true << "192.168.000.005/01024";
    QTest::newRow("port 80") << "127.0.0.1" << 80 << true << "127.000.000.001/00080";
    QTest::newRow("highest port") << "127.0.0.1" << 65535 << true << "127.000.000.001/65535";
    QTest::newRow("closed") << "" << 0 << true << "255.255.255.255/00000";
}

// Both sides get the same address and port, so one expected text checks localEndpointText and
// remoteEndpointText together.
void EndpointsTest::endpointTexts()
{
    QFETCH(QString, address);
    QFETCH(int, port);
    QFETCH(bool, showPorts);
    QFETCH(QString, text);
    FakeEndpoints connection;
    connection.local = connection.remote = address;
    connection.localPortNumber = connection.remotePortNumber = port;
    QCOMPARE(localEndpointText(connection, showPorts), text);
    QCOMPARE(remoteEndpointText(connection, showPorts), text);
}

// Only ShowPorts for the server role is switched on. The first comparison expects no port, so the
// window's starting role is not the server role. After SetServerMode(true), both the local and the
// remote text gain their padded ports.
void EndpointsTest::showPortsOfTheCurrentRoleCounts()
{
    QTemporaryDir folder;
    auto w = startChatWindow(ProgramKind::Switchable, folder.path());
    // The setting is written after startChatWindow, so the port in the later texts shows that the
    // window reads it when it formats a text.
    RoleSettings().ShowPorts[ServerRole] = true;
    FakeEndpoints connection;
    connection.local = QStringLiteral("10.0.0.1");
    connection.localPortNumber = 1024;
    connection.remote = QStringLiteral("10.0.0.2");
    connection.remotePortNumber = 40000;
    QCOMPARE(inside(w).LocalEndpointText(connection), QStringLiteral("010.000.000.001"));
    inside(w).SetServerMode(true);
    QCOMPARE(inside(w).LocalEndpointText(connection), QStringLiteral("010.000.000.001/01024"));
    QCOMPARE(inside(w).RemoteEndpointText(connection), QStringLiteral("010.000.000.002/40000"));
}

// Each row gives the interfaces in the system's order, the addresses the host name resolves to,
// and the expected result. Up physical cards come first, then other up interfaces, then host-name
// addresses not yet listed, then loopback. Only IPv4 addresses are kept, and each appears once.
void EndpointsTest::ordersLocalAddresses_data()
{
    using List = QList<InterfaceAddress>;
    QTest::addColumn<List>("interfaces");
    QTest::addColumn<QStringList>("hostName");
    QTest::addColumn<QStringList>("listed");

    QTest::newRow("card first, loopback last")
        << List{Lo, Eth0} << QStringList{} << QStringList{"192.168.1.10", "127.0.0.1"};
    QTest::newRow("cards, then bridges and tunnels, each in the system's order")
        << List{Lo,
                entry("docker0", Up, "172.17.0.1"),
                Eth0,
                entry("wlan0", Up | Physical, "10.0.0.7"),
                entry("tun0", Up, "10.8.0.2"),
                entry("virbr0", Up, "192.168.122.1")}
        << QStringList{} << QStringList{"192.168.1.10", "10.0.0.7",      "172.17.0.1",
                                        "10.8.0.2",     "192.168.122.1", "127.0.0.1"};
    QTest::newRow("address labels of one card")
        << List{Eth0, entry("eth0:1", Up | Physical, "192.168.1.11")} << QStringList{}
        << QStringList{"192.168.1.10", "192.168.1.11"};
    QTest::newRow("no network but loopback, Debian's host name")
        << List{Lo} << QStringList{"127.0.1.1"} << QStringList{"127.0.0.1", "127.0.1.1"};
    QTest::newRow("host name names a card's address")
        << List{Lo, Eth0} << QStringList{"192.168.1.10"}
        << QStringList{"192.168.1.10", "127.0.0.1"};
    QTest::newRow("host name names another address, kept before loopback")
        << List{Lo, Eth0, entry("docker0", Up, "172.17.0.1")} << QStringList{"203.0.113.5"}
        << QStringList{"192.168.1.10", "172.17.0.1", "203.0.113.5", "127.0.0.1"};
    QTest::newRow("interface down") << List{Lo, entry("eth0", Down | Physical, "192.168.1.10")}
                                    << QStringList{} << QStringList{"127.0.0.1"};
    QTest::newRow("loopback down, host name answers")
        << List{entry("lo", Down | Loopback, "127.0.0.1")} << QStringList{"127.0.1.1"}
        << QStringList{"127.0.1.1"};
    // Entries with an empty address are skipped, even when they share a name with an entry that
    // has an address.
    QTest::newRow("interfaces without an address")
        << List{entry("lo", Up | Loopback, ""), entry("eth0", Up | Physical, ""), Lo,
                entry("wlan0", Up | Physical, ""), Eth0}
        << QStringList{} << QStringList{"192.168.1.10", "127.0.0.1"};
    // IPv6 addresses are left out, whether link-local or loopback. The next row expects an empty
    // list when no IPv4 address exists at all.
    QTest::newRow("only IPv6 besides loopback")
        << List{entry("eth0", Up | Physical, "fe80::5054:ff:fe12:3456"),
                entry("lo", Up | Loopback, "::1"), Lo}
        << QStringList{} << QStringList{"127.0.0.1"};
    QTest::newRow("only IPv6") << List{entry("eth0", Up | Physical, "2001:db8::5")} << QStringList{}
                               << QStringList{};
    QTest::newRow("same address on a card and a tunnel: listed once, with the card")
        << List{entry("tun0", Up, "10.0.0.5"), entry("docker0", Up, "172.17.0.1"),
                entry("eth0", Up | Physical, "10.0.0.5"), entry("wlan0", Up | Physical, "10.0.0.6")}
        << QStringList{"10.0.0.5", "10.0.0.5"} << QStringList{"10.0.0.5", "10.0.0.6", "172.17.0.1"};
    QTest::newRow("no interface list, host name answers")
        << List{} << QStringList{"192.168.1.10", "192.168.1.10", "10.0.0.6"}
        << QStringList{"192.168.1.10", "10.0.0.6"};
    QTest::newRow("nothing at all") << List{} << QStringList{} << QStringList{};
    // Texts that are not four-part dotted IPv4 addresses are dropped from both sources. This
    // covers an octet above 255, letters, too few parts, an empty host-name entry, a host name and
    // the IPv6 loopback.
    QTest::newRow("texts that are no IPv4 address")
        << List{entry("eth0", Up | Physical, "300.1.1.1"), entry("eth1", Up | Physical, "x"),
                entry("eth2", Up | Physical, "10.1"), Lo}
        << QStringList{"", "schule-pc", "::1"} << QStringList{"127.0.0.1"};

    List many{Lo};
    QStringList manyListed;
    for (int i = 0; i < 300; ++i) {
        const QString address = QStringLiteral("10.%1.%2.1").arg(i / 200).arg(i % 200);
        many.append({QStringLiteral("veth%1").arg(i), true, false, false, address});
        manyListed.append(address);
    }
    many.append(Eth0);
    manyListed.prepend(Eth0.address);
    manyListed.append(Lo.address);
    QTest::newRow("hundreds of container links") << many << QStringList{} << manyListed;

    // Five hundred up interfaces without an address precede the loopback. All of them are skipped,
    // leaving only 127.0.0.1.
    List empty;
    for (int i = 0; i < 500; ++i)
        empty.append({QStringLiteral("dummy%1").arg(i), true, false, false, QString()});
    empty.append(Lo);
    QTest::newRow("hundreds of interfaces without an address")
        << empty << QStringList{} << QStringList{"127.0.0.1"};
}

void EndpointsTest::ordersLocalAddresses()
{
    QFETCH(QList<InterfaceAddress>, interfaces);
    QFETCH(QStringList, hostName);
    QFETCH(QStringList, listed);
    QCOMPARE(orderLocalAddresses(interfaces, hostName), listed);
}

// Names are looked up in the small tree that tellsPhysicalInterfaces builds. An interface counts
// as physical when it has a device link, or when its chain of lower_ links reaches one. So docker0
// over veth1 is not physical, while bond0.10 over bond0 over eth1 is.
void EndpointsTest::tellsPhysicalInterfaces_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("physical");
    QTest::newRow("network card") << "eth0" << true;
    QTest::newRow("wireless") << "wlp2s0" << true;
    // The tree has no eth0:1 folder, so the part after the colon must be set aside for the name to
    // answer as eth0 does.
    QTest::newRow("address label of a card") << "eth0:1" << true;
    QTest::newRow("loopback") << "lo" << false;
    QTest::newRow("container bridge over veth links") << "docker0" << false;
    QTest::newRow("veth link") << "veth1" << false;
    QTest::newRow("tunnel") << "tun0" << false;
    QTest::newRow("bridge over a card") << "br0" << true;
    QTest::newRow("VLAN over a bond over a card") << "bond0.10" << true;
    // loopa and loopb name each other as lower links, so following the chain has to stop on the
    // cycle and answer false.
    QTest::newRow("links in a loop") << "loopa" << false;
    QTest::newRow("no such interface") << "gone0" << false;
    QTest::newRow("a path, not a name") << "../eth0" << false;
    QTest::newRow("empty name") << "" << false;
}

void EndpointsTest::tellsPhysicalInterfaces()
{
    QFETCH(QString, name);
    QFETCH(bool, physical);
    // A small copy of /sys/class/net: folders per interface, device and lower_* links.
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString net = root.filePath(QStringLiteral("class/net"));
    const QDir folder(net);
    // QVERIFY inside the lambda returns only from the lambda. A failed mkpath or link marks the
    // test as failed, but the remaining add calls still run.
    const auto add = [&](const char *interface, bool device, QStringList lowers) {
        const QString path = folder.filePath(QLatin1String(interface));
        QVERIFY(QDir().mkpath(path));
        if (device)
            QVERIFY(
                QDir().mkpath(
                    root.filePath(QStringLiteral("devices/") + QLatin1String(interface))) &&
                QFile::link(root.filePath(QStringLiteral("devices/") + QLatin1String(interface)),
                            path + QStringLiteral("/device")));
        // Links may point at a sibling folder that is created by a later call, for example loopa's
        // link to loopb. Such a link dangles until that call runs.
        for (const QString &lower : lowers)
            QVERIFY(QFile::link(folder.filePath(lower), path + QStringLiteral("/lower_") + lower));
    };
    add("eth0", true, {});
    add("eth1", true, {});
    add("wlp2s0", true, {});
    add("lo", false, {});
    add("veth1", false, {});
    add("docker0", false, {"veth1"});
    add("tun0", false, {});
    add("br0", false, {"eth0"});
    add("bond0", false, {"eth1"});
    add("bond0.10", false, {"bond0"});
    add("loopa", false, {"loopb"});
    add("loopb", false, {"loopa"});
    QCOMPARE(isPhysicalInterface(net, name), physical);
}

// GetLocalAddresses is expected to report success exactly when it filled the list. A client-only
// window started afterwards should show the same addresses in CoBxIPs, in the same order, with the
// first selected as the server address. Every listed address must pass FormatIPv4.
void EndpointsTest::localAddressesFillTheList()
{
    QStringList addresses;
    const bool found = GetLocalAddresses(addresses);
    QCOMPARE(found, !addresses.isEmpty());

    QTemporaryDir folder;
    auto w = startChatWindow(ProgramKind::ClientOnly, folder.path());
    QStringList items;
    for (int i = 0; i < inside(w).CoBxIPs()->count(); ++i)
        items.append(inside(w).CoBxIPs()->itemText(i));
    QCOMPARE(items, addresses);
    // value(0) yields an empty QString on an empty list, so this check also covers a host with no
    // address, where the selection is expected to be -1.
    QCOMPARE(inside(w).serverAddress(), addresses.value(0));
    QCOMPARE(inside(w).CoBxIPs()->currentIndex(), addresses.isEmpty() ? -1 : 0);
    for (const QString &address : addresses)
        QVERIFY(FormatIPv4(address) != QLatin1String("255.255.255.255"));
}

QTEST_MAIN(EndpointsTest)
#include "tst_endpoints.moc"
