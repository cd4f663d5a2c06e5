/*
 * Builds one debugging session on a portal, passes its errors on and takes it down again in
 * phases. The constructor creates the launch context and launch system and publishes the session
 * through a static pointer. Errors go through internalException, which either queues them as
 * critical or signals them at once. Ending runs from shutdown through shutdown0 to shutdown3: the
 * launch system gets its numbered steps, the back ends are told to quit, the model is freed, and
 * the proxies go last. The order matters because each phase still uses objects that a later one
 * releases. Questions to the launch system fall back to an empty string or false when it is gone
 * or gives no answer.
 */
#include "vsystem2.h"

#include "action.h"
#include "responselistener.h"
#include "sessionbreakpoints.h"
#include "shutdownprogress.h"
#include "startuphandler.h"
#include "tron.h"
#include "vmaster.h"
#include "vprocess.h"
#include "vprocessgroup.h"

#include "common/errors/stringexceptionhandlerinterface.h"
#include "common/launch/launchcontext.h"
#include "common/launch/sessionlaunch.h"
#include "debugger/session/morphable.h"
#include "common/tasks/backgroundtaskmanager.h"
#include "common/tasks/backgroundtaskprogress.h"
#include "common/startup/branding.h"
#include "common/launch/lsystem2.h"
#include "common/launch/mpiversioninfo.h"
#include "common/launch/shutdownstep.h"
#include "common/protocol/command.h"
#include "common/portal/portal.h"
#include "common/protocol/connectionestablishedresponse.h"
#include "common/protocol/exception.h"
#include "common/protocol/initstartedresponse.h"
#include "common/protocol/initsucceededresponse.h"
#include "common/streams/kivtimer.h"
#include "debugger/logbook/offlinesupport.h"
#include "common/utils/suiteenv.h"
#include "common/utils/syscalls.h"
#include "common/startup/argparser.h"
#include "commandnames.h"

#include <QFile>

#include <algorithm>

#include <unistd.h>

VSystem2 *VSystem2::sInstance = nullptr;

namespace {

constexpr int criticalExceptionDelayMs = 2000;
// How long the last shutdown phase waits for the launch system to drop its
// connection before it ends the shutdown itself.
constexpr int connectionLostFallbackMs = 3000;

// DEBUG_SHUTDOWN, failing that DEBUG: set to anything at all.
bool traceShutdown()
{
    return !suiteEnvText("DEBUG_SHUTDOWN").isNull() || !suiteEnvText("DEBUG").isNull();
}

} // namespace

VSystem2::VSystem2(QWidget *parent, const LaunchParams &params, const QString &debuggerName,
                   bool inputEnabled, bool cudaEnabled, bool rocmEnabled, bool intelXeEnabled,
                   bool mpcApplication, int hideFromStart, int hideFromEnd,
                   std::shared_ptr<StringExceptionHandlerInterface> exceptionHandler,
                   Portal *portal, IOSummary *ioSummary)
    : mPortal(portal ? portal : Portal::getInstance())
    , mLaunchEnvironment(params.environment)
    , mLaunchParams(params)
    , mCudaEnabled(cudaEnabled)
    , mRocmEnabled(rocmEnabled)
    , mXeEnabled(intelXeEnabled)
    , mInputEnabled(inputEnabled)
    , mMpcApplication(mpcApplication)
    , mHideFromStart(hideFromStart)
    , mHideFromEnd(hideFromEnd)
    , mIOSummary(ioSummary)
    , mDialogParent(parent)
    , mExceptionHandler(std::move(exceptionHandler))
{
    OfflineSupport::setStartupFinished(false);
    // The initialiser list has already copied the environment to mLaunchEnvironment, so read it
    // through getLaunchEnvironment; the one in getLaunchParams is empty.
    mLaunchParams.environment.clear();
    mExpectedProcs = params.numProcesses;
    mThreadsHidden = int(Morphable::getThreadsHidden());
    // Set before the members below are built, so whatever they call can already reach this session
    // through getVSystem2.
    sInstance = this;
    mBreakpointSession = std::make_unique<SessionBreakpoints>();
    // Only a plain pointer is handed over; mBreakpointSession stays the owner.
    BreakpointSession::install(mBreakpointSession.get());
    KIVTimer::masterTimer.eventStart("start");

    mStartupTimer.setSingleShot(true);
    mConnectionLostFallback.setSingleShot(true);
    mConnectionLostFallback.setInterval(connectionLostFallbackMs);
    connect(&mConnectionLostFallback, &QTimer::timeout, this, [this]() {
        qWarning("VSystem2: the launch system's connection was not lost after the last "
                 "shutdown steps; finishing the shutdown.");
        shutdown3();
    });
    mCriticalExceptionTimer.setSingleShot(true);
    mCriticalExceptionTimer.setInterval(criticalExceptionDelayMs);
    connect(&mCriticalExceptionTimer, &QTimer::timeout, this,
            &VSystem2::reportCriticalExceptions);

    mLaunchContext = std::make_unique<LaunchContext>(mPortal, nullptr);
    connectLaunchContext();

    mLaunchSystem = std::make_unique<LSystem2>(mPortal, nullptr);
    connectLaunchSystem();
    // Must follow the creation of mLaunchSystem, because setDebuggerName returns silently without
    // one.
    setDebuggerName(debuggerName);
}

