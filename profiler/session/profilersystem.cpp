// The sampler driver's start, run and hand-over: the play command with the
// run's settings, the progress and play answers, the continue-job time-out,
// the profile made from the merged play answer, the routing of the "lum"
// answers, the data-ready sequence and the finish of the job.
#include "profiler/session/profilersystem.h"

#include "common/config/kivconfig.h"
#include "common/config/lumconfig.h"
#include "common/protocol/command.h"
#include "common/protocol/exception.h"
#include "common/startup/branding.h"
#include "common/startup/zorvanetool.h"
#include "common/utils/suiteenv.h"
#include "debugger/logbook/iosummary.h"
#include "debugger/session/action.h"
#include "debugger/session/vprocess.h"
#include "debugger/session/vsystem2.h"
#include "profiler/affinity/threadaffinityresponse.h"
#include "profiler/metrics/targetprocessor.h"
#include "profiler/responses/endofrunresponses.h"
#include "profiler/responses/histogramblockresponse.h"
#include "profiler/responses/lumresponsenames.h"
#include "profiler/responses/positionmetrictableblockresponse.h"
#include "profiler/responses/profilerplayresponse.h"
#include "profiler/responses/profilerprogressresponse.h"
#include "profiler/responses/sampleblockresponse.h"
#include "profiler/responses/sendmetricerrorsresponse.h"
#include "profiler/responses/sendmetricscollectedattheendresponse.h"
#include "profiler/responses/sendmpicommmatrixresponse.h"
#include "profiler/samples/managedsamplelist.h"
#include "profiler/session/makeprofilercommand.h"
#include "profiler/session/samplersettings.h"

#include <QMetaObject>
#include <QVariant>

#include <algorithm>
#include <utility>

namespace {

const QString CmdLumPlay = QStringLiteral("lum_play");
const QString CmdLumStop = QStringLiteral("lum_stop");

// The continue-job time-outs a setting may lengthen but never shorten.
constexpr int MinExitTimeoutMs = 10000;
constexpr int MinUnsetTimeoutMs = 30000;
// Five minutes. Unlike the two minimums above, this is only a default: finish() takes a shorter
// setting as it stands, and zero or less starts no timer.
constexpr int DefaultFinishTimeoutMs = 300000;
// More footprint attributes than this are more than a profile can tell apart.
constexpr int MaxFootprintAttributes = 50;

QString yesNo(bool on)
{
    return on ? QStringLiteral("yes") : QStringLiteral("no");
}

// One hook serves the whole process, so replacing it changes where the notices of each
// ProfilerSystem go. It is built on first use, which lets it be set before any object of this
// class exists.
ProfilerSystem::NoticeHook &noticeHook()
{
    static ProfilerSystem::NoticeHook hook;
    return hook;
}

} // namespace

