/*
 * Leads a profiling session through its phases with a QStateMachine, from configuration to the
 * exploration of a profile. Control travels by signals the workflow emits on itself: a request or
 * a driver's result emits one, the matching transition fires, and the entered state's action does
 * the work of that phase and often emits the next signal. Each run has its own ProfilerSystem,
 * built during startup and dropped on entering explore or when a run fails or is replaced. The
 * loaded profiles outlive it and are released by endExplorePhase(). Without a user, failures set
 * the exit code and the explore phase quits the application.
 */
#include "profiler/session/lumworkflow.h"

#include "common/config/kivconfig.h"
#include "common/config/lumconfig.h"
#include "common/launch/mpiversioninfo.h"
#include "common/launch/portalutils.h"
#include "common/launch/systeminfo.h"
#include "common/portal/portal.h"
#include "common/protocol/exception.h"
#include "common/qshutdown/qshutdowngroup.h"
#include "common/startup/argparser.h"
#include "common/startup/branding.h"
#include "common/startup/zorvanetool.h"
#include "common/utils/compactset.h"
#include "common/utils/singleton.h"
#include "common/utils/suiteenv.h"
#include "common/utils/zorvaneglobals.h"
#include "debugger/logbook/iosummary.h"
#include "debugger/session/vsystem2.h"
#include "profiler/responses/profilerplayresponse.h"
#include "profiler/samples/scalarmetric.h"
#include "profiler/session/lumworkflow_p.h"
#include "profiler/session/profilersystem.h"

#include <QCoreApplication>
#include <QSignalTransition>

#include <cstdio>

namespace {

// A function-local static is built on first use, so the hook can be installed or read at any point
// of start-up. Until one is installed it is empty, and messages go to qWarning().
LUMWorkflow::MessageHook &installedMessageHook()
{
    static LUMWorkflow::MessageHook hook;
    return hook;
}

// Below this mean of samples per process a profile is likely inaccurate.
constexpr int FewSamplesThreshold = 100;

} // namespace

const QString LUMWorkflow::kProfileExtension = QStringLiteral("lum");

void LUMWorkflow::setMessageHook(MessageHook hook)
{
    // Passing an empty function removes the hook and brings the qWarning() fallback back.
    installedMessageHook() = std::move(hook);
}

const LUMWorkflow::MessageHook &LUMWorkflow::messageHook()
{
    return installedMessageHook();
}

