#include "hostnames.h"
#include "hostnames_p.h"

#include "suiteenv.h"

#include <QRegularExpression>

#include <netdb.h>
#include <unistd.h>

namespace {

const QString &specialLoopbackPrefix()
{
    static const QString prefix = QStringLiteral("127.42.42.");
    return prefix;
}

hostnames_internal::InterfaceSource &interfaceSource()
{
    static hostnames_internal::InterfaceSource source;
    return source;
}

bool isLinkLocalV6(const QHostAddress &address)
{
    const Q_IPV6ADDR bytes = address.toIPv6Address();
    return bytes[0] == 0xfe && bytes[1] == 0x80;
}

// The interface walk of this host: interfaces named "eth*" first, IPv4 before
// IPv6 in each group; link-local IPv6 and loopback entries left out.
template<typename Visit>
void walkInterfaces(Visit visit)
{
    const QStringList allowed = hostnames_internal::allowedInterfaceNames();
    for (int pass = 0; pass < 4; ++pass) {
        const bool ethPass = pass < 2;
        const auto protocol = pass % 2 == 0 ? QAbstractSocket::IPv4Protocol
                                            : QAbstractSocket::IPv6Protocol;
        const QList<hostnames_internal::Interface> interfaces = hostnames_internal::allInterfaces();
        for (const hostnames_internal::Interface &iface : interfaces) {
            if (!allowed.isEmpty() && !allowed.contains(iface.name))
                continue;
            if (iface.name.startsWith(QLatin1String("eth")) != ethPass)
                continue;
            for (const QNetworkAddressEntry &entry : iface.entries) {
                const QHostAddress ip = entry.ip();
                if (ip.protocol() != protocol)
                    continue;
                if (protocol == QAbstractSocket::IPv6Protocol && isLinkLocalV6(ip))
                    continue;
                if (isLoopback(ip))
                    continue;
                visit(ip);
            }
        }
    }
}

QList<QHostAddress> lookUp(const QString &name)
{
    return QHostInfo::fromName(name).addresses();
}

} // namespace

namespace hostnames_internal {

QList<Interface> allInterfaces()
{
    if (interfaceSource())
        return interfaceSource()();
    QList<Interface> result;
    const QList<QNetworkInterface> system = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &iface : system)
        result.append({iface.name(), iface.type(), iface.addressEntries()});
    return result;
}

void setInterfaceSource(const InterfaceSource &source)
{
    interfaceSource() = source;
}

QStringList parseInterfaceNames(const QString &value)
{
    static const QRegularExpression separator(QStringLiteral(" *, *"));
    return value.split(separator, Qt::SkipEmptyParts);
}

QStringList allowedInterfaceNames()
{
    return parseInterfaceNames(suiteEnvText("NETWORK_INTERFACES"));
}

} // namespace hostnames_internal

int sc_gethostname(char *name, std::size_t size)
{
    return ::gethostname(name, size);
}

struct hostent *sc_gethostbyname(const char *name)
{
    if (!name)
        return nullptr;
    return ::gethostbyname(name);
}

QString sc_hostname()
{
    char buffer[256];
    if (sc_gethostname(buffer, sizeof buffer) == 0) {
        buffer[sizeof buffer - 1] = '\0';
        return QString::fromLocal8Bit(buffer);
    }
    if (qEnvironmentVariableIsSet("HOSTNAME"))
        return qEnvironmentVariable("HOSTNAME");
    return QStringLiteral("localhost");
}

QString sc_localhost()
{
    const QString configured = suiteEnvText("LOCALHOST");
    if (!configured.isEmpty())
        return configured;
    return suiteEnvFlag("LOCALHOST_IPV6") ? QStringLiteral("::1") : QStringLiteral("127.0.0.1");
}

