/*
 * Stores the debugger's settings and works out the values that depend on several of them or on the
 * back end reached through Portal. A setter writes its field first and notifies afterwards, so a
 * listener that reads back sees the new value. The MPI description is a lazily filled cache:
 * setMPIName() empties it, getMPIVersionInfo() fills it by asking the session launcher, and the
 * process count, the stop location check and the preload getter build on the result. Filling it
 * can switch mpiEnabled off, so a getter that relies on it may change state. Where no Portal
 * exists, text is returned unexpanded and launcher questions stay unanswered.
 */
#include "common/config/kivconfig.h"

#include "common/config/filedialogdirectories.h"
#include "common/config/memorythreshold.h"
#include "common/launch/debuggers.h"
#include "common/launch/launchcontext.h"
#include "common/launch/sessionlaunch.h"
#include "common/portal/portal.h"
#include "common/startup/zorvanetool.h"

#include <QSize>

// The accessors of the debugger's settings. Setters of launch settings tell
// the general channel (one changed() per burst); the others name a key word
// whose listeners hear of it once per burst. "On change" setters store in any
// case but notify only when the value differs.

namespace {
const QString memdebugKey = QStringLiteral("memdebug");
// Kept apart from memdebugKey so that listeners can tell an override for this run from a change to
// the lasting setting. The temporary disable and enable flags share it.
const QString memdebugTempKey = QStringLiteral("memdebug temp");
const QString messagesKey = QStringLiteral("messages");
const QString stopsKey = QStringLiteral("stops");

// Stores the value; true when it differs from the old one.
template<typename T> bool store(T &setting, const T &value)
{
    const bool changed = !(setting == value);
    setting = value;
    return changed;
}
} // namespace

// Serves the general channel only. Setters with a key word test the result of store() themselves
// and pass their key.
void KIVConfig::notifyIfChanged(bool changed)
{
    if (changed)
        notifyOfChange();
}

// ---- Setters of the general channel ----

void KIVConfig::setMPIName(const QString &name)
{
    mpiName = name;
    // The cached description belongs to the old name. It is emptied before the notifications, so a
    // listener that calls getMPIVersionInfo() makes it ask about the new name instead of getting
    // the old answer.
    mMPIVersionInfo = MPIVersionInfo();
    notifyOfChange();
    notifyOfChange(QStringLiteral("mpi"));
}

// The value -1 means that no thread count is set; getEnvironment() then leaves OMP_NUM_THREADS
// alone.
void KIVConfig::setNumOpenMPThreads(int threads)
{
    mNumOpenMPThreads = threads;
    notifyOfChange();
}

void KIVConfig::setGroupsFile(const QString &file)
{
    mGroupsFile = file;
    notifyOfChange();
}

void KIVConfig::setDefaultDebugger(const QString &debugger)
{
    // An empty name is ignored without a notification, so a default that is already set cannot be
    // cleared through this setter.
    if (debugger.isEmpty())
        return;
    mDefaultDebugger = debugger;
    notifyOfChange();
}

void KIVConfig::setQueueUsed(bool used)
{
    queueUsed = used;
    notifyOfChange();
}

void KIVConfig::setQueueTemplateFile(const QString &file)
{
    queueTemplateFile = file;
    notifyOfChange();
}

void KIVConfig::setQueueSubmitCommand(const QString &command)
{
    queueSubmitCommand = command;
    notifyOfChange();
}

void KIVConfig::setQueueDisplayCommand(const QString &command)
{
    queueDisplayCommand = command;
    notifyOfChange();
}

void KIVConfig::setQueueCancelCommand(const QString &command)
{
    queueCancelCommand = command;
    notifyOfChange();
}

void KIVConfig::setQueueJobRegExp(const QString &pattern)
{
    queueJobRegExp = pattern;
    notifyOfChange();
}

// Changes the flag only. The process count itself keeps its value, so switching the flag off and
// on again loses nothing.
void KIVConfig::setSpecifyNumProcs(bool specify)
{
    specifyNumProcs = specify;
    notifyOfChange();
}

void KIVConfig::setSpecifyNumNodes(bool specify)
{
    specifyNumNodes = specify;
    notifyOfChange();
}