LUMWorkflow::LUMWorkflow(IOSummary &ioSummary, LUMWorkflow::Phase initialPhase)
    : mIOSummary(ioSummary)
{
    // The states are children of the machine, which deletes them; no pointer to them needs to be
    // released here.
    auto *config = new QState(&mStateMachine);
    auto *startup = new QState(&mStateMachine);
    auto *run = new QState(&mStateMachine);
    auto *gather = new QState(&mStateMachine);
    auto *finish = new QState(&mStateMachine);
    auto *shutdown = new QState(&mStateMachine);
    auto *explore = new QState(&mStateMachine);
    config->setObjectName(QStringLiteral("config"));
    startup->setObjectName(QStringLiteral("startup"));
    run->setObjectName(QStringLiteral("run"));
    gather->setObjectName(QStringLiteral("gather"));
    finish->setObjectName(QStringLiteral("finish"));
    shutdown->setObjectName(QStringLiteral("shutdown"));
    explore->setObjectName(QStringLiteral("explore"));
    // A state missing from this map would be reported by getCurrentPhase() as ConfigPhase, so a
    // new state needs an entry here as well as its transitions.
    mStatePhases = {{config, ConfigPhase},     {startup, StartupPhase},   {run, RunPhase},
                    {gather, GatherPhase},     {finish, FinishPhase},     {shutdown, ShutdownPhase},
                    {explore, ExplorePhase}};

    // Loading a saved profile goes straight to explore and skips the phases of a run.
    config->addTransition(this, &LUMWorkflow::profileLoaded, explore);
    config->addTransition(this, &LUMWorkflow::beginStartup, startup);
    startup->addTransition(this, &LUMWorkflow::readyToRun, run);
    startup->addTransition(this, &LUMWorkflow::resetAfterSessionTermination, config);
    startup->addTransition(this, &LUMWorkflow::startupAborted, config);
    // The run state does not listen for resetAfterSessionTermination. A session that ends during
    // the run leaves through the profilingAborted() of sessionTerminating(), and the later reset
    // then takes shutdown to explore.
    run->addTransition(this, &LUMWorkflow::profilingFinished, gather);
    QSignalTransition *runAborted = run->addTransition(this, &LUMWorkflow::profilingAborted, shutdown);
    // A job that ends while its samples are gathered never completes the
    // gathering: the run goes on without its profile instead of waiting.
    QSignalTransition *gatherAborted
        = gather->addTransition(this, &LUMWorkflow::profilingAborted, shutdown);
    QSignalTransition *gatherReset
        = gather->addTransition(this, &LUMWorkflow::resetAfterSessionTermination, explore);
    gather->addTransition(this, &LUMWorkflow::gatherComplete, finish);
    // Three signals lead from finish to shutdown, where a live session is killed. The two below go
    // directly to explore, because the session is already gone.
    finish->addTransition(this, &LUMWorkflow::finishComplete, shutdown);
    finish->addTransition(this, &LUMWorkflow::finishAborted, shutdown);
    finish->addTransition(this, &LUMWorkflow::allProcessesFinished, shutdown);
    finish->addTransition(this, &LUMWorkflow::shutdownComplete, explore);
    finish->addTransition(this, &LUMWorkflow::resetAfterSessionTermination, explore);
    shutdown->addTransition(this, &LUMWorkflow::shutdownComplete, explore);
    shutdown->addTransition(this, &LUMWorkflow::resetAfterSessionTermination, explore);
    explore->addTransition(this, &LUMWorkflow::exploreComplete, config);

    // triggered is emitted before the target state is entered, so exploreEntered() already sees
    // the flag. Leaving finish early is not counted as a failed run.
    for (QSignalTransition *abort : {runAborted, gatherAborted, gatherReset})
        connect(abort, &QAbstractTransition::triggered, this, [this] { mRunFailed = true; });
    // Aborting from the run state is not in this list: checkRunResults() sets the exit code
    // itself, and exploreEntered() sets it for a failed run that left no profile.
    for (QSignalTransition *abort : {gatherAborted, gatherReset})
        connect(abort, &QAbstractTransition::triggered, this, &LUMWorkflow::setExitCodeIfOffline);

    connect(config, &QState::entered, this, &LUMWorkflow::configEntered);
    connect(startup, &QState::entered, this, &LUMWorkflow::startupEntered);
    connect(run, &QState::entered, this, &LUMWorkflow::runEntered);
    connect(gather, &QState::entered, this, &LUMWorkflow::gatherEntered);
    connect(finish, &QState::entered, this, &LUMWorkflow::finishEntered);
    connect(shutdown, &QState::entered, this, &LUMWorkflow::shutdownEntered);
    connect(explore, &QState::entered, this, &LUMWorkflow::exploreEntered);

    // Any other initial phase leaves the machine unstarted, and getCurrentPhase() then answers
    // ConfigPhase.
    if (initialPhase == ConfigPhase)
        mStateMachine.setInitialState(config);
    else if (initialPhase == ExplorePhase)
        mStateMachine.setInitialState(explore);
    else
        return;
    // start() takes effect once the event loop runs, so whoever creates the workflow can still
    // connect to its signals before the first state is entered.
    mStateMachine.start();
}

LUMWorkflow::~LUMWorkflow()
{
    mStateMachine.stop();
    mLoad.reset();
    mBaselineProfile.reset();
    mCurrentProfile.reset();
    // The immediate form is used here, not the deferred one: the driver holds this object as its
    // IO summary provider and must not outlive it.
    dropProfilerSystem();
}

LUMWorkflow::Phase LUMWorkflow::getCurrentPhase() const
{
    if (!mStateMachine.isRunning())
        return ConfigPhase;
    // The states are not nested, so the configuration holds a single state and the first element
    // is the current one.
    const QSet<QAbstractState *> states = mStateMachine.configuration();
    if (states.isEmpty())
        return ConfigPhase;
    return mStatePhases.value(*states.begin(), ConfigPhase);
}

// ---- Session events and requests ----

void LUMWorkflow::runAndProfile()
{
    // Only the config state has a transition for this signal; in any other phase the machine
    // ignores it.
    emit beginStartup();
}