// Only stores the run's settings and prepares the timers; nothing is sent until start().
// mNumSamples begins as the configured sample count and is cut down to what was really recorded
// once the play answer is in. The matrix type may still be Auto here, and start() resolves it.
ProfilerSystem::ProfilerSystem(const QString &target, const QDateTime &targetLastModified,
                               int numTargetProcs, int numNodes, QFlags<ProfilerSystem::Flag> flags,
                               ProfilerData::SamplerType samplerType,
                               ProfilerData::WrapperType wrapperType,
                               MetricDefinitions &metricDefinitions, unsigned startOffset,
                               unsigned stopOffset, bool enableCudaPcSampling,
                               bool enableCudaMemcpyAnalysis, bool enableSpe,
                               const QString &speFilter, CompactSet<int> selectedRanks,
                               bool captureEnvironmentVariables, const QString &launchHost,
                               MpiCommMatrixType mpiCommMatrixType)
    : mNumSamples(samplerSampleCount(UnreadableSampleCount::Warned))
    , mTarget(target)
    , mTargetLastModified(targetLastModified)
    , mNumTargetProcs(numTargetProcs)
    , mNumNodes(numNodes)
    , mSamplerType(samplerType)
    , mWrapperType(wrapperType)
    , mStaticLinked(flags.testFlag(StaticLinked))
    , mMpiJob(flags.testFlag(MpiJob))
    , mEnableHistograms(samplerHistogramsEnabled())
    , mLaunchHost(launchHost)
    , mMetricDefinitions(metricDefinitions)
    , mStartOffset(startOffset)
    , mStopOffset(stopOffset)
    , mEnableCudaPcSampling(enableCudaPcSampling)
    , mEnableCudaMemcpyAnalysis(enableCudaMemcpyAnalysis)
    , mEnableSpe(enableSpe)
    , mSpeFilter(speFilter)
    , mSelectedRanks(std::move(selectedRanks))
    , mCaptureEnvironmentVariables(captureEnvironmentVariables)
    , mMpiCommMatrixType(mpiCommMatrixType)
{
    // Children by name, so that the run's time-outs can be looked at.
    mContinueJobTimer.setParent(this);
    mContinueJobTimer.setObjectName(QStringLiteral("ProfilerSystem::mContinueJobTimer"));
    mFinishTimer.setParent(this);
    mFinishTimer.setObjectName(QStringLiteral("ProfilerSystem::mFinishTimer"));
    // A time-out can be lengthened by a setting, never shortened: a coarse
    // timer may fire up to 5% early.
    mContinueJobTimer.setTimerType(Qt::PreciseTimer);
    mFinishTimer.setTimerType(Qt::PreciseTimer);
    mContinueJobTimer.setSingleShot(true);
    connect(&mContinueJobTimer, &QTimer::timeout, this, &ProfilerSystem::continueJob);
    // Connected once here, so that a second finish does not abort twice.
    mFinishTimer.setSingleShot(true);
    connect(&mFinishTimer, &QTimer::timeout, this, &ProfilerSystem::abortFinish);
}

ProfilerSystem::~ProfilerSystem()
{
    // The play action is cancelled when this object's base goes; the session
    // may complete it on the spot, and nothing of that may come back here.
    for (Action *action : findChildren<Action *>(QString(), Qt::FindDirectChildrenOnly))
        action->disconnect(this);
    // The base's destructor leaves only the current session's table; the
    // session joined may no longer be the current one.
    if (mSession)
        mSession->unregisterResponseListener(this);
    // Until the samples are complete the profile belongs to this object and goes with it. From
    // then on it belongs to the receiver of dataReady, or to the caller of
    // takeProfileNotHandedOver(), and deleting it here could free a profile still in use.
    if (!mSamplesComplete)
        delete mData;
    mData = nullptr;
}

// Leaves the session joined before, if it is another one, so that answers of two sessions never
// mix in the counters. Null only leaves; session() then falls back to the current session.
void ProfilerSystem::joinSession(VSystem2 *session)
{
    if (mSession && mSession != session)
        mSession->unregisterResponseListener(this);
    mSession = session;
    if (session)
        session->registerResponseListener(this);
}

// The two belong together: the play answer asks for a summary only when both are set, so null for
// either turns the request off. The method is called by name and must be invokable, take no
// arguments and return a const IOSummary pointer.
void ProfilerSystem::setIOSummaryProvider(QObject *provider, const char *method)
{
    mIOSummaryProvider = provider;
    mIOSummaryMethod = method;
}

// Null while the samples are still coming in, although mData may already exist, so that callers do
// not read a half-filled profile. Also null after the profile was taken.
ProfilerData *ProfilerSystem::data() const
{
    return mSamplesComplete ? mData : nullptr;
}