void KIVConfig::setSpecifyProcsPerNode(bool specify)
{
    specifyProcsPerNode = specify;
    notifyOfChange();
}

void KIVConfig::setProcsPerNode(int procs)
{
    procsPerNode = procs;
    notifyOfChange();
}

void KIVConfig::setLinkProcsAndNodesInTheMPIConfigurationWidget(bool link)
{
    mLinkProcsAndNodes = link;
    notifyOfChange();
}

void KIVConfig::setForkedChildrenHidden(bool hidden)
{
    notifyIfChanged(store(mForkedChildrenHidden, hidden));
}

// getNumProcesses() and canUseMultipleProcs() read this flag, as they do the manual launch flag,
// so a change can alter their answers even when MPI is off.
void KIVConfig::setAttachModeEnabled(bool enabled)
{
    notifyIfChanged(store(attachModeEnabled, enabled));
}

void KIVConfig::setManualLaunchModeEnabled(bool enabled)
{
    notifyIfChanged(store(manualLaunchModeEnabled, enabled));
}

// ---- Setters of the keyed channel ----

void KIVConfig::setSelectedPlugins(const QStringList &plugins)
{
    mSelectedPlugins = plugins;
    notifyOfChange(QStringLiteral("plugins"));
}

void KIVConfig::setMemoryDebuggingEnabled(bool enabled)
{
    // Switching it on again also ends a switch-off for this run, silently.
    if (enabled)
        mMemoryDebuggingTemporarilyDisabled = false;
    // Only a change of the lasting setting is announced. If it is already on and the run was
    // temporarily switched off, calling this with true clears the temporary flag, store() returns
    // false and no listener is told.
    if (store(mMemoryDebuggingEnabled, enabled))
        notifyOfChange(memdebugKey);
}

void KIVConfig::setMemoryDebuggingTemporarilyDisabled(bool disabled)
{
    if (store(mMemoryDebuggingTemporarilyDisabled, disabled))
        notifyOfChange(memdebugTempKey);
}

void KIVConfig::setMemoryDebuggingTemporarilyEnabled(bool enabled)
{
    if (store(mMemoryDebuggingTemporarilyEnabled, enabled))
        notifyOfChange(memdebugTempKey);
}

void KIVConfig::setMemoryDebuggingSetting(const QString &setting)
{
    mMemoryDebuggingSetting = setting;
    notifyOfChange(memdebugKey);
}

void KIVConfig::setMemoryDebuggingInterval(int interval)
{
    mMemoryDebuggingInterval = interval;
    notifyOfChange(memdebugKey);
}

void KIVConfig::setMemoryDebuggingPreload(const QString &preload)
{
    mMemoryDebuggingPreload = preload;
    notifyOfChange(memdebugKey);
}

void KIVConfig::setMemoryDebuggingGuardPageOptions(const QString &options)
{
    mMemoryDebuggingGuardPageOptions = options;
    notifyOfChange(memdebugKey);
}

void KIVConfig::setMemoryDebuggingBacktracesEnabled(bool enabled)
{
    mMemoryDebuggingBacktracesEnabled = enabled;
    notifyOfChange(memdebugKey);
}

void KIVConfig::setMemoryDebuggingSubset(const ProcessRankSet &ranks)
{
    mMemoryDebuggingSubset = ranks;
    notifyOfChange(memdebugKey);
}

void KIVConfig::setMemoryDebuggingThresholdEnabled(bool enabled)
{
    if (store(mMemoryDebuggingThresholdEnabled, enabled))
        notifyOfChange(memdebugKey);
}

// The latest percentage is also remembered in a field of its own. Setting a percentage updates
// both fields; setting a threshold of another kind afterwards replaces only the first, so the last
// percentage can still be recalled.
void KIVConfig::setMemoryDebuggingThreshold(qlonglong threshold)
{
    mMemoryDebuggingThreshold = threshold;
    if (isThresholdPercentage(threshold))
        mMemoryDebuggingPercentageThreshold = threshold;
    notifyOfChange(memdebugKey);
}

void KIVConfig::setShowOutdatedSourceFileMessages(bool show)
{
    mShowOutdatedSourceFileMessages = show;
    notifyOfChange(QStringLiteral("outdated source file"));
}

