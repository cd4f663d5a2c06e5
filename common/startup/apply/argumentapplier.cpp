/*
 * Carries the parsed command line over into a KIVConfig, adding values from the environment and
 * from a probe of the target program. The constructor does the probe, and apply() then runs the
 * steps in a fixed order, because later steps read or overwrite what earlier ones stored. With
 * mResetUnspecified set, several settings missing from the command line are reset; otherwise their
 * stored values stay. Errors either end the process through exitWithError() or are recorded by
 * setFailed(), which lets the remaining steps run.
 */
#include "common/startup/apply/argumentapplier.h"

#include "common/config/kivconfig.h"
#include "common/launch/mpiversioninfo.h"
#include "common/portal/portal.h"
#include "common/portal/remotefileinfo.h"
#include "common/portal/remotepathchecker.h"
#include "common/startup/frontendapplicationproperties.h"
#include "common/startup/interactivetoolargparser.h"
#include "common/utils/parseargs.h"
#include "common/utils/suiteenv.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

namespace {

QString tr(const char *text)
{
    // The context string is part of the translation lookup key, so changing it would lose the
    // existing translations.
    return QCoreApplication::translate("ArgumentApplier", text);
}

void writeToStandardError(const QString &text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

// OMP_NUM_THREADS of this process: -1 when unset or not a whole number, so
// that a typing slip never turns into zero threads.
int environmentOpenMPThreads()
{
    if (!qEnvironmentVariableIsSet("OMP_NUM_THREADS"))
        return -1;
    bool ok = false;
    // Surrounding blanks are accepted but trailing text is not: " 8 " gives 8, while "8x" gives
    // -1.
    const int threads = qEnvironmentVariable("OMP_NUM_THREADS").trimmed().toInt(&ok, 10);
    return ok ? threads : -1;
}

} // namespace

ArgumentApplier::ArgumentApplier(const ArgParser &parser, KIVConfig *config, bool nonInteractive,
                                 bool resetUnspecified,
                                 FrontendApplicationProperties *appProperties)
    : mParser(parser)
    , mConfig(config)
    , mNonInteractive(nonInteractive)
    , mResetUnspecified(resetUnspecified)
    , mTarget(parser.getTarget())
    , mNumProcs(parser.getNumProcs())
    , mAppProperties(appProperties)
{
    // The MPI and OpenMP steps consult the application properties only when this probe succeeded.
    if (!mTarget.isEmpty() && mAppProperties)
        mTargetProbed = mAppProperties->probeApplicationProperties(mTarget);
}

ArgumentApplier::~ArgumentApplier() = default;

// Only records the failure and returns, so callers must leave by themselves if they want to stop.
// A second call replaces the first text.
void ArgumentApplier::setFailed(const QString &reason)
{
    mFailed = true;
    mFailureText = reason;
}

// Does not return, and std::exit() does not run the destructors of local objects in the calling
// functions.
void ArgumentApplier::exitWithError(const QString &text)
{
    writeToStandardError(text);
    std::exit(1);
}

// applyMPI() must come before applyNumProcs() and applyNumNodes(), whose queue check reads whether
// MPI is enabled. applyMPC() must follow applyNumProcs(), so that its process count is the one
// that remains.
void ArgumentApplier::apply()
{
    applyBriskLaunch();
    applyTarget();
    applyTargetArgs();
    applyMPI();
    applyNumProcs();
    applyNumNodes();
    applyProcsPerNode();
    applyInputFile();
    applyWorkingDirectory();
    applyOpenMP();
    applyMPC();
    applyStartAtMain();
}

bool ArgumentApplier::noTargetAssertion() const
{
    return mParser.isBriskLaunchMode() || mParser.isManualLaunch() || mParser.isInteractive();
}

void ArgumentApplier::applyBriskLaunch()
{
    if (mParser.isBriskLaunchMode())
        mConfig->setBriskLaunchMode();
}

// The portal serves the session's host, so with a remote connection the
// program is looked up there.
void ArgumentApplier::applyTarget()
{
    if (mTarget.isEmpty() || mParser.isTargetProfile())
        return;
    Portal *portal = Portal::getInstance();
    if (!portal) {
        mConfig->application = mTarget;
        return;
    }
    const RemoteFileInfo info = portal->getFileInfo(mTarget);
    // A directory with the target's name doesn't count as the program; the path checker is asked
    // next. If that finds nothing either, the name is stored as typed.
    if (info.exists && !info.isDir) {
        mConfig->application = info.absoluteFilePath;
        return;
    }
    const RemotePathChecker found = portal->getPathChecker(mTarget);
    mConfig->application = found.succeeded() ? found.getPath() : mTarget;
}

void ArgumentApplier::applyTargetArgs()
{
    // Without a target the stored arguments survive unless a reset is wanted. With a target they
    // are always replaced, even by an empty list, so a new program doesn't inherit the previous
    // one's arguments.
    if (!mResetUnspecified && mTarget.isEmpty())
        return;
    mConfig->setArguments(mParser.getTargetArgs());
}

void ArgumentApplier::applyMPI()
{
    QStringList mpiArgs = mParser.getMpiArgs();
    const QString fromEnvironment = suiteEnvText("MPIRUN_ARGUMENTS");
    // Arguments from the environment are added after those from the command line, and they alone
    // are enough to replace the stored list.
    if (!fromEnvironment.isEmpty())
        mpiArgs += parseArgs(fromEnvironment);
    if (mResetUnspecified || !mpiArgs.isEmpty())
        mConfig->setMpiArguments(mpiArgs, LaunchConfig::Current);

    if (mParser.isBriskLaunchMode()) {
        // Overwrites the list stored just above, so in this mode the arguments from the
        // environment are left out. Returning early also skips the detection below.
        mConfig->setMpiArguments(mParser.getMpiArgs(), LaunchConfig::Current);
        mConfig->setMpiRun(mParser.getMpirunCommand(), LaunchConfig::Current);
        mConfig->setMPIEnabled(true);
        const QString name = mParser.getMPIName();
        mConfig->setMPIName(name.isEmpty() ? QStringLiteral("auto") : name);
        return;
    }

    Portal *portal = Portal::getInstance();
    const bool forced = mParser.isMPI()
        || (portal && portal->getSuiteEnvFlag(QStringLiteral("FORCE_MPI_IMPLEMENTATION")));
    const bool mpiProgram = !suiteEnvFlag("NO_MPI_AUTODETECT") && mTargetProbed && mAppProperties
        && mAppProperties->isMPIApplication();

    // Tested before the forced and process count cases, so an explicit refusal of MPI wins over
    // both.
    if (mParser.isNoMPI()) {
        mConfig->setMPIEnabled(false);
        return;
    }
    // With nothing forced and no process count, the probe decides; without a successful probe the
    // stored MPI setting stays as it is. A count of 4 enables MPI even if the probe saw no MPI
    // program.
    if (!forced && mNumProcs <= 0) {
        if (!mTargetProbed)
            return;
        if (!mpiProgram) {
            mConfig->setMPIEnabled(false);
            return;
        }
    }
    mConfig->setMPIEnabled(true);
    const QString name = portal
        ? portal->getSuiteEnvValue(QStringLiteral("FORCE_MPI_IMPLEMENTATION"), mParser.getMPIName())
        : mParser.getMPIName();
    // An empty name keeps the configured implementation.
    if (!name.isEmpty())
        mConfig->setMPIName(name);
}

// Tells whether a run without a user, going through the queue with MPI, lacks a needed count. For
// given 0 and configured 8 the answer is true with mResetUnspecified, since the stored 8 doesn't
// count then, and false without it.
bool ArgumentApplier::queueNeedsCount(int given, int configured) const
{
    if (!mNonInteractive || !mConfig->isMPIEnabled() || mParser.isSingleProcessMode()
        || !mConfig->queueUsed || mConfig->attachModeEnabled || mConfig->manualLaunchModeEnabled
        || mConfig->noRun)
        return false;
    if (mResetUnspecified)
        return given <= 0;
    // A count given now is stored right after the check, so it satisfies
    // the queue even when the store holds none yet.
    return given <= 0 && configured <= 0;
}

void ArgumentApplier::applyNumProcs()
{
    if (mParser.isBriskLaunchMode()) {
        mConfig->setNumProcesses(-1);
        return;
    }
    if (queueNeedsCount(mNumProcs, mConfig->getNumProcesses())) {
        exitWithError(
            tr("Your queueing configuration requires you to specify the number of processes.\n")
            + QLatin1Char('\n'));
        return;
    }

    // Any other kind of parser gives null here and so counts as not auto-starting.
    const auto *interactive = dynamic_cast<const InteractiveToolArgParser *>(&mParser);
    const bool autoStart = interactive && interactive->isAutoStart();
    // Checked only when the run starts without further input from the user; otherwise the count is
    // stored without looking for an MPI implementation.
    if (mNumProcs >= 2 && (mNonInteractive || autoStart)) {
        const MPIVersionInfo info = mConfig->getMPIVersionInfo();
        if (info.getName() == MPIVersionInfo::NO_MPI_NAME) {
            const QString first = mConfig->getMPIName() == QLatin1String("auto")
                ? tr("You have requested %1 processes, but the MPI implementation could not be "
                     "detected.\n")
                : tr("You have requested %1 processes, but no MPI implementation is "
                     "configured.\n");
            const QString message = first.arg(mNumProcs)
                + tr("Please see the Getting Started / MPI section in the userguide for "
                     "configuration advice.");
            if (mNonInteractive) {
                exitWithError(message + QLatin1Char('\n'));
                return;
            }
            // Execution goes on, so the requested count is still stored below.
            setFailed(message);
        }
    }

    // Without a count on the command line, a reset gives 1 process; otherwise the stored number is
    // kept.
    if (mNumProcs > 0)
        mConfig->setNumProcesses(mNumProcs);
    else if (mResetUnspecified)
        mConfig->setNumProcesses(1);
}

void ArgumentApplier::applyNumNodes()
{
    if (mParser.isBriskLaunchMode()) {
        mConfig->setNumNodes(1);
        return;
    }
    const int nodes = mParser.getNumNodes();
    if (queueNeedsCount(nodes, mConfig->getNumNodes())) {
        exitWithError(
            tr("Your queueing configuration requires you to specify the number of nodes.\n"));
        return;
    }
    if (nodes > 0) {
        mConfig->setNumNodes(nodes);
        mConfig->setSpecifyNumNodes(true);
    } else if (mResetUnspecified) {
        // Only the flag is cleared; the stored node count itself is not touched.
        mConfig->setSpecifyNumNodes(false);
    }
}

void ArgumentApplier::applyProcsPerNode()
{
    if (mParser.isBriskLaunchMode())
        return;
    // Unlike the process and node counts, this one is never demanded for the queue.
    const int perNode = mParser.getProcsPerNode();
    if (perNode > 0) {
        mConfig->setProcsPerNode(perNode);
        mConfig->setSpecifyProcsPerNode(true);
    } else if (mResetUnspecified) {
        mConfig->setSpecifyProcsPerNode(false);
    }
}

void ArgumentApplier::applyInputFile()
{
    if (mParser.isBriskLaunchMode()) {
        mConfig->setInputFileEnabled(false);
        return;
    }
    const QString input = mParser.getInput();
    if (!input.isEmpty()) {
        mConfig->setInputFileEnabled(true);
        mConfig->setInputFile(input);
    } else if (mResetUnspecified) {
        mConfig->setInputFileEnabled(false);
    }
}

void ArgumentApplier::applyWorkingDirectory()
{
    if (mParser.isBriskLaunchMode()) {
        mConfig->setWorkingDirectory(QString());
        return;
    }
    const QString directory = mParser.getWorkingDirectory();
    // When resetting, an empty directory is stored too and clears the earlier one.
    if (mResetUnspecified || !directory.isEmpty())
        mConfig->setWorkingDirectory(directory);
}

void ArgumentApplier::applyOpenMP()
{
    int threads = environmentOpenMPThreads();
    // Zero from the parser means no count was given. With OMP_NUM_THREADS=8 and 4 on the command
    // line the result is 4; with neither, threads stays -1 and the stored count is kept.
    if (mParser.getNumOpenMPThreads() != 0)
        threads = mParser.getNumOpenMPThreads();
    if (threads != -1)
        mConfig->setNumOpenMPThreads(threads);

    if (mParser.isBriskLaunchMode()) {
        // Here a known thread count switches OpenMP on. In the other modes the probe alone
        // decides, whatever the count.
        mConfig->setOpenMPEnabled(threads != -1);
        return;
    }
    const bool enabled = !suiteEnvFlag("NO_OPENMP_AUTODETECT") && mTargetProbed && mAppProperties
        && mAppProperties->isOpenMPApplication();
    mConfig->setOpenMPEnabled(enabled);
}

void ArgumentApplier::applyMPC()
{
    const int tasks = mParser.getNumMpcTasks();
    const int procs = mParser.getNumMpcProcs();
    // Both counts are needed, with at least one task per process: 8 tasks on 2 processes are
    // stored, while 2 tasks on 4 processes change nothing. The process count replaces the one from
    // applyNumProcs().
    if (tasks > 0 && procs > 0 && tasks >= procs) {
        mConfig->setNumMpcTasks(tasks);
        mConfig->setNumProcesses(procs);
    }
}

void ArgumentApplier::applyStartAtMain()
{
    // Written on every run, regardless of mResetUnspecified, so an earlier stop location never
    // carries over.
    mConfig->setStopLocation(mParser.isStartAtMain() ? StopAtMain : StopAtMpiInit);
}

// Not called by apply(). Passes when no node count was given or when the queue handles the launch;
// otherwise the configured MPI implementation must accept a node count. When it returns false, the
// failure text has already been set.
bool ArgumentApplier::checkNumNodes()
{
    const int nodes = mParser.getNumNodes();
    if (nodes == 0)
        return true;
    const bool queueDecides = mConfig->queueUsed && !mConfig->attachModeEnabled
        && !mConfig->manualLaunchModeEnabled && !mConfig->noRun;
    if (queueDecides)
        return true;
    const MPIVersionInfo info = mConfig->getMPIVersionInfo();
    if (info.canSpecifyNumNodes())
        return true;
    setFailed(mParser.getNumNodesNotSupportedErrorMessage(info.getDisplayName()));
    return false;
}
