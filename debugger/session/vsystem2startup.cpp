// Preparing a session: the node agents' initial data, the tree server's
// init and the launch itself, with the start-up time-out that follows the
// back ends while they connect.
#include "vsystem2.h"

#include "startuphandler.h"

#include "common/config/kivconfig.h"
#include "common/launch/launchcontext.h"
#include "common/launch/lsystem2.h"
#include "common/launch/mpiversioninfo.h"
#include "common/portal/portal.h"
#include "common/protocol/command.h"
#include "common/protocol/protocolconstants.h"
#include "commandnames.h"
#include "common/protocol/exception.h"
#include "common/startup/argparser.h"
#include "common/startup/zorvanetool.h"
#include "common/streams/timestamp.h"
#include "common/utils/suiteenv.h"
#include "common/utils/syscalls.h"
#include "common/utils/version.h"
#include "debugger/responses/stoplocation.h"

#include "common/launch/portalutils.h"
#include "debugger/session/morphable.h"
#include "common/tasks/backgroundtaskmanager.h"
#include "common/tasks/backgroundtaskprogress.h"
#include "common/utils/stringutils.h"
#include "debugger/logbook/extendedloginformation.h"

#include <QDateTime>
#include <QDomDocument>

namespace {

// Fallback for broadcastInitialData() when SPONTANEOUS_INITIAL_QUOTA is unset, is not a base-10
// integer, or is zero or negative.
constexpr int defaultInitialQuota = 262144;

// "auto" when unset, "no" for the false words, "yes" for anything else.
QString threeWay(const QString &value)
{
    // Null means the variable is unset. An empty but set value is not null, so it goes on to
    // convertFlag().
    if (value.isNull())
        return QStringLiteral("auto");
    return suiteenv::convertFlag(value.toUtf8()) ? QStringLiteral("yes") : QStringLiteral("no");
}

// The whole text as a base-10 number: leading blanks and a sign allowed,
// nothing after the digits.
bool readWholeInteger(const QString &text, int *value)
{
    int first = 0;
    while (first < text.size() && text.at(first).isSpace())
        ++first;
    const QStringRef rest = text.midRef(first);
    // toInt() tolerates trailing blanks, so the last character is checked here: " +16" gives 16,
    // while "16 ", "16k" and a lone "+" are refused.
    if (rest.isEmpty() || !rest.at(rest.size() - 1).isDigit())
        return false;
    bool ok = false;
    const int number = rest.toInt(&ok, 10);
    // The target is written on success alone, so a caller can preload it with a default and ignore
    // the result. A number too large for int also counts as failure.
    if (ok)
        *value = number;
    return ok;
}

// "host[,address...] pid[ rank]"; the rank known for (host, pid) wins over
// the item's own, and an unknown rank (-6) is left out.
QString attachEntry(const ProcessListItem &item, const QHash<QPair<QString, int>, int> &ranks)
{
    QString entry = item.getHost();
    for (const QHostAddress &address : item.getAddresses())
        entry += QLatin1Char(',') + address.toString();
    entry += QLatin1Char(' ') + QString::number(item.getPid());
    // The item's own rank is just the default of the lookup. Host "node1", pid 4211 and a known
    // rank 3 give "node1 4211 3"; if the hash itself holds -6, the rank is dropped even when the
    // item has one.
    const int rank = ranks.value(qMakePair(item.getHost(), item.getPid()), item.getRank());
    if (rank != -6)
        entry += QLatin1Char(' ') + QString::number(rank);
    return entry;
}

bool interactive()
{
    // commandLine may be null, in which case the session counts as not interactive.
    return ArgParser::commandLine && ArgParser::commandLine->isInteractive();
}

bool currentToolIsDebugger()
{
    ZorvaneTool *tool = ZorvaneTool::currentTool();
    return tool && tool->isDebugger();
}

} // namespace

bool VSystem2::debugStarterProcess() const
{
    // A missing launch system, or one that gives no answer, reads as false here.
    return mLaunchSystem && mLaunchSystem->debugStarterProcess().isTrue();
}

// The target is remembered even without a launch system, because broadcastInit() later sends
// mTarget as the program to debug.
void VSystem2::targetSetup(const QString &target)
{
    if (mLaunchSystem) {
        mLaunchSystem->decideOnTargetArchitecture(target);
        mLaunchSystem->detectUdaPluginLibrary(target);
    }
    mTarget = target;
}