// Has a key word of its own, unlike the other breakpoint, signal and watchpoint message switches,
// which share messagesKey. A listener to that key does not hear of this one.
void KIVConfig::setShowDefaultBreakpointMessages(bool show)
{
    mShowDefaultBreakpointMessages = show;
    notifyOfChange(QStringLiteral("default breakpoints"));
}

void KIVConfig::setShowUserDefinedBreakpointMessages(bool show)
{
    mShowUserDefinedBreakpointMessages = show;
    notifyOfChange(messagesKey);
}

void KIVConfig::setShowSignalMessages(bool show)
{
    mShowSignalMessages = show;
    notifyOfChange(messagesKey);
}

void KIVConfig::setShowFatalSignalMessages(bool show)
{
    mShowFatalSignalMessages = show;
    notifyOfChange(messagesKey);
}

void KIVConfig::setShowMemoryDebuggingErrorMessages(bool show)
{
    mShowMemoryDebuggingErrorMessages = show;
    notifyOfChange(messagesKey);
}

void KIVConfig::setShowWatchpointMessages(bool show)
{
    mShowWatchpointMessages = show;
    notifyOfChange(messagesKey);
}

void KIVConfig::setShowCudaKernelLaunchMessages(bool show)
{
    mShowCudaKernelLaunchMessages = show;
    notifyOfChange(messagesKey);
}

// The eight stop setters share one key word that does not say which flag changed, so a listener
// has to read all the flags it cares about.
void KIVConfig::setStopAtExit(bool stop)
{
    if (store(mStopAtExit, stop))
        notifyOfChange(stopsKey);
}

void KIVConfig::setStopAtAbort(bool stop)
{
    if (store(mStopAtAbort, stop))
        notifyOfChange(stopsKey);
}

void KIVConfig::setStopOnThrow(bool stop)
{
    if (store(mStopOnThrow, stop))
        notifyOfChange(stopsKey);
}

void KIVConfig::setStopOnCatch(bool stop)
{
    if (store(mStopOnCatch, stop))
        notifyOfChange(stopsKey);
}

void KIVConfig::setStopOnUnhandled(bool stop)
{
    if (store(mStopOnUnhandled, stop))
        notifyOfChange(stopsKey);
}

void KIVConfig::setStopOnFork(bool stop)
{
    if (store(mStopOnFork, stop))
        notifyOfChange(stopsKey);
}

void KIVConfig::setStopOnExec(bool stop)
{
    if (store(mStopOnExec, stop))
        notifyOfChange(stopsKey);
}

void KIVConfig::setStopOnCudaKernelLaunch(bool stop)
{
    if (store(mStopOnCudaKernelLaunch, stop))
        notifyOfChange(stopsKey);
}

// Current is resolved first, to the brisk launch command or the normal one depending on
// briskLaunchMode. The two commands are stored separately, so setting one leaves the other as it
// was. Any other mode stores nothing and sends nothing. Both commands are announced under the same
// key word.
void KIVConfig::setMpiRun(const QString &command, LaunchConfig::RunMode mode)
{
    if (mode == Current)
        mode = briskLaunchMode ? FromBriskLaunch : Normal;
    bool changed = false;
    if (mode == Normal)
        changed = store(mpiRun, command);
    else if (mode == FromBriskLaunch)
        changed = store(briskLaunchMpiRun, command);
    if (changed)
        notifyOfChange(QStringLiteral("mpirun dir"));
}

// Picks the target the same way as setMpiRun(), but sends no notification; code that shows the
// arguments has to read them again by itself.
void KIVConfig::setMpiArguments(const QStringList &args, LaunchConfig::RunMode mode)
{
    if (mode == Current)
        mode = briskLaunchMode ? FromBriskLaunch : Normal;
    if (mode == Normal)
        mpiArguments = args;
    else if (mode == FromBriskLaunch)
        briskLaunchMpiArguments = args;
}

void KIVConfig::setQueueTemplateVariables(const QMap<QString, QString> &variables)
{
    // The maps are compared as a whole, so passing the same names and values again stays silent,
    // while one differing value is enough to notify.
    if (store(queueTemplateVariables, variables))
        notifyOfChange(QStringLiteral("queue template variables"));
}

