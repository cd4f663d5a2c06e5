#pragma once

#include <QHostAddress>
#include <QHostInfo>
#include <QList>
#include <QStringList>

#include <cstddef>

struct hostent;

// What this host is called, which addresses it has, whether a name or address
// means the loopback of the host it is used on, and whether two names or
// addresses denote the same machine. Nothing is cached: every call asks the
// resolver again, and look-ups block the calling thread.
//
// Addresses in 127.42.42.0/24 (the special loopback block) are never loopback:
// they stand for other hosts reached through tunnels and compare like them.

int sc_gethostname(char *name, std::size_t size);
struct hostent *sc_gethostbyname(const char *name);
QString sc_hostname();
QString sc_localhost();
QList<QHostAddress> sc_localhostAddresses();

QList<QHostAddress> hostAddresses(const QString &name);
QStringList hostNameAndAddresses(const QString &name);
QList<QHostAddress> resolveHostNameOrAddress(const QString &text);
QList<QHostAddress> resolveHostNamesAndAddresses(const QStringList &names);
QList<QHostAddress> mergeAddressLists(const QList<QHostAddress> &first,
                                      const QList<QHostAddress> &second);

QHostAddress specialLoopbackAddress(int n);
bool isSpecialLoopbackAddress(const QHostAddress &address);
bool isSpecialLoopbackAddress(const QString &text);
bool isLoopback(const QHostAddress &address);
bool isLoopback(const QString &text);
bool isLoopback(const QHostInfo &info);

QList<QHostAddress> localHostAddresses();
QStringList localHostNamesAndAddresses();
bool isThisHost(const QHostAddress &address);
bool isThisHost(const QString &text);

bool isSameHost(const QHostAddress &a, const QHostAddress &b);
bool isSameHost(const QList<QHostAddress> &a, const QList<QHostAddress> &b);
bool isSameHost(const QStringList &a, const QStringList &b);
bool isSameHost(const QList<QHostAddress> &addresses, const QStringList &names);
bool isSameHost(const QString &a, const QString &b);

QStringList fixLocalHost(const QStringList &names);
QList<QHostAddress> fixLocalHost(const QList<QHostAddress> &addresses);