// Runs the whole preparation in a fixed order: environment check, tree server, target, session
// files, initial data, optional init, then launch or tarball request. Each broadcast relies on
// what earlier steps stored, such as mTarget and mLaunchParams.environment. A failure of the tree
// server or of the session files ends the method through startFailed(); an MPI that cannot preload
// dmalloc ends it with a thrown Exception pointer instead.
void VSystem2::init(const QString &logFile, bool debugMode, bool temporaryDirectory)
{
    Timestamp::reset();
    mDebugMode = debugMode;
    // The flag keeps the signal to a single emission however often init() runs. A launch that is
    // not immediate, or an unanswered question, emits nothing here.
    if (!mDebuggersStartingSent && mLaunchSystem && mLaunchSystem->isImmediateLaunch().isTrue()) {
        mDebuggersStartingSent = true;
        emit debuggersStarting();
    }

    // Memory debugging preloads its library: an MPI that cannot preload
    // needs the library linked in instead.
    KIVConfig *config = KIVConfig::getInstance();
    const MPIVersionInfo mpi = getMPIVersionInfo();
    if (config) {
        const QStringList preloads = config->preloads;
        const bool dmalloc = std::any_of(preloads.begin(), preloads.end(), [](const QString &p) {
            return p.contains(QLatin1String("dmalloc"));
        });
        // This check comes before the tree server is started, so the throw leaves no running
        // server to take down.
        if (dmalloc && !mpi.canPreload(MPIVersionInfo::PreloadLibs(0))) {
            // 5089 is reserved for Cray MPT when it can take the preloads through its MPI
            // arguments; other MPIs without preloading get 5088. The exception is thrown as a
            // pointer, so a handler has to catch Exception * and take over its reference.
            const int code =
                    mpi.is(MPI_ENV_CRAY_MPT) && mpi.canAugmentMPIArgsWithPreloads() ? 5089 : 5088;
            throw new Exception(code, mpi.getDisplayName());
        }
    }
    if (mLaunchSystem)
        mLaunchSystem->checkLaunchEnvironment();
    mLocalLogFile = logFile;
    mRemoteLogFile.clear();
    // Stays null unless a temporary directory was asked for and there is a portal to locate the
    // configuration directory; startTreeServer() gets it either way.
    QString tmp;
    if (temporaryDirectory && mPortal) {
        if (PortalUtils *utils = mPortal->utils())
            utils->ensureConfigDirectorySubdir(QStringLiteral("tmp"));
        tmp = mPortal->info().configDir() + QStringLiteral("/tmp");
    }

    QStringList support;
    // The empty first entry makes the joined text begin with a line break, which puts the command
    // line on a line below whatever precedes the section's text.
    support << QString()
            << tr("Command Line: %1")
                       .arg(StringUtils::escapeAndFoldCommandLineArguments(
                               ArgParser::commandLine ? ArgParser::commandLine->getAllArgs()
                                                      : QStringList(),
                               true));
    getInitialSupportInformation(support);
    if (getLaunchConfig().briskLaunchMode)
        support << tr("Brisk Launch enabled using MPI '%1'").arg(mpi.getName());
    ExtendedLogInformation logInformation;
    logInformation.addSectionToFront(QStringLiteral("support_info"),
                                     support.join(QLatin1Char('\n')));
    // The tree server takes no ports from the front end: it chooses its own.
    const Maybe<bool> treeServer = mLaunchSystem
            ? mLaunchSystem->startTreeServer({}, mLocalLogFile, logInformation.toString(1), tmp)
            : Maybe<bool>();
    // isTrue() fails both for a refusal and for no answer, and isValid() tells startFailed() which
    // it was. A null mLaunchSystem gives an invalid Maybe and leaves here too, so the code below
    // may use the pointer without checking it.
    if (!treeServer.isTrue()) {
        startFailed(treeServer.isValid(), StartStep::TreeServer);
        return;
    }

    // Setting up the target needs a program known in advance. Brisk and manual launches are left
    // out, and so is attaching with no application named; attaching with one still qualifies. The
    // job size condition in broadcastInit() applies the same test.
    if (config && !config->briskLaunchMode
        && !(config->attachModeEnabled && config->application.isEmpty())
        && !config->manualLaunchModeEnabled)
        targetSetup(config->application);
    // -1 stands for a session number the launch system did not supply.
    mSessionId = mLaunchSystem->getSession().valueOr(-1);
    const Maybe<bool> fileNames = mLaunchSystem->initFileNames();
    if (!fileNames.isTrue()) {
        startFailed(fileNames.isValid(), StartStep::SessionFiles);
        return;
    }

    // These settings are handed to getEnvironment() as input; what it returns becomes the launch
    // environment. That has to be stored before broadcastInitialData(), which sends it, and before
    // launch(), which passes mLaunchParams on.
    QStringList environment;
    const QString prefix = QStringLiteral("STRIX_");
    if (config && !config->getUseSessionCookies())
        environment << prefix + QStringLiteral("NO_SESSION_COOKIE=yes");
    if (config && !config->getSharedDirectory(false).isEmpty())
        environment << prefix + QStringLiteral("SHARED_DIRECTORY=")
                        + config->getSharedDirectory(true);
    if (config && config->isIntelXeEnabled())
        environment << QStringLiteral("ZET_ENABLE_PROGRAM_DEBUGGING=1");
    environment << mLaunchSystem->getKivDebuggerEnvironment().valueOr(QStringList());
    QStringList launchEnvironment = mLaunchSystem->getEnvironment(environment).valueOr({});
    // Sorting gives the list an order that does not depend on how the launch system assembled it.
    launchEnvironment.sort(Qt::CaseSensitive);
    mLaunchParams.environment = launchEnvironment;

    mSessionFileName = mLaunchSystem->getSessionFileName().valueOr(QString());
    // Count and handler are cleared so that nothing from an earlier start carries over into this
    // one.
    mInitialisedCount = 0;
    mStartupHandler.reset();
    mStartupTimer.setSingleShot(true);
    // Only bulk launches time out; other launches keep the timer without effect.
    if (!suiteEnvFlag("NO_TIMEOUT") && mLaunchSystem->isBulkLaunch().isTrue())
        connect(&mStartupTimer, &QTimer::timeout, this, &VSystem2::timeout, Qt::UniqueConnection);

    // The initial data goes to the node agents first, then the signal dispositions, and the tree
    // server's init after both. All of it is sent before a launch can begin.
    broadcastInitialData();
    signalDispositionsChanged();
    if (mLaunchSystem->letVSystemBroadcastInit().isTrue())
        broadcastInit(true, false);
    // With a tarball to fetch, init() ends after the request and launches nothing itself.
    // Otherwise maybeLaunch() runs at once, and it catches its own exceptions.
    if (mLaunchSystem->needsBackendTarball().isTrue())
        requestTarball();
    else
        maybeLaunch();
}

