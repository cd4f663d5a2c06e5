// The start-up handshake of the back-end debuggers: their connections and
// departures, "init started" with the version check, and "init succeeded",
// which fills in the masters and, once every expected process is in, hands
// over to the process table.
#include "vsystem2.h"

#include "startuphandler.h"
#include "vmaster.h"
#include "vprocess.h"

#include "common/config/kivconfig.h"
#include "common/launch/lsystem2.h"
#include "debugger/session/morphable.h"
#include "common/portal/portal.h"
#include "common/launch/mpiversioninfo.h"
#include "common/protocol/connectionclosedresponse.h"
#include "common/protocol/connectionestablishedresponse.h"
#include "common/protocol/exception.h"
#include "common/protocol/initstartedresponse.h"
#include "common/protocol/initsucceededresponse.h"
#include "common/protocol/versionresponse.h"
#include "common/streams/kivtimer.h"
#include "common/utils/suiteenv.h"
#include "common/utils/syscalls.h"

#include <algorithm>

namespace {

// A close reason with this text leaves mFailedClients alone and raises no error in
// connectionClosed; a back end that has not yet reported its process is still removed quietly.
const QString ignoreReason = QStringLiteral("ignore");

// Every error this handshake finds itself goes out through here. Empty ranks or a count of zero
// leave those fields of the error untouched, so a caller names either the ranks or, where no rank
// is known, a number of back ends. The local shared pointer keeps the error alive for the whole
// internalException call.
void reportError(VSystem2 *session, int code, const QString &message, const CompactSet<int> &ranks,
            int count = 0)
{
    QExplicitlySharedDataPointer<Exception> error(new Exception(code, message));
    if (!ranks.isEmpty())
        error->setNodeIds(ranks);
    if (count > 0)
        error->setCount(count);
    session->internalException(error.data(), nullptr, true);
}

} // namespace

// The answer changes with mMasters: it turns false when a second back end connects and can turn
// true again when connectionClosed removes masters before start-up has finished.
bool VSystem2::isOnlyMpirunConnected() const
{
    return debugStarterProcess() && mMasters.size() == 1 && !mStartupFinished;
}

void VSystem2::connectionEstablished(ConnectionEstablishedResponse *response)
{
    if (mMasters.isEmpty())
        KIVTimer::masterTimer.eventStart("connections");
    if (!mDebuggersStartingSent) {
        mDebuggersStartingSent = true;
        emit debuggersStarting();
    }
    // This has to be asked before the loop below fills mMasters, as the empty map is what marks
    // the first connection.
    if (mMasters.isEmpty() && extraStarterProcess()) {
        int ms = mpiStartupTimeout();
        if (getLaunchConfig().briskLaunchMode) {
            int minutes = 5;
            const QString text = suiteEnvText("BRISK_LAUNCH_MPIRUN_TIMEOUT");
            bool ok = false;
            const int value = text.toInt(&ok, 10);
            // QString::toInt skips trailing white space, so a trailing blank has to be refused
            // separately. A text of "2" gives 120000 ms; text that is unset, no number or ends in
            // a blank leaves the 5 minutes, 300000 ms.
            if (!text.isNull() && ok && !text.endsWith(QLatin1Char(' ')))
                minutes = value;
            ms = minutes * 60000;
        }
        restartStartupTimeout(ms, QStringLiteral("connectionEstablished"));
    }
    const auto connections = response->getConnections();
    for (const auto &connection : connections) {
        // The limit holds only when a number of processes is expected and the flag is set; the
        // rest of the response is then dropped, hosts included.
        if (mExpectedProcs > 0 && mMasters.size() >= mExpectedProcs
            && suiteEnvFlag("NO_EXTRA_CONNECTIONS")) {
            qWarning("Internal Error: connection established but VSystem2 is full (%lld "
                     "connections).",
                     qlonglong(mMasters.size()));
            break;
        }
        // A path that is already known keeps its master, and with it the rank and pid gathered so
        // far. Hosts are noted even for a connection without a path.
        if (!connection.path.isEmpty() && !mMasters.value(connection.path))
            mMasters.insert(connection.path, new VMaster(connection.path));
        for (const QString &host : connection.names)
            mHosts.insert(host);
    }
    if (mExpectedProcs > 0 && mMasters.size() >= mExpectedProcs)
        KIVTimer::masterTimer.eventEnd("connections");
    if (mMasters.size() == 1 && extraStarterProcess()) {
        const QString message = getMPIVersionInfo().customMpirunStartupMessage();
        if (!message.isEmpty())
            emit startupMessage(message);
        KIVTimer::masterTimer.eventStart("mpirun init started");
    }
    emit processesConnected(connections.size());
}

