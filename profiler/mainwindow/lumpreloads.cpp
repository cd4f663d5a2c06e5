#include "profiler/mainwindow/lumpreloads.h"

#include "common/config/kivconfig.h"
#include "common/launch/mpiversioninfo.h"
#include "common/launch/portalutils.h"
#include "common/launch/sessionlaunch.h"
#include "common/launch/systeminfo.h"
#include "common/mainwindow/maingui.h"
#include "common/mainwindow/mainwindow.h"
#include "common/portal/applicationproperties.h"
#include "common/portal/portal.h"
#include "common/qshutdown/qshutdowngroup.h"
#include "common/startup/zorvanetool.h"
#include "common/tasks/backgroundtaskmanager.h"
#include "common/tasks/backgroundtaskprogress.h"
#include "common/utils/filename.h"
#include "common/utils/suiteenv.h"
#include "debugger/logbook/boxes/offlineboxes.h"
#include "debugger/logbook/offlinesupport.h"
#include "platform/kiv-util/pathstring.h"
#include "profiler/metrics/metricdefinitions.h"

namespace {

// The names under which the portal's host may name a user-compiled wrapper,
// in the order they are tried.
const char *const wrapperVariables[]
    = {"LUM_MPI_WRAPPER", "ZORVANE_MPI_WRAPPER", "STRIX_MPI_WRAPPER"};

constexpr int pleaseWaitDelayMs = 5000;

const char rocmConfigureLibrary[] = "liblum-rocprofiler-configure.so";
const char samplerLibrary[] = "liblum-sampler.so";

// The name the user set the wrapper with in the front end's own
// environment, to point the message at it.
QString wrapperVariableName()
{
    static const char *const names[]
        = {"KIV_MPI_WRAPPER", "LUM_MPI_WRAPPER", "ZORVANE_MPI_WRAPPER"};
    for (const char *name : names) {
        if (qEnvironmentVariableIsSet(name))
            return QString::fromLatin1(name);
    }
    return QStringLiteral("STRIX_MPI_WRAPPER");
}

// Any of the GPU profiling switches set in the front end's environment,
// whatever its value.
bool gpuProfilingDisabled()
{
    static const char *const prefixes[] = {"KIV_", "LUM_", "ZORVANE_", "STRIX_"};
    static const char *const names[]
        = {"SAMPLER_DISABLE_GPU_PROFILING", "SAMPLER_DISABLE_ROCM_PROFILING",
           "SAMPLER_DISABLE_ROCM_V3_PROFILING"};
    for (const char *prefix : prefixes) {
        for (const char *name : names) {
            if (qEnvironmentVariableIsSet(QByteArray(prefix).append(name).constData()))
                return true;
        }
    }
    return false;
}

} // namespace

LUMPreloads::LUMPreloads(MainGUI *owner)
    : QObject(owner)
    , mOwner(owner)
{
    connect(this, &LUMPreloads::startSession, this, &LUMPreloads::resetReceivedDataFlags);
}

// The manager sees this receiver go and cancels its task.
LUMPreloads::~LUMPreloads() = default;

void LUMPreloads::setTaskManager(BackgroundTaskManager *manager)
{
    mTaskManager = manager;
}

BackgroundTaskManager *LUMPreloads::taskManager() const
{
    return mTaskManager ? mTaskManager.data() : BackgroundTaskManager::getInstance();
}

bool LUMPreloads::startWithoutWrapperTask()
{
    // The sampler reads this start's catalogue and the launch preloads its
    // metric sources' libraries: without them the session would run with
    // the last start's. The debugger asks once they are in.
    if (mDefinitionsReceived)
        return true;
    mWrapperReady = true;
    return false;
}

void LUMPreloads::abandonStart()
{
    // A run without a user ends as every other refusal does.
    if (OfflineSupport::isOffline())
        QShutdownGroup::globalInstance()->setExitCode(1);
    emit abortStartSession();
}

void LUMPreloads::showCritical(const QString &text)
{
    OfflineBoxes::criticalMsgNonBlock(mOwner ? &mOwner->mainWindow() : nullptr, text);
}

