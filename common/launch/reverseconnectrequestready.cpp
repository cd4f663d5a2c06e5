/*
 * Reads, writes, streams and deletes the answer to a reverse-connect request, using the same line
 * reader, version check and atomic writer as the request itself. Reading and writing follow one
 * line order and must be changed together. Both remember the path in fileName, which
 * unsafeLocalDeleteFile later uses to remove the file.
 */
#include "reverseconnectrequestready.h"

#include "launchstream_p.h"
#include "requestfile_p.h"

#include "common/utils/syscalls.h"

#include <QDataStream>
#include <QFile>

using namespace launch::internal;

QString ReverseConnectRequestReady::getConnectRequestReadyFilename(const QString &requestPath)
{
    return readyFilePattern.arg(requestPath);
}

void ReverseConnectRequestReady::unsafeLocalRead(const QString &path)
{
    fileName = path;
    LineReader reader(path);
    if (!reader.isOpen())
        return;

    // Assumed until the cookie line has been read, so each early return below reports a file that
    // is incomplete or of another kind.
    m_status = NotAReadyFile;
    QString line;
    if (!reader.next(&line) || line != readyTag)
        return;
    if (!reader.next(&line))
        return;
    if (!isVersionAccepted(line)) {
        m_status = IncompatibleVersion;
        return;
    }
    if (!reader.nextHostNames(&tcp.hostnames))
        return;
    if (!reader.next(&line))
        return;
    // Text that is not a number converts to 0 and is refused together with a real 0, before
    // tcp.port is touched.
    const quint16 port = quint16(line.toUInt());
    if (port == 0)
        return;
    tcp.port = port;
    // An empty cookie line still counts as read; only a missing one leaves NotAReadyFile.
    if (reader.next(&tcp.cookie))
        m_status = ReadOk;
}

bool ReverseConnectRequestReady::unsafeLocalWrite()
{
    QStringList lines {readyTag, requestFileVersion()};
    if (!appendHostNames(&lines, tcp.hostnames))
        return false;
    lines << QString::number(tcp.port) << tcp.cookie;
    return writeLinesAtomically(fileName, lines, FileSecrecy::OwnerOnly);
}

bool ReverseConnectRequestReady::unsafeLocalWrite(const QString &path)
{
    fileName = path;
    return unsafeLocalWrite();
}

void ReverseConnectRequestReady::unsafeLocalDeleteFile() const
{
    // The name as the file system has it: Linux does not normalise names,
    // so a decomposed form would name another file (or none).
    if (!fileName.isEmpty())
        sc_unlink(QFile::encodeName(fileName).constData());
}

QDataStream &operator<<(QDataStream &out, const ReverseConnectRequestReady &r)
{
    out << qint32(r.m_status) << r.fileName << r.tcp;
    return out;
}

QDataStream &operator>>(QDataStream &in, ReverseConnectRequestReady &ready)
{
    // Filled separately and copied only when the whole value was read, so a broken stream does not
    // change the caller's object.
    ReverseConnectRequestReady r;
    qint32 status = 0;
    in >> status >> r.fileName >> r.tcp;
    r.m_status = ReverseConnectRequestReady::Status(status);
    if (launch::stream::ok(in))
        ready = r;
    return in;
}
