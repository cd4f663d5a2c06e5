/*
 * Plays the launch side of a portal inside the process: it answers slot calls for four launch
 * objects itself and leaves the rest to InProcessPortal. createObject gives these objects fixed
 * ids, and invokeSlot uses the id to pick the function that writes the answer through the untyped
 * result pointer. The context's "init" stores the launch configuration that the system's "launch"
 * later works from, so it has to come first. A launch fills the queue template, runs the submit
 * command in a shell and returns; the job id or the failure follows later as signals on the
 * context.
 */
#include "scriptedlaunchhost.h"

#include "common/launch/launchconfig.h"
#include "common/launch/portalutils.h"
#include "common/launch/systeminfo.h"
#include "common/streams/boolqstringqpair.h"

#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QPair>
#include <QProcess>
#include <QRegularExpression>

namespace {

// Compared with the class name passed to createObject. A name that differs in any character goes
// to InProcessPortal instead.
const QString LauncherClass = QStringLiteral("launch::internal::SessionLaunchImpl");
const QString DebuggersClass = QStringLiteral("portal::internal::DebuggersImpl");
const QString ContextClass = QStringLiteral("launch::internal::LaunchContextImpl");
const QString SystemClass = QStringLiteral("launch::internal::LSystem2Impl");
// Ids of the scripted objects, far above those the in-process portal hands out.
constexpr int LauncherId = 900001;
constexpr int DebuggersId = 900002;
constexpr int ContextId = 900003;
constexpr int SystemId = 900004;

// Reads an argument in place, without a check. T must be exactly the type the caller packed, index
// must lie within the passed arguments, and the reference is good only while the call lasts.
template<typename T> const T &argument(const QGenericArgument *args, int index)
{
    return *static_cast<const T *>(args[index].data());
}

// The information with the profiler's back end named as installed; its
// stream form is the one way in: the fields before the flag, the flag, and
// the rest as it was.
SystemInfo withProfilerBackend(const SystemInfo &info)
{
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << info;
    }
    QDataStream in(bytes);
    // The five variables are read in the order and with the types of SystemInfo's stream form. A
    // change to that form before the flag has to be followed here.
    QStringList preloadPaths;
    bool isLinux = false;
    bool macOS = false;
    bool windows = false;
    bool profiler = false;
    in >> preloadPaths >> isLinux >> macOS >> windows >> profiler;
    QByteArray changed;
    {
        // The old flag was read only to move past it; true takes its place.
        QDataStream out(&changed, QIODevice::WriteOnly);
        out << preloadPaths << isLinux << macOS << windows << true;
    }
    // The read position is the number of bytes used so far. With no preload paths that is 4 bytes
    // for the list's count plus 4 for the flags, so mid(8) carries over the rest.
    changed += bytes.mid(int(in.device()->pos()));
    SystemInfo result;
    QDataStream back(changed);
    back >> result;
    return result;
}

} // namespace

ScriptedLaunchHost::ScriptedLaunchHost()
    : mMpis(defaultImplementations())
    , mDebuggerNames(
          {QStringLiteral("Automatic (recommended)"), QStringLiteral("GNU default (gdb)")})
    , mDebuggerInternal({QStringLiteral("default"), QStringLiteral("gdb")})
    , mDebuggerAvailable({true, true})
{
    // The objects are set up before the host is installed as the portal's remote, so that calls
    // find them in place.
    initObjects();
    Portal::setRemote(this, false);
}

ScriptedLaunchHost::~ScriptedLaunchHost()
{
    // The reverse of the constructor: the host is withdrawn first, so that no call is sent to it
    // while its objects are cleaned up.
    Portal::setRemote(nullptr, false);
    cleanupObjects();
}

// The order matters: the first entry is the one byConfigName returns for automatic detection, here
// Open MPI. Entries that stop after the launcher leave the other fields at their defaults.
QList<ScriptedLaunchHost::Mpi> ScriptedLaunchHost::defaultImplementations()
{
    return {
        {MPIVersionInfo::OPEN_MPI_NAME, QStringLiteral("Open MPI"), QStringLiteral("mpirun"),
         MPIVersionInfo::SendToProcesses, MPI_ENV_OPEN_MPI},
        {QStringLiteral("mpich"), QStringLiteral("MPICH"), QStringLiteral("/usr/bin/mpiexec")},
        {QStringLiteral("intel-mpi"), QStringLiteral("Intel MPI"), QStringLiteral("mpiexec.hydra")},
        {QStringLiteral("slurm"), QStringLiteral("SLURM (generic)"), QStringLiteral("srun")},
        // Offered beside Open MPI, as a launch system with Open MPI offers it.
        {MPIVersionInfo::OPEN_MPI_COMPAT_NAME, QStringLiteral("Open MPI (Compatibility)"),
         QStringLiteral("mpirun")},
    };
}