// A launch system that answered refused the step and has reported why
// itself (through the launch context); one that did not answer could not be
// reached, and nothing has been said yet. Either way no back end can come:
// the start is cancelled, which takes the session down.
void VSystem2::startFailed(bool answered, StartStep step)
{
    if (!answered) {
        // The shared pointer owns the exception while internalException() works with the raw
        // pointer, and drops its reference at the end of this block.
        const QExplicitlySharedDataPointer<Exception> error = startFailure(step);
        internalException(error.data(), nullptr, true);
    }
    // Comes after the report, so that the reason is out before startupCancelled is emitted.
    cancelStartup();
}

// Picks the message from the most basic cause down: first a launch system or context that is not
// there, then the step that got no answer. Each cause has three wordings, for a session that
// starts no program, for one whose program is unknown and for one whose program can be named. The
// caller receives the owning pointer.
QExplicitlySharedDataPointer<Exception> VSystem2::startFailure(StartStep step) const
{
    using Failure = QExplicitlySharedDataPointer<Exception>;
    const KIVConfig *config = KIVConfig::getInstance();
    // Attach, Manual Launch and a core file start no program: the
    // application field belongs to the run dialog's last start. A program
    // is named in quotes on a line of its own, so that a path with blanks
    // reads back whole and is not broken after one of its folders.
    const bool noProgram = config
        && (config->manualLaunchModeEnabled || config->attachModeEnabled
            || config->coreModeEnabled);
    const QString program = !noProgram && config && !config->application.isEmpty()
        ? QStringLiteral("\"%1\"").arg(config->application)
        : QString();
    // What did not start is named by what it does for the user: the names
    // of the back end's classes say nothing to them.
    const QString launchSystem = tr("the launch system");
    const QString launchContext = tr("the launch context of the session");
    // Holds at most two names, which is why first() and last() are enough to build the text below.
    QStringList missing;
    if (mLaunchSystem && !mLaunchSystem->isBound())
        missing << launchSystem;
    if (mLaunchContext && !mLaunchContext->isBound())
        missing << launchContext;
    const QString host = mPortal ? mPortal->hostInfo() : QStringLiteral("localhost");
    if (!mLaunchSystem || !missing.isEmpty()) {
        // With no launch system object at all the isBound() test above was skipped, so an empty
        // list is given its name here.
        if (missing.isEmpty())
            missing << launchSystem;
        const QString what = missing.size() == 1
            ? tr("%1 did not start").arg(missing.first())
            : tr("%1 and %2 did not start").arg(missing.first(), missing.last());
        if (noProgram)
            return Failure(new Exception(
                    5045, tr("The launch system could not be started on %1: the back-end "
                             "programs that launch and debug programs are not installed there "
                             "(%2).")
                                  .arg(host, what)));
        if (program.isEmpty())
            return Failure(new Exception(
                    5045, tr("The launch system could not be started on %1, so the program was "
                             "not started: the back-end programs that launch and debug programs "
                             "are not installed there (%2).")
                                  .arg(host, what)));
        // The three values go into a single arg() call, which replaces them in one pass. Chained
        // calls would take a "%1" inside the program's path for a placeholder.
        return Failure(new Exception(
                5045, tr("The launch system could not be started on %1, so this program was not "
                         "started:\n%2\nThe back-end programs that launch and debug programs are "
                         "not installed there (%3).")
                              .arg(host, program, what)));
    }
    // Both back-end objects are bound from here on, so the step decides the wording: 16001 for the
    // tree server, 5045 for the session files.
    if (step == StartStep::TreeServer) {
        if (noProgram)
            return Failure(new Exception(16001, tr("The tree server could not be started on %1: "
                                                   "the launch system did not answer.")
                                                        .arg(host)));
        if (program.isEmpty())
            return Failure(new Exception(16001, tr("The tree server for the program could not be "
                                                   "started on %1: the launch system did not "
                                                   "answer.")
                                                        .arg(host)));
        return Failure(new Exception(16001, tr("The tree server for this program could not be "
                                               "started on %1:\n%2\nThe launch system did not "
                                               "answer.")
                                                    .arg(host, program)));
    }
    if (noProgram)
        return Failure(new Exception(5045, tr("The launch system on %1 did not set up the files of "
                                              "the session.")
                                                   .arg(host)));
    if (program.isEmpty())
        return Failure(new Exception(5045, tr("The launch system on %1 did not set up the files of "
                                              "the session, so the program was not started.")
                                                   .arg(host)));
    return Failure(new Exception(5045, tr("The launch system on %1 did not set up the files of "
                                          "the session, so this program was not started:\n%2")
                                               .arg(host, program)));
}

