#include "vsystem2.h"

#include "action.h"
#include "responselistener.h"
#include "shutdownprogress.h"
#include "startuphandler.h"
#include "tron.h"
#include "vmaster.h"
#include "vprocess.h"
#include "vprocessgroup.h"

#include "common/launch/launchcontext.h"
#include "common/launch/lsystem2.h"
#include "common/launch/mpiversioninfo.h"
#include "common/launch/shutdownstep.h"
#include "common/protocol/command.h"
#include "common/portal/portal.h"
#include "common/protocol/connectionestablishedresponse.h"
#include "common/protocol/exception.h"
#include "common/protocol/initstartedresponse.h"
#include "common/protocol/initsucceededresponse.h"
#include "common/utils/suiteenv.h"

#include <algorithm>

VSystem2 *VSystem2::sInstance = nullptr;

namespace {

constexpr int criticalExceptionDelayMs = 2000;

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
                   Portal *portal)
    : mPortal(portal ? portal : Portal::getInstance())
    , mLaunchEnvironment(params.environment)
    , mLaunchParams(params)
    , mCudaEnabled(cudaEnabled)
    , mRocmEnabled(rocmEnabled)
    , mIntelXeEnabled(intelXeEnabled)
    , mInputEnabled(inputEnabled)
    , mMpcApplication(mpcApplication)
    , mHideFromStart(hideFromStart)
    , mHideFromEnd(hideFromEnd)
    , mParentWidget(parent)
    , mExceptionHandler(std::move(exceptionHandler))
{
    mLaunchParams.environment.clear();
    mExpectedProcs = params.numProcesses;
    sInstance = this;

    mCriticalExceptionTimer.setSingleShot(true);
    mCriticalExceptionTimer.setInterval(criticalExceptionDelayMs);
    connect(&mCriticalExceptionTimer, &QTimer::timeout, this,
            &VSystem2::reportCriticalExceptions);

    mLaunchContext = std::make_unique<LaunchContext>(mPortal, nullptr);
    connectLaunchContext();

    mLaunchSystem = std::make_unique<LSystem2>(mPortal, nullptr);
    connect(mLaunchSystem.get(), &LSystem2::receiveMessage, this, &VSystem2::receiveMessage);
    connect(mLaunchSystem.get(), &LSystem2::treeServerLogName, this,
            &VSystem2::treeServerLogName);
    connect(mLaunchSystem.get(), &LSystem2::treeServerFinished, this,
            &VSystem2::treeServerFinished);
    connect(mLaunchSystem.get(), &LSystem2::treeServerForwardStderr, this,
            &VSystem2::forwardStderr);
    connect(mLaunchSystem.get(), &LSystem2::treeServerRawXmlException, this,
            &VSystem2::receiveRawXmlException);
    setDebuggerName(debuggerName);
}

VSystem2::~VSystem2()
{
    if (sInstance == this)
        sInstance = nullptr;
    releaseModel();
}

QString VSystem2::chooseDebuggerName(const QString &name, bool cuda, bool rocm, bool intelXe,
                                     bool gpuAutoDetect)
{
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
    if (name.isEmpty() || !mLaunchSystem)
        return;
    mLaunchSystem->setDebuggerName(
            chooseDebuggerName(name, mCudaEnabled, mRocmEnabled, mIntelXeEnabled, gpuAutoDetect));
}

void VSystem2::registerResponseListener(ResponseListener *listener)
{
    if (listener)
        mResponseListeners.insert(listener->getResponseNamespace(), listener);
}

void VSystem2::quiesce()
{
    mQuiesced = true;
    if (mLaunchSystem)
        mLaunchSystem->quiesce();
}

void VSystem2::connectionEstablished(ConnectionEstablishedResponse *response)
{
    const auto connections = response->getConnections();
    for (const auto &connection : connections) {
        if (connection.path.isEmpty() || mMasters.value(connection.path))
            continue;
        mMasters.insert(connection.path, new VMaster(connection.path));
    }
}

void VSystem2::masterInit(InitSucceededResponse *response)
{
    const auto processes = response->getProcessInfo();
    for (const auto &info : processes) {
        VMaster *master = mMasters.value(info.path);
        if (!master) {
            qWarning("VSystem2: Can't find master for path '%s'", qPrintable(info.path));
            continue;
        }
        master->setHidden(info.rank < 0);
        master->setHostNamesAndAddresses(info.names);
        master->setRank(info.rank, false);
        master->setTargetPid(info.pid);
        master->setMainThreadExtraText(info.extra);
        master->setTarget(info.executable);
        if (response->isSpecialFirstInit() && !mMpiStarter)
            mMpiStarter = master;
    }
    emit initCompleted(response);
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
        if (master->getDisposition() == VMaster::DispositionFollowJob)
            master->pause();
    }
}

