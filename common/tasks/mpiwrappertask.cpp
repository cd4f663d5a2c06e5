/*
 * Finds or builds the MPI wrapper library for this host and hands its path back in a map. Control
 * runs from doTask() to createWrapper(), which deletes leftover files, then tries a script that
 * copies a precompiled wrapper, and falls back to a script that compiles one. Both scripts are
 * launched by setEnvironment(), whose caller owns the process and reads its output afterwards. A
 * failed copy is only reported as status text, since the build can still follow, while a failed
 * build ends in abort(). Cancellation travels upwards as null strings and finishes as an empty
 * map.
 */
#include "common/tasks/mpiwrappertask.h"

#include "common/startup/branding.h"
#include "common/utils/filename.h"
#include "common/utils/hostnames.h"
#include "common/utils/platformsupport.h"
#include "common/utils/suiteenv.h"
#include "common/utils/syscalls.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <cstdio>

namespace {
// Limits in milliseconds: 5 seconds for ps, 30 seconds for a script to start and 5 minutes for it
// to end. The copy and the build each get the full time, so a copy that times out can still be
// followed by a whole build.
constexpr int psFinishMs = 5000;
constexpr int scriptStartMs = 30000;
constexpr int scriptFinishMs = 300000;

// Wrapper file names are this prefix, the host, a dash, a process id and a dot. The clean-up
// recognises files by it, so it has to agree with the names found in the wrapper directory.
const char wrapperPrefix[] = "liblum-sampler-pmpi-";

// The marker for a step that went well; a null string stands for a step that was cancelled or
// could not start. The text passes through tr(), so callers compare with this function's result
// and not with a literal.
QString success()
{
    return MPIWrapperTask::tr("success");
}

// Output as Latin-1 text, up to the first NUL byte.
QString latin1Text(const QByteArray &bytes)
{
    const int nul = bytes.indexOf('\0');
    return QString::fromLatin1(nul < 0 ? bytes : bytes.left(nul));
}

// QProcess::close() kills a process that still runs and drops its unread output. Whatever is
// needed from the output has to be read before this call.
void closeProcess(QProcess &process)
{
    process.close();
}

const char separatorLine[]
    = "------------------------------------------------------------------------";
} // namespace

QVariant MPIWrapperTask::doTask()
{
    // An empty map is the answer for "no wrapper", both here and when createWrapper() comes back
    // without a library.
    if (mKivDir.isNull())
        return QVariantMap();
    const Outcome outcome = createWrapper(mKivDir, mMpiExecutable, mMpiName);
    if (outcome.wrapperLib.isNull())
        return QVariantMap();
    QVariantMap result;
    result.insert(QStringLiteral("wrapperLib"), outcome.wrapperLib);
    result.insert(QStringLiteral("usedPrecompiled"), outcome.usedPrecompiled);
    // The name of the precompiled file has a meaning only for a copied wrapper, so a compiled one
    // leaves the key out of the map.
    if (outcome.usedPrecompiled)
        result.insert(QStringLiteral("precompiledName"), outcome.precompiledName);
    return result;
}

bool MPIWrapperTask::wantsCrayArgument() const
{
    // The comparison is case-sensitive: on a Cray system a name containing "OpenMPI" gets no extra
    // argument, any other name does.
    return mIsCray && !mMpiName.contains(QLatin1String("OpenMPI"));
}

MPIWrapperTask::Outcome MPIWrapperTask::createWrapper(const QString &kivDir,
                                                      const QString &mpiExecutable,
                                                      const QString &mpiName)
{
    const QString host = sc_hostname();
    Outcome outcome;
    // Only a cancel makes the clean-up return an empty string. A ps that fails still counts as
    // success, because old files are no obstacle to a new wrapper.
    if (removeOldWrapper(host).isEmpty())
        return outcome;
    // With this flag set the copy is skipped, which forces a fresh build.
    if (!suiteEnvFlag("WRAPPER_COMPILE")) {
        const QStringList copied = copyWrapper(host, kivDir, mpiExecutable, mpiName);
        // copyWrapper() returns either an empty list or exactly two items, the precompiled name
        // and then the path of the copy.
        if (copied.size() == 2) {
            outcome.precompiledName = copied.at(0);
            outcome.wrapperLib = copied.at(1);
        }
    }
    if (!outcome.wrapperLib.isEmpty()) {
        outcome.usedPrecompiled = true;
        return outcome;
    }
    // For such an executable only the copy is tried: the outcome goes back without a library and
    // nothing is compiled.
    if (mpiExecutable.contains(QLatin1String("fake_")))
        return outcome;
    // A cancel during the clean-up or the copy must not start a build of
    // up to five minutes whose result nobody wants.
    if (isCancelled())
        return outcome;
    emit statusTextUpdate(tr("Falling back to compiling the wrapper"));
    outcome.wrapperLib = compileWrapper(host, kivDir);
    outcome.precompiledName = QString();
    return outcome;
}