MPIVersionInfo ScriptedLaunchHost::describe(const Mpi &mpi)
{
    // An empty envName falls back to the config name. The arguments are positional and many are
    // plain flags, so a shifted one would still compile.
    return MPIVersionInfo(mpi.configName, mpi.envName.isEmpty() ? mpi.configName : mpi.envName,
                          mpi.displayName, mpi.launcher,
                          mpi.launcher, QStringList(), QString(), QString(),
                          QStringList {QStringLiteral("-np")}, QStringList(),
                          mpi.sendInput, true, false, false, false, false, true,
                          false, false, false, false, false, true, true, true, false, false, false,
                          false, false, false, false, QString());
}

// The lists run in parallel: index i means the same debugger in all three. answerDebuggers
// translates between names by index, so callers must pass lists of equal length and order.
void ScriptedLaunchHost::setDebuggers(const QStringList &displayNames,
                                      const QStringList &internalNames,
                                      const QList<bool> &available)
{
    mDebuggerNames = displayNames;
    mDebuggerInternal = internalNames;
    mDebuggerAvailable = available;
}

void ScriptedLaunchHost::setNodeListAnswer(bool valid, const QString &explanation)
{
    // From here on "checkAttachNodeList" gives this fixed answer and no longer opens the file.
    mNodeListAnswered = true;
    mNodeListValid = valid;
    mNodeListExplanation = explanation;
}

QPair<bool, QString> ScriptedLaunchHost::checkNodeList(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {false, QStringLiteral("Cannot read \"%1\".").arg(fileName)};
    static const QRegularExpression hostName(QStringLiteral("^[A-Za-z0-9_.-]+$"));
    int names = 0;
    int number = 0;
    while (!file.atEnd()) {
        QByteArray line = file.readLine();
        ++number;
        // The line feed goes first, then a carriage return before it, so files with Windows line
        // ends pass. Spaces are not trimmed, so "node1 " with a trailing space is refused.
        if (line.endsWith('\n'))
            line.chop(1);
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        if (!hostName.match(QString::fromLatin1(line)).hasMatch())
            return {false, QStringLiteral("Line %1 is not a host name.").arg(number)};
        ++names;
    }
    if (names == 0)
        return {false, QStringLiteral("\"%1\" holds no host names.").arg(fileName)};
    return {true, QString()};
}

QString ScriptedLaunchHost::kivPath()
{
    return mKivPath.isEmpty() ? InProcessPortal::kivPath() : mKivPath;
}

int ScriptedLaunchHost::createObject(const QString &className, PortalObject *proxy)
{
    // The id is stored as well as returned, because invokeSlot and destroyObject recognise the
    // scripted objects by these members.
    if (className == ContextClass || className == SystemClass) {
        const int id = className == ContextClass ? ContextId : SystemId;
        (className == ContextClass ? mContextId : mSystemId) = id;
        addPortalObject(proxy, id);
        return id;
    }
    if (className == LauncherClass || className == DebuggersClass) {
        const int id = className == LauncherClass ? LauncherId : DebuggersId;
        (className == LauncherClass ? mLauncherId : mDebuggersId) = id;
        addPortalObject(proxy, id);
        return id;
    }
    return InProcessPortal::createObject(className, proxy);
}

void ScriptedLaunchHost::destroyObject(int id)
{
    if (id == mLauncherId || id == mDebuggersId || id == mContextId || id == mSystemId) {
        removePortalObject(id);
        // With the id back at -1, emitToContext drops its signals, so a submit command that ends
        // later does not signal a destroyed context. A system "init" is refused from then on too.
        if (id == mContextId)
            mContextId = -1;
        if (id == mSystemId)
            mSystemId = -1;
        return;
    }
    InProcessPortal::destroyObject(id);
}

