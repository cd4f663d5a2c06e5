#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>

class QDataStream;
class QTextStream;
class TcpAuth;

// How the front end reaches a remote host, and how a job on a cluster asks
// to be reached.
namespace RemoteParams {

// Starting the remote daemon over SSH. No stream form.
class Ssh
{
public:
    // One or more hosts of a multi-hop connection, separated by commas or blanks.
    QString hostnames;
    QString remoteInstallPath;
    QString privateKeyPath;
    // The user's script handed to the remote daemon.
    QString userScript;
    // Extra options of the SSH client, such as "-C".
    QStringList sshArguments;

    // "ssh", hostnames, remoteInstallPath, privateKeyPath, userScript.
    QStringList asList() const;
};

// A reverse-connect request's connection wish: the requester's host names,
// the ports a listener may use and the request file.
class PreTcp
{
public:
    QStringList hostnames;
    QString portRange;
    QString requestFilename;

    // At least one host name and a request file name.
    bool isValid() const;
    // Null when there is none.
    QString firstHostname() const;

    bool operator==(const PreTcp &other) const;
};

// Where to connect, and the session cookie that authenticates the connection.
class Tcp
{
public:
    QStringList hostnames;
    quint16 port = 0;
    QString cookie;

    // At least one host name and a port.
    bool isValid() const;
    QString firstHostname() const;
    // "tcp", every host name, the port in decimal.
    QStringList asList() const;
    // "<first host>:<port>".
    QString toString() const;
    void reset();
    // The authentication mode of the setting AUTH_MODE with this cookie.
    TcpAuth getAuth() const;

    bool operator==(const Tcp &other) const;
};

// Lines 4 to 6 of a request file: the host count, the host names and the
// port range, each followed by "\n".
QTextStream &operator<<(QTextStream &stream, const PreTcp &params);

// hostnames, requestFilename, portRange (not the declaration order).
QDataStream &operator<<(QDataStream &stream, const PreTcp &params);
QDataStream &operator>>(QDataStream &stream, PreTcp &params);
// hostnames, port (two bytes), cookie.
QDataStream &operator<<(QDataStream &stream, const Tcp &params);
QDataStream &operator>>(QDataStream &stream, Tcp &params);

} // namespace RemoteParams