QList<QHostAddress> sc_localhostAddresses()
{
    const QString configured = suiteEnvText("LOCALHOST");
    if (!configured.isEmpty())
        return lookUp(configured);
    if (suiteEnvFlag("LOCALHOST_IPV6"))
        return {QHostAddress(QHostAddress::LocalHostIPv6)};
    return {QHostAddress(QHostAddress::LocalHost)};
}

QList<QHostAddress> hostAddresses(const QString &name)
{
    QList<QHostAddress> v4;
    QList<QHostAddress> v6;
    const QList<QHostAddress> found = lookUp(name);
    for (const QHostAddress &address : found) {
        if (isLoopback(address))
            continue;
        if (address.protocol() == QAbstractSocket::IPv4Protocol)
            v4.append(address);
        else if (address.protocol() == QAbstractSocket::IPv6Protocol)
            v6.append(address);
    }
    return v4 + v6;
}

QStringList hostNameAndAddresses(const QString &name)
{
    const QHostInfo info = QHostInfo::fromName(name);
    QStringList names{name};
    const QString reported = info.hostName();
    if (reported != name && !isLoopback(reported))
        names.append(reported);

    QStringList v4;
    QStringList v6;
    const QList<QHostAddress> addresses = info.addresses();
    for (const QHostAddress &address : addresses) {
        if (isLoopback(address))
            continue;
        if (address.protocol() == QAbstractSocket::IPv4Protocol)
            v4.append(address.toString());
        else if (address.protocol() == QAbstractSocket::IPv6Protocol)
            v6.append(address.toString());
    }
    const QStringList addressPart = v4 + v6;
    if (suiteEnvFlag("FORCE_IP_HOSTNAME"))
        return addressPart + names;
    return names + addressPart;
}

QList<QHostAddress> resolveHostNameOrAddress(const QString &text)
{
    const QHostAddress address(text);
    if (!address.isNull())
        return {address};
    return lookUp(text);
}

QList<QHostAddress> resolveHostNamesAndAddresses(const QStringList &names)
{
    if (names.isEmpty())
        return {};
    QList<QHostAddress> accumulated;
    for (int i = 1; i < names.size(); ++i)
        accumulated = mergeAddressLists(accumulated, resolveHostNameOrAddress(names.at(i)));
    return mergeAddressLists(resolveHostNameOrAddress(names.first()), accumulated);
}

QList<QHostAddress> mergeAddressLists(const QList<QHostAddress> &first,
                                      const QList<QHostAddress> &second)
{
    QList<QHostAddress> result = first;
    for (const QHostAddress &address : second) {
        if (!first.contains(address))
            result.append(address);
    }
    return result;
}

QHostAddress specialLoopbackAddress(int n)
{
    if (n < 0 || n > 254)
        return QHostAddress();
    return QHostAddress(specialLoopbackPrefix() + QString::number(n + 1));
}

bool isSpecialLoopbackAddress(const QHostAddress &address)
{
    return isSpecialLoopbackAddress(address.toString());
}

bool isSpecialLoopbackAddress(const QString &text)
{
    return text.startsWith(specialLoopbackPrefix());
}

bool isLoopback(const QHostAddress &address)
{
    if (isSpecialLoopbackAddress(address))
        return false;
    if (address.isInSubnet(QHostAddress(QStringLiteral("127.0.0.1")), 8))
        return true;
    if (address == QHostAddress(QHostAddress::LocalHostIPv6))
        return true;
    return address.isInSubnet(QHostAddress(QStringLiteral("::ffff:127.0.0.1")), 104);
}

namespace {

// The fixed comparisons of the text loopback test: -1 not loopback, 1
// loopback, 0 undecided (a look-up is needed).
int textLoopbackWithoutLookUp(const QString &text)
{
    if (isSpecialLoopbackAddress(text))
        return -1;
    if (text == QLatin1String("localhost") || text.startsWith(QLatin1String("127."))
        || text == QLatin1String("::1") || text.startsWith(QLatin1String("::ffff:127.")))
        return 1;
    return 0;
}

} // namespace