QString MPIWrapperTask::wrapperFilePid(const QString &fileName, const QString &host)
{
    static const QRegularExpression pidPattern(QStringLiteral("\\G-(\\d+)\\."));
    const QString prefix = QLatin1String(wrapperPrefix) + host + QLatin1Char('-');
    if (!fileName.startsWith(prefix))
        return QString();
    // \G ties the match to the given offset, which is the dash that ends the prefix. For host "n1"
    // the prefix has 23 characters, so matching starts at 22: "liblum-sampler-pmpi-n1-4711.so"
    // gives "4711". A file of host "n1-2", ending in "n1-2-4711.so", passes the prefix test too,
    // but its "-2" is followed by a dash instead of a dot, so it yields nothing.
    const QRegularExpressionMatch match = pidPattern.match(fileName, prefix.size() - 1);
    return match.hasMatch() ? match.captured(1) : QString();
}

QString MPIWrapperTask::removeOldWrapper(const QString &host)
{
    emit statusTextUpdate(tr("Cleaning up old wrapper library files"));
    QProcess ps;
    ps.start(QStringLiteral("ps"), {QStringLiteral("-A")});
    // The task holds a pointer to a local object from here on, so that a cancel can end it. Every
    // way out has to reset it to null before the object goes out of scope.
    setProcess(&ps);
    const bool finished = ps.waitForFinished(psFinishMs);
    // Without a complete process list no file can be called stale, so nothing is deleted. A ps
    // that is missing, slow or ended early lands here as well, and a cancel is then noticed by the
    // later checks.
    if (!finished || ps.exitStatus() != QProcess::NormalExit || ps.exitCode() != 0) {
        closeProcess(ps);
        setProcess(nullptr);
        return success();
    }
    setProcess(nullptr);
    if (isCancelled())
        return QString();
    const QString listing = latin1Text(ps.readAllStandardOutput());

    const QString prefix = QLatin1String(wrapperPrefix) + host + QLatin1Char('-');
    const QDir dir(mWrapperDir);
    // The host is part of the filters because ps sees only this machine's processes: files made
    // under another host name cannot be judged here. "*.so*" also takes in names with a suffix
    // after ".so".
    const QFileInfoList files
        = dir.entryInfoList({prefix + QLatin1String("*.c"), prefix + QLatin1String("*.so*"),
                             prefix + QLatin1String("*.a")},
                            QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &file : files) {
        const QString pid = wrapperFilePid(file.fileName(), host);
        if (pid.isEmpty())
            continue;
        // A file goes only when the digits of its process id occur nowhere in the listing.
        if (!listing.contains(pid))
            QFile::remove(file.absoluteFilePath());
    }
    closeProcess(ps);
    setProcess(nullptr);
    return success();
}

// Starts the script and waits for it. The result is success() once the script has started, even if
// it is still running when the time is up or has failed, so callers must check state, exit status
// and exit code themselves. Null means cancelled or not started.
QString MPIWrapperTask::setEnvironment(const QFileInfo &script, QProcess &process,
                                       const QStringList &arguments, const QString &kivDir)
{
    if (isCancelled())
        return QString();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The script is given the same directory that removeOldWrapper() cleans. All of the
    // environment must be in place before start(), as a child process receives it at launch.
    environment.insert(QStringLiteral("STRIX_CONFIG_DIR"), mWrapperDir);
    environment.insert(QStringLiteral("STRIX_TOOLS_PATH"), kivDir);
    environment.insert(QString::fromLatin1(FileName::suitePathEnvVar), kivDir);
    process.setProcessEnvironment(environment);
    removeZorvaneLibsFromLinuxEnvironment(process);
    // Error output is merged into standard output, so one readAll() in the caller yields both for
    // parsing and for messages.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(script.absoluteFilePath(), arguments, QIODevice::ReadWrite);
    scriptStarted(process);
    setProcess(&process);
    // A cancel since the check above found no script to end: end it here,
    // or it would run its full time.
    if (isCancelled()) {
        setProcess(nullptr);
        closeProcess(process);
        return QString();
    }
    if (process.waitForStarted(scriptStartMs)) {
        // The return value is not needed: a script that outlasts the limit is left running, and
        // the caller sees that in process.state().
        process.waitForFinished(scriptFinishMs);
        setProcess(nullptr);
        if (isCancelled()) {
            closeProcess(process);
            return QString();
        }
        return success();
    }
    setProcess(nullptr);
    if (isCancelled()) {
        closeProcess(process);
        return QString();
    }
    const QString output = latin1Text(process.readAll());
    // Only the build script is fatal when it cannot start, since nothing comes after it. For the
    // copy script the null string below lets createWrapper() go on to the build.
    if (script.baseName() == tr("build_wrapper"))
        abort(tr("Unable to execute the build_wrapper script in '%0'.\n\nThis script is needed "
                 "to compile an MPI wrapper library for your system. Please check you can "
                 "execute this script manually.")
                  .arg(script.absolutePath()),
              tr("Output as follows:\n%0").arg(output));
    closeProcess(process);
    return QString();
}