// Builds one command with everything the riders need before the start and broadcasts it without
// expecting a response. It reads mLaunchParams, mLaunchEnvironment and mDebugMode, so these must
// be set before the call. If the launch system does not supply its own parameters, nothing is
// sent.
void VSystem2::broadcastInitialData()
{
    if (!mLaunchSystem)
        return;
    KIVConfig *config = KIVConfig::getInstance();
    const LaunchConfig launchConfig = getLaunchConfig();
    Command command(CMD_INITIAL_DATA, XML_TARGET_RIDER);
    command.addParameter(XML_DEBUG_MODE, mDebugMode ? XML_ON : XML_OFF);
    if (!suiteEnvFlag("NO_USE_PROCESS_TARGET"))
        command.addParameter(QStringLiteral("use_process_target"), YES);
    command.addParameter(QStringLiteral("frontend_build_date"),
                         QString::fromLatin1(Version::COMPILATION_DATETIME));
    command.addParameter(QStringLiteral("frontend_binary_type"), Version::buildhostArchOsVersion());
    // With IGNORE_VERSION_MISMATCH set, an empty version is sent in place of the real one.
    command.addParameter(QStringLiteral("frontend_version"),
                         suiteEnvFlag("IGNORE_VERSION_MISMATCH") ? QString()
                                                                 : sc_versionForCompatibility(1));
    command.addParameter(QStringLiteral("launch_environment"), mLaunchParams.environment);
    command.addParameter(QStringLiteral("extra_target_environment"), mLaunchEnvironment);
    // An input file is passed on if the configuration enables it, this session enables it and a
    // name is given.
    if (config && config->inputFileEnabled && mInputEnabled && !config->inputFile.isEmpty())
        command.addParameter(QStringLiteral("input"), config->inputFile);
    command.addParameter(QStringLiteral("redirect_input"), YES);
    if (config && config->queueUsed && !config->attachModeEnabled
        && !config->manualLaunchModeEnabled && !config->noRun)
        command.addParameter(QStringLiteral("send_output_as_response"), YES);
    if (!launchConfig.manualLaunchModeEnabled && !mLaunchParams.workingDirectory.isEmpty())
        command.addParameter(QStringLiteral("working directory"), mLaunchParams.workingDirectory);
    command.addParameter(QStringLiteral("current_date_time"),
                         QDateTime::currentDateTime().toString(Qt::TextDate));
    // Either of the two enabling settings is enough, but the temporary disabling overrides both.
    // Without a configuration the value is false.
    command.addParameter(QStringLiteral("memory debugging"),
                         config
                                 && (config->isMemoryDebuggingEnabled()
                                     || config->isMemoryDebuggingTemporarilyEnabled())
                                 && !config->isMemoryDebuggingTemporarilyDisabled());
    if (config && config->isCudaEnabled())
        command.addParameter(QStringLiteral("cuda memcheck"),
                             config->isCudaMemcheckEnabled() ? YES : NO);
    command.addParameter(QStringLiteral("rider multiplex enabled"),
                         threeWay(suiteEnvText("DEBUGGER_RIDER_MULTIPLEX")));
    command.addParameter(QStringLiteral("multi inferior enabled"),
                         threeWay(suiteEnvText("DEBUGGER_MULTI_INFERIOR")));
    // The environment variable overrides the configured limit if it is a whole number. With 64
    // configured, "8" gives 8 and "8x" leaves 64; 128 applies when there is no configuration.
    int perNode = config ? config->getMaxDebuggersPerNode() : 128;
    const QString perNodeText = suiteEnvText("DEBUGGER_MAX_DEBUGGERS_PER_NODE");
    if (!perNodeText.isNull())
        readWholeInteger(perNodeText, &perNode);
    command.addParameter(QStringLiteral("max debuggers per node"), QString::number(perNode));

    const Maybe<QVariantMap> launchParameters =
            mLaunchSystem->getBroadcastInitialDataParameters();
    // No answer drops the whole command, including the parameters gathered so far. An empty but
    // valid map lets it go out.
    if (!launchParameters.isValid())
        return;
    command.addParameters(launchParameters.value());

    // A quota of 0 would stop the back ends from sending anything: a
    // setting that is not a number keeps the default quota.
    int quota = defaultInitialQuota;
    const QString quotaText = suiteEnvText("SPONTANEOUS_INITIAL_QUOTA");
    if (!quotaText.isNull()) {
        bool ok = false;
        const int value = quotaText.toInt(&ok, 10);
        // "1000" replaces the default, while "0", "-5" and "lots" keep 262144.
        if (ok && value > 0)
            quota = value;
    }
    command.addParameter(XML_INITIAL_QUOTA, quota);
    const QString quantumText = suiteEnvText("SPONTANEOUS_QUANTUM");
    if (!quantumText.isNull())
        command.addParameter(XML_QUANTUM, quantumText.toInt(nullptr, 10));
    command.addParameter(QStringLiteral("use cuda software preemption"),
                         config && config->useCudaSoftwarePreemption ? YES : NO);
    // The parameter is left out altogether for zero or fewer frames.
    if (config && config->offlineFrames() > 0)
        command.addParameter(XML_OFFLINE_FRAMES, config->offlineFrames());
    command.setBroadcast(true);
    command.setResponseExpected(false);
    broadcastCommand(&command);
}

