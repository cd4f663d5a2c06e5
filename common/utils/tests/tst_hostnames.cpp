#include "common/utils/hostnames.h"
#include "common/utils/hostnames_p.h"
#include "common/utils/suiteenv.h"

#include <QtTest>

using hostnames_internal::Interface;
using hostnames_internal::addressEntry;

namespace {

QStringList texts(const QList<QHostAddress> &addresses)
{
    QStringList result;
    for (const QHostAddress &a : addresses)
        result << a.toString();
    return result;
}

QList<QHostAddress> addresses(const QStringList &texts)
{
    QList<QHostAddress> result;
    for (const QString &t : texts)
        result << QHostAddress(t);
    return result;
}

void setSetting(const char *name, const QByteArray &value)
{
    qputenv(name, value);
    discardEnvCache();
}

} // namespace

class TestHostNames : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        hostnames_internal::setInterfaceSource({});
        for (const char *name : {"STRIX_NETWORK_INTERFACES", "STRIX_LOCALHOST", "STRIX_LOCALHOST_IPV6",
                                 "STRIX_FORCE_IP_HOSTNAME"})
            qunsetenv(name);
        discardEnvCache();
    }

    void loopbackText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("loopback");
        QTest::newRow("127.0.0.5") << "127.0.0.5" << true;
        QTest::newRow("127.1") << "127.1" << true;
        QTest::newRow("::1") << "::1" << true;
        QTest::newRow("mapped") << "::ffff:127.0.0.1" << true;
        QTest::newRow("localhost") << "localhost" << true;
        QTest::newRow("special block") << "127.42.42.7" << false;
        QTest::newRow("other address") << "10.0.0.1" << false;
        QTest::newRow("unresolvable") << "no-such-host.invalid" << false;
    }

    void loopbackText()
    {
        QFETCH(QString, text);
        QFETCH(bool, loopback);
        QCOMPARE(isLoopback(text), loopback);
    }

    void loopbackAddress_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("loopback");
        QTest::newRow("127.0.0.1") << "127.0.0.1" << true;
        QTest::newRow("127.255.0.9") << "127.255.0.9" << true;
        QTest::newRow("::1") << "::1" << true;
        QTest::newRow("mapped") << "::ffff:127.0.0.2" << true;
        QTest::newRow("special block") << "127.42.42.7" << false;
        QTest::newRow("10.0.0.1") << "10.0.0.1" << false;
        QTest::newRow("::2") << "::2" << false;
    }

    void loopbackAddress()
    {
        QFETCH(QString, address);
        QFETCH(bool, loopback);
        QCOMPARE(isLoopback(QHostAddress(address)), loopback);
    }

    void specialLoopback()
    {
        QCOMPARE(specialLoopbackAddress(0), QHostAddress("127.42.42.1"));
        QCOMPARE(specialLoopbackAddress(254), QHostAddress("127.42.42.255"));
        QVERIFY(specialLoopbackAddress(255).isNull());
        QVERIFY(isSpecialLoopbackAddress(QHostAddress("127.42.42.9")));
        QVERIFY(!isSpecialLoopbackAddress(QStringLiteral("127.42.4.9")));
    }

    void sameHost()
    {
        const QHostAddress lo("127.0.0.1");
        QVERIFY(isSameHost(lo, lo));
        QVERIFY(!isSameHost(QList<QHostAddress>{lo}, QList<QHostAddress>{lo}));
        QVERIFY(isSameHost(QStringLiteral("localhost"), QStringLiteral("127.0.0.1")));
        QVERIFY(isSameHost(QStringLiteral("anything at all"), QStringLiteral("anything at all")));
        QVERIFY(isSameHost(QStringLiteral("10.9.9.9"), QStringLiteral("10.9.9.9")));
        QVERIFY(!isSameHost(QStringLiteral("10.9.9.9"), QStringLiteral("10.9.9.8")));
        QVERIFY(isSameHost(addresses({"127.0.0.1", "10.1.1.1"}), addresses({"10.2.2.2", "10.1.1.1"})));
        QVERIFY(!isSameHost(QStringList{"localhost", "a"}, QStringList{"localhost", "b"}));
        QVERIFY(isSameHost(addresses({"10.1.1.1"}), QStringList{"x", "10.1.1.1"}));
        QVERIFY(!isSameHost(addresses({"127.0.0.1"}), QStringList{"127.0.0.1"}));
        // The special block compares like any other host.
        QVERIFY(!isSameHost(QHostAddress("127.42.42.1"), QHostAddress("127.0.0.1")));
    }

    void mergeKeepsOrderAndConsultsOnlyTheFirstList()
    {
        const QList<QHostAddress> merged =
            mergeAddressLists(addresses({"10.0.0.1"}), addresses({"10.0.0.2", "10.0.0.2", "10.0.0.1"}));
        QCOMPARE(texts(merged), QStringList({"10.0.0.1", "10.0.0.2", "10.0.0.2"}));
    }

    void resolveNamesAndAddresses()
    {
        QCOMPARE(texts(resolveHostNameOrAddress("10.3.3.3")), QStringList{"10.3.3.3"});
        QVERIFY(resolveHostNamesAndAddresses({}).isEmpty());
        QCOMPARE(texts(resolveHostNamesAndAddresses({"10.0.0.1", "10.0.0.2", "10.0.0.1", "10.0.0.3"})),
                 QStringList({"10.0.0.1", "10.0.0.2", "10.0.0.3"}));
    }

    void localhostText()
    {
        QCOMPARE(sc_localhost(), QStringLiteral("127.0.0.1"));
        QCOMPARE(texts(sc_localhostAddresses()), QStringList{"127.0.0.1"});
        setSetting("STRIX_LOCALHOST_IPV6", "");
        QCOMPARE(sc_localhost(), QStringLiteral("::1"));
        QCOMPARE(texts(sc_localhostAddresses()), QStringList{"::1"});
        setSetting("STRIX_LOCALHOST", "10.7.7.7");
        QCOMPARE(sc_localhost(), QStringLiteral("10.7.7.7"));
        QCOMPARE(texts(sc_localhostAddresses()), QStringList{"10.7.7.7"});
    }

    void hostNameIsNeverEmptyOfMeaning()
    {
        QVERIFY(!sc_hostname().isNull());
    }

    void interfaceNames_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("spaces around commas") << "eth0 , ib0,,lo0" << QStringList{"eth0", "ib0", "lo0"};
        QTest::newRow("leading space kept") << " eth0" << QStringList{" eth0"};
        QTest::newRow("tab kept") << "eth0\t,ib0" << QStringList{"eth0\t", "ib0"};
        QTest::newRow("empty") << "" << QStringList();
    }

    void interfaceNames()
    {
        QFETCH(QString, value);
        QFETCH(QStringList, names);
        QCOMPARE(hostnames_internal::parseInterfaceNames(value), names);
    }

    void interfaceWalkOrder()
    {
        hostnames_internal::setInterfaceSource([] {
            return QList<Interface>{
                {"en0", QNetworkInterface::Ethernet, {addressEntry("fec0::5", 64), addressEntry("10.9.0.1", 16)}},
                {"lo", QNetworkInterface::Loopback, {addressEntry("127.0.0.1", 8), addressEntry("::1", 128)}},
                {"eth1", QNetworkInterface::Ethernet,
                 {addressEntry("fe80::1", 64), addressEntry("2001:db8::1", 64), addressEntry("10.1.0.1", 16)}},
            };
        });
        const QStringList walked = texts(localHostAddresses());
        const int eth4 = walked.indexOf("10.1.0.1");
        const int eth6 = walked.indexOf("2001:db8::1");
        const int en4 = walked.indexOf("10.9.0.1");
        const int en6 = walked.indexOf("fec0::5");
        QVERIFY(eth4 >= 0 && eth6 > eth4 && en4 > eth6 && en6 > en4);
        QVERIFY(!walked.contains("fe80::1"));
        QVERIFY(!walked.contains("127.0.0.1"));

        const QStringList names = localHostNamesAndAddresses();
        QVERIFY(names.contains("10.1.0.1"));
        QVERIFY(names.indexOf("2001:db8::1") > names.indexOf("10.1.0.1"));
        QVERIFY(!names.contains("fe80::1"));
    }

    void interfaceFilterWithLeadingSpaceMatchesNothing()
    {
        hostnames_internal::setInterfaceSource([] {
            return QList<Interface>{{"eth0", QNetworkInterface::Ethernet, {addressEntry("10.1.0.1", 16)}}};
        });
        setSetting("STRIX_NETWORK_INTERFACES", " eth0");
        QVERIFY(!localHostAddresses().contains(QHostAddress("10.1.0.1")));
        setSetting("STRIX_NETWORK_INTERFACES", "ib0, eth0");
        QVERIFY(localHostAddresses().contains(QHostAddress("10.1.0.1")));
    }

    void thisHost()
    {
        hostnames_internal::setInterfaceSource([] {
            return QList<Interface>{{"eth0", QNetworkInterface::Ethernet, {addressEntry("10.1.0.1", 16)}}};
        });
        QVERIFY(isThisHost(QHostAddress("127.0.0.1")));
        QVERIFY(isThisHost(QHostAddress("10.1.0.1")));
        QVERIFY(!isThisHost(QHostAddress("10.1.0.2")));
        QVERIFY(isThisHost(QStringLiteral("localhost")));
        QVERIFY(isThisHost(QStringLiteral("10.1.0.1")));
        QVERIFY(!isThisHost(QStringLiteral("127.42.42.1")));
    }

    void fixLocalHostNames()
    {
        hostnames_internal::setInterfaceSource([] {
            return QList<Interface>{{"eth0", QNetworkInterface::Ethernet, {addressEntry("10.1.0.1", 16)}}};
        });
        QCOMPARE(fixLocalHost(QStringList()), QStringList{"127.0.0.1"});
        // This host: the loopback text is added once.
        QCOMPARE(fixLocalHost(QStringList{"10.1.0.1"}), QStringList({"10.1.0.1", "127.0.0.1"}));
        QCOMPARE(fixLocalHost(QStringList{"10.1.0.1", "127.0.0.1"}), QStringList({"10.1.0.1", "127.0.0.1"}));
        // Another host: its loopback entries mean nothing here.
        QCOMPARE(fixLocalHost(QStringList{"10.2.0.1", "localhost", "127.0.0.1"}), QStringList{"10.2.0.1"});

        QCOMPARE(texts(fixLocalHost(addresses({"10.2.0.1", "127.0.0.1"}))), QStringList{"10.2.0.1"});
        QCOMPARE(texts(fixLocalHost(addresses({"10.1.0.1"}))), QStringList({"10.1.0.1", "127.0.0.1"}));
        QCOMPARE(texts(fixLocalHost(QList<QHostAddress>())), QStringList{"127.0.0.1"});
    }

    void hostNameAndAddressesOfAnAddress()
    {
        const QStringList list = hostNameAndAddresses(QStringLiteral("10.4.4.4"));
        QCOMPARE(list.first(), QStringLiteral("10.4.4.4"));
        QVERIFY(list.contains("10.4.4.4"));
        // The given name always leads, even when it is loopback.
        QCOMPARE(hostNameAndAddresses(QStringLiteral("localhost")).first(), QStringLiteral("localhost"));
    }
};

QTEST_GUILESS_MAIN(TestHostNames)
#include "tst_hostnames.moc"