// Sorts the closed connections into back ends that had not reported a process, the starter, ranked
// processes and processes without a rank. Errors go out only after the loop, so a hundred ranks
// lost in one response make one error that names them all.
void VSystem2::connectionClosed(ConnectionClosedResponse *response)
{
    if (shuttingDown())
        return;
    // Taken before the loop, because removing masters below changes what isOnlyMpirunConnected
    // answers.
    bool starterClosed = isOnlyMpirunConnected();
    bool reasonWasNull = false;
    CompactSet<int> closed;
    int removed = 0;
    int early = 0;
    int nonRank = 0;
    const auto connections = response->getConnections();
    for (const auto &connection : connections) {
        const bool ignore = connection.reason == ignoreReason;
        // The last reason given wins. Whether mFailedClients was still null is remembered first,
        // since only the first reason shortens the start-up wait at the end. This comes before the
        // lookup of the master, so a reason counts even for an unknown path.
        if (!connection.reason.isEmpty() && !ignore) {
            reasonWasNull = reasonWasNull || mFailedClients.isNull();
            mFailedClients = connection.reason;
        }
        VMaster *master = connection.path.isEmpty() ? nullptr : mMasters.value(connection.path);
        if (!master)
            continue;
        // masterInit fills in the pid, so -1 means the back end has not reported a process. Such a
        // master is dropped, unless it is the starter or the only connection of a debugged
        // starter. The check is repeated for each connection because each removal shrinks
        // mMasters.
        if (master->getTargetPid() == -1 && master != mMpiStarter && !isOnlyMpirunConnected()) {
            // The map, the set and the list all hold this pointer, so it must leave them before
            // the delete or later lookups would reach freed memory.
            mMasters.remove(connection.path);
            if (mInitialisedSet.remove(master))
                mInitialisedMasters.removeOne(master);
            delete master;
            ++removed;
            if (!ignore)
                ++early;
            continue;
        }
        if (ignore)
            continue;
        // A negative rank cannot be named to the user as a process of the job, so these back ends
        // are only counted.
        if (master == mMpiStarter)
            starterClosed = true;
        else if (master->getRank() < 0)
            ++nonRank;
        else
            closed.unite(CompactSet<int>(master->getRank()));
    }
    VProcess::connectionClosed(closed, true);
    // The code tells a starter lost during start-up (5085) from one lost afterwards (5062). Rank
    // -1 is put into the error's node ids, which comesFromStarter compares with the starter's own
    // rank.
    if (starterClosed)
        reportError(this, mStartupFinished ? 5062 : 5085,
               tr("mpirun strix-backend connection was closed"), CompactSet<int>(-1));
    if (!closed.isEmpty())
        reportError(this, 5034, tr("strix-backend connection was closed"), closed);
    if (nonRank > 0)
        reportError(this, 5034, tr("strix-backend connection was closed"), CompactSet<int>(), nonRank);
    if (early > 0 && !mStartupFinished)
        qDebug("%lld process(es) disconnected before startup has finished.",
               qlonglong(connections.size()));
    if (removed > 0)
        emit processesDisconnected(removed);
    // Once a first reason for a failure is known, start-up gets just 10 more seconds. Later
    // reasons do not restart the wait, and a timer that is not running is not started.
    if (reasonWasNull && mStartupTimer.isActive())
        restartStartupTimeout(10000, QStringLiteral("connectionClosed"));
}

void VSystem2::masterInitStarted(InitStartedResponse *response)
{
    // Evaluated before and after initStarted is emitted. The two timer events it guards span other
    // methods: "mpirun init started" begins in connectionEstablished, and "mpirun init succeeded"
    // ends in masterInit.
    const auto starterOnly = [this]() {
        return mMasters.size() == 1 && mInitialisedCount == 0 && extraStarterProcess();
    };
    if (starterOnly())
        KIVTimer::masterTimer.eventEnd("mpirun init started");
    if (!response->starterLaunchEnvironment().isEmpty())
        mActualStarterLaunchEnvironment = response->starterLaunchEnvironment();
    emit initStarted(response);
    // A mismatch is reported but does not stop the handshake. The message is the two versions
    // joined by a comma; a back end that sends no version appears as "<3.0", filled in only after
    // the comparison.
    if (!suiteEnvFlag("IGNORE_VERSION_MISMATCH")) {
        const QString front = sc_versionForCompatibility(1);
        QString back = response->getVersion();
        if (front != back) {
            if (back.isEmpty())
                back = tr("<3.0");
            reportError(this, 4025, front + QLatin1Char(',') + back, CompactSet<int>());
        }
    }
    if (starterOnly())
        KIVTimer::masterTimer.eventStart("mpirun init succeeded");
}