// Returns null for an unknown name, or for automatic detection with an empty list. The pointer
// leads into mMpis and is good only until that list changes.
const ScriptedLaunchHost::Mpi *ScriptedLaunchHost::byConfigName(const QString &name) const
{
    if (name == MPIVersionInfo::AUTO_DETECT)
        return mMpis.isEmpty() ? nullptr : &mMpis.first();
    for (const Mpi &mpi : mMpis) {
        if (mpi.configName == name)
            return &mpi;
    }
    return nullptr;
}

bool ScriptedLaunchHost::invokeSlot(int id, const QLatin1String &slot, bool async,
                                    QGenericReturnArgument r, const QGenericArgument *args)
{
    const QByteArray name(slot.data(), slot.size());
    // Counted before anything is decided, so refused and failing calls are included.
    mCalls[QString::fromLatin1(name)]++;
    // The test against -1 keeps a call with an invalid id from matching an object that does not
    // exist. mFailing fails the calls to the four scripted objects, while other objects still
    // answer.
    if (id == mLauncherId && id != -1)
        return !mFailing && answerLauncher(name, r.data(), args);
    if (id == mDebuggersId && id != -1)
        return !mFailing && answerDebuggers(name, r.data(), args);
    if (id == mContextId && id != -1)
        return !mFailing && answerContext(name, r.data(), args);
    if (id == mSystemId && id != -1)
        return !mFailing && answerSystem(name, r.data(), args);
    // The slot name alone is not enough; the call must also be for the portal's utils object.
    const bool systemInfo
        = utils() && id == utils()->objectId() && name == QByteArrayLiteral("getSystemInfo");
    // Without back-end support this one query fails, and other calls to the utils object go on as
    // usual.
    if (!mBackendSupport && systemInfo)
        return false;
    const bool answered = InProcessPortal::invokeSlot(id, slot, async, r, args);
    if (answered && systemInfo && mProfilerBackend && r.data()) {
        // The base class has already written its answer here, so it is changed in place before the
        // caller sees it.
        auto *info = static_cast<SystemInfo *>(r.data());
        *info = withProfilerBackend(*info);
    }
    return answered;
}

bool ScriptedLaunchHost::answerLauncher(const QByteArray &slot, void *result,
                                        const QGenericArgument *args)
{
    // A caller that wants no result gets success at once, whatever the slot, since these queries
    // have no other effect.
    if (!result)
        return true;
    if (slot == "getValidMpiVersions") {
        QStringList names;
        for (const Mpi &mpi : mMpis)
            names.append(mpi.displayName);
        *static_cast<QStringList *>(result) = names;
        return true;
    }
    if (slot == "getMPIVersionDisplayNameToConfigName") {
        const QString &display = argument<QString>(args, 0);
        // Stays empty for an unknown display name, and the call still counts as answered. If two
        // entries share a display name, the later one wins.
        QString config;
        for (const Mpi &mpi : mMpis) {
            if (mpi.displayName == display)
                config = mpi.configName;
        }
        *static_cast<QString *>(result) = config;
        return true;
    }
    if (slot == "getMPIVersionConfigNameToDisplayName") {
        const Mpi *mpi = byConfigName(argument<QString>(args, 0));
        *static_cast<QString *>(result) = mpi ? mpi->displayName : QString();
        return true;
    }
    if (slot == "getMPIVersionInfo") {
        // An unknown name gives a default-constructed MPIVersionInfo, not a failed call.
        const Mpi *mpi = byConfigName(argument<QString>(args, 0));
        *static_cast<MPIVersionInfo *>(result) = mpi ? describe(*mpi) : MPIVersionInfo();
        return true;
    }
    if (slot == "checkAttachNodeList") {
        if (mNodeListAnswered) {
            *static_cast<BoolQStringQPair *>(result)
                = BoolQStringQPair(mNodeListValid, mNodeListExplanation);
        } else {
            const QPair<bool, QString> check = checkNodeList(argument<QString>(args, 0));
            *static_cast<BoolQStringQPair *>(result) = BoolQStringQPair(check.first, check.second);
        }
        return true;
    }
    // Anything else the launcher of a real host would know; unscripted here.
    return false;
}