// Moves a finished profile out when dataReady has not been emitted for it. The caller gets null if
// the samples are incomplete, the profile was already handed over or none is held. Clearing mData
// also makes a later maybeEmitDataReady() return at once, so the profile cannot get a second
// owner.
std::unique_ptr<ProfilerData> ProfilerSystem::takeProfileNotHandedOver()
{
    if (!mSamplesComplete || mDataHandedOver || !mData)
        return nullptr;
    // The compiler-remarks pass may still be under way: its models report
    // to this object no more.
    disconnect(mData, nullptr, this, nullptr);
    return std::unique_ptr<ProfilerData>(std::exchange(mData, nullptr));
}

QString ProfilerSystem::getResponseNamespace() const
{
    return LUM_NAMESPACE;
}

// An empty hook brings back the output through qWarning and qInfo.
void ProfilerSystem::setNoticeHook(NoticeHook hook)
{
    noticeHook() = std::move(hook);
}

// A hook replaces the log output rather than adding to it: once it has been called, nothing goes
// to qWarning or qInfo.
void ProfilerSystem::notify(Notice notice, const QString &text)
{
    if (const NoticeHook &hook = noticeHook()) {
        hook(notice, text);
        return;
    }
    if (notice == Notice::Warning)
        qWarning("%s", qPrintable(text));
    else
        qInfo("%s", qPrintable(text));
}

VSystem2 *ProfilerSystem::session() const
{
    return mSession ? mSession.data() : VSystem2::getVSystem2();
}

void ProfilerSystem::writeToLog(const QString &message)
{
    if (VSystem2 *system = session())
        system->writeToLog(message);
}

// The exception is allocated for the receiver; nothing here keeps the pointer or frees it.
void ProfilerSystem::report(const QString &message, int code)
{
    emit reportException(new Exception(code, message));
}

void ProfilerSystem::sendCommandToAllProcesses(Command &cmd)
{
    emit sendCommand(cmd);
}

