/*
 * Checks how candidate addresses are ordered by their fit to the subnets of the local interfaces.
 * init() puts a fixed set of interfaces in place of the machine's own, so the expected orders do
 * not depend on the host, and cleanup() removes that set together with the environment filter. The
 * result is not a plain permutation of the input: in these cases an address that is not loopback
 * appears four times.
 */
#include "common/utils/hostnames_p.h"
#include "common/utils/routability.h"
#include "common/utils/suiteenv.h"

#include <QtTest>

using hostnames_internal::Interface;
using hostnames_internal::addressEntry;

namespace {

QList<QHostAddress> addresses(const QStringList &texts)
{
    QList<QHostAddress> result;
    for (const QString &t : texts)
        result << QHostAddress(t);
    return result;
}

QStringList texts(const QList<QHostAddress> &list)
{
    QStringList result;
    for (const QHostAddress &a : list)
        result << a.toString();
    return result;
}

} // namespace

class TestRoutability : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        hostnames_internal::setInterfaceSource([] {
            return QList<Interface>{
                {"en0", QNetworkInterface::Ethernet, {addressEntry("10.1.2.3", 24)}},
                {"wl0", QNetworkInterface::Wifi, {addressEntry("192.168.0.5", 24)}},
                {"lo", QNetworkInterface::Loopback, {addressEntry("127.0.0.1", 8)}},
            };
        });
    }

    void cleanup()
    {
        // An empty function takes the replacement source away. The cache is discarded after the
        // variable is removed, so the next slot does not see the old filter.
        hostnames_internal::setInterfaceSource({});
        qunsetenv("STRIX_NETWORK_INTERFACES");
        discardEnvCache();
    }

    void workedExample()
    {
        const QList<QHostAddress> sorted = sortAddressesByPotentialRoutability(
            addresses({"192.168.0.9"}), addresses({"10.1.2.77", "172.16.0.1"}));
        QCOMPARE(texts(sorted),
                 QStringList({"192.168.0.9", "10.1.2.77", "192.168.0.9", "172.16.0.1",
                              "192.168.0.9", "10.1.2.77", "172.16.0.1", "10.1.2.77",
                              "172.16.0.1", "192.168.0.9", "10.1.2.77", "172.16.0.1"}));
    }

    void emptyAndLoopbackOnly()
    {
        QVERIFY(sortAddressesByPotentialRoutability({}, {}).isEmpty());
        // Loopback addresses are dropped in both lists, for IPv4 and IPv6 alike.
        QVERIFY(sortAddressesByPotentialRoutability(addresses({"127.0.0.1"}), addresses({"::1"})).isEmpty());
        QVERIFY(sortHostNamesAndAddressesByPotentialRoutability({}).isEmpty());
    }

    void shortPrefixesNeverMatch()
    {
        hostnames_internal::setInterfaceSource([] {
            return QList<Interface>{
                {"en0", QNetworkInterface::Ethernet, {addressEntry("10.1.2.3", 2)}},
                {"en1", QNetworkInterface::Ethernet, {addressEntry("64.0.0.1", 8)}},
            };
        });
        // 96.x shares only three leading bits with 64.0.0.1: no match.
        const QList<QHostAddress> sorted =
            sortAddressesByPotentialRoutability(addresses({"96.0.0.1", "10.200.0.1"}), {});
        QCOMPARE(sorted.size(), 8);
        QCOMPARE(sorted.first(), QHostAddress("96.0.0.1"));
    }

    void interfaceFilter()
    {
        qputenv("STRIX_NETWORK_INTERFACES", "wl0");
        discardEnvCache();
        const QList<QHostAddress> sorted = sortAddressesByPotentialRoutability(
            addresses({"172.16.0.1"}), addresses({"10.1.2.77", "192.168.0.9"}));
        // en0 is filtered out, so only the wifi subnet counts.
        QCOMPARE(sorted.first(), QHostAddress("192.168.0.9"));
    }

    void namesAreResolvedInOrder()
    {
        const QList<QHostAddress> sorted =
            sortHostNamesAndAddressesByPotentialRoutability({"172.16.0.1", "10.1.2.77", "127.0.0.1"});
        QCOMPARE(sorted.size(), 8);
        QCOMPARE(sorted.first(), QHostAddress("10.1.2.77"));
    }
};

QTEST_GUILESS_MAIN(TestRoutability)
#include "tst_routability.moc"