// Sends the tree server's init. The two flags say which round this is: init() calls it with
// preparation set and completion clear. Completion leaves out the target, the core files, the safe
// return address, the system root and the attach list. Nothing is sent without a launch system and
// a launch context, or if the context gives no MPI_COMM_WORLD string.
void VSystem2::broadcastInit(bool preparation, bool completion)
{
    if (!mLaunchSystem || !mLaunchContext)
        return;
    KIVConfig *config = KIVConfig::getInstance();
    const LaunchConfig launchConfig = getLaunchConfig();
    // Manual launches are handled like the completion round for the target, the terminal and the
    // attach list, and the launch system is told so through the same flag.
    const bool deferred = launchConfig.manualLaunchModeEnabled || completion;
    const bool starterDebugged = mLaunchSystem->debugStarterProcess().isTrue();
    Command command(CMD_INIT, XML_TARGET_TREESERVER);
    // The target is also left out when the MPI starts the debuggers itself or NO_INIT_TARGET is
    // set.
    if (!suiteEnvFlag("NO_INIT_TARGET") && !deferred && !getMPIVersionInfo().mpiStartsDebuggers()) {
        // Attaching: the program of the first process, when the portal's
        // host has it.
        QString target = mTarget;
        if (launchConfig.attachModeEnabled && !mAttachList.isEmpty()) {
            const QString exe = mAttachList.first().getExe();
            if (!exe.isEmpty() && mPortal) {
                const RemoteFileInfo info = mPortal->getFileInfo(exe);
                // The path reported by the portal replaces mTarget only if the file exists there;
                // otherwise mTarget goes out unchanged.
                if (info.exists)
                    target = info.filePath;
            }
        }
        command.addParameter(QStringLiteral("target"), target);
    }
    // Left out in the preparation round while the starter process is being debugged.
    if (!(preparation && starterDebugged))
        command.addParameter(QStringLiteral("openmp"),
                             mLaunchParams.numOpenMPThreads > 0 ? YES : NO);
    // The deferred case is tested first, so an interactive session with a manual launch still gets
    // "auto". In the last case descriptor 1, standard output, decides between yes and no.
    QString tty;
    if (deferred)
        tty = QStringLiteral("auto");
    else if (interactive())
        tty = QStringLiteral("dumb");
    else
        tty = sc_isatty(1) ? YES : NO;
    command.addParameter(QStringLiteral("use pseudo tty"), tty);
    if (!completion && !mSafeReturnAddress.isEmpty())
        command.addParameter(QStringLiteral("safe return address"), mSafeReturnAddress);
    // Several core files come as one text separated by colons. Empty parts are kept, so "a::b"
    // gives three entries and the positions do not shift.
    if (!completion && config && config->coreModeEnabled)
        command.addParameter(QStringLiteral("core"),
                             config->getCoreFile(true).split(QLatin1Char(':'),
                                                             Qt::KeepEmptyParts));
    // STOP_AT_MAIN in the portal's environment overrides the configured location; without a
    // configuration the same value 0 is used.
    const StopLocation location = mPortal && mPortal->getSuiteEnvFlag(QStringLiteral("STOP_AT_MAIN"))
            ? StopLocation(0)
            : (config ? config->getStopLocation() : StopLocation(0));
    command.addParameter(QStringLiteral("stop location"), stopLocationToString(location));
    if (!completion && mPortal) {
        const QString sysRoot = mPortal->getSuiteEnvValue(
                QStringLiteral("SET_SYSROOT"), config ? config->getSystemRoot() : QString());
        if (!sysRoot.isEmpty())
            command.addParameter(QStringLiteral("sys root"), sysRoot);
    }
    if (!mAttachList.isEmpty() && !deferred) {
        QStringList attach;
        attach.reserve(mAttachList.size());
        for (const ProcessListItem &item : qAsConst(mAttachList))
            attach << attachEntry(item, mAttachRanks);
        command.addParameter(QStringLiteral("attach"), attach);
    }
    // An invalid answer abandons the init here, before anything has been broadcast. An empty
    // string that is valid is still sent.
    const Maybe<QString> commWorld = mLaunchContext->getCommWorldStr();
    if (!commWorld.isValid())
        return;
    command.addParameter(QStringLiteral("MPI_COMM_WORLD"), commWorld.value());
    command.addParameter(QStringLiteral("can get rank"),
                         launchConfig.attachModeEnabled ? NO : YES);
    // The size is sent when the program is known from the start, by the same test as for
    // targetSetup() in init(), or after the preparation round when the starter process is
    // debugged.
    const bool jobSize = (config && !config->briskLaunchMode
                          && (!config->attachModeEnabled || !config->application.isEmpty())
                          && !config->manualLaunchModeEnabled)
            || (!preparation && starterDebugged);
    if (jobSize) {
        command.addParameter(QStringLiteral("job size"), getEntireJobProcCount());
        const QString uda = mLaunchSystem->getUdaPluginLibrary().valueOr(QString());
        if (!uda.isEmpty())
            command.addParameter(QStringLiteral("uda plugin library"), uda);
    }
    command.addParameter(QStringLiteral("hidden"), mThreadsHidden);
    // This has to come before the multiplexer decision below, which reads back the key that the
    // launch system may have added here.
    command.addParameters(mLaunchSystem
                                  ->getBroadcastInitParameters(preparation, deferred,
                                                               mLaunchParams, mLaunchEnvironment)
                                  .valueOr(QVariantMap()));

    const QString multiplexerKey = QStringLiteral("gdb multiplexer on");
    const bool multiplexer =
            mPortal && mPortal->getSuiteEnvFeatureFlag(QStringLiteral("multiplexer"));
    const bool noMultiplexer =
            mPortal && mPortal->getSuiteEnvFeatureFlag(QStringLiteral("nomultiplexer"));
    const QString ratio = mPortal ? mPortal->getSuiteEnvArg(QStringLiteral("MULTIPLEXER_RATIO"))
                                  : QString();
    // A yes from the launch system is just a request. It is replaced by a ratio or removed below,
    // so the plain yes does not go out.
    const bool requested = command.parameters().value(multiplexerKey).toString() == YES;
    const bool interpreterAllows = !(config && config->isGpuEnabled())
            && !(mPortal
                 && mPortal->getSuiteEnvArg(QStringLiteral("GDB_INTERPRETER"))
                         == QLatin1String("cli"));
    // "nomultiplexer" beats everything. "multiplexer" then forces the feature on, even with a GPU
    // or the cli interpreter. Without either, it takes a ratio, a request from the launch system
    // and an interpreter that allows it.
    if ((multiplexer && !noMultiplexer)
        || (!noMultiplexer && !ratio.isEmpty() && requested && interpreterAllows)) {
        // The "1:2" default can apply only when the feature was forced, since the other way in
        // requires a ratio. A ratio of "1:4" is sent as it stands.
        command.addParameter(multiplexerKey, ratio.isEmpty() ? QStringLiteral("1:2") : ratio);
        command.addParameter(QStringLiteral("gdb index cache"),
                             currentToolIsDebugger() ? XML_OFF : XML_ON);
    } else {
        command.removeParameter(multiplexerKey);
    }
    command.addParameter(QStringLiteral("silent"), config && config->silent);
    command.addParameter(QStringLiteral("use findarch"), config && config->useFindArch);
    // Needs both a Python launch and the debugger as the current tool; another tool gets no for
    // the same script.
    command.addParameter(QStringLiteral("run to python main"),
                         launchConfig.isPythonDebugging() && currentToolIsDebugger() ? YES : NO);
    command.setBroadcast(true);
    command.setResponseExpected(false);
    broadcastCommand(&command);
}