// Sends the plug-in's start and then the play command, whose answers drive the rest of the run:
// processIntermediatePlayResponse() for each part, processCompletePlayResponse() for the merged
// whole. A second call is warned about but still carried out; its play answer is ignored if the
// samples are complete by then.
void ProfilerSystem::start()
{
    if (mStarted)
        qWarning("Attempt to start profiling with ProfilerSystem multiple times");
    mStarted = true;

    // Has to go out before the play command, which the plug-in answers. It has no action, so
    // nothing here waits for a reply.
    Command initPlugin = makeProfilerCommand(CMD_INIT_PLUGIN, nullptr);
    emit sendCommand(initPlugin);

    auto *action = new Action(this);
    action->setTemplateResponse(new ProfilerPlayResponse);
    // QObject emits destroyed before it deletes its children, so the action is still alive when it
    // is told to cancel.
    connect(this, &QObject::destroyed, action, &Action::cancel);
    connect(action, &Action::newResponse, this, &ProfilerSystem::processIntermediatePlayResponse);
    connect(action, &Action::completeMergedResponse, this,
            &ProfilerSystem::processCompletePlayResponse);

    Command play = makeProfilerCommand(CmdLumPlay, action);
    play.setResponseExpected(true);
    play.addParameter(QStringLiteral("numSamples"), 2 * mNumSamples);
    // A wrapper type other than these three sends no wrapperType parameter at all, rather than an
    // empty one. The sampler type below is treated the same way.
    switch (int(mWrapperType)) {
    case ProfilerData::PrecompiledWrapper:
        play.addParameter(QStringLiteral("wrapperType"), QStringLiteral("PrecompiledWrapper"));
        break;
    case ProfilerData::SharedWrapper:
        play.addParameter(QStringLiteral("wrapperType"), QStringLiteral("SharedWrapper"));
        break;
    case ProfilerData::StaticWrapper:
        play.addParameter(QStringLiteral("wrapperType"), QStringLiteral("StaticWrapper"));
        break;
    default:
        break;
    }
    switch (int(mSamplerType)) {
    case ProfilerData::SharedSampler:
        play.addParameter(QStringLiteral("samplerType"), QStringLiteral("SharedSampler"));
        break;
    case ProfilerData::StaticSampler:
        play.addParameter(QStringLiteral("samplerType"), QStringLiteral("StaticSampler"));
        break;
    default:
        break;
    }
    play.addParameter(QStringLiteral("staticLinked"), yesNo(mStaticLinked));
    play.addParameter(QStringLiteral("metricDefinitions"), mMetricDefinitions.toQVariantMap());
    play.addParameter(QStringLiteral("startOffset"), mStartOffset);
    play.addParameter(QStringLiteral("stopOffset"), mStopOffset);
    play.addParameter(QStringLiteral("enableLineMetrics"),
                      yesNo(!suiteEnvFlag("DISABLE_LINE_METRICS")));
    // Taken once and kept, since the profile is later built with the same start time. The command
    // carries it in whole seconds; the member keeps the milliseconds.
    mTimestamp = QDateTime::currentDateTime();
    play.addParameter(QStringLiteral("timestamp"), qlonglong(mTimestamp.toSecsSinceEpoch()));
    play.addParameter(QStringLiteral("selectedRanks"), mSelectedRanks.toString());
    play.addParameter(QStringLiteral("cudaEnabled"), yesNo(true));
    play.addParameter(QStringLiteral("rocmEnabled"), yesNo(true));
    play.addParameter(QStringLiteral("enableCudaPcSampling"), yesNo(mEnableCudaPcSampling));
    play.addParameter(QStringLiteral("enableCudaMemcpyAnalysis"), yesNo(mEnableCudaMemcpyAnalysis));
    play.addParameter(QStringLiteral("enableSPE"), yesNo(mEnableSpe));
    play.addParameter(QStringLiteral("speFilter"), mSpeFilter);
    play.addParameter(QStringLiteral("printUnwindErrors"), yesNo(mPrintUnwindErrors));
    play.addParameter(QStringLiteral("threadAffinityEnabled"),
                      yesNo(!suiteEnvFlag("SAMPLER_DISABLE_THREAD_AFFINITY")));

    // A matrix of N x N cells must stay countable; an automatic choice gives
    // way quietly, one the user made says so.
    const qint64 numRanks = VProcess::getAllRanks().totalSize();
    // The limits are inclusive: with a limit of 100, a job of 100 ranks keeps its matrix and one
    // of 101 loses it. Auto is measured against its own limit only. The result overwrites the
    // member, so from here on it holds what was really asked of the sampler and no longer Auto.
    if (mMpiCommMatrixType == MpiCommMatrixType(MpiCommMatrixType::Auto)) {
        if (suiteEnvInt("MPI_MATRIX_MAX_AUTO_RANKS", MPI_MATRIX_MAX_AUTO_RANKS) < numRanks)
            mMpiCommMatrixType = MpiCommMatrixType();
        else
            mMpiCommMatrixType = MpiCommMatrixType(
                MpiCommMatrixType::Calls | MpiCommMatrixType::Bytes | MpiCommMatrixType::Time);
    } else if (suiteEnvInt("MPI_MATRIX_MAX_RANKS", MPI_MATRIX_MAX_RANKS) < numRanks) {
        mMpiCommMatrixType = MpiCommMatrixType();
        notify(Notice::Warning,
               QStringLiteral("MPI Comm Matrix collection disabled due to large rank count."));
    }
    play.addParameter(QStringLiteral("mpiCommMatrixType"), mMpiCommMatrixType.toString());

    if (VSystem2 *system = session())
        system->setIgnoreFinishedProcessesOnCriticalError(true);
    // Ranks are marked running before the command goes out. Answers mark their ranks as stopped,
    // and doing this after the emit could overwrite an answer that was handled during it.
    VProcess::setRunning(VProcess::getAllRanks(), true);
    emit sendCommand(play);
    emit profilingStarted();
}

// Asks the sampler to stop and returns without waiting; the profile still comes through the play
// answer. The flag is set here so that the profile is marked as stopped early even if that answer
// does not report an interruption.
void ProfilerSystem::stop()
{
    mStoppedEarly = true;
    Command command = makeProfilerCommand(CmdLumStop, nullptr);
    emit sendCommand(command);
}