bool isLoopback(const QString &text)
{
    const int fixed = textLoopbackWithoutLookUp(text);
    if (fixed != 0)
        return fixed > 0;
    const QList<QHostAddress> addresses = lookUp(text);
    return !addresses.isEmpty() && isLoopback(addresses.first());
}

bool isLoopback(const QHostInfo &info)
{
    const int fixed = textLoopbackWithoutLookUp(info.hostName());
    if (fixed != 0)
        return fixed > 0;
    const QList<QHostAddress> addresses = info.addresses();
    return !addresses.isEmpty() && isLoopback(addresses.first());
}

QList<QHostAddress> localHostAddresses()
{
    QList<QHostAddress> result = hostAddresses(sc_hostname());
    walkInterfaces([&result](const QHostAddress &address) {
        if (!result.contains(address))
            result.append(address);
    });
    return result;
}

QStringList localHostNamesAndAddresses()
{
    QStringList result = hostNameAndAddresses(sc_hostname());
    walkInterfaces([&result](const QHostAddress &address) {
        const QString text = address.toString();
        if (!result.contains(text))
            result.append(text);
        if (address.protocol() == QAbstractSocket::IPv4Protocol) {
            const QString name = QHostInfo::fromName(text).hostName();
            if (!name.isEmpty() && !result.contains(name))
                result.append(name);
        }
    });
    return result;
}

bool isThisHost(const QHostAddress &address)
{
    if (isLoopback(address))
        return true;
    return isSameHost(QList<QHostAddress>{address}, localHostAddresses());
}

bool isThisHost(const QString &text)
{
    if (isLoopback(text))
        return true;
    return isSameHost(QStringList{text}, localHostNamesAndAddresses());
}

bool isSameHost(const QHostAddress &a, const QHostAddress &b)
{
    return a == b || (isLoopback(a) && isLoopback(b));
}

namespace {

// True when an entry of a that is not a loopback one is also in b. A match is
// the same entry, so only matches need the loopback test (which may have to
// look a name up).
template<typename T>
bool shareNonLoopback(const QList<T> &a, const QList<T> &b)
{
    for (const T &x : a) {
        if (b.contains(x) && !isLoopback(x))
            return true;
    }
    return false;
}

} // namespace

bool isSameHost(const QList<QHostAddress> &a, const QList<QHostAddress> &b)
{
    return shareNonLoopback(a, b);
}

bool isSameHost(const QStringList &a, const QStringList &b)
{
    return shareNonLoopback(a, b);
}

bool isSameHost(const QList<QHostAddress> &addresses, const QStringList &names)
{
    QStringList texts;
    texts.reserve(addresses.size());
    for (const QHostAddress &address : addresses)
        texts.append(address.toString());
    return shareNonLoopback(texts, names);
}

bool isSameHost(const QString &a, const QString &b)
{
    if (a == b)
        return true;
    if (isLoopback(a) && isLoopback(b))
        return true;
    return isSameHost(lookUp(a), lookUp(b));
}

QStringList fixLocalHost(const QStringList &names)
{
    QStringList result = names;
    if (!names.isEmpty() && !isSameHost(names, localHostNamesAndAddresses())) {
        result.erase(std::remove_if(result.begin(), result.end(),
                                    [](const QString &n) { return isLoopback(n); }),
                     result.end());
        return result;
    }
    const QString local = sc_localhost();
    if (!result.contains(local))
        result.append(local);
    return result;
}

QList<QHostAddress> fixLocalHost(const QList<QHostAddress> &addresses)
{
    if (!addresses.isEmpty() && !isSameHost(addresses, localHostAddresses())) {
        QList<QHostAddress> result;
        for (const QHostAddress &a : addresses) {
            if (!isLoopback(a))
                result.append(a);
        }
        return result;
    }
    return mergeAddressLists(addresses, sc_localhostAddresses());
}