// A null response or blank text gives no warning. Trimming serves the test only; the text is
// passed on as received.
void VSystem2::debuggerVersion(VersionResponse *response)
{
    const QString text = response ? response->getText() : QString();
    if (text.trimmed().isEmpty())
        return;
    emit versionWarning(text);
}

// Records what the back ends say about themselves, then passes several gates: the need for a
// process table must be known, and the brisk launch and start-up handler steps must succeed. Only
// an answer that passes them all emits processesReady and initCompleted, and only the one that
// completes the expected count calls masterAllDone.
void VSystem2::masterInit(InitSucceededResponse *response)
{
    if (mStartupCancelled)
        return;
    if (mInitialisedCount == 0 && extraStarterProcess()) {
        emit startupMessage(QString());
        KIVTimer::masterTimer.eventEnd("mpirun init succeeded");
    }
    KIVTimer::masterTimer.eventStart("masterInit");
    mNodeHardware = response->getArchitecture();
    mNodeOs = response->getNodeOs();
    mEntryPointLanguage = Language::languageToInternalString(response->language());

    // Must be read before the count is added; briskLaunchInit needs it further down to insist that
    // the starter answers first.
    const bool firstAnswer = mInitialisedCount == 0;
    mInitialisedCount += response->getCount();
    // More processes than expected enlarge the job instead of failing. With 4 expected and 6
    // initialised, the excess of 2 raises both mExpectedProcs and numProcesses by 2, so the final
    // comparison still holds.
    if (mInitialisedCount > mExpectedProcs) {
        const int excess = mInitialisedCount - mExpectedProcs;
        mExpectedProcs += excess;
        mLaunchParams.numProcesses += excess;
    }
    // A rank beyond the job, or below the node ids kept for hidden back ends,
    // is refused: the process gets a fresh rank when the table is made.
    const int jobSize = std::max(mLaunchParams.numProcesses, getEntireJobProcCount());
    int refused = 0;
    QString firstRefused;
    // Outlives the loop on purpose: below, it stands for the starter. It is the master of the last
    // process listed, or null if that path was unknown or the list empty, hence the null checks.
    VMaster *master = nullptr;
    const auto processes = response->getProcessInfo();
    for (const auto &info : processes) {
        master = mMasters.value(info.path);
        if (!master) {
            qWarning("VSystem2: Can't find master for path '%s'", info.path.toLocal8Bit().constData());
            continue;
        }
        // With a job size of 8, rank 7 is accepted and rank 8 refused. Refused ranks are counted,
        // but only the first one is worded, for a single error after the loop.
        const bool outside = info.rank < VMaster::LowestNodeId || info.rank >= jobSize;
        if (outside && refused++ == 0)
            firstRefused = tr("Rank %1 of back end %2 is outside the job of %3 processes.")
                                   .arg(info.rank)
                                   .arg(info.path)
                                   .arg(jobSize);
        // A back end without a rank (the MPI starter) is no process of the job.
        master->setHidden(response->isHidden() || (!outside && info.rank < 0));
        master->setHostNamesAndAddresses(info.names);
        master->setRank(outside ? VMaster::NoRank : info.rank, false);
        master->setTargetPid(info.pid);
        master->setMainThreadExtraText(info.extra);
        master->setTargetArchitecture(response->getArchitecture());
        master->setTarget(info.executable);
        // A back end may answer more than once; the set keeps it from entering the ordered list
        // twice.
        if (!mInitialisedSet.contains(master)) {
            mInitialisedSet.insert(master);
            mInitialisedMasters.append(master);
        }
    }
    if (refused > 0)
        reportError(this, 5020, firstRefused, CompactSet<int>(), refused);
    KIVConfig *config = KIVConfig::getInstance();
    if (config && !response->getNodeOs().isEmpty())
        config->setNodeOs(response->getNodeOs());
    if (config && !response->getKIVDebuggerVersion().isEmpty())
        config->setKIVDebuggerVersion(response->getKIVDebuggerVersion());
    setFeatures(response->getFeatures());
    if (response->hasQueueDllName())
        emit messageQueueDllName(response->getQueueDllName());
    if (response->hasSafeReturnAddr() && mSafeReturnAddress.isEmpty())
        mSafeReturnAddress = response->getSafeReturnAddr();
    // In attach mode the starter is hidden and set to run free before it is played. Otherwise the
    // first starter to answer is kept and later ones do not replace it.
    const bool fromStarter = response->isMpiStarter() || response->isSpecialFirstInit();
    if (fromStarter && extraStarterProcess() && getLaunchConfig().attachModeEnabled && master) {
        mMpiStarter = master;
        master->setHidden(true);
        master->setDisposition(VMaster::DispositionRunFree);
        master->play(nullptr);
    } else if (fromStarter && !mMpiStarter && master) {
        mMpiStarter = master;
    }

    const Maybe<bool> procTableNeeded =
            mLaunchSystem ? mLaunchSystem->isProcTableNeeded() : Maybe<bool>();
    // Unknown is not the same as no: without a launch system, or while it cannot tell yet, the
    // answer goes no further. Past this point mLaunchSystem cannot be null, which the calls below
    // rely on.
    if (!procTableNeeded.isValid())
        return;
    const QString executable = response->getExecutable();
    if (config
        && (config->manualLaunchModeEnabled
            || (config->attachModeEnabled && config->application.isEmpty())
            || (mTargetMissing && !executable.isEmpty())))
        targetSetup(executable);
    if (!fromStarter) {
        mTarget = executable;
        mTargetLastModified = mPortal ? mPortal->getFileInfo(executable).lastModified
                                      : QDateTime();
        if (config)
            config->setTargetName(executable);
    }
    // False means that briskLaunchInit has already reported an error, so nothing is announced for
    // this answer.
    if (config && config->briskLaunchMode && !briskLaunchInit(response, fromStarter, firstAnswer))
        return;
    if (mLaunchSystem->isStartupLaunchHandler().isTrue()
        && !startupLaunchHandlerInit(response, master, fromStarter, procTableNeeded.value()))
        return;
    // Once the starter has answered, the ordinary timeout replaces the brisk launch one set in
    // connectionEstablished.
    if (extraStarterProcess() && fromStarter && config && config->briskLaunchMode)
        restartStartupTimeout(mpiStartupTimeout(), QStringLiteral("masterInit"));

    const QList<Exception *> errors = response->exceptions();
    for (Exception *error : errors)
        internalException(error, nullptr, true);
    // One answer without debug information makes this false for good, as later answers are only
    // combined with it. A debugged starter under the start-up handler is left out, so that it
    // cannot spoil the result for the program.
    if (!(fromStarter && mLaunchSystem->isStartupLaunchHandler().isTrue()
          && debugStarterProcess()))
        mDebugInfo = mDebugInfo && response->isDebugInfoAvailable();
    // The largest number seen is kept: 4 followed by 2 stays 4.
    mLaunchParams.numOpenMPThreads =
            qMax(mLaunchParams.numOpenMPThreads, int(response->numOpenMPThreads().value()));
    if (config && mLaunchParams.numOpenMPThreads > 0) {
        config->setNumOpenMPThreads(mLaunchParams.numOpenMPThreads);
        config->setOpenMPEnabled(true);
    }
    setCudaVersion(response->getCudaVersion());
    VProcess::updateArrayChar(response->language());

    KIVTimer::masterTimer.eventStart("masterInit: emit signals");
    emit processesReady(response->getCount());
    emit initCompleted(response);
    KIVTimer::masterTimer.eventEnd("masterInit: emit signals");
    // Only a lone first process is tested. Without the table it was needed for, the remaining
    // processes cannot be found, so the method ends before masterAllDone.
    if (mInitialisedCount == 1 && procTableNeeded.value() && !response->hasProctable()) {
        reportError(this, getMPIVersionInfo().is(MPI_ENV_OPEN_MPI) ? 5043 : 5044,
               tr("Missing proc table."), CompactSet<int>());
        return;
    }
    // mExpectedProcs may have been set during this very call: a brisk launch starter with a table
    // of 8 makes it 9, so its own answer does not finish the start-up.
    if (mInitialisedCount >= mExpectedProcs)
        masterAllDone(response);
    KIVTimer::masterTimer.eventEnd("masterInit");
}