void LUMPreloads::probeApplication()
{
    ApplicationProperties answers;
    KIVConfig *config = KIVConfig::getInstance();
    Portal *portal = Portal::getInstance();
    if (config && !config->briskLaunchMode && portal) {
        // The sampler, the wrapper and the linkage: 4 | 16 | 32.
        answers = portal->probeApplicationProperties(
            config->application,
            ApplicationProperties::ProbeStaticSampler | ApplicationProperties::ProbeDynamicSampler
                | ApplicationProperties::ProbeStaticLinkage);
    }
    mStaticSampler = answers.isValid && answers.isStaticLumSampler;
    mStaticWrapper = answers.isValid && answers.isStaticLumWrapper;
    mDynamicSampler = answers.isDynamicLumValid && answers.isDynamicLumSampler;
    mDynamicWrapper = answers.isDynamicLumValid && answers.isDynamicLumWrapper;
    mDynamicKnown = answers.isDynamicLumValid;
    mStaticLinked = answers.isStaticLinkedIsValid && answers.isStaticLinked;
    mStaticLinkedKnown = answers.isStaticLinkedIsValid;
    mStaticMpi = answers.isStaticMpi;
    mShmem = answers.isShmem;
    mPythonVersion = answers.pythonVersion;
    mMpiWrapperLibs.clear();
    mMetricSourcePreloads.clear();
    // A new start waits for its own inputs: definitions that arrived for a
    // start that began without a wrapper task would otherwise let the next
    // task's end start a session before its definitions are in.
    resetReceivedDataFlags();
}

bool LUMPreloads::isCrayMPI() const
{
    KIVConfig *config = KIVConfig::getInstance();
    if (config && config->useMPIFromConfig()
        && config->getMPIVersionInfo().getName().contains(QLatin1String("cray"),
                                                          Qt::CaseInsensitive))
        return true;
    Portal *portal = Portal::getInstance();
    SessionLaunch *launcher = portal ? portal->sessionLaunch() : nullptr;
    return launcher && launcher->isCrayWorkloadManagerSlurm().isTrue();
}

bool LUMPreloads::prepareToStartSession(bool fromAutoStartTool)
{
    mFromAutoStartTool = fromAutoStartTool;
    const bool cray = isCrayMPI();
    KIVConfig *config = KIVConfig::getInstance();
    if (!config || !config->useMPIFromConfig() || mStaticWrapper || mDynamicWrapper)
        return startWithoutWrapperTask();
    const MPIVersionInfo mpi = config->getMPIVersionInfo();
    if (!mpi.canPreload(MPIVersionInfo::ProfilerLibraries))
        return startWithoutWrapperTask();

    Portal *portal = Portal::getInstance();
    PortalUtils *utils = portal ? portal->utils() : nullptr;
    QStringList names;
    for (const char *name : wrapperVariables)
        names << QString::fromLatin1(name);
    const Maybe<StringMap> environment
        = utils ? utils->getEnvironmentVariables(names) : Maybe<StringMap>();
    if (!environment.isValid()) {
        // Without the host's answer the start would wait for ever.
        showCritical(tr("Unable to read the environment of the host to find the MPI wrapper "
                        "library."));
        abandonStart();
        return false;
    }
    // The host lists every name asked, an unset one with a null value.
    QString value;
    for (const QString &name : qAsConst(names)) {
        value = environment.value().value(name);
        if (!value.isNull())
            break;
    }

    if (value.isNull()) {
        if (!mOwner || !mOwner->checkSharedDirectory(false, true)) {
            abandonStart();
            return false;
        }
        createMpiWrapper(cray ? CrayMPI : NotCrayMPI, mpi.getMPIExecutableName(), mpi.getName());
        return false;
    }
    // "0" and the like: the user wants no wrapper.
    if (value.size() < 2)
        return startWithoutWrapperTask();
    // A directory, or anything else that is not a file, is no library to
    // preload.
    const RemoteFileInfo info
        = portal->fileExists(value) ? portal->getFileInfo(value) : RemoteFileInfo();
    if (info.isFile) {
        mMpiWrapperLibs.append(info);
        return startWithoutWrapperTask();
    }
    showCritical(tr("User-compiled MPI wrapper '%1' does not exist (set by the environment "
                    "variable %2).\nUse the 'lum/wrapper/build_wrapper' script to create a MPI "
                    "wrapper for your system.")
                     .arg(value, wrapperVariableName()));
    abandonStart();
    return false;
}

