#include "remoteparams.h"

#include "launchstream_p.h"

#include "common/streams/tcpauth.h"

#include <QDataStream>
#include <QTextStream>

namespace RemoteParams {

QStringList Ssh::asList() const
{
    return {QStringLiteral("ssh"), hostnames, remoteInstallPath, privateKeyPath, userScript};
}

bool PreTcp::isValid() const
{
    return !hostnames.isEmpty() && !requestFilename.isEmpty();
}

QString PreTcp::firstHostname() const
{
    return hostnames.isEmpty() ? QString() : hostnames.first();
}

bool PreTcp::operator==(const PreTcp &o) const
{
    return hostnames == o.hostnames && portRange == o.portRange
        && requestFilename == o.requestFilename;
}

bool Tcp::isValid() const
{
    return !hostnames.isEmpty() && port != 0;
}

QString Tcp::firstHostname() const
{
    return hostnames.isEmpty() ? QString() : hostnames.first();
}

QStringList Tcp::asList() const
{
    return QStringList(QStringLiteral("tcp")) + hostnames + QStringList(QString::number(port));
}

QString Tcp::toString() const
{
    // One arg() call: a "%1" inside a host name must not take the port.
    return QStringLiteral("%1:%2").arg(firstHostname(), QString::number(port));
}

void Tcp::reset()
{
    hostnames.clear();
    port = 0;
    cookie = QString();
}

TcpAuth Tcp::getAuth() const
{
    TcpAuth auth = TcpAuth::fromEnv(true);
    auth.setCookie(cookie);
    return auth;
}

bool Tcp::operator==(const Tcp &o) const
{
    return hostnames == o.hostnames && port == o.port && cookie == o.cookie;
}

QTextStream &operator<<(QTextStream &out, const PreTcp &p)
{
    out << p.hostnames.size() << "\n"
        << p.hostnames.join(QLatin1Char('\n')) << "\n"
        << p.portRange << "\n";
    return out;
}

QDataStream &operator<<(QDataStream &out, const PreTcp &p)
{
    out << p.hostnames << p.requestFilename << p.portRange;
    return out;
}

QDataStream &operator>>(QDataStream &in, PreTcp &params)
{
    PreTcp p;
    launch::stream::readStringList(in, p.hostnames);
    in >> p.requestFilename >> p.portRange;
    if (launch::stream::ok(in))
        params = p;
    return in;
}

QDataStream &operator<<(QDataStream &out, const Tcp &p)
{
    out << p.hostnames << qint16(p.port) << p.cookie;
    return out;
}

QDataStream &operator>>(QDataStream &in, Tcp &params)
{
    Tcp p;
    launch::stream::readStringList(in, p.hostnames);
    qint16 port = 0;
    in >> port >> p.cookie;
    p.port = quint16(port);
    if (launch::stream::ok(in))
        params = p;
    return in;
}

} // namespace RemoteParams