// Takes the size of the job and its program from the starter's process table instead of from the
// user's settings. Later answers from ordinary back ends pass straight through with true.
bool VSystem2::briskLaunchInit(InitSucceededResponse *response, bool fromStarter,
                               bool firstAnswer)
{
    if (fromStarter) {
        const QString executable = response->getExecutable();
        // Both checks come before any setting is changed, so a refused answer leaves the
        // configuration as it was.
        if (response->getProctableSize() == 0) {
            reportError(this, 5093, tr("empty proctable"), CompactSet<int>());
            return false;
        }
        if (executable.isEmpty()) {
            reportError(this, 5094, tr("missing executable"), CompactSet<int>());
            return false;
        }
        KIVConfig *config = KIVConfig::getInstance();
        // A table of 8 gives 8 processes, and 9 expected back ends when the starter is an extra
        // one. This overwrites any enlargement masterInit made for the same answer.
        const int size = response->getProctableSize();
        config->application = executable;
        config->setNumProcesses(size);
        mLaunchParams.numProcesses = size;
        mLaunchParams.numNodes = response->getCount();
        mExpectedProcs = size + (extraStarterProcess() ? 1 : 0);
        if (mStartupHandler)
            mStartupHandler->setExpectedProcesses(mExpectedProcs);
        targetSetup(executable);
        // Remembered for later answers: masterInit runs targetSetup again when one of them names
        // an executable.
        if (mPortal && !mPortal->fileExists(executable))
            mTargetMissing = true;
        emit processCountDetermined(mLaunchParams.numProcesses);
        return true;
    }
    if (firstAnswer) {
        reportError(this, 5092, tr("first process not MPI starter"), CompactSet<int>());
        return false;
    }
    return true;
}