// Returns a default LaunchConfig when there is no context or it does not answer, so callers can
// read the fields without checking.
LaunchConfig VSystem2::getLaunchConfig() const
{
    return mLaunchContext ? mLaunchContext->getConfig().valueOr(LaunchConfig()) : LaunchConfig();
}

// Builds a small XML message by hand instead of a Command. The caller's attributes are set after
// target and name and would replace them if they reused those keys; "nodes" is set last, so the
// message is addressed to "*" whatever was passed.
void VSystem2::sendAttributeCommand(const QString &target, const QString &name,
                                    const QList<QPair<QString, QString>> &attributes)
{
    QDomDocument doc{QDomDocumentType()};
    QDomElement element = doc.createElement(QStringLiteral("command"));
    element.setAttribute(QStringLiteral("target"), target);
    element.setAttribute(QStringLiteral("name"), name);
    for (const auto &attribute : attributes)
        element.setAttribute(attribute.first, attribute.second);
    element.setAttribute(QStringLiteral("nodes"), QStringLiteral("*"));
    doc.appendChild(element);
    sendMessage(doc.toString(1));
}

void VSystem2::setHoldConnections(bool hold)
{
    // Sends yes to make the tree server hold connections and no to release them.
    sendAttributeCommand(XML_TARGET_TREESERVER, QStringLiteral("hold connections"),
                         {{QStringLiteral("hold"), hold ? YES : NO}});
}