bool LUMPreloads::createMpiWrapper(CrayType crayType, const QString &mpiExecutable,
                                   const QString &mpiName)
{
    KIVConfig *config = KIVConfig::getInstance();
    Portal *portal = Portal::getInstance();
    PortalUtils *utils = portal ? portal->utils() : nullptr;
    const QString sharedDirectory = config ? config->getSharedDirectory(false) : QString();
    const QString subdirectory = QLatin1String(FileName::genericDotToolDir);
    const QString wrapperDirectory = utils
        ? utils->ensureSharedDirectorySubdir(sharedDirectory, subdirectory).valueOr(QString())
        : QString();
    if (wrapperDirectory.isEmpty()) {
        showCritical(tr("Unable to create shared directory for the MPI wrapper: %0")
                         .arg(PathString::filePath(sharedDirectory, subdirectory)));
        abandonStart();
        return false;
    }

    QVariantMap params;
    params.insert(QStringLiteral("wrapperDir"), wrapperDirectory);
    params.insert(QStringLiteral("isCray"), crayType == CrayMPI);
    params.insert(QStringLiteral("kivDir"), portal->kivPath());
    params.insert(QStringLiteral("mpiExecutable"), mpiExecutable);
    params.insert(QStringLiteral("mpiName"), mpiName);
    const ZorvaneTool *tool = ZorvaneTool::currentTool();
    const QString toolName = tool ? tool->getShortFriendlyName() : QString();

    // An older task's result is no longer wanted; its end is not heard
    // (mpiWrapperFinished takes only the end of the task it waits for).
    if (mWrapperTaskProgress)
        mWrapperTaskProgress->cancel();
    mWrapperTaskProgress.reset();
    mQueueingWrapperTask = true;
    mWrapperTaskEndedWhileQueueing = false;
    std::unique_ptr<BackgroundTaskProgress> progress(taskManager()->addThreadTaskWP(
        BackgroundTaskManager::MpiWrapper, QStringLiteral("MPIWrapperTask"), params,
        tr("MPI Wrapper Creator"),
        tr("Please wait while %1 creates an MPI wrapper library for your system...").arg(toolName),
        this, "mpiWrapperFinished", nullptr, true));
    mQueueingWrapperTask = false;
    if (mWrapperTaskEndedWhileQueueing)
        return true;
    mWrapperTaskProgress = std::move(progress);
    if (mWrapperTaskProgress)
        mWrapperTaskProgress->showPleaseWaitAfter(pleaseWaitDelayMs);
    return true;
}

void LUMPreloads::mpiWrapperFinished(const QVariant &result, bool success)
{
    if (mQueueingWrapperTask) {
        mWrapperTaskEndedWhileQueueing = true;
    } else if (!mWrapperTaskProgress || !mWrapperTaskProgress->isFinished()) {
        // The end of a task given up for a newer one, or of none.
        return;
    }
    mWrapperTaskProgress.reset();
    if (!success || !result.canConvert<QVariantMap>()) {
        abandonStart();
        return;
    }

    const QVariantMap map = result.toMap();
    QStringList libraries;
    const QString main = QStringLiteral("wrapperLib");
    const QString mic = QStringLiteral("wrapperLib-mic");
    if (map.contains(main)) {
        libraries << map.value(main).toString();
        mUsedPrecompiledWrapper = map.value(QStringLiteral("usedPrecompiled")).toBool();
        mPrecompiledWrapperName = mUsedPrecompiledWrapper
            ? map.value(QStringLiteral("precompiledName")).toString()
            : QString();
        if (map.contains(mic))
            libraries << map.value(mic).toString();
    } else if (map.contains(mic)) {
        libraries << map.value(mic).toString();
        mUsedPrecompiledWrapper = map.value(QStringLiteral("usedPrecompiled-mic")).toBool();
        mPrecompiledWrapperName = mUsedPrecompiledWrapper
            ? map.value(QStringLiteral("precompiledName")).toString()
            : QString();
    }

    Portal *portal = Portal::getInstance();
    const bool preserve = suiteEnvFlag("PRESERVE_WRAPPER");
    QList<RemoteFileInfo> found;
    for (const QString &library : qAsConst(libraries)) {
        // A path the task did not fill in names no library.
        if (library.isEmpty() || !portal)
            continue;
        // A missing path reads as no file.
        const RemoteFileInfo info = portal->getFileInfo(library);
        // A session without the wrapper it was made for would run without
        // its MPI measurements and say nothing of it.
        if (!info.isFile) {
            showCritical(tr("The MPI wrapper library '%1' does not exist.").arg(library));
            abandonStart();
            return;
        }
        found.append(info);
    }
    for (const RemoteFileInfo &info : qAsConst(found)) {
        if (!preserve && mOwner) {
            const QString path = info.absoluteFilePath;
            for (const char *suffix : {"", ".1", ".1.0", ".1.0.0"})
                mOwner->deleteWhenSessionEnds(path + QLatin1String(suffix));
        }
        mMpiWrapperLibs.append(info);
    }

    mWrapperReady = true;
    maybeStartSession();
}

