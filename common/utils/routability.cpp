/*
 * Ranks addresses by comparing them bit by bit with this host's own interface addresses, in four
 * passes over interface kind and protocol. In each pass bestPrefix() scores every non-loopback
 * address; a preferred address that scores goes straight into the result, and the rest wait as
 * candidates for one sort after the last pass. The variant taking names resolves them first and
 * treats the addresses of the first name as preferred.
 */
#include "routability.h"

#include "hostnames.h"
#include "hostnames_p.h"
#include "suiteenv.h"

#include <QDebug>

#include <algorithm>

namespace {

struct Candidate
{
    QHostAddress address;
    // 0 means that no interface address considered in this pass shares 4 or more leading bits.
    int bestPrefix;
    int pass;
};

const char *typeName(QNetworkInterface::InterfaceType type)
{
    switch (type) {
    case QNetworkInterface::Loopback: return "Loopback";
    case QNetworkInterface::Virtual: return "Virtual";
    case QNetworkInterface::Ethernet: return "Ethernet";
    case QNetworkInterface::Slip: return "Slip";
    case QNetworkInterface::CanBus: return "CanBus";
    case QNetworkInterface::Ppp: return "Ppp";
    case QNetworkInterface::Fddi: return "Fddi";
    case QNetworkInterface::Wifi: return "Wifi";
    case QNetworkInterface::Phonet: return "Phonet";
    case QNetworkInterface::Ieee802154: return "Ieee802154";
    case QNetworkInterface::SixLoWPAN: return "SixLoWPAN";
    case QNetworkInterface::Ieee80216: return "Ieee80216";
    case QNetworkInterface::Ieee1394: return "Ieee1394";
    case QNetworkInterface::Unknown: break;
    }
    return "Unknown";
}

// The longest prefix (at least 4 bits) that the address shares with an
// interface address of the pass's kind: passes 0 and 1 take Ethernet
// interfaces, 2 and 3 the others; even passes IPv4, odd passes IPv6.
int bestPrefix(const QHostAddress &address, int pass, const QStringList &allowed, bool trace)
{
    int best = 0;
    const bool ethernetPass = pass < 2;
    const auto protocol = pass % 2 == 0 ? QAbstractSocket::IPv4Protocol
                                        : QAbstractSocket::IPv6Protocol;
    const QList<hostnames_internal::Interface> interfaces = hostnames_internal::allInterfaces();
    for (const hostnames_internal::Interface &iface : interfaces) {
        if (trace) {
            qDebug() << "Interface:" << iface.name << "name:" << iface.name
                     << "type:" << typeName(iface.type);
        }
        // An empty list means no restriction, not that no interface is allowed.
        if (!allowed.isEmpty() && !allowed.contains(iface.name))
            continue;
        if ((iface.type == QNetworkInterface::Ethernet) != ethernetPass)
            continue;
        for (const QNetworkAddressEntry &entry : iface.entries) {
            const QHostAddress ip = entry.ip();
            if (ip.protocol() != protocol || isLoopback(ip))
                continue;
            // The interface's own prefix length caps the score. QNetworkAddressEntry reports -1
            // for an unknown length, which the test for 4 drops as well, and a length below best
            // could not improve it.
            const int n = entry.prefixLength();
            if (n < 4 || n < best)
                continue;
            for (int m = n; m >= std::max(4, best); --m) {
                if (address.protocol() == ip.protocol() && address.isInSubnet(ip, m)) {
                    best = m;
                    break;
                }
            }
        }
    }
    if (trace)
        qDebug() << "pass:" << pass << "address:" << address << "best prefix:" << best;
    return best;
}

} // namespace

QList<QHostAddress> sortAddressesByPotentialRoutability(const QList<QHostAddress> &preferred,
                                                        const QList<QHostAddress> &others)
{
    QList<QHostAddress> result;
    QVector<Candidate> candidates;
    const QStringList allowed = hostnames_internal::allowedInterfaceNames();
    const bool trace = suiteEnvDebug("ROUTABILITY_DEBUG");
    const QList<QHostAddress> working = preferred + others;
    for (int pass = 0; pass < 4; ++pass) {
        for (const QHostAddress &address : working) {
            if (isLoopback(address))
                continue;
            const int best = bestPrefix(address, pass, allowed, trace);
            // Preferred matches therefore precede all candidates and stand in pass order, whatever
            // their prefix length. A preferred address without a match in this pass joins the
            // candidates with 0.
            if (best > 0 && preferred.contains(address))
                result.append(address);
            else
                candidates.append({address, best, pass});
        }
    }
    // Stability matters: candidates equal in prefix and pass keep their input order, so preferred
    // addresses stay ahead of the others.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate &x, const Candidate &y) {
                         if (x.bestPrefix != y.bestPrefix)
                             return x.bestPrefix > y.bestPrefix;
                         return x.pass < y.pass;
                     });
    for (const Candidate &c : qAsConst(candidates))
        result.append(c.address);
    return result;
}

QList<QHostAddress> sortHostNamesAndAddressesByPotentialRoutability(const QStringList &names)
{
    // QStringList::first() requires a non-empty list.
    if (names.isEmpty())
        return {};
    const QList<QHostAddress> preferred = resolveHostNameOrAddress(names.first());
    QList<QHostAddress> others;
    for (int i = 1; i < names.size(); ++i)
        others = mergeAddressLists(others, resolveHostNameOrAddress(names.at(i)));
    return sortAddressesByPotentialRoutability(preferred, others);
}