void LUMWorkflow::endExplorePhase()
{
    // Work still reading the profiles on workers (trees, reports) is
    // cancelled and has taken its result before the profiles go.
    for (ProfilerData *profile : {mCurrentProfile.get(), mBaselineProfile.get()}) {
        // Either pointer may be null, for example when no baseline was loaded.
        if (profile)
            profile->finishWork();
    }
    // The explore signals handed out raw pointers to these profiles. Receivers must have let go of
    // them by now, as they dangle from here on.
    mCurrentProfile.reset();
    mBaselineProfile.reset();
    emit exploreComplete();
}

void LUMWorkflow::sessionInitiated()
{
    mSessionActive = true;
}

void LUMWorkflow::sessionTerminating()
{
    emit profilingAborted();
    mSessionActive = false;
}

void LUMWorkflow::sessionTerminated()
{
    emit resetAfterSessionTermination();
}

void LUMWorkflow::stop()
{
    // The flag is set even without a driver. finishEntered() reads it later and ends the job
    // instead of letting the program run to its end.
    mStopRequested = true;
    if (mProfilerSystem)
        mProfilerSystem->stop();
}

// ---- The start of a run ----

void LUMWorkflow::setMetricDefinitions(const MetricDefinitions &definitions)
{
    // The definitions are kept because the driver is built later, in
    // constructAndRunProfilerSystem(), and takes them from this member.
    mMetricDefinitions = definitions;
    // The failure has been shown and has sent the machine back to
    // configuration: the run must not go on as if it had started.
    if (!applyConfigurableCpuMetrics())
        return;
    bool ok = true;
    // The answer comes back through the pointer, so receivers must be connected directly: a queued
    // slot would run after ok has been read and has gone out of scope. With no receiver, ok stays
    // true and the startup goes on.
    emit loadAndCheckReportDefinitions(mMetricDefinitions, &ok);
    if (ok) {
        emit enteredStartupPhase();
        return;
    }
    setExitCodeIfOffline();
    emit startupAborted();
}

void LUMWorkflow::constructAndRunProfilerSystem(VSystem2 *session,
                                                ProfilerData::SamplerType samplerType,
                                                ProfilerData::WrapperType wrapperType,
                                                bool staticLinked)
{
    const KIVConfig *config = KIVConfig::getInstance();
    const LUMConfig *profiler = config ? config->getLUMConfig() : nullptr;
    // A session and the profiler's settings are preconditions. Without either, no driver is built
    // and readyToRun() is not emitted.
    if (!session || !profiler)
        return;

    // Stays at its default when there is no portal or the portal has no valid answer; the run goes
    // ahead and the driver gets the default's host name.
    SystemInfo systemInfo;
    if (Portal *portal = Portal::getInstance(); portal && portal->utils()) {
        const Maybe<SystemInfo> answer = portal->utils()->getSystemInfo();
        if (answer.isValid())
            systemInfo = answer.value();
    }
    const bool mpiJob = !session->getMPIVersionInfo().is(MPIVersionInfo::NO_MPI_NAME);

    ProfilerSystem::Flags flags;
    if (staticLinked)
        flags |= ProfilerSystem::StaticLinked;
    if (mpiJob)
        flags |= ProfilerSystem::MpiJob;
    CompactSet<int> selectedRanks;
    selectedRanks.fromString(profiler->getSelectedRanks());

    // A driver of an earlier run may be delivering a signal right now.
    dropProfilerSystemLater();
    mProfilerSystem = std::make_unique<ProfilerSystem>(
        session->getTarget(), session->getTargetLastModified(), session->getUserVisibleProcs(),
        session->getEntireJobNodeCount(), flags, samplerType, wrapperType, mMetricDefinitions,
        profiler->getDelayStartSamplingSeconds(), profiler->getStopSamplingSeconds(),
        profiler->isCudaPcSamplingEnabled(), profiler->isCudaMemcpyAnalysisEnabled(),
        profiler->isSPEEnabled(), profiler->getSPEFilter(), selectedRanks,
        profiler->captureEnvironmentVariables(false), systemInfo.hostname(),
        profiler->mpiCommMatrixType());
    ProfilerSystem *system = mProfilerSystem.get();
    system->setPrintUnwindErrors(mPrintUnwindErrors);
    system->setIOSummaryProvider(this, "provideIOSummary");

    // Connected before joinSession(), so that a command the driver sends from that call onwards
    // reaches the session.
    connect(system, &ProfilerSystem::sendCommand, session,
            qOverload<Command &>(&VSystem2::sendCommand));
    system->joinSession(session);
    connect(system, &ProfilerSystem::reportException, this, &LUMWorkflow::reportException);
    connect(system, &ProfilerSystem::analysisProgressChanged, this,
            &LUMWorkflow::maybePrintAnalysisStarted);
    connect(system, &ProfilerSystem::finishAborted, this, &LUMWorkflow::finishAborted);
    // Has to come last. The transition it fires enters the run state, and runEntered() uses the
    // driver that was built and connected above.
    emit readyToRun();
}