bool ScriptedLaunchHost::answerDebuggers(const QByteArray &slot, void *result,
                                         const QGenericArgument *args)
{
    if (!result)
        return true;
    if (slot == "userDebuggerView" || slot == "getFriendlyNames") {
        *static_cast<QStringList *>(result) = mDebuggerNames;
        return true;
    }
    if (slot == "getDebuggerNames") {
        *static_cast<QStringList *>(result) = mDebuggerInternal;
        return true;
    }
    if (slot == "userAvailabilityView") {
        *static_cast<QList<bool> *>(result) = mDebuggerAvailable;
        return true;
    }
    // Takes the internal name, not the display name, and gives -1 if it is not in the list.
    if (slot == "userDebuggerIndex") {
        *static_cast<int *>(result) = mDebuggerInternal.indexOf(argument<QString>(args, 0));
        return true;
    }
    if (slot == "getDebuggerName") {
        // "GNU default (gdb)" is at index 1 in the default lists and gives "gdb". An unknown name
        // has index -1, for which value() returns an empty string.
        const int index = mDebuggerNames.indexOf(argument<QString>(args, 0));
        *static_cast<QString *>(result) = mDebuggerInternal.value(index);
        return true;
    }
    if (slot == "getFirstRealName") {
        *static_cast<QString *>(result) = mDebuggerInternal.value(0);
        return true;
    }
    return false;
}

bool ScriptedLaunchHost::answerContext(const QByteArray &slot, void *result,
                                       const QGenericArgument *args)
{
    // Keeps a copy of the configuration, whether or not the caller wants a result. "launch" on the
    // system object reads its queue settings from this copy.
    if (slot == "init") {
        mLaunchConfig = argument<LaunchConfig>(args, 0);
        if (result)
            *static_cast<bool *>(result) = true;
        return true;
    }
    if (slot == "getConfig" || slot == "getPureConfig") {
        if (result)
            *static_cast<LaunchConfig *>(result) = mLaunchConfig;
        return true;
    }
    return false;
}

bool ScriptedLaunchHost::answerSystem(const QByteArray &slot, void *result,
                                      const QGenericArgument *args)
{
    // Here the answer is also the return value, so an "init" or "launch" that yields false is
    // reported as a failed call too. "init" must name the current context's id, and "launch" works
    // only for a configuration that uses a queue.
    bool answer = false;
    if (slot == "init")
        answer = argument<int>(args, 0) == mContextId && mContextId != -1;
    else if (slot == "launch")
        answer = mLaunchConfig.queueUsed && submit(argument<LaunchParams>(args, 0));
    else
        return false;
    if (result)
        *static_cast<bool *>(result) = answer;
    return answer;
}

