#pragma once

// Internal to the host-name and routability functions; tests replace the
// interface source to give them a host of known shape.

#include <QHostAddress>
#include <QNetworkAddressEntry>
#include <QNetworkInterface>
#include <QStringList>

#include <functional>

namespace hostnames_internal {

// One address of an interface with its prefix length, as a made-up host
// shape is written down.
inline QNetworkAddressEntry addressEntry(const QString &ip, int prefixLength)
{
    QNetworkAddressEntry e;
    e.setIp(QHostAddress(ip));
    e.setPrefixLength(prefixLength);
    return e;
}

struct Interface
{
    QString name;
    QNetworkInterface::InterfaceType type = QNetworkInterface::Unknown;
    QList<QNetworkAddressEntry> entries;
};

// Fetches the system's interfaces afresh on every call, whatever their state.
QList<Interface> allInterfaces();

using InterfaceSource = std::function<QList<Interface>()>;
// Replaces the system's interfaces (an empty function restores them).
void setInterfaceSource(const InterfaceSource &source);

// The NETWORK_INTERFACES setting as a list of names.
QStringList allowedInterfaceNames();
QStringList parseInterfaceNames(const QString &value);

} // namespace hostnames_internal