// Decides what a finished run is worth. Samples together with a duration lead on to gathering,
// with the driver kept for it. Otherwise the user gets an explanation: too short a run if there
// are samples but no duration, an early stop, or a program that ended before sampling began.
void LUMWorkflow::checkRunResults()
{
    if (!mProfilerSystem)
        return;
    const ProfilerSystem &system = *mProfilerSystem;
    if (system.hasSamples() && system.hasDuration()) {
        emit profilingFinished();
        return;
    }
    const QString name = shortName();
    if (system.hasSamples()) {
        showCritical(QStringLiteral("Your program executed too quickly to be sampled, returning "
                                    "within millseconds of starting. %1 is best used on programs "
                                    "that run for a minimum of a few seconds.")
                         .arg(name));
    } else {
        QString text;
        if (system.stoppedEarly()) {
            text = QStringLiteral("You stopped your program before any samples were taken.");
        } else {
            text = QStringLiteral("Your program terminated before any samples were taken. ");
            // A start delay is the likelier cause when one was set: with an offset of 30 the text
            // suggests reducing it "down from 30s".
            if (system.startOffset() > 0)
                text += QStringLiteral(
                            "You may need to reduce the sampler start delay down from %1s. "
                            "\n\nIt is also possible that your program may have crashed, the "
                            "Tavrel Strix sampler may have failed to load, or %2 may have been "
                            "prevented from reading the sampler's output.")
                            .arg(system.startOffset())
                            .arg(name);
            else
                text += QStringLiteral(
                            "Your program may be returning too quickly to be sampled, it may "
                            "have crashed, the Tavrel Strix sampler may have failed to load or "
                            "%1 may have been prevented from reading the sampler's output.")
                            .arg(name);
        }
        showCritical(text);
    }
    // This runs inside the driver's own signal.
    dropProfilerSystemLater();
    setExitCodeIfOffline();
    emit profilingAborted();
}

void LUMWorkflow::dropProfilerSystem()
{
    if (!mProfilerSystem)
        return;
    // Held in a local on purpose: it is destroyed at the end of the function, after the driver, so
    // a driver that still refers to the profile while being destroyed finds it alive.
    const std::unique_ptr<ProfilerData> notHandedOver = mProfilerSystem->takeProfileNotHandedOver();
    mProfilerSystem.reset();
}

void LUMWorkflow::dropProfilerSystemLater()
{
    if (!mProfilerSystem)
        return;
    const std::unique_ptr<ProfilerData> notHandedOver = mProfilerSystem->takeProfileNotHandedOver();
    // release() gives up ownership without deleting. The driver may be further up the call stack,
    // so it is cut off from this object and deleted once control is back in the event loop.
    ProfilerSystem *system = mProfilerSystem.release();
    system->disconnect(this);
    system->deleteLater();
}

// ---- Entry actions ----

void LUMWorkflow::configEntered()
{
    emit requestConfiguration();
}

void LUMWorkflow::startupEntered()
{
    mDebugFileSet.clear();
    // A stop belongs to the run it was pressed in.
    mStopRequested = false;
    // exploreEntered() clears this flag only when there is no profile, so a new run must not
    // inherit it.
    mRunFailed = false;
}

void LUMWorkflow::runEntered()
{
    // The pointer may be null, as the check below shows; receivers have to cope with that.
    emit requestRunDisplay(mProfilerSystem.get());
    if (!mProfilerSystem) {
        emit enteredRunPhase();
        return;
    }
    // Queued, so the driver starts after this entry action has finished. By then the connection to
    // checkRunResults() below exists, and even a run that completes at once is noticed.
    QMetaObject::invokeMethod(mProfilerSystem.get(), &ProfilerSystem::start, Qt::QueuedConnection);
    emit enteredRunPhase();
    connect(mProfilerSystem.get(), &ProfilerSystem::profilingComplete, this,
            &LUMWorkflow::checkRunResults, Qt::UniqueConnection);
}