void KIVConfig::setSortMembersAlphabetically(bool sort)
{
    mSortMembersAlphabetically = sort;
    notifyOfChange(QStringLiteral("sort members alphabetically"));
}

void KIVConfig::setShowControlFlowStatementVariables(bool show)
{
    mShowControlFlowStatementVariables = show;
    notifyOfChange(QStringLiteral("show control flow statement variables"));
}

void KIVConfig::setShowLintTimeout(bool show)
{
    mShowLintTimeout = show;
    // Listeners match on this text, which differs from the method's name. Changing it means
    // changing them too.
    notifyOfChange(QStringLiteral("show cppcheck timeout"));
}

void KIVConfig::setSignalDispositions(const QMap<QString, QString> &dispositions)
{
    mSignalDispositions = dispositions;
    notifyOfChange(QStringLiteral("signal dispositions"));
}

void KIVConfig::setCudaEnabled(bool enabled)
{
    if (store(mCudaEnabled, enabled))
        notifyOfChange(QStringLiteral("cuda enabled"));
}

void KIVConfig::setRocmEnabled(bool enabled)
{
    if (store(mRocmEnabled, enabled))
        notifyOfChange(QStringLiteral("rocm enabled"));
}

void KIVConfig::setIntelXeEnabled(bool enabled)
{
    if (store(mIntelXeEnabled, enabled))
        notifyOfChange(QStringLiteral("xe enabled"));
}

// ---- Setters with a rule of their own ----

void KIVConfig::setWindowSize(const QSize &size)
{
    // Kept as text, width first: a size of 800 by 600 becomes "800,600".
    mWindowSize = QStringLiteral("%1,%2").arg(size.width()).arg(size.height());
}

void KIVConfig::addPreload(const QString &library)
{
    // Empty names are dropped, but duplicates are kept, in the order they were added.
    if (!library.isEmpty())
        preloads.append(library);
}

void KIVConfig::addBreakpoint(const QString &text, BreakpointTypes::Type type)
{
    mBreakpoints[type].append(text);
}

bool KIVConfig::hasBreakpoints() const
{
    // The lists are looked at one by one because a type can have an entry whose list is empty; the
    // presence of entries alone proves nothing.
    for (const QStringList &texts : mBreakpoints) {
        if (!texts.isEmpty())
            return true;
    }
    return false;
}

// ---- Computed getters ----

namespace {
// MPI is on and names an implementation; asking may switch MPI off when the
// implementation cannot be described.
bool mpiInUse(KIVConfig &config)
{
    if (!config.mpiEnabled)
        return false;
    // This call must come before mpiEnabled is read again below, because it may clear that flag.
    // The first test avoids asking the launcher at all when MPI is already off.
    const MPIVersionInfo info = config.getMPIVersionInfo();
    return config.mpiEnabled && info.getName() != MPIVersionInfo::NO_MPI_NAME;
}
} // namespace

// Single process mode wins over everything else. With a stored count of 8 the answer is 1 in that
// mode, 8 when MPI is in use or one of the attach, manual launch or core modes is on, and
// otherwise 1. The stored count is never altered, so it returns when the mode changes.
int KIVConfig::getNumProcesses()
{
    if (singleProcessMode)
        return 1;
    if (mpiInUse(*this))
        return mNumProcesses;
    if (attachModeEnabled || manualLaunchModeEnabled || coreModeEnabled)
        return mNumProcesses;
    return 1;
}

// Tests the same conditions in the same order as getNumProcesses(); keep the two in step. True
// means that more than one process is allowed, not that the stored count is above 1.
bool KIVConfig::canUseMultipleProcs()
{
    if (singleProcessMode)
        return false;
    if (mpiInUse(*this))
        return true;
    return manualLaunchModeEnabled || attachModeEnabled || coreModeEnabled;
}