void VSystem2::setAcceptConnections(bool accept)
{
    sendAttributeCommand(XML_TARGET_TREESERVER, QStringLiteral("accept connections"),
                         {{QStringLiteral("accept"), accept ? YES : NO}});
}

// May be called repeatedly: each call tells the tree server the current hold state, and mLaunched
// stops a second launch. It is the gate in front of launch(), so call it rather than launch() when
// an archive might still be in progress.
void VSystem2::maybeLaunch()
{
    try {
        // Connections wait while the back ends' archive is being built.
        const bool building = mTarballProgress && !mTarballProgress->isFinished();
        // Sent before launch(), so that the hold is lifted by the time the new back ends try to
        // connect. A null progress object means no archive is being built.
        setHoldConnections(building);
        if (!building && !mLaunched)
            launch();
    } catch (Exception *error) {
        // Takes over the reference of the exception thrown by pointer, so that it is released
        // after the report.
        QExplicitlySharedDataPointer<Exception> keep(error);
        internalException(error, nullptr, true);
    }
}

void VSystem2::launch()
{
    // Set before the attempt, so a launch that is refused is not tried again by a later
    // maybeLaunch().
    mLaunched = true;
    if (!mLaunchSystem || !mLaunchSystem->launch(mLaunchParams, mLaunchArguments))
        return;
    // Without an answer neither the time-out nor the handler is set up, although the launch itself
    // has been accepted.
    const Maybe<bool> immediate = mLaunchSystem->isImmediateLaunch();
    if (!immediate.isValid())
        return;
    // The time-out starts only for an immediate launch. Debugging the starter process or
    // experimental proctable support shortens it to 30 seconds; other launches use the MPI's own
    // start-up time.
    if (immediate.value()) {
        const bool quick = mLaunchSystem->debugStarterProcess().isTrue()
                || mLaunchSystem->hasExperimentalProctableSupport().isTrue();
        restartStartupTimeout(quick ? 30000 : mpiStartupTimeout(), QStringLiteral("launch"));
    }
    // Installed for launches that are not immediate as well, chosen by the name the MPI gives.
    installStartupHandler(getMPIVersionInfo().getStartupHandlerName());
}