void VSystem2::setStartupFinished(bool finished)
{
    mStartupFinished = finished;
    OfflineSupport::setStartupFinished(finished);
}

VSystem2::~VSystem2()
{
    // A newer session may have taken the static pointer over, and shutdown0 may have cleared it
    // already; in both cases it is left alone.
    if (sInstance == this) {
        sInstance = nullptr;
        OfflineSupport::setStartupFinished(false);
    }
    // From here on breakpoints reach no group, process or back end.
    mBreakpointSession.reset();
    releaseModel();
}

QString VSystem2::chooseDebuggerName(const QString &name, bool cuda, bool rocm, bool intelXe,
                                     bool gpuAutoDetect)
{
    // Only the exact name "gdb" is translated, and the first GPU kind that is enabled wins: with
    // CUDA and ROCm both on the result is "cuda-gdb". With no kind enabled, gpuAutoDetect gives
    // "cuda-gdb-auto". A name such as "gdb-12" is returned unchanged.
    if (name != QLatin1String("gdb"))
        return name;
    if (cuda)
        return QStringLiteral("cuda-gdb");
    if (rocm)
        return QStringLiteral("rocm-gdb");
    if (intelXe)
        return QStringLiteral("oneapi-gdb");
    return gpuAutoDetect ? QStringLiteral("cuda-gdb-auto") : name;
}

void VSystem2::setDebuggerName(const QString &name, bool gpuAutoDetect)
{
    // An empty name keeps whatever the launch system uses now.
    if (name.isEmpty() || !mLaunchSystem)
        return;
    mLaunchSystem->setDebuggerName(
            chooseDebuggerName(name, mCudaEnabled, mRocmEnabled, mXeEnabled, gpuAutoDetect));
}

void VSystem2::registerResponseListener(ResponseListener *listener)
{
    // One listener per namespace: a later registration replaces the earlier one. The table does
    // not own its listeners.
    if (listener)
        mResponseListeners.insert(listener->getResponseNamespace(), listener);
}

void VSystem2::unregisterResponseListener(ResponseListener *listener)
{
    // Searches by pointer and does not ask the listener for its namespace, because its destructor
    // calls this when any derived part is already gone. erase returns the next entry, so only the
    // other branch advances.
    for (auto it = mResponseListeners.begin(); it != mResponseListeners.end();) {
        if (it.value() == listener)
            it = mResponseListeners.erase(it);
        else
            ++it;
    }
}

ResponseListener::~ResponseListener()
{
    // A listener that outlives the session finds no instance and has nothing to leave.
    if (VSystem2 *session = VSystem2::getVSystem2())
        session->unregisterResponseListener(this);
}