// Returns the user's choice only if the back end lists it, and otherwise the built-in default. The
// stored setting is left as it is when it is not recognised, and the warning appears once per run
// however often this is called.
QString KIVConfig::getDefaultDebugger()
{
    // The back ends a host offers do not change while the program runs: ask
    // once. A failed question leaves the list empty.
    static const QStringList names = [] {
        Debuggers *debuggers = Portal::debuggers();
        return debuggers ? debuggers->getDebuggerNames().valueOr(QStringList()) : QStringList();
    }();
    if (!mDefaultDebugger.isEmpty()) {
        if (names.contains(mDefaultDebugger))
            return mDefaultDebugger;
        static bool warned = false;
        if (!warned) {
            warned = true;
            qWarning("%s",
                     qPrintable(QStringLiteral("Warning: Ignoring unrecognised default "
                                               "debugger setting '%1'. Clear the setting "
                                               "or choose out of '%2' to prevent this warning")
                                    .arg(mDefaultDebugger, names.join(QStringLiteral(", ")))));
        }
    }
    return QString::fromLatin1(XML_DEBUGGER_DEFAULT);
}

// An invalid result keeps "nobody could answer" apart from an answer that describes no usable MPI.
// getMPIVersionInfo() relies on that difference before it switches MPI off.
Maybe<MPIVersionInfo> KIVConfig::askMPIVersionInfo(const QString &name) const
{
    Portal *portal = Portal::getInstance();
    SessionLaunch *launcher = portal ? portal->sessionLaunch() : nullptr;
    if (!launcher)
        return {};
    const LaunchConfig settings(*this);
    return launcher->getMPIVersionInfo(name, settings);
}

// Asks about any given name without touching the cache or mpiEnabled, so it suits trying out a
// name that has not been selected.
MPIVersionInfo KIVConfig::determineMPIVersionInfo(const QString &name) const
{
    return askMPIVersionInfo(name).valueOr(MPIVersionInfo());
}

MPIVersionInfo KIVConfig::getMPIVersionInfo()
{
    // Only a valid description counts as cached. While it is invalid and a name is set, each call
    // asks the launcher again.
    if (!mMPIVersionInfo.isValid() && !mpiName.isEmpty()) {
        const Maybe<MPIVersionInfo> answer = askMPIVersionInfo(mpiName);
        mMPIVersionInfo = answer.valueOr(MPIVersionInfo());
        // Only the launcher's own answer says MPI cannot be used. With no
        // launcher to ask (no back end yet, a vanished host) the user's choice
        // stays, and is asked about again when a launcher answers.
        if (answer.isValid()
            && (!mMPIVersionInfo.isValid()
                || mMPIVersionInfo.getName() == MPIVersionInfo::NO_MPI_NAME))
            mpiEnabled = false;
    }
    return mMPIVersionInfo;
}

// Returns the setting unchanged when the MPI implementation can preload the library or memory
// debugging is not active. Otherwise the result is empty, so the preload is left out although the
// setting stays stored.
QString KIVConfig::getMemoryDebuggingPreload()
{
    const MPIVersionInfo info = getMPIVersionInfo();
    if (info.canPreload(MPIVersionInfo::MemoryDebuggingLibrary) || !isMemoryDebuggingActive())
        return mMemoryDebuggingPreload;
    if (mMemoryDebuggingPreload.isEmpty())
        return mMemoryDebuggingPreload;
    // Only the debugger runs with the preload; once per process.
    static bool warned = false;
    const ZorvaneTool *tool = ZorvaneTool::currentTool();
    // The flag is set only once the warning is really given. Calls made before a current tool
    // exists, or from a tool that is not the debugger, do not use it up.
    if (!warned && tool && tool->isDebugger()) {
        warned = true;
        qWarning("%s",
                 qPrintable(QStringLiteral("Warning: Ignoring unsupported memory debugging library "
                                           "preload setting '%1' in system configuration file "
                                           "with this platform. Clear the setting or set "
                                           "'%2ALLOW_CRAY_DMALLOC_PRELOAD=1' to prevent this "
                                           "warning.")
                                .arg(mMemoryDebuggingPreload, QStringLiteral("STRIX_"))));
    }
    return QString();
}

// Stopping at MPI_Init is accepted without a question, while stopping at main depends on what the
// MPI implementation supports. Any other location is rejected.
bool KIVConfig::isStopLocationValid()
{
    if (mStopLocation == StopAtMpiInit)
        return true;
    if (mStopLocation == StopAtMain)
        return getMPIVersionInfo().canStartAtMain();
    return false;
}