QMap<QString, QString> ScriptedLaunchHost::tagValues(const LaunchConfig &config,
                                                     const LaunchParams &params)
{
    const auto number = [](qint64 n) { return QString::number(n); };
    // Held in 64 bits, so that the additions of one and the product of nodes and processes per
    // node below do not overflow an int.
    const qint64 processes = params.numProcesses;
    const qint64 nodes = params.numNodes;
    const qint64 perNode = config.procsPerNode;
    const QString launcher = config.mpiRun.isEmpty() ? QStringLiteral("mpirun") : config.mpiRun;
    const QString autoArguments = QStringLiteral("-np ") + number(processes);
    const QString mpiArguments = config.mpiArguments.join(QLatin1Char(' '));
    QString allArguments = autoArguments;
    if (!mpiArguments.isEmpty())
        allArguments += QLatin1Char(' ') + mpiArguments;
    // With 4 processes, no launcher set, no MPI arguments and the program /work/a.out, this
    // becomes "mpirun -np 4 /work/a.out". Program arguments follow at the end.
    QString launchLine = launcher + QLatin1Char(' ') + allArguments;
    launchLine += QLatin1Char(' ') + config.application;
    if (!config.arguments.isEmpty())
        launchLine += QLatin1Char(' ') + config.arguments;
    const QString tools = kivPath();

    // The queue parameters first: the launch system's own values win.
    QMap<QString, QString> values = config.queueTemplateVariables;
    // Several tags are aliases with the same value. NUM_NODES_TAGxPROCS_PER_NODE_TAG is a single
    // key, since the "x" makes it one word for fillTemplate; 2 nodes with 8 processes each give
    // 16.
    const QList<QPair<const char *, QString>> own = {
        {"AUTOMATIC_LAUNCH_TAG", launchLine},
        {"AUTO_LAUNCH_TAG", launchLine},
        {"DEBUG_STARTER_TAG", tools + QStringLiteral("/libexec/strix-client")},
        {"KIV_DEBUGGER_TAG", tools + QStringLiteral("/libexec/strix-backend")},
        {"KIV_CLIENT_TAG", tools + QStringLiteral("/libexec/strix-client")},
        {"PROGRAM_TAG", config.application},
        {"PROGRAM_ARGUMENTS_TAG", config.arguments},
        {"NUM_PROCS_TAG", number(processes)},
        {"NUM_PROCS_PLUS_ONE_TAG", number(processes + 1)},
        {"NUM_NODES_TAG", number(nodes)},
        {"NUM_THREADS_TAG", number(params.numOpenMPThreads)},
        {"OMP_NUM_THREADS_TAG", number(params.numOpenMPThreads)},
        {"NUM_NODES_PLUS_ONE_TAG", number(nodes + 1)},
        {"PROCS_PER_NODE_TAG", number(perNode)},
        {"PROCS_PER_NODE_PLUS_ONE_TAG", number(perNode + 1)},
        {"MPI_TAG", config.mpiName},
        {"EXTRA_MPI_ARGUMENTS_TAG", mpiArguments},
        {"KIV_DEBUGGER_ARGUMENTS_TAG", QString()},
        {"WORKING_DIRECTORY_TAG", params.workingDirectory},
        {"INPUT_FILE_TAG", config.inputFileEnabled ? config.inputFile : QString()},
        {"AUTO_MPI_ARGUMENTS_TAG", autoArguments},
        {"MPIRUN_TAG", launcher},
        {"NUM_NODES_TAGxPROCS_PER_NODE_TAG", number(nodes * perNode)},
        {"KIVPATH_TAG", tools},
        {"STRIX_TOOLS_PATH_TAG", tools},
        {"MPI_ARGUMENTS_TAG", allArguments},
        {"KIV_MPIRUN_TAG", tools + QStringLiteral("/libexec/strix-mpirun")},
        {"STRIX_BACKEND_ARGUMENTS_TAG", QString()},
        {"STRIX_BACKEND_TAG", tools + QStringLiteral("/libexec/strix-backend")},
        {"STRIX_CLIENT_TAG", tools + QStringLiteral("/libexec/strix-client")},
        {"STRIX_MPIRUN_TAG", tools + QStringLiteral("/libexec/strix-mpirun")},
    };
    // insert() replaces an existing value, which is how these entries override queue parameters of
    // the same name.
    for (const auto &entry : own)
        values.insert(QString::fromLatin1(entry.first), entry.second);
    return values;
}

// Replaces the tags in one pass over the text, so a tag inside an inserted value is not expanded
// again. "nodes=NUM_NODES_TAG" becomes "nodes=2" for two nodes.
QString ScriptedLaunchHost::fillTemplate(const QString &text, const QMap<QString, QString> &values)
{
    // A tag is a whole word ending in "_TAG"; unknown tags stay as written.
    static const QRegularExpression tag(QStringLiteral("\\b([A-Za-z0-9_]+_TAG)\\b"));
    QString filled;
    filled.reserve(text.size());
    int from = 0;
    QRegularExpressionMatchIterator it = tag.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const auto value = values.constFind(match.captured(1));
        // Leaving "from" where it is makes the unknown tag part of the next stretch of plain text,
        // which is copied as a whole.
        if (value == values.constEnd())
            continue;
        filled += text.midRef(from, match.capturedStart() - from);
        filled += *value;
        from = match.capturedEnd();
    }
    // Copies what follows the last replaced tag, or the whole text if nothing was replaced.
    filled += text.midRef(from);
    return filled;
}