// The answers carry increments, not totals, so they are summed over the run. With 4 processes and
// 3 stopped, 1 is reported as still running. The answer that brings the count to 4 reports 0,
// announces the stop and then the analysis progress. Later answers with no newly stopped processes
// report analysis progress only, so the stop is not announced again. A progress sum of 200 over 4
// processes gives a mean of 50.
void ProfilerSystem::processResponse(ProfilerProgressResponse &response)
{
    mNumStopped += response.numStopped();
    mNumAnalysing += response.numAnalysing();
    mNumFinished += response.numFinished();
    mProgressTotal += int(quint32(quint64(response.progress())));
    if (mNumStopped != mNumTargetProcs) {
        emit profilingProgressChanged(mNumTargetProcs - mNumStopped);
        return;
    }
    if (response.numStopped() > 0) {
        emit profilingProgressChanged(0);
        emit profilingStopped();
    }
    // A run of no processes has no mean progress.
    emit analysisProgressChanged(mNumTargetProcs - mNumAnalysing,
                                 mNumTargetProcs > 0 ? mProgressTotal / mNumTargetProcs : 0);
}

void ProfilerSystem::processResponse(ProfilerSamplerInitResponse &response)
{
    if (!response.wrappedMpi() && mMpiJob && mWarnNoMpiWrapper) {
        // Cleared before the signal, so that the many processes of a job cause one warning between
        // them, even if a receiver lets further answers in.
        mWarnNoMpiWrapper = false;
        emit noMpiWrapperWarning();
    }
}

// Runs when some of the ranks have answered the play command while others may still be running. It
// decides how long the rest may take before continueJob() runs the waiting processes on, which
// keeps a job from hanging on ranks that wait for one another.
void ProfilerSystem::processIntermediatePlayResponse(Command *command, Response *r)
{
    Q_UNUSED(command)
    static const QString where = QString::fromLatin1(Q_FUNC_INFO);
    writeToLog(where + QStringLiteral(": Setting up continueJobs timeout"));
    if (!r)
        return;
    // Done before the class of the answer is looked at: a rank that answered at all has stopped
    // running.
    VProcess::setRunning(r->getNodeIds(), false);

    const auto *play = dynamic_cast<const ProfilerPlayResponse *>(r);
    const int reason = play ? play->stopReason() : 0;
    int timeout = 0;
    // An answer of another class counts as reason 0. For reason 0 a setting of 5000 still gives
    // 30000 ms and one of 60000 gives 60000 ms; for reason 1 the floor is 10000 ms. Any other
    // reason leaves the time-out at 0, which stops a timer already under way.
    if (reason == 0)
        timeout = std::max(suiteEnvInt("CONTINUE_JOB_UNSET_TIMEOUT_MS", MinUnsetTimeoutMs),
                           MinUnsetTimeoutMs);
    else if (reason == 1)
        timeout = std::max(suiteEnvInt("CONTINUE_JOB_EXIT_TIMEOUT_MS", MinExitTimeoutMs),
                           MinExitTimeoutMs);
    writeToLog(
        QStringLiteral("%1: Stop Reason %2, timeout = %3").arg(where).arg(reason).arg(timeout));
    if (timeout > 0) {
        writeToLog(where + QStringLiteral(": Starting timeout"));
        // Starting a running timer begins its countdown anew, so the time-out counts from the
        // latest such answer and not from the first.
        mContinueJobTimer.start(timeout);
    } else {
        writeToLog(where + QStringLiteral(": Stopping timeout"));
        mContinueJobTimer.stop();
    }
}

void ProfilerSystem::continueJob()
{
    writeToLog(QString::fromLatin1(Q_FUNC_INFO)
               + QStringLiteral(": Running all remaining processes to completion"));
    VProcess::play(VProcess::getReadySet(), true);
}