// Chooses how the remaining debuggers are reached. With one back end per host, the attach list is
// set and broadcast to those already there; otherwise a debugger starter is launched from the
// table. False is returned only while the launch system cannot yet tell whether it has a debugger
// starter.
bool VSystem2::startupLaunchHandlerInit(InitSucceededResponse *response, VMaster *master,
                                        bool fromStarter, bool procTableNeeded)
{
    const Maybe<bool> starterNull = mLaunchSystem->isDebuggerStarterNull();
    if (!starterNull.isValid())
        return false;
    KIVTimer::masterTimer.eventStart("masterInit: startup launch handler");
    const bool onePerHost = getMPIVersionInfo().expectOneFromEachHost();
    const AttachList table = response->getProctable();
    if (fromStarter && extraStarterProcess()) {
        // The starter is remembered even if no table is needed; in that case nothing else is
        // launched here.
        if (master)
            mMpiStarter = master;
        if (procTableNeeded) {
            mLaunchSystem->writeTopologyFile(table);
            if (onePerHost) {
                // The list has to be set first, since broadcastInit is not handed the table.
                setAttachList(table, false);
                broadcastInit(false, false);
            } else {
                beginDebuggerStarter(table);
            }
        }
    } else if (fromStarter && hasExperimentalProctableSupport()) {
        mLaunchSystem->writeTopologyFile(table);
        setAttachList(table, false);
        broadcastInit(false, false);
    } else if (starterNull.value() && !onePerHost && procTableNeeded) {
        // This route does not require the answer to come from the starter.
        mLaunchSystem->writeTopologyFile(table);
        beginDebuggerStarter(table);
    }
    KIVTimer::masterTimer.eventEnd("masterInit: startup launch handler");
    return true;
}

// Runs for each answer that reaches it, so one back end lacking a feature disables it for the
// whole session. mFeatures itself holds just the latest answer's set.
void VSystem2::setFeatures(const FeatureSet &features)
{
    mFeatures = features;
    // Missing capabilities are switched off; present ones switch nothing on.
    if (!features.contains(FEATURE_WATCHES))
        Morphable::setEnableWatches(false);
    if (!features.contains(FEATURE_SCHEDULER_LOCKING))
        Morphable::setSchedulerLockingSupported(false);
    if (!features.contains(FEATURE_CATCH_FORK_EXEC))
        Morphable::setCatchForkExecSupported(false);
    if (!features.contains(FEATURE_SIGNAL_DISPOSITION))
        Morphable::setSignalDispositionsSupported(false);
}

// The counterpart of setFeatures, which never switches anything on: without this call, features
// disabled by one set of back ends would stay disabled for the next.
void VSystem2::resetFeatures()
{
    mFeatures.clear();
    Morphable::setEnableWatches(true);
    Morphable::setSchedulerLockingSupported(true);
    Morphable::setCatchForkExecSupported(true);
    Morphable::setSignalDispositionsSupported(true);
}
