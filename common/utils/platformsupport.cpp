#include "platformsupport.h"
#include "platformsupport_p.h"

#include "extendedprocinfo.h"

#include "common/utils/filename.h"
#include "common/utils/parseargs.h"
#include "common/utils/singleton.h"
#include "common/utils/zorvaneglobals.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <poll.h>
#include <sys/stat.h>
#include <sys/time.h>

bool sc_isCray()
{
    for (const char *marker : {"/etc/cray/nid", "/proc/cray_xt/nid", "/sys/cray", "/etc/opt/cray"}) {
        if (QFileInfo::exists(QLatin1String(marker)))
            return true;
    }
    return false;
}

bool crayCudaProxyAllowsStart(const char **variable)
{
    // The first variable that is set decides, whatever its value.
    const char *name = "CRAY_CUDA_MPS";
    if (!qEnvironmentVariableIsSet(name)) {
        name = "CRAY_CUDA_PROXY";
        if (!qEnvironmentVariableIsSet(name))
            return true;
    }
    const QByteArray value = qgetenv(name);
    if (value == "1" || value == "on") {
        if (variable)
            *variable = name;
        return false;
    }
    return true;
}

bool checkForCrayCudaProxy(const char **variable)
{
    return !sc_isCray() || crayCudaProxyAllowsStart(variable);
}

bool sc_isScript(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(2) == "#!";
}

QStringList sc_getScriptBinaryPathAndArguments(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringList();
    const QByteArray line = file.readLine(1024);
    if (line.isEmpty())
        return QStringList();
    // The interpreter is a file name: its bytes are kept as they are.
    QString text = QFile::decodeName(line);
    if (!text.startsWith(QLatin1String("#!")))
        return QStringList();
    text.remove(0, 2);
    text.remove(QLatin1Char('\n'));
    return parseArgs(text);
}

QString sc_optionsName()
{
    return QCoreApplication::translate("QObject", "Preferences");
}

bool sc_isFileDescriptorOpen(int fd, QIODevice::OpenMode mode)
{
    if (fd < 0)
        return false;
    struct pollfd descriptor = {};
    descriptor.fd = fd;
    descriptor.events = (mode & QIODevice::ReadOnly) ? POLLIN : POLLOUT;
    int result;
    do {
        result = ::poll(&descriptor, 1, 0);
    } while (result < 0 && errno == EINTR);
    // Here poll reports a descriptor that is not open as POLLNVAL, not as
    // a failure of the call.
    return result >= 0 && !(result > 0 && (descriptor.revents & POLLNVAL));
}

QString sc_findArch(const QString &arch, const QString &file)
{
    const QString backend = Singleton<ZorvaneGlobals>::instance()->installPath()
        + QLatin1String("/libexec/") + QLatin1String(FileName::strixBackend) + QLatin1Char('.')
        + arch;
    const QFileInfo info(backend);
    if (!info.exists())
        return QString();
    QDir root = QFileInfo(info.canonicalFilePath()).dir();
    if (!root.cdUp())
        return QString();
    const QString rootPath = root.path();
    if (file.isNull())
        return rootPath;
    return QDir(rootPath).filePath(file);
}

bool sc_setModifiedTime(const QString &path, const QDateTime &time)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat status = {};
    if (::stat(name.constData(), &status) != 0)
        return false;
    struct timeval times[2] = {};
    times[0].tv_sec = status.st_atim.tv_sec;
    times[0].tv_usec = status.st_atim.tv_nsec / 1000;
    const qint64 ms = time.toMSecsSinceEpoch();
    times[1].tv_sec = ms / 1000;
    times[1].tv_usec = (ms % 1000) * 1000;
    if (times[1].tv_usec < 0) { // before the epoch
        times[1].tv_sec -= 1;
        times[1].tv_usec += 1000000;
    }
    return ::utimes(name.constData(), times) == 0;
}

void removeZorvaneLibsFromLinuxEnvironment(QProcess &)
{
}

void ExtendedProcInfo::extendedProcInfo(const QString &, const QString &, const QString &)
{
}