QStringList LUMPreloads::getMpiWrapperLibs() const
{
    QStringList paths;
    paths.reserve(mMpiWrapperLibs.size());
    for (const RemoteFileInfo &info : mMpiWrapperLibs)
        paths << info.absoluteFilePath;
    return paths;
}

void LUMPreloads::setPreloads(bool sampler, bool wrapper)
{
    KIVConfig *config = KIVConfig::getInstance();
    if (!config)
        return;
    config->clearPreloads();
    Portal *portal = Portal::getInstance();
    PortalUtils *utils = portal ? portal->utils() : nullptr;
    const Maybe<SystemInfo> system = utils ? utils->getSystemInfo() : Maybe<SystemInfo>();
    // Without the host's description nothing is preloaded at all.
    if (!system.isValid())
        return;
    if (!portal->getSuiteEnvFlag(QStringLiteral("SAMPLER_DISABLE_NCCL_PROFILING")))
        config->setNCCLPluginEnabled(true);
    const MPIVersionInfo mpi = config->getMPIVersionInfo();
    if (!mpi.canPreload(MPIVersionInfo::ProfilerLibraries))
        return;

    if (sampler && !mStaticSampler) {
        if (system.value().getTargetArchitecture() == SystemInfo::X86_64 && !gpuProfilingDisabled())
            config->addPreload(QLatin1String(rocmConfigureLibrary));
        config->addPreload(QLatin1String(samplerLibrary));
    }
    if (wrapper && !mStaticWrapper) {
        // Such an MPI copies the extra libraries to the nodes itself: the
        // program then finds the wrapper by its bare name.
        const bool extraLibs
            = config->useMPIFromConfig() && mpi.needsBackendTarballInSharedDirectory();
        for (const RemoteFileInfo &info : qAsConst(mMpiWrapperLibs)) {
            if (extraLibs) {
                config->addExtraLib(info.absoluteFilePath);
                config->addPreload(info.fileName);
            } else {
                config->addPreload(info.absoluteFilePath);
            }
        }
    }
    for (const QString &library : qAsConst(mMetricSourcePreloads))
        config->addPreload(library);
}

bool LUMPreloads::hasTargetDynamicLinkedSampler(bool *known) const
{
    if (known)
        *known = mDynamicKnown;
    return mDynamicSampler;
}

bool LUMPreloads::hasTargetDynamicLinkedWrapper(bool *known) const
{
    if (known)
        *known = mDynamicKnown;
    return mDynamicWrapper;
}

bool LUMPreloads::isTargetStaticLinked(bool *known) const
{
    if (known)
        *known = mStaticLinkedKnown;
    return mStaticLinked;
}

void LUMPreloads::defaultMetricDefinitionsLoaded(const MetricDefinitions &metricDefinitions)
{
    const QMap<QString, MetricSource> sources = metricDefinitions.getSources();
    for (const MetricSource &source : sources)
        mMetricSourcePreloads << source.getPreloads();
    mDefinitionsReceived = true;
    maybeStartSession();
}

void LUMPreloads::resetReceivedDataFlags()
{
    mDefinitionsReceived = false;
    mWrapperReady = false;
}

void LUMPreloads::maybeStartSession()
{
    if (mDefinitionsReceived && mWrapperReady)
        emit startSession(mFromAutoStartTool);
}