QStringList MPIWrapperTask::copyWrapper(const QString &host, const QString &kivDir,
                                        const QString &mpiExecutable, const QString &mpiName)
{
    emit statusTextUpdate(tr("Copying compatible wrapper library"));
    const QFileInfo script(kivDir + QLatin1String("/lum/wrapper/copy_precompiled_wrapper"));
    if (!script.exists())
        return {};
    // Host and process id are the two parts wrapperFilePid() looks for in a file name. The copy
    // script also gets the MPI executable and name to choose by; the build script does not.
    QStringList arguments {host, QString::number(sc_getpid()), mpiExecutable, mpiName};
    if (wantsCrayArgument())
        arguments << QStringLiteral("--cray");
    const bool debug = suiteEnvFlag("DEBUG_LUM_WRAPPER");
    if (debug)
        std::fprintf(stderr, "%s\n copyWrapper ::\n%s\n script:  %s\n args:    %s\n", separatorLine,
                     separatorLine, qPrintable(script.absoluteFilePath()),
                     qPrintable(arguments.join(QLatin1Char(' '))));

    QProcess process;
    if (setEnvironment(script, process, arguments, kivDir) != success()) {
        emit statusTextUpdate(tr("copy_precompiled_wrapper was cancelled or its execution wasn't "
                                 "possible, tring build_wrapper instead..."));
        return {};
    }
    const QString output = latin1Text(process.readAll());
    if (debug)
        std::fprintf(stderr, " output: \n%s-%s\n\n", qPrintable(output), separatorLine);

    // This comes before the exit checks because exit status and exit code mean something only once
    // the process has ended.
    if (process.state() != QProcess::NotRunning) {
        emit statusTextUpdate(tr("Timeout when running the copy_precompiled_wrapper script, "
                                 "trying build_wrapper instead..."));
        closeProcess(process);
        return {};
    }
    if (process.exitStatus() == QProcess::CrashExit) {
        emit statusTextUpdate(tr("The copy_precompiled_wrapper script encountered a critical "
                                 "error, trying build_wrapper instead..."));
        closeProcess(process);
        return {};
    }
    if (process.exitCode() != 0) {
        emit statusTextUpdate(tr("The copy_precompiled_wrapper script can't find an appropriate "
                                 "wrapper for the current MPI version, trying build_wrapper "
                                 "instead..."));
        closeProcess(process);
        return {};
    }

    // Both patterns need the line feed right after the text, so an unfinished last line or a path
    // with a space in it does not match. "MPI wrapper copied: /tmp/w.so" and a line feed give
    // "/tmp/w.so".
    static const QRegularExpression renamedLine(QStringLiteral("Renamed wrapper: (\\S+)\n"));
    static const QRegularExpression copiedLine(QStringLiteral("MPI wrapper copied: (\\S+)\n"));
    QString name(QLatin1String(""));
    const QRegularExpressionMatch renamed = renamedLine.match(output);
    // This line is optional in the output and supplies only the reported name. If it is there, the
    // named file must exist among the precompiled ones, or the copy is given up before its path is
    // looked at.
    if (renamed.hasMatch()) {
        name = renamed.captured(1).trimmed();
        if (!QFileInfo::exists(kivDir + QLatin1String("/lum/wrapper/precompiled/") + name)) {
            emit statusTextUpdate(tr("The copy_precompiled_wrapper script claimed to copy a "
                                     "wrapper library '%0' that does exist.\n\nTrying "
                                     "build_wrapper instead...")
                                      .arg(name));
            closeProcess(process);
            return {};
        }
    }
    const QRegularExpressionMatch copied = copiedLine.match(output);
    if (copied.hasMatch()) {
        const QString path = copied.captured(1).trimmed();
        // Closing is possible here because the output is already held in a string, and it covers
        // both returns below.
        closeProcess(process);
        if (QFileInfo::exists(path))
            return {name, path};
        emit statusTextUpdate(tr("The copy_precompiled_wrapper script claimed success, but the "
                                 "wrapper library '%0' does not exist.\n\nTrying build_wrapper "
                                 "instead...")
                                  .arg(path));
        return {};
    }
    emit statusTextUpdate(tr("The copy_precompiled_wrapper script returned the success exit "
                             "code,but the MPI wrapper path could not be parsed in its "
                             "output.Trying build_wrapper instead..."));
    closeProcess(process);
    return {};
}

