#pragma once

#include "common/launch/remoteparams.h"

#include <QString>

class QDataStream;

// The answer file written next to a reverse-connect request (the request path
// followed by ".ready") once a listener is ready: where the job connects and
// with which session cookie. The file holds the cookie, so it is readable by
// its owner only.
//
// Ready file, lines separated by "\n":
//   reverse-connect-request-ready
//   <version: sc_versionForCompatibility(2)>
//   <number of host names>
//   <one line per host name>
//   <port>
//   <cookie>
class ReverseConnectRequestReady
{
public:
    enum Status : qint32 {
        ReadOk = 0,
        NotAReadyFile = 1,
        IncompatibleVersion = 2,
    };

    ReverseConnectRequestReady() = default;

    // "<request path>.ready".
    static QString getConnectRequestReadyFilename(const QString &requestPath);

    // Reads a ready file; a file that cannot be opened leaves the status.
    void unsafeLocalRead(const QString &path);
    // Writes to fileName; true on success. A failed write leaves no file
    // behind, not even the temporary one. A value that would not read back
    // unchanged (one holding a line feed or ending in a carriage return)
    // makes the write fail, with a warning.
    bool unsafeLocalWrite();
    bool unsafeLocalWrite(const QString &path);
    // Removes the file named by fileName, when there is one; failures are
    // ignored.
    void unsafeLocalDeleteFile() const;

    const RemoteParams::Tcp &getTcpParams() const { return tcp; }
    RemoteParams::Tcp &getTcpParams() { return tcp; }
    QString firstHostname() const { return tcp.firstHostname(); }
    Status status() const { return m_status; }

    QString fileName;
    RemoteParams::Tcp tcp;

private:
    friend QDataStream &operator<<(QDataStream &stream, const ReverseConnectRequestReady &ready);
    friend QDataStream &operator>>(QDataStream &stream, ReverseConnectRequestReady &ready);

    Status m_status = ReadOk;
};

// status (qint32), fileName, tcp.
QDataStream &operator<<(QDataStream &stream, const ReverseConnectRequestReady &ready);
QDataStream &operator>>(QDataStream &stream, ReverseConnectRequestReady &ready);