void LUMWorkflow::gatherEntered()
{
    emit enteredGatherPhase();
    if (!mProfilerSystem)
        return;
    ProfilerSystem *system = mProfilerSystem.get();
    // The connections come before gatherSamples(), which could otherwise deliver its result
    // unheard. Qt::UniqueConnection keeps a second entry with the same driver from running the
    // slots twice.
    connect(system, &ProfilerSystem::dataReady, this, &LUMWorkflow::saveGatheredData,
            Qt::UniqueConnection);
    connect(system, &ProfilerSystem::gatherOptimisationModelsStarted, this,
            &LUMWorkflow::printLoadingCompilerRemarks, Qt::UniqueConnection);
    print(QStringLiteral("%1 gathering samples...\n").arg(shortName()));
    system->gatherSamples();
}

// Takes one of three ways. With no session left there is nothing to end, and the machine moves to
// explore. Normally the driver lets the program run on, and the state is left by a later signal.
// After a stop, with DONT_FINISH_JOB set, or without a driver, it moves to shutdown at once.
void LUMWorkflow::finishEntered()
{
    if (!mSessionActive) {
        emit shutdownComplete();
        return;
    }
    if (!mStopRequested && !suiteEnvFlag("DONT_FINISH_JOB") && mProfilerSystem) {
        mProfilerSystem->finish();
        return;
    }
    emit finishComplete();
}

void LUMWorkflow::shutdownEntered()
{
    if (mProfilerSystem)
        mProfilerSystem->stopFinishTimer();
    if (mSessionActive) {
        // The argument is true when there is no profile. The machine then waits in shutdown until
        // shutdownComplete() or the session's termination arrives.
        emit killSession(!mCurrentProfile);
        return;
    }
    emit shutdownComplete();
}

void LUMWorkflow::exploreEntered()
{
    // Entered from the machine's queue, never inside the driver's signals;
    // a profile it still holds was never completed and goes with it.
    dropProfilerSystem();
    if (!mCurrentProfile) {
        // Copied and cleared before the signal, so that code run by the signal does not find the
        // failure of a run that is already over.
        const bool failed = mRunFailed;
        mRunFailed = false;
        emit exploreComplete();
        // Nobody is there to start another run.
        if (failed && !isInteractive()) {
            setExitCodeIfOffline();
            // Queued because quit() has no effect before the event loop runs, and so that the
            // machine can finish this step first.
            QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit,
                                      Qt::QueuedConnection);
        }
        return;
    }
    showFewSamplesWarning();
    if (!isInteractive()) {
        emit enteredExplorePhase();
        // The baseline may be null. Both profiles stay owned by the workflow; the receivers only
        // borrow them.
        emit requestOfflineExploration(mCurrentProfile.get(), mBaselineProfile.get());
        emit exploreComplete();
        // After the offline work that the signals above started directly.
        QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit,
                                  Qt::QueuedConnection);
        return;
    }
    if (mIsLoadingProfileFileCancelled) {
        emit exploreAborted();
        emit exploreComplete();
        return;
    }
    // No exploreComplete() here: the machine rests in explore until endExplorePhase() is called.
    emit requestExplorationGUI(mCurrentProfile.get(), mBaselineProfile.get());
}

// ---- Messages ----