// True means that the script was written and the submit command was set going, not that the queue
// took the job. That outcome arrives later through submitted().
bool ScriptedLaunchHost::submit(const LaunchParams &params)
{
    QFile templateFile(mLaunchConfig.queueTemplateFile);
    if (!mScripts.isValid() || !templateFile.open(QIODevice::ReadOnly))
        return false;
    const QString script = fillTemplate(QString::fromUtf8(templateFile.readAll()),
                                        tagValues(mLaunchConfig, params));
    // Taken before the append, so it is the new entry's place in the list as well as the number in
    // the file name: the first script is job-0.sh. The handlers below keep the index, because a
    // reference could go stale when the list grows.
    const int index = mSubmissions.size();
    Submission submission;
    submission.scriptPath = mScripts.filePath(QStringLiteral("job-%1.sh").arg(index));
    submission.script = script;
    QFile out(submission.scriptPath);
    if (!out.open(QIODevice::WriteOnly) || out.write(script.toUtf8()) < 0)
        return false;
    // Closing flushes the script to disk before the submit command reads it.
    out.close();
    mSubmissions.append(submission);

    // The script's path is the command's last argument, passed as a
    // positional parameter so that no path is read as shell text.
    auto *process = new QProcess(this);
    // A working directory that does not exist would keep the process from starting, so the script
    // directory takes its place.
    const QString directory = QFileInfo(params.workingDirectory).isDir()
        ? params.workingDirectory
        : mScripts.path();
    process->setWorkingDirectory(directory);
    connect(process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
            [this, process, index](int exitCode, QProcess::ExitStatus status) {
                submitted(index, exitCode, status != QProcess::NormalExit,
                          QString::fromLocal8Bit(process->readAllStandardOutput()),
                          QString::fromLocal8Bit(process->readAllStandardError()));
                process->deleteLater();
            });
    // QProcess does not emit finished() when the program fails to start, so that case is reported
    // here. A crash does lead to finished(), and handling it here too would report it twice.
    connect(process, &QProcess::errorOccurred, this,
            [this, process, index](QProcess::ProcessError error) {
                if (error != QProcess::FailedToStart)
                    return;
                submitted(index, -1, true, QString(), process->errorString());
                process->deleteLater();
            });
    // After the command text, sh takes "submit" as $0 and the script path as $1. A submit command
    // "qsub" is thus run as qsub "$1".
    process->start(QStringLiteral("sh"),
                   {QStringLiteral("-c"), mLaunchConfig.queueSubmitCommand + QStringLiteral(" \"$1\""),
                    QStringLiteral("submit"), submission.scriptPath});
    return true;
}

void ScriptedLaunchHost::submitted(int index, int exitCode, bool crashed, const QString &output,
                                   const QString &errors)
{
    Submission &submission = mSubmissions[index];
    submission.output = output;
    // A failed start arrives here as crashed with exit code -1. The submission stays in the list,
    // with its output kept but not marked as queued.
    if (crashed || exitCode != 0) {
        emitToContext(QStringLiteral("startupMessage(QString)"),
                      {QStringLiteral("Job submission failed: %1").arg(errors.trimmed())});
        return;
    }
    const QRegularExpression jobRegExp(mLaunchConfig.queueJobRegExp);
    const QRegularExpressionMatch match = jobRegExp.match(output);
    // An invalid pattern and a pattern that finds nothing end the same way, with a message that
    // shows the command's output.
    if (!jobRegExp.isValid() || !match.hasMatch()) {
        emitToContext(QStringLiteral("startupMessage(QString)"),
                      {QStringLiteral("The job id was not found in the output of the submit "
                                      "command: %1")
                           .arg(output.trimmed())});
        return;
    }
    // A pattern with a group gives the group's text: "job (\d+)" on "job 42" yields "42". Without
    // a group the whole match is the id.
    submission.jobId = match.lastCapturedIndex() >= 1 ? match.captured(1) : match.captured(0);
    submission.queued = true;
    // Sent after the submission has been updated, so a receiver that looks at it finds the job id.
    // The notice of submission goes out before the id.
    emitToContext(QStringLiteral("queueJobSubmitted()"), {});
    emitToContext(QStringLiteral("queueSetJobId(QString)"), {submission.jobId});
}

// Sends a signal in the context's name; the signature must be spelled as the receiver knows it,
// and the arguments must match it in order and type.
void ScriptedLaunchHost::emitToContext(const QString &signature, const QVariantList &arguments)
{
    if (mContextId == -1)
        return;
    QByteArray emission;
    {
        QDataStream out(&emission, QIODevice::WriteOnly);
        // The id is written as qint32 to fix its width in the stream, followed by the signature
        // and the arguments, in the order objectEmit is given them.
        out << qint32(mContextId) << signature << arguments;
    }
    objectEmit(emission);
}