void VSystem2::quiesce()
{
    mQuiesced = true;
    if (mLaunchSystem)
        mLaunchSystem->quiesce();
}

VMaster *VSystem2::getMpiStarter() const
{
    return mMpiStarter.data();
}

void VSystem2::playHiddenMasters()
{
    // Copied: a master may leave the set while it is told.
    const QSet<VMaster *> hidden = VMaster::hiddenSet();
    for (VMaster *master : hidden) {
        if (master->getDisposition() == VMaster::DispositionFollowJob)
            master->play(nullptr);
    }
}

void VSystem2::pauseHiddenMasters()
{
    const QSet<VMaster *> hidden = VMaster::hiddenSet();
    for (VMaster *master : hidden) {
        // Masters with another disposition are left as they are, just as in playHiddenMasters.
        if (master->getDisposition() == VMaster::DispositionFollowJob)
            master->pause();
    }
}

void VSystem2::installStartupHandler(const QString &name)
{
    // A handler is created at most once; a later call with another name keeps the first one. If
    // the launch system gives no answer, that counts as no.
    if (!mStartupHandler && mLaunchSystem
        && mLaunchSystem->isStartupLaunchHandler().valueOr(false))
        mStartupHandler = StartupHandlerFactory::createForMPI(this, name);
    if (!mStartupHandler)
        return;
    StartupHandler *handler = mStartupHandler.get();
    // This method may run again for a handler that is already connected; UniqueConnection keeps
    // these session signals from reaching it twice.
    connect(this, &VSystem2::initStarted, handler, &StartupHandler::initStarted,
            Qt::UniqueConnection);
    connect(this, &VSystem2::initCompleted, handler, &StartupHandler::initCompleted,
            Qt::UniqueConnection);
    connect(this, &VSystem2::allDone, handler, &StartupHandler::allDone, Qt::UniqueConnection);
    connect(handler, &StartupHandler::exception, this,
            [this](Exception *error) { internalException(error); });
}

void VSystem2::writeToLog(const QString &header, const QString &message)
{
    if (mLaunchSystem)
        mLaunchSystem->writeToLog(header, message);
}

void VSystem2::mpirunExited(const QString &name, int exitCode, QProcess::ExitStatus status)
{
    if (!mReportWhenMpirunExits)
        return;
    // An exit code of -1 selects error 5086 and is written as 0 in the text. For "mpirun" ending
    // normally with code 3 the error is 5016 and the text "3;normal;mpirun"; with -1 it is 5086
    // and "0;normal;mpirun".
    const int code = exitCode == -1 ? 5086 : 5016;
    // "code;normal;text" or "code;crash;text", the form the error translator
    // takes apart; a text that has the form already is kept.
    QString text = name;
    if (!name.contains(QLatin1Char(';'))) {
        text = QString::number(exitCode == -1 ? 0 : exitCode)
                + (status == QProcess::NormalExit ? QLatin1String(";normal;")
                                                  : QLatin1String(";crash;"))
                + name;
    }
    // Holds a reference for the length of the call, since internalException only borrows the
    // error.
    QExplicitlySharedDataPointer<Exception> error(new Exception(code, text));
    internalException(error.data(), nullptr, true);
}

void VSystem2::internalException(Exception *exception, VMaster *master, bool log)
{
    if (!exception)
        return;
    // Borrowed: the caller owns the error and may free it once this
    // returns, so whatever outlives the call keeps a copy of its own.
    if (master) {
        // A master without a rank has no node id to add, so only the error's count goes up.
        if (master->getRank() >= 0)
            exception->addNodeId(master->getRank());
        else
            exception->setCount(exception->getCount() + 1);
    }
    // Read before cancelStartupTimeout, because afterwards it could no longer be told whether a
    // wait was under way.
    const bool timerWasRunning = mStartupTimer.isActive();
    if (log)
        writeToLog(QString(), exception->toString());
    // An error answers the wait: the question goes, and the wait starts
    // again below only while the job may still come up.
    cancelStartupTimeout();
    // True means the error was queued and is reported later with the others; otherwise listeners
    // get it now, while the caller's object is still alive.
    if (!queueCriticalException(exception))
        emit reportException(exception);
    // The new wait is 30 seconds. It is not started after a reported critical error or for one the
    // handler calls informative; without a handler no error counts as informative.
    if (timerWasRunning && !mCriticalExceptionReported
        && !(mExceptionHandler && mExceptionHandler->isInformativeException(exception->getTraceAsNum())))
        restartStartupTimeout(30000, QStringLiteral("internalException"));
}

