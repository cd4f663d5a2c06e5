// The system description wrappers and the helper runner of syscalls.h.
#include "syscalls.h"
#include "syscalls_p.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTextStream>

#include <sys/utsname.h>

namespace {

struct ReleaseFile
{
    const char *path;
    const char *distribution;
};

// Tried in this order when lsb_release is missing; the first file that can
// be opened decides.
const ReleaseFile releaseFiles[] = {
    {"/etc/cray_xt", "Cray XT Compute Node"},
    {"/etc/centos-release", "CentOS"},
    {"/etc/whitebox-release", "White Box Enterprise Linux"},
    {"/etc/fedora-release", "Fedora Core"},
    {"/etc/yellowdog-release", "Yellow Dog Linux"},
    {"/etc/turbolinux-release", "Turbolinux"},
    {"/etc/slackware-version", "Slackware Linux"},
    {"/etc/mandriva-release", "Mandriva Linux"},
    {"/etc/mandrake-release", "Mandrake Linux"},
    {"/etc/redhat-release", "Red Hat Linux"},
    {"/etc/rawhide-release", "Raw Hide"},
    {"/etc/SuSE-release", "SuSE Linux"},
    {"/etc/gentoo-release", "Gentoo Linux"},
    {"/etc/ubuntu_version", "Ubuntu"},
    {"/etc/debian_version", "Debian GNU/Linux"},
};

QString linuxDescription(const QString &release, const QString &root)
{
    const QString lsbRelease = root + QLatin1String("/usr/bin/lsb_release");
    if (QFile::exists(lsbRelease)) {
        const QStringList output = sc_helper_exec(
            QLatin1Char('"') + lsbRelease + QLatin1String("\" -d"), false, false, QString());
        if (!output.isEmpty() && output.first().contains(QLatin1String("Description:")))
            return output.first().mid(12).trimmed();
    }

    static const QRegularExpression namedVersion(QStringLiteral("^[^0-9]+[0-9.]+"));
    static const QRegularExpression bareVersion(QStringLiteral("^[0-9.]+"));
    for (const ReleaseFile &candidate : releaseFiles) {
        QFile file(root + QLatin1String(candidate.path));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        QTextStream in(&file);
        QString line;
        while (line.isEmpty() && !in.atEnd())
            line = in.readLine();
        line = line.trimmed();
        if (namedVersion.match(line).hasMatch())
            return line;
        if (bareVersion.match(line).hasMatch())
            return QLatin1String(candidate.distribution) + QLatin1Char(' ') + line;
        return QLatin1String("Linux ") + release;
    }
    return QStringLiteral("Linux");
}

struct SystemIdentity
{
    QString sysName;
    QString release;
    QString machine;
};

SystemIdentity systemIdentity()
{
    SystemIdentity identity;
    struct utsname names;
    if (::uname(&names) == 0) {
        identity.sysName = QString::fromLocal8Bit(names.sysname);
        identity.release = QString::fromLocal8Bit(names.release);
        identity.machine = QString::fromLocal8Bit(names.machine);
    }
    return identity;
}

// Stops a helper that overran its time, politely first.
void stopHelper(QProcess &process)
{
    process.terminate();
    if (!process.waitForFinished(2000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

} // namespace

namespace SysCallsInternal {

QString describeSystem(const QString &sysName, const QString &release, const QString &machine,
                       const QString &root)
{
    if (sysName == QLatin1String("Linux"))
        return linuxDescription(release, root);
    QString result = sysName;
    if (!release.isEmpty())
        result += QLatin1Char(' ') + release;
    if (!machine.isEmpty())
        result += QLatin1Char(' ') + machine;
    return result;
}

QStringList helperExec(const QString &commandLine, bool mergeChannels, bool quiet,
                       const QString &stdinFile, int finishTimeoutMs)
{
    QProcess process;
    process.setProcessChannelMode(mergeChannels ? QProcess::MergedChannels
                                                : QProcess::SeparateChannels);
    if (!stdinFile.isEmpty())
        process.setStandardInputFile(stdinFile);

    QStringList words = QProcess::splitCommand(commandLine);
    const QString program = words.isEmpty() ? QString() : words.takeFirst();
    process.start(program, words, QIODevice::ReadOnly);
    if (!process.waitForStarted(30000)) {
        if (!quiet)
            qWarning().noquote()
                << QCoreApplication::translate("QObject", "Failed to run '%1'").arg(commandLine);
        return QStringList();
    }

    // A helper that never ends must not hold its caller (often the GUI
    // thread) for ever.
    if (!process.waitForFinished(finishTimeoutMs) && process.state() != QProcess::NotRunning) {
        stopHelper(process);
        if (!quiet)
            qWarning().noquote() << QCoreApplication::translate(
                                        "QObject",
                                        "'%1' did not finish within %2 seconds and was stopped")
                                        .arg(commandLine)
                                        .arg(finishTimeoutMs / 1000);
        return QStringList();
    }

    QByteArray output = process.readAllStandardOutput();
    const int nul = output.indexOf('\0');
    if (nul >= 0)
        output.truncate(nul);
    return QString::fromLatin1(output).trimmed().split(QLatin1Char('\n'));
}

} // namespace SysCallsInternal

QString sc_arch()
{
    static const QString arch = systemIdentity().machine;
    return arch;
}

QString sc_uname()
{
    static const QString description = [] {
        const SystemIdentity identity = systemIdentity();
        return SysCallsInternal::describeSystem(identity.sysName, identity.release,
                                                identity.machine, QString());
    }();
    return description;
}

QStringList sc_helper_exec(const QString &commandLine, bool mergeChannels, bool quiet,
                           const QString &stdinFile)
{
    return SysCallsInternal::helperExec(commandLine, mergeChannels, quiet, stdinFile,
                                        SysCallsInternal::helperExecTimeoutMs);
}
