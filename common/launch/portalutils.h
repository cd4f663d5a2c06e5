#pragma once

#include "common/launch/proxycache.h"
#include "common/launch/systeminfo.h"
#include "common/portal/fileoperation.h"
#include "common/portal/filesystemerror.h"
#include "common/portal/maybe.h"
#include "common/portal/portalobject.h"
#include "common/portal/stringmap.h"
#include "common/portal/warninglist.h"
#include "profiler/metrics/pmuproberesult.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The front end's proxy of the utilities object of a portal's host
// ("portal::internal::PortalUtilsImpl"): files, short commands, environment,
// tool search and questions about the host. The portal creates one with its
// service objects (Portal::utils); the host's system description is asked
// once per portal and kept.
class PortalUtils : public PortalObject
{
    Q_OBJECT

public:
    PortalUtils(Portal *portal, QObject *parent);
    ~PortalUtils() override;

    // No signals.
    void relaySignal(const QString &signature, const QVariantList &arguments) override;

public slots:
    // Neither waits for the text to be written on the host.
    virtual bool printToStdErr(const QString &str);
    virtual bool printToStdOut(const QString &str);
    virtual Maybe<bool> isScript(const QString &fname);
    virtual Maybe<QString> getCommandOutput(const QString &cmd, const QStringList &args,
                                            int waitForFinishedMs, bool kill);
    virtual Maybe<QString> readXmlFile(const QString &fname);
    virtual Maybe<FileSystemError> removeFile(const QString &filePath);
    virtual Maybe<FileSystemError> renameFile(const QString &srcFilePath,
                                              const QString &destFilePath, bool overwrite);
    virtual Maybe<FileOperation> readFile(const QString &filePath, bool text);
    virtual Maybe<FileSystemError> writeTextFile(const QString &filePath, const QString &data);
    virtual Maybe<FileSystemError> writeBinaryFile(const QString &filePath,
                                                   const QByteArray &data);
    virtual Maybe<FileSystemError> makeDirectory(const QString &fullPath);
    virtual Maybe<FileSystemError> removeDirectory(const QString &path);
    virtual Maybe<FileSystemError> copyFile(const QString &source, const QString &dest);
    virtual Maybe<FileOperation> createTempFile(const QString &pattern);
    virtual Maybe<FileOperation> createTempFile();
    virtual Maybe<SystemInfo> getSystemInfo();
    virtual Maybe<bool> mkdirp(const QString &dir);
    virtual Maybe<QString> workingDirectory();
    virtual Maybe<QString> ensureConfigDirectorySubdir(const QString &subdir);
    virtual Maybe<QString> ensureSharedDirectorySubdir(const QString &sharedDir,
                                                       const QString &subdirPath);
    virtual Maybe<QString> searchForFile(const QString &debugPath, const QStringList &searchDirs);
    virtual Maybe<QStringList> filesInDir(const QString &absoluteDir, const QString &basename);
    virtual Maybe<StringMap> getEnvironmentVariables(const QStringList &vars);
    virtual Maybe<QString> findArch(const QString &arch, const QString &relPath);
    virtual Maybe<QString> findArch(const QString &arch);
    virtual Maybe<int> remoteDaemonPid();
    virtual Maybe<QStringList> getStartupScripts(const QString &dashDashScript,
                                                 const QString &commands);
    virtual Maybe<PmuProbeResult> getPmuProbes();
    virtual Maybe<WarningList> filterStaticCodeCheckOutput(const QStringList &output,
                                                           const QString &filename);

private:
    launch::internal::ResultCache<SystemInfo> m_systemInfo;
};
