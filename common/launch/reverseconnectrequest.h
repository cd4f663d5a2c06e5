#pragma once

#include "common/launch/remoteparams.h"

#include <QList>
#include <QMetaType>
#include <QString>

class QDataStream;

// The request file that a job writes when it wants the front end to connect
// back to it, and the value read from such a file.
//
// Request file, lines separated by "\n":
//   reverse-connect-request
//   <version: sc_versionForCompatibility(2)>
//   <command line>
//   <number of host names>
//   <one line per host name>
//   <port range>
//   <tool>
class ReverseConnectRequest
{
public:
    // Sent as a number: only grows at the end.
    enum Error : qint32 {
        NoError = 0,
        CannotOpenFile = 1,
        InvalidFormat = 2,
        IncompatibleVersion = 3,
        InvalidTool = 4,
        InvalidConnectionData = 5,
    };

    ReverseConnectRequest() = default;

    Error error() const { return m_error; }
    void setError(Error error) { m_error = error; }
    // The text the remote-launch controller shows for the error; empty for none.
    QString errorMessage() const;

    // A valid request for a tool that is not among the names becomes
    // InvalidTool; an empty tool is accepted.
    void checkTool(const QStringList &toolNames);

    // Reads a request file; the fields read before a failure stay.
    void unsafeLocalRead(const QString &path);
    // Writes to the request file name of the connection data; true on success.
    // A value that would not read back unchanged (one holding a line feed or
    // ending in a carriage return) makes the write fail, with a warning.
    bool unsafeLocalWrite() const;
    bool unsafeLocalWrite(const QString &path);

    QString commandLine;
    RemoteParams::PreTcp tcp;
    QString tool;

    bool operator==(const ReverseConnectRequest &other) const;

private:
    friend QDataStream &operator>>(QDataStream &stream, ReverseConnectRequest &request);

    Error m_error = NoError;
};

using ReverseConnectRequestList = QList<ReverseConnectRequest>;

// error (qint32), commandLine, tcp, tool.
QDataStream &operator<<(QDataStream &stream, const ReverseConnectRequest &request);
QDataStream &operator>>(QDataStream &stream, ReverseConnectRequest &request);
// A 32-bit count, then each request; a list that cannot be read completely
// is read as empty.
QDataStream &operator<<(QDataStream &stream, const ReverseConnectRequestList &list);
QDataStream &operator>>(QDataStream &stream, ReverseConnectRequestList &list);

Q_DECLARE_METATYPE(ReverseConnectRequest)