void LUMWorkflow::showFewSamplesWarning() const
{
    const ProfilerData &profile = *mCurrentProfile;
    const QString samplesId = QString::fromLatin1(METRIC_NUM_SAMPLES);
    const QString intervalId = QStringLiteral("interval_measured");
    // A profile without these has nothing to warn about.
    if (!profile.hasDefinedMetric(samplesId) || !profile.hasDefinedMetric(intervalId))
        return;
    const ScalarMetric &samples = profile.metric(samplesId);
    // Written as a negated "less than" so that a mean that is not a number also returns without a
    // warning. A mean of 99.5 warns, 100 does not.
    if (!(samples.mean().to_double() < FewSamplesThreshold))
        return;
    // The division turns the stored interval into milliseconds: 20000000 / 1000000.0 is shown as
    // "20 ms".
    const QString interval
        = SampleValue(profile.metric(intervalId).mean().to_double() / 1000000.0).toStringDp(0)
        + QStringLiteral(" ms");
    const QString organisation = QString::fromLatin1(Branding::OrganizationName);
    const QString threshold = QString::number(FewSamplesThreshold);

    Message message;
    message.kind = Message::FewSamples;
    message.title = friendlyName();
    // With a single process, minimum, maximum and mean say the same, so one number is enough;
    // otherwise the spread over the processes is given.
    if (profile.numTargetProcs() == 1) {
        message.text = QStringLiteral("Only %1 samples have been taken for this program run.")
                           .arg(samples.max().toFullString());
        message.details = QStringLiteral("%1 samples were gathered with a mean sampling interval "
                                         "of %2.\n\n%4 recommends that 1000 samples be gathered, "
                                         "although this message will only display when there "
                                         "are less than %3 samples.")
                              .arg(samples.max().toFullString(), interval, threshold,
                                   organisation);
    } else {
        message.text
            = QStringLiteral("Only ~%1 samples per process have been taken for this program run.")
                  .arg(SampleValue::round(samples.mean()).toFullString());
        message.details
            = QStringLiteral(
                  "Across %1 processes, each process gathered between %2 and %3 samples; on "
                  "average %4 samples per process with a mean sampling interval of %5.\n\n%7 "
                  "recommends that 1000 samples per process are gathered, although this message "
                  "will only display when there are less than %6 samples. ")
                  .arg(QString::number(profile.numTargetProcs()), samples.min().toFullString(),
                       samples.max().toFullString(),
                       SampleValue(samples.mean().to_double()).toStringDp(1), interval, threshold,
                       organisation);
    }
    message.informativeText = QStringLiteral(
        "Profiler results with so few samples are likely to be inaccurate. Either allow your "
        "program to run for longer or decrease the sampling interval with the "
        "STRIX_SAMPLER_INTERVAL environment variable (in ms)");
    if (messageHook())
        messageHook()(message);
    else
        qWarning("%s", qPrintable(message.text));
}

void LUMWorkflow::showCritical(const QString &text, const QString &details) const
{
    Message message;
    message.kind = Message::Critical;
    message.title = friendlyName();
    message.text = text;
    message.details = details;
    // The fallback prints the text alone, without title or details. The "%s" format keeps a
    // percent sign in the text from being read as a conversion.
    if (messageHook())
        messageHook()(message);
    else
        qWarning("%s", qPrintable(text));
}

// ---- The run's surroundings ----

bool LUMWorkflow::isInteractive()
{
    // With no command line parsed, a user is assumed, so messages do not change the exit code and
    // nothing quits by itself.
    return !ArgParser::commandLine || ArgParser::commandLine->isInteractive();
}

void LUMWorkflow::setExitCodeIfOffline()
{
    if (!isInteractive())
        QShutdownGroup::globalInstance()->setExitCode(1);
}

QString LUMWorkflow::shortName()
{
    const ZorvaneTool *tool = ZorvaneTool::currentTool();
    // The fixed name covers code that runs without a current tool, where the pointer is null.
    return tool ? tool->getShortFriendlyName() : QStringLiteral("LUM");
}

QString LUMWorkflow::friendlyName()
{
    const ZorvaneTool *tool = ZorvaneTool::currentTool();
    return tool ? tool->getFriendlyName() : QStringLiteral("Tavrel LUM");
}

bool LUMWorkflow::isPrintingToOutput() const
{
    // Silence is tested first and wins over debug mode. Otherwise progress lines appear in runs
    // without a user, or in any run in debug mode.
    const KIVConfig *config = KIVConfig::getInstance();
    if (config && config->silent)
        return false;
    return !isInteractive() || Singleton<ZorvaneGlobals>::instance()->isDebugMode();
}

void LUMWorkflow::print(const QString &text) const
{
    if (!isPrintingToOutput())
        return;
    const QByteArray bytes = text.toLocal8Bit();
    // Written by length in the local encoding and flushed at once, so a progress line that does
    // not end the output is visible while the work goes on.
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

void LUMWorkflow::maybePrintAnalysisStarted()
{
    // The driver's progress signal can arrive many times; the flag lets the first one print the
    // line and drops the rest.
    if (mAnalysisStartedPrinted)
        return;
    mAnalysisStartedPrinted = true;
    print(QStringLiteral("\n%1 analysing program...\n").arg(shortName()));
}

void LUMWorkflow::printLoadingCompilerRemarks()
{
    print(QStringLiteral("%1 loading compiler remarks...\n").arg(shortName()));
}