void VSystem2::shutdown()
{
    const bool trace = traceShutdown();
    if (trace)
        qDebug("VSystem2::shutdown");
    cancelStartupTimeout();
    hideJobSubmittedDialog();
    const QString command = mLaunchSystem
            ? mLaunchSystem->getMpiRunProcessCommandName().valueOr(QString())
            : QString();
    // A second call keeps the progress object that exists and does not announce it again.
    if (!mShutdownProgress) {
        mShutdownProgress = new ShutdownProgress(mLaunchContext.get(), command, this);
        emit jobShuttingDown(mShutdownProgress);
    }
    // The alarm(0) that follows cancels any pending SIGALRM, which could otherwise go off in the
    // middle of the shutdown phases.
    quiesce();
    ::alarm(0);
    shutdown0();
}

void VSystem2::resetQuickRestart()
{
    // Static, so it asks the process-wide portal and not a session's; without a portal or a
    // session launcher nothing happens.
    Portal *portal = Portal::getInstance();
    if (SessionLaunch *launch = portal ? portal->sessionLaunch() : nullptr)
        launch->resetQuickRestart();
}

bool VSystem2::startQuickRestart()
{
    return mLaunchSystem && mLaunchSystem->startQuickRestart().isTrue();
}

bool VSystem2::isQuickRestartSupported() const
{
    return mLaunchSystem && mLaunchSystem->isQuickRestartSupported().isTrue();
}

bool VSystem2::isQuickRestartAvailable() const
{
    return mLaunchSystem && mLaunchSystem->isQuickRestartAvailable().isTrue();
}

QString VSystem2::sessionName() const
{
    // Without a slash lastIndexOf gives -1, so mid starts at 0 and the whole name is returned:
    // "runs/a.session" gives "a.session", and "a.session" gives itself.
    const int slash = mSessionFileName.lastIndexOf(QLatin1Char('/'));
    return mSessionFileName.mid(slash + 1);
}

QString VSystem2::getLaunchHostName() const
{
    return mLaunchSystem ? mLaunchSystem->getHostName().valueOr(QString()) : QString();
}

QString VSystem2::getUserConnectionDetails() const
{
    return mLaunchSystem ? mLaunchSystem->getUserConnectionDetails().valueOr(QString())
                         : QString();
}