void VSystem2::installStartupHandler(const QString &name)
{
    if (!mStartupHandler && mLaunchSystem
        && mLaunchSystem->isStartupLaunchHandler().valueOr(false))
        mStartupHandler = StartupHandlerFactory::createForMPI(this, name);
    if (!mStartupHandler)
        return;
    StartupHandler *handler = mStartupHandler.get();
    connect(this, &VSystem2::initStarted, handler, &StartupHandler::initStarted,
            Qt::UniqueConnection);
    connect(this, &VSystem2::initCompleted, handler, &StartupHandler::initCompleted,
            Qt::UniqueConnection);
    connect(this, &VSystem2::allDone, handler, &StartupHandler::allDone, Qt::UniqueConnection);
    connect(handler, &StartupHandler::exception, this,
            [this](Exception *error) { internalException(error); });
}

void VSystem2::makeVProcesses()
{
    if (!mProcessesNotMade)
        return;
    mProcessesNotMade = false;
    QList<VMaster *> visible;
    int hiddenNodeId = -1;
    for (const QPointer<VMaster> &master : qAsConst(mMasters)) {
        if (!master)
            continue;
        if (master->isHidden())
            master->setRank(hiddenNodeId--, true);
        else
            visible.append(master);
    }
    std::sort(visible.begin(), visible.end(),
              [](const VMaster *a, const VMaster *b) { return a->getRank() < b->getRank(); });
    const int first = VProcess::getTotal();
    VProcess::resize(first + visible.size());
    for (int i = 0; i < visible.size(); ++i)
        VProcess::at(first + i)->setVMaster(visible.at(i));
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
    const int code = exitCode == -1 ? 5086 : 5016;
    const QString how = status == QProcess::CrashExit
            ? QStringLiteral("%1 crashed").arg(name)
            : QStringLiteral("%1 exited with code %2").arg(name).arg(exitCode);
    QExplicitlySharedDataPointer<Exception> error(new Exception(code, how));
    internalException(error.data(), nullptr, true);
}

void VSystem2::internalException(Exception *exception, VMaster *master, bool log)
{
    if (!exception)
        return;
    // The caller may drop the error as soon as this returns: whatever is
    // kept holds a reference.
    QExplicitlySharedDataPointer<Exception> keep(exception);
    if (master) {
        if (master->getRank() >= 0)
            exception->addNodeId(master->getRank());
        else
            exception->setCount(exception->getCount() + 1);
    }
    if (log)
        writeToLog(QStringLiteral("Error"), exception->getMessages().join(QLatin1Char('\n')));
    if (!queueCriticalException(exception))
        emit reportException(exception);
}

MPIVersionInfo VSystem2::getMPIVersionInfo() const
{
    return mLaunchContext ? mLaunchContext->getMPIVersionInfo().valueOr(MPIVersionInfo())
                          : MPIVersionInfo();
}

void VSystem2::shutdown()
{
    mQuiesced = true;
    const QString command = mLaunchSystem
            ? mLaunchSystem->getMpiRunProcessCommandName().valueOr(QString())
            : QString();
    hideJobSubmittedDialog();
    if (!mShutdownProgress) {
        mShutdownProgress = new ShutdownProgress(mLaunchContext.get(), command, this);
        emit jobShuttingDown(mShutdownProgress);
    }
    shutdown0();
    releaseModel();
    shutdown2();
    shutdown3();
}

void VSystem2::shutdown0()
{
    if (mShutdownProgress)
        mShutdownProgress->armDialogSignals();
    if (mStartupHandler)
        mStartupHandler->preShutdown();
}

void VSystem2::shutdown2()
{
    if (mStartupHandler)
        mStartupHandler->postShutdown();
}

void VSystem2::shutdown3()
{
    if (mPortal)
        disconnect(mPortal, &Portal::connectionLost, this, &VSystem2::shutdown3);
    const bool trace = traceShutdown();
    if (trace)
        qDebug("VSystem2::shutdown3");
    if (mShutdownProgress)
        mShutdownProgress->setStepsCompleted(3);
    if (mLaunchSystem)
        mLaunchSystem->shutdown2(ShutdownStep::Enum(12), ShutdownStep::Enum(13));
    mStartupHandler.reset();
    mLaunchSystem.reset();
    mLaunchContext.reset();
    if (mShutdownProgress) {
        mShutdownProgress->setDone();
        delete std::exchange(mShutdownProgress, nullptr);
    }
    if (trace)
        qDebug("VSystem2::shutdown3: all done");
    shutdownFinished();
}

void VSystem2::releaseModel()
{
    const QList<Action *> actions = Tron<Action>::theInstance().objects();
    for (Action *action : actions) {
        action->reset();
        delete action;
    }
    mPendingCommands.clear();
    mPendingCommandCopies.clear();
    mBusySet.clear();
    mBusySetStale = false;
    // Processes delete their own masters; the rest belong to the session.
    for (const QPointer<VMaster> &master : qAsConst(mMasters)) {
        if (master && !master->getVProcess())
            delete master.data();
    }
    mMasters.clear();
    // Groups point into the process table: they end with it.
    VProcessGroup::destroy();
    VProcess::destroy();
    VMaster::destroy();
    mCriticalExceptionTimer.stop();
    mCriticalExceptions.clear();
}

VMaster *VSystem2::getMaster(const QString &path) const
{
    return mMasters.value(path);
}
