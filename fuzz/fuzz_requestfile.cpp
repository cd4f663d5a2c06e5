// The small text files of reverse connections, which jobs of other users
// may write: a request file (read by the front end) and a ready file (read
// by the job's side). What reads without error is written again (the writer
// may refuse a value that a line cannot hold), and a written file reads back
// to the same values.
//
// Input: the contents of the file, read as both kinds. "%VERSION%" stands
// for this release's version line, so that the seeds outlive a release.

#include "fuzzsupport.h"

#include "common/launch/requestfile_p.h"
#include "common/launch/reverseconnectrequest.h"
#include "common/launch/reverseconnectrequestready.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/mman.h>
#include <unistd.h>

namespace {

// A folder of our own for the files written, removed at exit; in memory
// where there is such a file system, as a file is written for every input.
const QString &folder()
{
    static QTemporaryDir dir(QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                                 ? QStringLiteral("/dev/shm/strix-fuzz-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/strix-fuzz-XXXXXX"));
    if (!dir.isValid())
        fuzz::fail(QStringLiteral("a temporary folder for the files"));
    static const QString path = dir.path();
    return path;
}

// The input as a file: one in memory, named through /proc.
QString writeInput(const QByteArray &contents)
{
    static const int fd = ::memfd_create("input", MFD_CLOEXEC);
    static const QString path = QStringLiteral("/proc/self/fd/%1").arg(fd);
    const size_t size = size_t(contents.size());
    if (fd < 0 || ::ftruncate(fd, 0) != 0
        || (size > 0 && ::pwrite(fd, contents.constData(), size, 0) != ssize_t(size)))
        fuzz::fail(QStringLiteral("the input is written to a file"));
    return path;
}

// A fresh name for a file to be written (the writers never replace one).
QString outputPath()
{
    static const QString path = folder() + QLatin1String("/output");
    QFile::remove(path);
    return path;
}

QString shown(const QStringList &values)
{
    QStringList quoted;
    for (const QString &value : values)
        quoted.append(QLatin1Char('"') + value + QLatin1Char('"'));
    return quoted.join(QLatin1Char(' '));
}

void requestFile(const QString &path)
{
    ReverseConnectRequest request;
    request.unsafeLocalRead(path);
    request.errorMessage();
    if (request.error() != ReverseConnectRequest::NoError)
        return;
    ReverseConnectRequest(request).checkTool({QStringLiteral("kiv"), QStringLiteral("lum")});
    const QString out = outputPath();
    if (!request.unsafeLocalWrite(out))
        return;
    ReverseConnectRequest again;
    again.unsafeLocalRead(out);
    const QStringList expected {request.commandLine, shown(request.tcp.hostnames),
                                request.tcp.portRange, request.tool};
    const QStringList got {again.commandLine, shown(again.tcp.hostnames), again.tcp.portRange,
                           again.tool};
    fuzz::check(again.error() == ReverseConnectRequest::NoError && got == expected,
                "a written request file reads back to the same request",
                expected.join(QLatin1Char('\n')),
                QStringLiteral("error %1\n").arg(int(again.error())) + got.join(QLatin1Char('\n')));
}

void readyFile(const QString &path)
{
    ReverseConnectRequestReady ready;
    ready.unsafeLocalRead(path);
    if (ready.status() != ReverseConnectRequestReady::ReadOk)
        return;
    ready.firstHostname();
    ready.tcp.toString();
    const QString out = outputPath();
    if (!ready.unsafeLocalWrite(out))
        return;
    ReverseConnectRequestReady again;
    again.unsafeLocalRead(out);
    const QStringList expected {shown(ready.tcp.hostnames), QString::number(ready.tcp.port),
                                ready.tcp.cookie};
    const QStringList got {shown(again.tcp.hostnames), QString::number(again.tcp.port),
                           again.tcp.cookie};
    fuzz::check(
        again.status() == ReverseConnectRequestReady::ReadOk && got == expected,
        "a written ready file reads back to the same values", expected.join(QLatin1Char('\n')),
        QStringLiteral("status %1\n").arg(int(again.status())) + got.join(QLatin1Char('\n')));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QByteArray version = launch::internal::requestFileVersion().toUtf8();
    QByteArray contents(reinterpret_cast<const char *>(data), int(size));
    contents.replace("%VERSION%", version);
    const QString path = writeInput(contents);
    requestFile(path);
    readyFile(path);
    return 0;
}