// Turns the merged play answer into the profile and prepares the empty sample list for it. The
// profile is not handed over here: its samples are still to come, and maybeEmitDataReady() does
// that later. The continue-job timer is stopped first, whatever the answer holds, since no rank is
// left to wait for.
void ProfilerSystem::processCompletePlayResponse(Command *command, Response *r)
{
    Q_UNUSED(command)
    mContinueJobTimer.stop();
    const QDateTime finishTime = QDateTime::currentDateTime();
    auto *play = dynamic_cast<ProfilerPlayResponse *>(r);
    if (!play) {
        // Without the answer no profile is built and profilingComplete is not emitted, so this
        // report is what receivers learn of the end of the run.
        report(QStringLiteral("The sampler's answer to the play command is missing."));
        return;
    }
    // Once the samples are complete the profile is its receiver's, and this
    // run has no other: a later play answer (a second start) builds none.
    if (mSamplesComplete) {
        qWarning("ProfilerSystem: a play answer after the sample pass is ignored");
        return;
    }

    const ScalarMetric numSamples = play->metric(QString::fromLatin1(METRIC_NUM_SAMPLES));
    const ScalarMetric runtime = play->metric(QString::fromLatin1(METRIC_RUNTIME_MS));
    // Both metrics are needed: if either is undefined, both values become 0 and the profile is
    // sized for no samples.
    if (numSamples.isDefined() && runtime.isDefined()) {
        mNumSamplesRecorded = numSamples.max().to_int();
        mDuration = runtime.max().to_int64_t();
    } else {
        mNumSamplesRecorded = 0;
        mDuration = 0;
    }
    // A negative count from a broken answer sizes nothing.
    mNumSamples = std::max(0, std::min(mNumSamples, mNumSamplesRecorded));

    IOSummary ioSummary;
    if (mIOSummaryProvider && mIOSummaryMethod) {
        const IOSummary *summary = nullptr;
        // The summary is copied at once, so the provider keeps its own. If the call fails or
        // returns null, the profile gets the default-built summary.
        if (QMetaObject::invokeMethod(mIOSummaryProvider.data(), mIOSummaryMethod,
                                      Qt::DirectConnection,
                                      Q_RETURN_ARG(const IOSummary *, summary))
            && summary)
            ioSummary = *summary;
    }

    mStoppedEarly = mStoppedEarly || play->interrupted();

    // The second variable is read only when the first is unset or empty; the two are not joined.
    QString notes = qEnvironmentVariable("STRIX_NOTES");
    if (notes.isEmpty())
        notes = qEnvironmentVariable("ZORVANE_NOTES");

    // A profile of an earlier answer is still ours.
    delete mData;
    mData = new ProfilerData(
        mNumSamples, mTarget, mTargetLastModified, mNumTargetProcs, mNumNodes, mTimestamp,
        mStartOffset, finishTime,
        mStoppedEarly ? ProfilerData::SamplerStoppedEarly : ProfilerData::SamplerRanToEnd, notes,
        mSamplerType, mWrapperType, mMetricDefinitions, mLaunchHost,
        play->getOmpNumThreadsStrings(),
        play->gpuProfilingEnabled() ? ProfilerData::GpuProfilingEnabled
                                    : ProfilerData::GpuProfilingDisabled,
        mEnableCudaPcSampling ? ProfilerData::CudaPcSamplingOn : ProfilerData::CudaPcSamplingOff,
        mEnableCudaMemcpyAnalysis ? ProfilerData::CudaMemcpyAnalysisOn
                                  : ProfilerData::CudaMemcpyAnalysisOff,
        play->cudaUsedByTarget() ? ProfilerData::CudaUsed : ProfilerData::CudaNotUsed,
        play->rocmUsedByTarget() ? ProfilerData::RocmUsed : ProfilerData::RocmNotUsed, ioSummary,
        play->hasOmpRegions() ? ProfilerData::OmpRegionsUsed : ProfilerData::OmpRegionsNotUsed,
        play->ompRuntimes(), play->pythonRootScriptname(), play->sharedLibraries());

    mData->setProfiledRanks(mSelectedRanks.toString(true));

    mData->setFootprintTable(play->getFootprintsTable());
    const int attributes = play->getFootprintsTable().numberOfAttributesUsed();
    // 50 attributes report nothing. 51 report the bare text "51" under this code, and the profile
    // is built all the same.
    if (attributes > MaxFootprintAttributes)
        report(QString::number(attributes), 22004);

    mData->setNumNodesByArchitecture(play->numNodesByArchitecture());
    mData->setNumNodesByCpuId(play->numNodesByCpuId());

    // The environment is remembered whether or not it may be captured; only the setting below
    // decides if the profile gets it.
    if (VSystem2 *system = session())
        mLaunchEnvironment = system->actualStarterLaunchEnvironment();
    if (mCaptureEnvironmentVariables)
        mData->setLaunchEnvironment(mLaunchEnvironment);

    mSamples = std::make_unique<ManagedSampleList>();
    mSamples->reserve(mNumSamples);

    if (play->hasArchitectureInfo())
        mData->setArchitectureInfo(play->architecture(), TargetProcessor::Unknown);

    const QMap<QString, ScalarMetric> metrics = play->allMetrics();
    for (const ScalarMetric &metric : metrics)
        mData->addMetric(metric);

    // Only the play command's own answer, not cancelled, completes the run;
    // the signal comes after this slot has returned.
    const auto *action = qobject_cast<const Action *>(sender());
    // A direct call of this handler has no sender and therefore does not complete the run. As the
    // queued call is bound to this object, it is dropped if the object is destroyed first.
    if (action && !action->wasCancelled())
        QMetaObject::invokeMethod(
            this, [this] { emit profilingComplete(); }, Qt::QueuedConnection);

    if (play->isMPIThreadMultiple())
        notify(Notice::Information,
               QStringLiteral("Your program makes MPI calls on non-main threads.\nThe activity "
                              "chart will reflect the time spent in MPI calls, however MPI "
                              "metrics will not include MPI activity on non-main threads."));

    mMpiCommMatrixMaximums = play->mpiCommMatrixMaximums();
}

