// A start-up that takes too long: the question that explains the likely
// cause, answered with Wait or Abort, and the back-end archive that a launch may wait for.
#include "vsystem2.h"

#include "common/config/kivconfig.h"
#include "common/launch/launchcontext.h"
#include "common/launch/lsystem2.h"
#include "common/launch/mpiversioninfo.h"
#include "debugger/session/morphable.h"
#include "common/portal/portal.h"
#include "common/protocol/exception.h"
#include "common/qshutdown/qshutdowngroup.h"
#include "common/startup/argparser.h"
#include "common/startup/branding.h"
#include "common/startup/zorvanetool.h"
#include "common/tasks/backgroundtaskmanager.h"
#include "common/tasks/backgroundtaskprogress.h"
#include "common/utils/filename.h"
#include "debugger/logbook/offlinesupport.h"

#include <QDateTime>
#include <QFileInfo>

namespace {

constexpr int defaultUserPort = 4242;

QString friendlyToolName()
{
    ZorvaneTool *tool = ZorvaneTool::currentTool();
    return tool ? tool->getFriendlyName() : QString();
}

} // namespace

QStringList VSystem2::timeoutLines(bool *show) const
{
    *show = true;
    const bool interactive = ArgParser::commandLine && ArgParser::commandLine->isInteractive();
    const MPIVersionInfo mpi = getMPIVersionInfo();
    QString launcher = QFileInfo(mpi.getMPIExecutableName()).fileName();
    if (launcher.isEmpty())
        launcher = QStringLiteral("mpirun");
    const QString details = getUserConnectionDetails();
    const QString suffix = details.isEmpty() ? QString() : QLatin1Char(' ') + details;
    const uint port = mLaunchSystem ? mLaunchSystem->getUserPort().valueOr(0) : 0;
    const QString portText = QString::number(port == 0 ? defaultUserPort : port);
    const QString tool = friendlyToolName();
    const QString support = QString::fromLatin1(Branding::SupportTeamName);
    const QString status = interactive
            ? tr("You can continue waiting, or abort.")
            : tr("%1 Startup has timed out. Aborting.")
                      .arg(QDateTime::currentDateTime().toString(Qt::TextDate));
    const QString kill = tr("Some processes may remain after %1 and need to be manually killed.")
                                 .arg(interactive ? tr("clicking Abort") : tr("aborting"));
    const int connected = mMasters.size();
    const int expected = mExpectedProcs;
    const int extra = extraStarterProcess() ? 1 : 0;
    const bool group = Morphable::isGroupMode();
    const QString firewall = tr("Note: You must allow connections to port %1 from the nodes "
                                "through your firewall.")
                                     .arg(portText);
    const QString tryPrompt =
            tr("Try starting the program at the command prompt then contact %1 for assistance.")
                    .arg(support);
    const QString tryLauncher = tr("Try starting the job with %1 then contact %5 for assistance.")
                                        .arg(launcher)
                                        .arg(support);

    QStringList lines;
    if (!mFailedClients.isEmpty()) {
        lines << tr("One or more backend debugger clients (%1) failed to connect:")
                         .arg(QString::fromLatin1(FileName::strixBackend))
              << mFailedClients << status;
    } else if (expected > 0 && connected >= expected) {
        if (!group) {
            lines << tr("The target program is taking a long time to start.") << status;
        } else {
            lines << tr("One or more MPI processes are taking a long time to start.") << status
                  << tr("Check %1 is using the correct MPI implementation. Some MPI "
                        "implementations may need to be configured with --enable-debug (or "
                        "similar) to work with %1.\n\nSee the \"Starting a program\" section in "
                        "the userguide for help with troubleshooting startup issues. If you are "
                        "still having trouble, contact %2 for assistance")
                             .arg(tool, support);
        }
    } else if (connected > extra || !group) {
        if (!group)
            lines << tr("The target program is not connecting to %1%2 during startup.")
                             .arg(tool, suffix)
                  << status << tryPrompt << kill;
        else
            lines << tr("One or more MPI processes are taking a long time to connect to %1%2 "
                        "during startup.")
                             .arg(tool, suffix)
                  << status << tryLauncher << kill;
    } else if (connected == extra) {
        if (mpi.isResourceAllocator()) {
            *show = false;
            return {};
        }
        lines << tr("The MPI processes are taking a long time to connect to %1%2 during startup.")
                         .arg(tool, suffix)
              << status << firewall << tryPrompt << kill;
    } else {
        lines << tr("%1 is taking a long time to connect to %2%3 during startup.")
                         .arg(launcher, tool, suffix)
              << status << firewall << tryLauncher << kill;
    }
    lines << tr("You can disable this timeout by setting the %1NO_TIMEOUT environment variable "
                "before you launch %2.")
                     .arg(QString::fromLatin1(FileName::suiteEnvVarPrefix),
                          QString::fromLatin1(Branding::SuiteName));
    return lines;
}