// Calling this while the timer runs starts the full interval again. With NO_TIMEOUT set the call
// is still logged, but the timer is left alone. Expiry reaches timeout() only if init() made the
// connection.
void VSystem2::restartStartupTimeout(int ms, const QString &label)
{
    const bool noTimeout = suiteEnvFlag("NO_TIMEOUT");
    writeToLog(label,
               tr("Restart startup timeout %1 ms (NO_TIMEOUT=%2)").arg(ms).arg(noTimeout ? 1 : 0));
    if (!noTimeout)
        mStartupTimer.start(ms);
}

// Does nothing once start-up has finished or been cancelled, or while the session shuts down, so
// several failure paths may call it.
void VSystem2::cancelStartup()
{
    if (shuttingDown() || mStartupCancelled || mStartupFinished)
        return;
    // Set before the broadcast and the signal, so that a call coming back from either returns at
    // once and the signal is not repeated.
    mStartupCancelled = true;
    // The pause can travel only over the tree server's stream. When the server did not start, this
    // is skipped and the signal alone reports the cancellation.
    if (mLaunchSystem && mLaunchSystem->hasTreeServerStream().isTrue()) {
        Command pause(CMD_PAUSE, XML_TARGET_DEBUGGER);
        pause.setBroadcast(true);
        broadcastCommand(&pause);
    }
    emit startupCancelled();
}