// Runs the build script and returns the path of the new library, or null after a cancel. The
// checks build on each other: each one assumes that abort() has ended the method if an earlier one
// failed.
QString MPIWrapperTask::compileWrapper(const QString &host, const QString &kivDir)
{
    emit statusTextUpdate(tr("Compiling new wrapper library"));
    const QFileInfo script(kivDir + QLatin1String("/lum/wrapper/build_wrapper"));
    const QString scriptDir = script.absolutePath();
    if (!script.exists())
        abort(tr("Unable to locate the build_wrapper script in '%0'\n\nThis script is needed to "
                 "compile an MPI wrapper library for your system. Please check this script "
                 "exists and is readable.")
                  .arg(scriptDir),
              QString());
    QStringList arguments {host, QString::number(sc_getpid())};
    if (wantsCrayArgument())
        arguments << QStringLiteral("--cray");
    const bool debug = suiteEnvFlag("DEBUG_LUM_WRAPPER");
    if (debug)
        std::fprintf(stderr, "%s\n compileWrapper ::\n%s\n script:  %s\n args:    %s\n",
                     separatorLine, separatorLine, qPrintable(script.absoluteFilePath()),
                     qPrintable(arguments.join(QLatin1Char(' '))));

    QProcess process;
    if (setEnvironment(script, process, arguments, kivDir) != success())
        return QString();
    const QString output = latin1Text(process.readAll());
    if (debug)
        std::fprintf(stderr, " output:  \n%s%s\n\n", qPrintable(output), separatorLine);

    const QString outputDetails = tr("Output as follows:\n%0").arg(output);
    if (process.state() != QProcess::NotRunning)
        abort(tr("Timeout when running the build_wrapper script in '%0'.\n\nConsider manually "
                 "linking the Tavrel Strix sampler and the MPI wrapper library with your "
                 "program.")
                  .arg(scriptDir),
              outputDetails);
    if (process.exitStatus() == QProcess::CrashExit)
        abort(tr("The build_wrapper script in '%0' encountered a critical error.\n\nThis script "
                 "is needed to compile an MPI wrapper library for your system.")
                  .arg(scriptDir),
              outputDetails);
    // This special case has to stand before the general exit code check, which would otherwise
    // catch it with a less helpful message.
    if (process.exitCode() != 0 && output.contains(QLatin1String("recompile with -fPIC")))
        abort(tr("Unable to automatically generate and compile a <b>MPI wrapper</b> for your "
                 "system because no MPI dynamic library was found.<br><br>Please check if your "
                 "MPI implementation uses dynamic libraries and add the path to their "
                 "directory.If your MPI implementation uses static libraries please refer to the "
                 "%1 User Guide section 'Prepare a Program for Profiling' to learn how to "
                 "statically link the Tavrel Strix sampler and the MPI wrapper library with your "
                 "program.")
                  .arg(QLatin1String(Branding::SuiteName)),
              output);
    if (process.exitCode() != 0)
        abort(tr("Unable to automatically generate and compile a <b>MPI wrapper</b> for your "
                 "system. Please start %1 with the <code>MPICC</code> environment variable set "
                 "to the C MPI compiler for the MPI version in use with your program.<br><br>")
                  .arg(QLatin1String(Branding::SuiteName)),
              output);
    static const QRegularExpression createdLine(QStringLiteral("MPI wrapper created: (\\S+)\n"));
    const QRegularExpressionMatch created = createdLine.match(output);
    if (!created.hasMatch())
        abort(tr("The build_wrapper script in '%0' returned the success exit code, but the MPI "
                 "wrapper path could not be parsed in its output.")
                  .arg(scriptDir),
              outputDetails);
    const QString path = created.captured(1).trimmed();
    // A success exit code and a printed path are not enough: the file must exist before the path
    // is returned.
    if (!QFileInfo::exists(path))
        abort(tr("The build_wrapper script in '%0' claimed success, but the wrapper library '%1' "
                 "does not exist.\n\nThis script is needed to compile an MPI wrapper library for "
                 "your system.")
                  .arg(scriptDir, path),
              QString());
    closeProcess(process);
    return path;
}