void VSystem2::shutdown0()
{
    const bool trace = traceShutdown();
    if (trace)
        qDebug("VSystem2::shutdown0");
    LSystem2 *launch = mLaunchSystem.get();
    if (launch) {
        launch->shutdown(ShutdownStep::Enum(0));
    }
    if (mTarballProgress) {
        mTarballProgress->cancel();
        mTarballProgress.reset();
    }
    if (launch)
        launch->shutdown2(ShutdownStep::Enum(1), ShutdownStep::Enum(2));
    if (mShutdownProgress)
        mShutdownProgress->armDialogSignals();
    if (launch) {
        launch->shutdown2(ShutdownStep::Enum(3), ShutdownStep::Enum(4));
        launch->shutdown(ShutdownStep::Enum(5));
    }
    // The handler's first hook runs between launch steps 5 and 6, before the quit command goes out
    // and while the processes still exist.
    if (mStartupHandler)
        mStartupHandler->preShutdown();
    if (launch) {
        launch->shutdown2(ShutdownStep::Enum(6), ShutdownStep::Enum(7));
    }
    // The views leave core mode as for a restart: nothing is to be saved.
    Morphable::setPendingRestart(true);
    Morphable::setCoreMode(false);
    Morphable::setPendingRestart(false);
    if (launch) {
        // Step 8 is taken only if rank 0 has a process. This has to be asked before releaseModel,
        // which destroys the process table.
        if (VProcess::getVProcessByRank(0))
            launch->shutdown(ShutdownStep::Enum(8));
        if (launch->hasTreeServerStream().isTrue()) {
            if (trace)
                qDebug("VSystem2::shutdown0: sending quit command");
            Command quit(CMD_QUIT, XML_TARGET_RIDER);
            // In attach mode the quit command carries destroy_action "detach"; otherwise it goes
            // out without that parameter.
            if (getLaunchConfig().attachModeEnabled)
                quit.addParameter(QStringLiteral("destroy_action"), QStringLiteral("detach"));
            quit.setBroadcast(true);
            broadcastCommand(&quit);
        }
    }
    // Comes after the quit command, since it throws away the pending commands and the masters.
    releaseModel();
    // The object lives on for the remaining phases, but from here getVSystem2 no longer returns
    // it.
    if (sInstance == this)
        sInstance = nullptr;
    shutdown1();
}

void VSystem2::shutdown1()
{
    if (traceShutdown())
        qDebug("VSystem2::shutdown1");
    if (mShutdownProgress)
        mShutdownProgress->setStepsCompleted(1);
    // Leaves the event loop half a second before the next phase. With this object as the context,
    // the call is dropped if the session is deleted first.
    QTimer::singleShot(500, Qt::PreciseTimer, this, &VSystem2::shutdown2);
}

void VSystem2::shutdown2()
{
    // Collected now because writeToLog goes through the launch system, which shutdown3 releases.
    QStringList support;
    getFinalSupportInformation(support);
    writeToLog(QStringLiteral("support_info"), support.join(QLatin1Char('\n')));
    const bool trace = traceShutdown();
    if (trace) {
        qDebug("VSystem2::shutdown2");
        qDebug("VSystem2::shutdown2: Starting ShutdownProcessKiller");
    }
    if (mShutdownProgress)
        mShutdownProgress->setStepsCompleted(2);
    if (mStartupHandler)
        mStartupHandler->postShutdown();
    // Without a parsed command line the run counts as interactive and stops at step 10; a
    // non-interactive run also takes step 11. Steps 12 and 13 belong to shutdown3 in both cases.
    const bool nonInteractive = ArgParser::commandLine && !ArgParser::commandLine->isInteractive();
    const int last = nonInteractive ? 11 : 10;
    // Waits for the connection to go only if the launch system answers true and there is a portal
    // to signal it; otherwise the last phase runs at once.
    if (mLaunchSystem
        && mLaunchSystem->shutdown2(ShutdownStep::Enum(9), ShutdownStep::Enum(last)) && mPortal) {
        // Queued, so that shutdown3, which deletes the launch system, runs from the event loop and
        // not inside the portal's signal.
        connect(mPortal, &Portal::connectionLost, this, &VSystem2::shutdown3,
                Qt::QueuedConnection);
        // A launch system that never drops its connection must not keep the
        // program from ending.
        mConnectionLostFallback.start();
        return;
    }
    shutdown3();
}

void VSystem2::shutdown3()
{
    // The lost connection, the fallback timer and a direct call can all lead here, and a queued
    // signal may already be posted when the timer fires. Only the first one gets through.
    if (mShutdownFinished)
        return;
    mShutdownFinished = true;
    mConnectionLostFallback.stop();
    if (mPortal)
        disconnect(mPortal, &Portal::connectionLost, this, &VSystem2::shutdown3);
    const bool trace = traceShutdown();
    if (trace)
        qDebug("VSystem2::shutdown3");
    if (mShutdownProgress)
        mShutdownProgress->setStepsCompleted(3);
    // The last launch steps need the launch system, so they come before the resets below.
    if (mLaunchSystem)
        mLaunchSystem->shutdown2(ShutdownStep::Enum(12), ShutdownStep::Enum(13));
    mStartupHandler.reset();
    mLaunchSystem.reset();
    mLaunchContext.reset();
    // Works through the portal alone, which is not owned by the session, so it can follow the
    // release of the proxies.
    copyTreeServerLogToClient();
    if (mShutdownProgress) {
        mShutdownProgress->setDone();
        // exchange clears the member before the delete runs, so shutdownProgress never returns the
        // dying object.
        delete std::exchange(mShutdownProgress, nullptr);
    }
    if (trace)
        qDebug("VSystem2::shutdown3: all done");
    shutdownFinished();
}

