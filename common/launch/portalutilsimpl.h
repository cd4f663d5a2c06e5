#pragma once

#include "common/launch/systeminfo.h"
#include "common/portal/fileoperation.h"
#include "common/portal/filesystemerror.h"
#include "common/portal/portaltags.h"
#include "common/portal/stringmap.h"
#include "common/portal/warninglist.h"
#include "common/utils/objectlooker.h"
#include "profiler/metrics/pmuproberesult.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace portal::internal {

// Called with each backup name that writeBinaryFile chose, just before its
// move tries to claim it; a test puts a function here to take the name in
// between. Null otherwise.
using BackupNameChosenHook = void (*)(const QString &backup);
extern BackupNameChosenHook backupNameChosenHook;

// The small jobs that must run on the portal's host: file operations that
// answer with FileSystemError codes instead of throwing, finding the local
// copy of a source file, directories in the configuration directory, the
// start-up scripts of a scripted session, hardware-counter probe files,
// static checker output turned into editor warnings, environment look-ups.
// Keeps no state; no slot throws.
class PortalUtilsImpl : public ObjectLooker
{
    Q_OBJECT

public:
    PortalUtilsImpl() = default;

    // readFile's work, callable on any thread of the host (a background
    // task reads a large input file this way, away from the GUI thread).
    static FileOperation readFileOnThisHost(const QString &filePath, bool text);
    // writeBinaryFile's work, callable on any thread of the host.
    static FileSystemError writeFileOnThisHost(const QString &filePath, const QByteArray &data);

public slots:
    ASYNC void printToStdErr(QString str);
    ASYNC void printToStdOut(QString str);
    bool isScript(QString fname);
    // The program's standard output; null when it does not start, or when
    // it is still running after waitForFinishedMs and kill is set.
    QString getCommandOutput(QString cmd, QStringList args, int waitForFinishedMs, bool kill);
    // The file's XML written again with an indentation of 1; null when it
    // cannot be read or parsed.
    QString readXmlFile(QString fname);
    FileSystemError removeFile(QString filePath);
    FileSystemError renameFile(QString srcFilePath, QString destFilePath, bool overwrite);
    FileOperation readFile(QString filePath, bool text);
    FileSystemError writeTextFile(QString filePath, QString data);
    // The new content is complete in a file beside the target before the
    // old file is moved aside (".zorvane-<n>") and the new one takes its
    // name; a write that fails leaves the old file as it was.
    FileSystemError writeBinaryFile(QString filePath, QByteArray data);
    FileSystemError makeDirectory(QString fullPath);
    FileSystemError removeDirectory(QString path);
    FileSystemError copyFile(QString source, QString dest);
    FileOperation createTempFile(QString pattern = QString());
    // This host's description; the proxy keeps the first answer.
    CACHED SystemInfo getSystemInfo();
    bool mkdirp(QString dir);
    QString workingDirectory();
    QString ensureConfigDirectorySubdir(QString subdir);
    // Made mode 0700; empty when it cannot be, or when another user owns it
    // or others may write it.
    QString ensureSharedDirectorySubdir(QString sharedDir, QString subdirPath);
    // The local file that best matches a path the debugger reported.
    QString searchForFile(QString debugPath, QStringList searchDirs);
    QStringList filesInDir(QString absoluteDir, QString basename);
    // Every name, with a null value for an unset variable.
    StringMap getEnvironmentVariables(QStringList vars);
    QString findArch(QString arch, QString relPath = QString());
    int remoteDaemonPid();
    // The canonical script path (or empty), then (name, text) pairs of the
    // scripts to run: core.js, ~/.kivscriptrc, the command-line commands,
    // the script itself.
    QStringList getStartupScripts(QString dashDashScript, QString commands);
    // The probe files of known hosts ("*.json") in the user's configuration
    // and in the installation, under lum/metrics/pmu-events/known-hosts.
    PmuProbeResult getPmuProbes();
    WarningList filterStaticCodeCheckOutput(QStringList output, QString filename);
};

} // namespace portal::internal
