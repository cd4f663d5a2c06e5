// Ordering another host's addresses by potential routability: 50 addresses
// against a host with a few interfaces, no name look-up involved.
//
// Usage: routability [rounds]

#include "common/utils/hostnames_p.h"
#include "common/utils/routability.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

using hostnames_internal::Interface;
using hostnames_internal::addressEntry;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 200;

    // A fixed host shape, so that the numbers do not depend on this machine.
    hostnames_internal::setInterfaceSource([] {
        Interface lo{QStringLiteral("lo"), QNetworkInterface::Loopback,
                     {addressEntry(QStringLiteral("127.0.0.1"), 8), addressEntry(QStringLiteral("::1"), 128)}};
        Interface eth{QStringLiteral("eth0"), QNetworkInterface::Ethernet,
                      {addressEntry(QStringLiteral("10.1.2.3"), 16),
                       addressEntry(QStringLiteral("fe80::1:2:3:4"), 64)}};
        Interface ib{QStringLiteral("ib0"), QNetworkInterface::Unknown,
                     {addressEntry(QStringLiteral("192.168.7.9"), 24)}};
        return QList<Interface>{lo, eth, ib};
    });

    QList<QHostAddress> others;
    for (int i = 0; i < 20; ++i)
        others << QHostAddress(QStringLiteral("10.%1.%2.4").arg(i % 4).arg(i));
    // The third octet cycles through 0 to 8, so just i = 7 lands in the /24 of ib0, as
    // 192.168.7.8.
    for (int i = 0; i < 15; ++i)
        others << QHostAddress(QStringLiteral("192.168.%1.%2").arg(i % 9).arg(i + 1));
    for (int i = 0; i < 10; ++i)
        others << QHostAddress(QStringLiteral("fe80::%1:2:3:4").arg(i + 1));
    // No interface above has a subnet holding 172.16.0.x, so these five are the unmatched case.
    for (int i = 0; i < 5; ++i)
        others << QHostAddress(QStringLiteral("172.16.0.%1").arg(i + 1));

    qint64 worst = 0;
    qint64 total = 0;
    int size = 0;
    QElapsedTimer timer;
    for (int r = 0; r < rounds; ++r) {
        // Started afresh each round, so the bookkeeping after the reading is not timed.
        timer.start();
        // Summing the sizes keeps each result in use and feeds the exit code, which is 1 if every
        // ordering came back empty.
        size += sortAddressesByPotentialRoutability({}, others).size();
        const qint64 ns = timer.nsecsElapsed();
        total += ns;
        worst = qMax(worst, ns);
    }
    std::printf("ordering of %d addresses: mean %.3f ms, worst %.3f ms (goal: under 50 ms)\n",
                int(others.size()), double(total) / rounds / 1e6, double(worst) / 1e6);
    return size == 0 ? 1 : 0;
}
