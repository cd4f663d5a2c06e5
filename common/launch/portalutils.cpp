#include "portalutils.h"

#include "proxysupport_p.h"

using launch::internal::command;
using launch::internal::query;

PortalUtils::PortalUtils(Portal *portal, QObject *parent)
    : PortalObject(portal, parent)
{
    bindToImpl(QStringLiteral("portal::internal::PortalUtilsImpl"));
}

PortalUtils::~PortalUtils() = default;

void PortalUtils::relaySignal(const QString &, const QVariantList &)
{
}

bool PortalUtils::printToStdErr(const QString &str)
{
    return command(this, "printToStdErr", true, Q_ARG(QString, str));
}

bool PortalUtils::printToStdOut(const QString &str)
{
    return command(this, "printToStdOut", true, Q_ARG(QString, str));
}

Maybe<bool> PortalUtils::isScript(const QString &fname)
{
    return query<bool>(this, "isScript", "bool", Q_ARG(QString, fname));
}

Maybe<QString> PortalUtils::getCommandOutput(const QString &cmd, const QStringList &args,
                                             int waitForFinishedMs, bool kill)
{
    return query<QString>(this, "getCommandOutput", "QString", Q_ARG(QString, cmd),
                          Q_ARG(QStringList, args), Q_ARG(int, waitForFinishedMs),
                          Q_ARG(bool, kill));
}

Maybe<QString> PortalUtils::readXmlFile(const QString &fname)
{
    return query<QString>(this, "readXmlFile", "QString", Q_ARG(QString, fname));
}

Maybe<FileSystemError> PortalUtils::removeFile(const QString &filePath)
{
    return query<FileSystemError>(this, "removeFile", "FileSystemError", Q_ARG(QString, filePath));
}

Maybe<FileSystemError> PortalUtils::renameFile(const QString &srcFilePath,
                                               const QString &destFilePath, bool overwrite)
{
    return query<FileSystemError>(this, "renameFile", "FileSystemError",
                                  Q_ARG(QString, srcFilePath), Q_ARG(QString, destFilePath),
                                  Q_ARG(bool, overwrite));
}

Maybe<FileOperation> PortalUtils::readFile(const QString &filePath, bool text)
{
    return query<FileOperation>(this, "readFile", "FileOperation", Q_ARG(QString, filePath),
                                Q_ARG(bool, text));
}

Maybe<FileSystemError> PortalUtils::writeTextFile(const QString &filePath, const QString &data)
{
    return query<FileSystemError>(this, "writeTextFile", "FileSystemError",
                                  Q_ARG(QString, filePath), Q_ARG(QString, data));
}

Maybe<FileSystemError> PortalUtils::writeBinaryFile(const QString &filePath,
                                                    const QByteArray &data)
{
    return query<FileSystemError>(this, "writeBinaryFile", "FileSystemError",
                                  Q_ARG(QString, filePath), Q_ARG(QByteArray, data));
}

Maybe<FileSystemError> PortalUtils::makeDirectory(const QString &fullPath)
{
    return query<FileSystemError>(this, "makeDirectory", "FileSystemError",
                                  Q_ARG(QString, fullPath));
}

Maybe<FileSystemError> PortalUtils::removeDirectory(const QString &path)
{
    return query<FileSystemError>(this, "removeDirectory", "FileSystemError",
                                  Q_ARG(QString, path));
}

Maybe<FileSystemError> PortalUtils::copyFile(const QString &source, const QString &dest)
{
    return query<FileSystemError>(this, "copyFile", "FileSystemError", Q_ARG(QString, source),
                                  Q_ARG(QString, dest));
}

Maybe<FileOperation> PortalUtils::createTempFile(const QString &pattern)
{
    return query<FileOperation>(this, "createTempFile", "FileOperation", Q_ARG(QString, pattern));
}

Maybe<FileOperation> PortalUtils::createTempFile()
{
    return query<FileOperation>(this, "createTempFile", "FileOperation");
}

Maybe<SystemInfo> PortalUtils::getSystemInfo()
{
    return m_systemInfo.get(
        this, [this] { return query<SystemInfo>(this, "getSystemInfo", "SystemInfo"); });
}

Maybe<bool> PortalUtils::mkdirp(const QString &dir)
{
    return query<bool>(this, "mkdirp", "bool", Q_ARG(QString, dir));
}

Maybe<QString> PortalUtils::workingDirectory()
{
    return query<QString>(this, "workingDirectory", "QString");
}

Maybe<QString> PortalUtils::ensureConfigDirectorySubdir(const QString &subdir)
{
    return query<QString>(this, "ensureConfigDirectorySubdir", "QString", Q_ARG(QString, subdir));
}

Maybe<QString> PortalUtils::ensureSharedDirectorySubdir(const QString &sharedDir,
                                                        const QString &subdirPath)
{
    return query<QString>(this, "ensureSharedDirectorySubdir", "QString",
                          Q_ARG(QString, sharedDir), Q_ARG(QString, subdirPath));
}

Maybe<QString> PortalUtils::searchForFile(const QString &debugPath, const QStringList &searchDirs)
{
    return query<QString>(this, "searchForFile", "QString", Q_ARG(QString, debugPath),
                          Q_ARG(QStringList, searchDirs));
}

Maybe<QStringList> PortalUtils::filesInDir(const QString &absoluteDir, const QString &basename)
{
    return query<QStringList>(this, "filesInDir", "QStringList", Q_ARG(QString, absoluteDir),
                              Q_ARG(QString, basename));
}

Maybe<StringMap> PortalUtils::getEnvironmentVariables(const QStringList &vars)
{
    return query<StringMap>(this, "getEnvironmentVariables", "StringMap",
                            Q_ARG(QStringList, vars));
}

Maybe<QString> PortalUtils::findArch(const QString &arch, const QString &relPath)
{
    return query<QString>(this, "findArch", "QString", Q_ARG(QString, arch),
                          Q_ARG(QString, relPath));
}

Maybe<QString> PortalUtils::findArch(const QString &arch)
{
    return query<QString>(this, "findArch", "QString", Q_ARG(QString, arch));
}

Maybe<int> PortalUtils::remoteDaemonPid()
{
    return query<int>(this, "remoteDaemonPid", "int");
}

Maybe<QStringList> PortalUtils::getStartupScripts(const QString &dashDashScript,
                                                  const QString &commands)
{
    return query<QStringList>(this, "getStartupScripts", "QStringList",
                              Q_ARG(QString, dashDashScript), Q_ARG(QString, commands));
}

Maybe<PmuProbeResult> PortalUtils::getPmuProbes()
{
    return query<PmuProbeResult>(this, "getPmuProbes", "PmuProbeResult");
}

Maybe<WarningList> PortalUtils::filterStaticCodeCheckOutput(const QStringList &output,
                                                            const QString &filename)
{
    return query<WarningList>(this, "filterStaticCodeCheckOutput", "WarningList",
                              Q_ARG(QStringList, output), Q_ARG(QString, filename));
}