// May be called after each step that could have been the last one missing. If SPE tables or
// compiler remarks are still wanted, it starts gathering them and returns; a call after the
// matching flag is set passes that step. SPE tables come first, and remarks are not begun until
// they are in.
void ProfilerSystem::maybeEmitDataReady()
{
    // Only a profile holding its samples is handed over, and only once.
    if (!mData || !mSamplesComplete || !mSamplesInProfile || mDataHandedOver)
        return;
    const QString speTables = QString::fromLatin1(METRIC_NUM_SPE_TABLES);
    if (!mSpeTablesComplete && mData->hasDefinedMetric(speTables)
        && mData->metric(speTables).max() > 0) {
        gatherSpeTables();
        return;
    }
    const KIVConfig *config = KIVConfig::getInstance();
    const LUMConfig *profiler = config ? config->getLUMConfig() : nullptr;
    if (!profiler || !profiler->embedCompilerRemarks() || mCompilerRemarksComplete) {
        // Set before the signal, so that a receiver calling back into this object neither causes a
        // second hand-over nor can take the profile again.
        mDataHandedOver = true;
        emit dataReady(mData);
        return;
    }
    gatherCompilerRemarks();
}

// Lets all ranks run to their end once the profiler is done with them, and undoes the tolerance
// for finished processes that start() had switched on. The timer starts before the ranks do, so it
// covers the whole wait.
void ProfilerSystem::finish()
{
    const int timeout = suiteEnvInt("MPI_FINALIZE_TIMEOUT_MS", DefaultFinishTimeoutMs);
    if (timeout > 0)
        mFinishTimer.start(timeout);
    writeToLog(QString::fromLatin1(Q_FUNC_INFO)
               + QStringLiteral(": Running all processes to completion"));
    if (VSystem2 *system = session())
        system->setIgnoreFinishedProcessesOnCriticalError(false);
    VProcess::play(VProcess::getAllRanks(), true);
}