void VSystem2::timeout()
{
    bool show = true;
    const QStringList lines = timeoutLines(&show);
    if (!mFailedClients.isEmpty())
        mFailedClients = QString();
    if (!show)
        return;
    // Asked without blocking: the start-up goes on while the user reads,
    // and the answer continues in timeoutAnswered.
    mTimeoutAsked = true;
    emit startupTimeoutQuestion(lines.join(QStringLiteral("\n\n")));
}

void VSystem2::timeoutAnswered(bool abort)
{
    mTimeoutAsked = false;
    if (!abort)
        return;
    KIVConfig *config = KIVConfig::getInstance();
    QShutdownGroup *group = QShutdownGroup::globalInstance();
    if (group
        && ((config && config->isRunOnce())
            || OfflineSupport::isAutoSessionControlEnabled(QStringLiteral("QUIT"))))
        group->setExitCode(1);
    cancelStartup();
}

void VSystem2::cancelStartupTimeout()
{
    mStartupTimer.stop();
    // Closed as if Wait had been chosen.
    if (mTimeoutAsked) {
        mTimeoutAsked = false;
        emit startupTimeoutWithdrawn();
    }
}

void VSystem2::requestTarball()
{
    QVariantMap params;
    params.insert(QStringLiteral("needsBackendTarball"), true);
    params.insert(QStringLiteral("tarballFileName"),
                  mLaunchContext ? mLaunchContext->getTarballFileName().valueOr(QString())
                                 : QString());
    params.insert(QStringLiteral("needSystemLibs"),
                  getMPIVersionInfo().backendTarballNeedsSystemLibs());
    params.insert(QStringLiteral("extraLibs"), getLaunchConfig().extraLibs);
    params.insert(QStringLiteral("KIVPath"), mPortal ? mPortal->kivPath() : QString());
    mTarballProgress.reset();
    mTarballProgress.reset(BackgroundTaskManager::getInstance()->addThreadTaskWP(
            BackgroundTaskManager::BackendArchive, QStringLiteral("BuildTarballTask"), params,
            tr("Backend Archiver"),
            tr("Please wait while %1 creates the backend archive...").arg(friendlyToolName()),
            this, "tarballFinished", nullptr, true));
    if (!mTarballProgress)
        return;
    connect(mTarballProgress.get(), &ProgressObject::statusTextChanged, this,
            &VSystem2::startupMessage);
    const Maybe<bool> immediate = mLaunchSystem->isImmediateLaunch();
    if (!immediate.isValid())
        return;
    if (immediate.value()) {
        maybeLaunch();
        return;
    }
    // The please-wait dialog comes from the event loop; the launch follows
    // when the archive is done (tarballFinished), so nothing here waits.
    mTarballProgress->showPleaseWaitAfter(0);
}

void VSystem2::tarballFinished(const QVariant &, bool)
{
    emit startupMessage(QString());
    if (shuttingDown() || !mTarballProgress)
        return;
    const bool cancelled = mTarballProgress->isCancelled();
    const bool aborted = mTarballProgress->isAborted();
    const QString message = mTarballProgress->abortReason();
    const QString details = mTarballProgress->abortDetails();
    mTarballProgress.reset();
    if (cancelled) {
        cancelStartup();
        mTarballCancelled = true;
        return;
    }
    maybeLaunch();
    if (aborted) {
        QExplicitlySharedDataPointer<Exception> error(
                new Exception(5060, message + QStringLiteral("\n\n") + details));
        internalException(error.data(), nullptr, true);
    }
}