// Brisk launch leaves out the user's variables, but the OpenMP thread count is still applied.
// Otherwise the text is expanded first and then split into one variable per line, with blank lines
// skipped.
Environment KIVConfig::getEnvironment() const
{
    QStringList lines;
    if (!briskLaunchMode) {
        Portal *portal = Portal::getInstance();
        const QString expanded
            = portal ? portal->expandVariables(mMPIEnvironmentVariables) : mMPIEnvironmentVariables;
        lines = expanded.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    Environment environment(lines);
    // Set after the user's lines and with Overwrite, so the count from the settings takes
    // precedence over an OMP_NUM_THREADS line in the text: with "OMP_NUM_THREADS=2" there and a
    // count of 4, the program gets 4.
    if (mOpenMPEnabled && mNumOpenMPThreads != -1)
        environment.set(QStringLiteral("OMP_NUM_THREADS"), QString::number(mNumOpenMPThreads),
                        Environment::Overwrite);
    return environment;
}

namespace {
QString expandedIf(bool expand, const QString &text)
{
    if (!expand)
        return text;
    Portal *portal = Portal::getInstance();
    return portal ? portal->expandVariables(text) : text;
}
} // namespace

QString KIVConfig::getGroupsFile(bool expand) const
{
    return expandedIf(expand, mGroupsFile);
}

QString KIVConfig::getMPIEnvironmentVariables(bool expand) const
{
    return expandedIf(expand, mMPIEnvironmentVariables);
}

QString KIVConfig::getCoreFile(bool expand) const
{
    return expandedIf(expand, mCoreFile);
}

QString KIVConfig::getSharedDirectory(bool expand)
{
    if (!expand)
        return sharedDirectory;
    // An empty cached value means "not expanded yet". Once filled it is returned as it stands, so
    // code that changes sharedDirectory must also clear mExpandedSharedDirectory.
    if (mExpandedSharedDirectory.isEmpty())
        mExpandedSharedDirectory = expandedIf(true, sharedDirectory);
    return mExpandedSharedDirectory;
}

// ---- Derived operations ----

LaunchContext *KIVConfig::toNewLaunchContext()
{
    auto *context = new LaunchContext(Portal::getInstance(), nullptr);
    // The context is given a LaunchConfig built from the settings as they are now, so a later
    // change to this object needs a new context.
    context->init(LaunchConfig(*this));
    connect(context, &LaunchContext::nodeInfoAvailable, this, &KIVConfig::nodeInfoAvailable);
    // The host map found by the context is stored back into these settings, while node information
    // is only passed on to this object's own listeners. Qt drops both connections when either
    // object is destroyed.
    connect(context, &LaunchContext::hostMapAvailable, this, &KIVConfig::setNodeMap);
    return context;
}

void KIVConfig::cleanCommon()
{
    // Must stay first: the assignments below override whatever defaults it sets for the same
    // fields. They write the fields directly rather than through the setters, so they send no
    // notifications themselves.
    setUserDefaults();

    application.clear();
    arguments.clear();
    mCoreFile.clear();
    inputFile.clear();
    inputFileEnabled = false;
    mWindowSize.clear();
    mDockWindows.clear();
    mWorkingDirectory.clear();
    mIconCreated = false;

    cleanBackedUpCouples();

    // Each name returned by historyBlocks() must have a history, since the pointer is used without
    // a check. A new block has to be known to both functions.
    for (const QString &block : historyBlocks())
        historyForBlock(block)->clear();
    mLegacyMpiArguments.clear();

    FileDialogDirectories::local().clear();
    // The local and remote directories are shared objects outside this configuration, so clearing
    // them affects every user of the file dialogs' remembered places.
    FileDialogDirectories::remote().clear();

    mNumProcesses = 1;
    mNumNodes = 1;
    // Together with the OpenMP flag being off, this keeps getEnvironment() from setting
    // OMP_NUM_THREADS after a clean.
    mNumOpenMPThreads = -1;
    mOpenMPEnabled = false;

    mForkedChildrenHidden = true;
    mMemoryDebuggingEnabled = false;
    mMemoryDebuggingSubset = AllRanks;

    mMPIEnvironmentVariables.clear();
    mSelectedPlugins.clear();
    mCudaEnabled = false;
    mRocmEnabled = false;
    mIntelXeEnabled = false;
}
