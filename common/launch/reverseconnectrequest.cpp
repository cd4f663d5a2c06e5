/*
 * Reads, writes, checks and streams a reverse-connect request. unsafeLocalWrite lists the lines in
 * exactly the order in which unsafeLocalRead consumes them, so a change to one needs the same
 * change in the other. The error member records how reading ended; checkTool may later turn a good
 * result into a refusal, and errorMessage builds its text from the error together with commandLine
 * or tool. The stream operators carry the error along with the fields, so the outcome of a read
 * survives the transfer.
 */
#include "reverseconnectrequest.h"

#include "launchstream_p.h"
#include "requestfile_p.h"

#include "common/utils/syscalls.h"

#include <QCoreApplication>
#include <QDataStream>

using namespace launch::internal;

QString ReverseConnectRequest::errorMessage() const
{
    switch (m_error) {
    case NoError:
        break;
    case CannotOpenFile:
        return QCoreApplication::translate(
            "ReverseConnectRequest",
            "The Reverse Connect request file can not be accessed.\n\nYou might need to delete "
            "the file manually in order to prevent the same error from happening in the future "
            "again.");
    case InvalidFormat:
        return QCoreApplication::translate("ReverseConnectRequest",
                                           "The Reverse Connect request file has an invalid format.");
    case IncompatibleVersion:
        // For this error commandLine holds the version text that unsafeLocalRead put there, not a
        // command.
        return QCoreApplication::translate(
                   "ReverseConnectRequest",
                   "The Reverse Connect request file has incompatible version '%1'.")
            .arg(commandLine);
    case InvalidTool:
        return QCoreApplication::translate("ReverseConnectRequest",
                                           "The Reverse Connect request file has invalid tool '%1'.")
            .arg(tool);
    case InvalidConnectionData:
        return QCoreApplication::translate(
            "ReverseConnectRequest",
            "The Reverse Connect request file has invalid connection data.");
    }
    // Reached for NoError, and also for a number outside the enum, which the stream operator can
    // store because it casts whatever it reads.
    return QString();
}

void ReverseConnectRequest::checkTool(const QStringList &toolNames)
{
    // An earlier error is kept: after a failed read the tool may never have been filled in, and
    // the first cause is the useful one.
    if (m_error == NoError && !tool.isEmpty() && !toolNames.contains(tool))
        m_error = InvalidTool;
}

void ReverseConnectRequest::unsafeLocalRead(const QString &path)
{
    tcp.requestFilename = path;
    // The error is set before each stage, so that every early return below already leaves the
    // right one; NoError is set only after the last line was read.
    m_error = CannotOpenFile;
    LineReader reader(path);
    if (!reader.isOpen())
        return;

    m_error = InvalidFormat;
    QString line;
    if (!reader.next(&line) || line != requestTag)
        return;
    if (!reader.next(&line))
        return;
    if (!isVersionAccepted(line)) {
        m_error = IncompatibleVersion;
        const QPair<QString, int> version = sc_parseVersionForCompatibility(line);
        commandLine = version.first;
        // When the release is the same, only the protocol number differs, and the release alone
        // would name this program's own version as incompatible. With protocol 3 in the file, the
        // text becomes the release followed by " protocol version 3".
        if (version.first == sc_version())
            commandLine += QStringLiteral(" protocol version ") + QString::number(version.second);
        return;
    }
    if (!reader.next(&commandLine))
        return;
    // A count of 0 fails here, so a request written without host names reads back as
    // InvalidFormat.
    if (!reader.nextHostNames(&tcp.hostnames))
        return;
    if (!reader.next(&tcp.portRange))
        return;
    if (!reader.next(&tool))
        return;
    m_error = NoError;
}

bool ReverseConnectRequest::unsafeLocalWrite() const
{
    QStringList lines {requestTag, requestFileVersion(), commandLine};
    // Too many host names end the write before any file is touched.
    if (!appendHostNames(&lines, tcp.hostnames))
        return false;
    lines << tcp.portRange << tool;
    return writeLinesAtomically(tcp.requestFilename, lines, FileSecrecy::Plain);
}

bool ReverseConnectRequest::unsafeLocalWrite(const QString &path)
{
    // The path is remembered even when the write then fails.
    tcp.requestFilename = path;
    return unsafeLocalWrite();
}

bool ReverseConnectRequest::operator==(const ReverseConnectRequest &o) const
{
    return m_error == o.m_error && commandLine == o.commandLine && tcp == o.tcp
        && tool == o.tool;
}

QDataStream &operator<<(QDataStream &out, const ReverseConnectRequest &r)
{
    out << qint32(r.error()) << r.commandLine << r.tcp << r.tool;
    return out;
}

QDataStream &operator>>(QDataStream &in, ReverseConnectRequest &request)
{
    // Decoded into a local object, so a stream that fails halfway leaves the caller's request as
    // it was.
    ReverseConnectRequest r;
    qint32 error = 0;
    in >> error >> r.commandLine >> r.tcp >> r.tool;
    r.m_error = ReverseConnectRequest::Error(error);
    if (launch::stream::ok(in))
        request = r;
    return in;
}

QDataStream &operator<<(QDataStream &out, const ReverseConnectRequestList &list)
{
    out << quint32(list.size());
    for (const ReverseConnectRequest &request : list)
        out << request;
    return out;
}

QDataStream &operator>>(QDataStream &in, ReverseConnectRequestList &list)
{
    list.clear();
    quint32 count = 0;
    in >> count;
    // The stream is tested in each round: a damaged count of 4000000000 with data for two requests
    // stops at the third instead of running on.
    for (quint32 i = 0; i < count && launch::stream::ok(in); ++i) {
        ReverseConnectRequest request;
        in >> request;
        if (launch::stream::ok(in))
            list.append(request);
    }
    if (!launch::stream::ok(in))
        list.clear();
    return in;
}