void ProfilerSystem::stopFinishTimer()
{
    mFinishTimer.stop();
}

// Ends nothing itself: it logs the time-out and leaves the consequences to the receivers of
// finishAborted. The signal is queued, so they run after the timer's slot has returned.
void ProfilerSystem::abortFinish()
{
    const ZorvaneTool *tool = ZorvaneTool::currentTool();
    qWarning("%s: timed out after %d ms waiting for MPI_Finalize; please inform support via %s.",
             qPrintable(tool ? tool->getFriendlyName() : QString()), mFinishTimer.interval(),
             Branding::SupportEmailAddress);
    QMetaObject::invokeMethod(
        this, [this] { emit finishAborted(); }, Qt::QueuedConnection);
}

namespace {

// The answer as the class its name promises, or null.
template<typename T> T *typed(Response *response)
{
    return dynamic_cast<T *>(response);
}

} // namespace

// Picks the handler by the answer's name and then checks its class, so both have to agree. The
// response is only lent to the handler for the call; nothing here frees it.
void ProfilerSystem::responseReceived(Response *response)
{
    if (!response)
        return;
    const QString &name = response->getResponseName();
    bool routed = false;
    // Tried in this order; each handler takes one class.
    auto route = [this, response, &routed](auto *tag) {
        using T = std::remove_pointer_t<decltype(tag)>;
        // The tag is a null pointer that only carries the type and is not dereferenced.
        if (T *answer = typed<T>(response)) {
            processResponse(*answer);
            routed = true;
        }
    };
    if (name == RSP_LUM_PROGRESS)
        route(static_cast<ProfilerProgressResponse *>(nullptr));
    else if (name == RSP_LUM_SEND_SAMPLES)
        route(static_cast<SendSamplesResponse *>(nullptr));
    else if (name == RSP_LUM_SEND_HISTOGRAMS)
        route(static_cast<SendHistogramsResponse *>(nullptr));
    else if (name == RSP_LUM_HISTOGRAM_BLOCK)
        route(static_cast<HistogramBlockResponse *>(nullptr));
    else if (name == RSP_LUM_SEND_EXTERNAL_METRICS)
        route(static_cast<SendMetricsCollectedAtTheEndResponse *>(nullptr));
    else if (name == RSP_LUM_SEND_METRIC_ERRORS)
        route(static_cast<SendMetricErrorsResponse *>(nullptr));
    else if (name == RSP_LUM_SAMPLE_BLOCK)
        route(static_cast<SampleBlockResponse *>(nullptr));
    else if (name == RSP_LUM_SAMPLER_INIT)
        route(static_cast<ProfilerSamplerInitResponse *>(nullptr));
    else if (name == RSP_LUM_SEND_POSITION_METRIC_BLOCK)
        route(static_cast<PositionMetricTableBlockResponse *>(nullptr));
    else if (name == RSP_LUM_SEND_SPE_TABLES)
        route(static_cast<SendSpeTablesResponse *>(nullptr));
    else if (name == RSP_LUM_SEND_THREAD_AFFINITY_DATA)
        route(static_cast<ThreadAffinityResponse *>(nullptr));
    else if (name == RSP_LUM_SEND_MPI_COMM_MATRIX_DATA)
        route(static_cast<SendMpiCommMatrixResponse *>(nullptr));
    // Reached by an unknown name, and also by a known name on an answer of the wrong class. Either
    // way no handler has run and the run's state is unchanged.
    if (!routed)
        qWarning("ProfilerSystem::responseReceived: Unrecognised response, ignoring \"%s\"",
                 qPrintable(name));
}