void VSystem2::copyTreeServerLogToClient()
{
    if (mRemoteLogFile.isEmpty() || mLocalLogFile.isEmpty() || !mPortal)
        return;
    QByteArray log;
    // Any result other than 0 means the log was not read; the remote file is then left in place.
    if (mPortal->readBinaryFile(mRemoteLogFile, log) != 0)
        return;
    QFile local(mLocalLogFile);
    // An existing local log is extended unless OVERWRITE_LOG is set; a new file is written from
    // the start.
    const bool append = local.exists() && !suiteEnvFlag("OVERWRITE_LOG");
    const QString message = append
            ? tr("%1: Appending to existing log file %2").arg(QString::fromLatin1(Branding::SuiteName), mLocalLogFile)
            : tr("%1: Writing to log file %2").arg(QString::fromLatin1(Branding::SuiteName), mLocalLogFile);
    if (!local.open(append ? QIODevice::WriteOnly | QIODevice::Append
                           : QIODevice::WriteOnly | QIODevice::Truncate)) {
        // Returning here keeps the remote log, and the message names both paths so the user can
        // still find it.
        qCritical("%s",
                  qPrintable(tr("Warning: Could not write remote log file to \"%1\". See "
                                "\"%2\" on the remote system.")
                                     .arg(mLocalLogFile, mRemoteLogFile)));
        return;
    }
    qWarning("%s", qPrintable(message));
    // The remote copy goes only once every byte is here.
    if (local.write(log) == log.size() && local.flush())
        mPortal->removeFile(mRemoteLogFile);
    local.close();
}

void VSystem2::releaseModel()
{
    // Deleting one request may delete others (its children): the table is
    // walked over a copy, and a request that went meanwhile is skipped.
    Tron<Action> &tron = Tron<Action>::theInstance();
    const QList<Action *> actions = tron.objects();
    for (Action *action : actions) {
        if (!tron.contains(action))
            continue;
        action->reset();
        delete action;
    }
    if (!tron.objects().isEmpty())
        qWarning("reverse map not empty after reset");
    mPendingCommands.clear();
    mPendingCommandCopies.clear();
    // With no commands pending the empty set is already correct, so it is marked fresh and not
    // left for a rebuild.
    mBusySet.clear();
    mBusySetStale = false;
    // Before the process table exists every master belongs to the session;
    // afterwards the processes delete theirs.
    for (const QPointer<VMaster> &master : qAsConst(mMasters)) {
        // The QPointer is null if the master is already gone. One that belongs to a process is
        // left to VProcess::destroy below; deleting it here as well would free it twice.
        if (master && (mNoProcessesYet || !master->getVProcess()))
            delete master.data();
    }
    mMasters.clear();
    // These two hold plain pointers that do not notice a deletion, so they are emptied together
    // with the masters.
    mInitialisedMasters.clear();
    mInitialisedSet.clear();
    mTargetProcesses.clear();
    // Groups point into the process table: they end with it.
    VProcessGroup::destroy();
    VProcess::destroy();
    VMaster::destroy();
    // Stopped along with the queue, so that no report comes up for errors that are being dropped.
    mCriticalExceptionTimer.stop();
    mCriticalExceptions.clear();
}

VMaster *VSystem2::getMaster(const QString &path) const
{
    // Null for an unknown path, and also for a known one whose master has been deleted.
    return mMasters.value(path);
}
