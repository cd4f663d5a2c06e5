#pragma once

#include "common/utils/compactset.h"
#include "debugger/session/responselistener.h"
#include "profiler/metrics/metricdefinitions.h"
#include "profiler/profile/profilerdata.h"
#include "profiler/responses/mpicommmatrixtype.h"

#include <QDateTime>
#include <QFlags>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>

class Command;
class Exception;
class HistogramBlockResponse;
class ManagedSampleList;
class PositionMetricTableBlockResponse;
class ProfilerProgressResponse;
class ProfilerSamplerInitResponse;
class Response;
class SampleBlockResponse;
class SampleValue;
class SendHistogramsResponse;
class SendMetricErrorsResponse;
class SendMetricsCollectedAtTheEndResponse;
class SendMpiCommMatrixResponse;
class SendSamplesResponse;
class SendSpeTablesResponse;
class ThreadAffinityResponse;
class VSystem2;

// Drives the sampler preloaded into every process of a profiled job: starts
// it, follows the run, gathers what it measured in numbered blocks, checks
// their numbering and counts, and builds the profile. One object serves one
// run; everything runs on the GUI thread.
//
// The profile is owned here until the sample pass is complete; from then on
// it belongs to the receiver of dataReady, even before that signal comes.
// dataReady comes once, and only after the samples are in the profile.
class ProfilerSystem : public QObject, public ResponseListener
{
    Q_OBJECT

public:
    enum Flag {
        StaticLinked = 0x1,
        MpiJob = 0x2,
    };
    Q_DECLARE_FLAGS(Flags, Flag)

    ProfilerSystem(const QString &target, const QDateTime &targetLastModified, int numTargetProcs,
                   int numNodes, QFlags<ProfilerSystem::Flag> flags,
                   ProfilerData::SamplerType samplerType, ProfilerData::WrapperType wrapperType,
                   MetricDefinitions &metricDefinitions, unsigned startOffset, unsigned stopOffset,
                   bool enableCudaPcSampling, bool enableCudaMemcpyAnalysis, bool enableSpe,
                   const QString &speFilter, CompactSet<int> selectedRanks,
                   bool captureEnvironmentVariables, const QString &launchHost,
                   MpiCommMatrixType mpiCommMatrixType);
    ~ProfilerSystem() override;

    ProfilerSystem(const ProfilerSystem &) = delete;
    ProfilerSystem &operator=(const ProfilerSystem &) = delete;

    // Registers this object as the session's listener of its namespace and
    // remembers the session (weakly), so that this object leaves that
    // session's table when it goes, whichever session is current then.
    void joinSession(VSystem2 *session);

    void setPrintUnwindErrors(bool print) { mPrintUnwindErrors = print; }
    // The provider's method takes no argument and returns const IOSummary*;
    // it is invoked through the meta-object system when the run ends.
    void setIOSummaryProvider(QObject *provider, const char *method);

    QString target() const { return mTarget; }
    QDateTime targetLastModified() const { return mTargetLastModified; }
    int numTargetProcs() const { return mNumTargetProcs; }
    unsigned startOffset() const { return mStartOffset; }
    unsigned stopOffset() const { return mStopOffset; }
    bool stoppedEarly() const { return mStoppedEarly; }
    bool hasSamples() const { return mNumSamplesRecorded > 0; }
    bool hasDuration() const { return mDuration > 0; }
    // The profile once the sample pass is complete, otherwise null.
    ProfilerData *data() const;
    // A run that ends after the samples are in but before dataReady hands
    // the profile over gives it to its owner here; this object lets go of
    // it. Null in every other case.
    std::unique_ptr<ProfilerData> takeProfileNotHandedOver();

    QString getResponseNamespace() const override;
    void responseReceived(Response *response) override;

    // The self-profile table's memory cells: KiB shown as MiB with two
    // decimals, right-justified to the width; a delta of "0.00" is blank.
    static QString formatSelfProfileInitial(const SampleValue &value, int width);
    static QString formatSelfProfileDelta(const SampleValue &value, int width);

    // The driver's two notices to the user, shown without blocking (the
    // boxes live above this layer, so the program sets where they go);
    // without a hook they are logged.
    enum class Notice { Warning, Information };
    using NoticeHook = std::function<void(Notice notice, const QString &text)>;
    static void setNoticeHook(NoticeHook hook);

signals:
    void sendCommand(Command &cmd);
    // The exception is handed over with the signal.
    void reportException(Exception *exception);
    void profilingStarted();
    void profilingProgressChanged(int numRunning);
    void profilingStopped();
    void profilingComplete();
    void analysisProgressChanged(int numWaitingToStartAnalysis, int numWaitingToFinishAnalysis);
    void gatherSamplesStarted(int numSamplesExpected, int numSamplesRecorded);
    void gatherSamplesProgressChanged(int progress);
    void gatherSamplesStopped();
    void gatherSpeTablesStarted(int numSpeEventLines);
    void gatherSpeTablesProgressChanged(int percent);
    void gatherSpeTablesStopped();
    void gatherOptimisationModelsStarted();
    void gatherOptimisationModelsProgressChanged(int percent);
    void dataReady(ProfilerData *data);
    void noMpiWrapperWarning();
    void finishAborted();

public slots:
    void start();
    void stop();
    void gatherSamples();
    void gatherHistograms();
    void gatherCommsMatrices();
    void gatherSpeTables();
    void gatherCompilerRemarks();
    void maybeCompleteCompilerRemarksGathering();
    void gatherThreadAffinityData();
    void finish();
    void stopFinishTimer();

protected slots:
    void processCompletePlayResponse(Command *command, Response *r);

protected:
    // The samples are complete: they move into the profile, then the
    // data-ready sequence goes on.
    void samplesReady();
    // A replay gathers histograms as the recorded run did.
    void setEnableHistograms(bool enable) { mEnableHistograms = enable; }

private slots:
    void processIntermediatePlayResponse(Command *command, Response *r);
    void continueJob();
    void abortFinish();
    void sendCommandToAllProcesses(Command &cmd);

private:
    void processResponse(ProfilerProgressResponse &response);
    void processResponse(ProfilerSamplerInitResponse &response);
    void processResponse(SampleBlockResponse &response);
    void processResponse(SendSamplesResponse &response);
    void processResponse(SendMetricErrorsResponse &response);
    void processResponse(HistogramBlockResponse &response);
    void processResponse(SendHistogramsResponse &response);
    void processResponse(SendMetricsCollectedAtTheEndResponse &response);
    void processResponse(ThreadAffinityResponse &response);
    void processResponse(SendMpiCommMatrixResponse &response);
    void processResponse(PositionMetricTableBlockResponse &response);
    void processResponse(SendSpeTablesResponse &response);

    void maybeCompleteSamplesGathering();
    void maybeCompleteHistogramsGathering();
    void maybeCompleteSpeTableGathering();
    void maybeEmitDataReady();
    // Reports a protocol or consistency error (code 22001 unless given).
    void report(const QString &message, int code = 22001);
    // The session joined, else the current one (null when there is none).
    VSystem2 *session() const;
    void writeToLog(const QString &message);
    static void notify(Notice notice, const QString &text);

    std::unique_ptr<ManagedSampleList> mSamples;
    ProfilerData *mData = nullptr;
    bool mSamplesComplete = false;
    bool mHistogramsComplete = false;
    bool mSendHistogramsResponseReceived = false;
    bool mStarted = false;
    bool mMetricErrorsReceived = false;
    bool mSendSpeTablesResponseReceived = false;
    bool mSpeTablesComplete = false;
    // The SPE pass was asked for: answers of it before then are strays.
    bool mSpeTablesRequested = false;
    // The samples have moved into the profile.
    bool mSamplesInProfile = false;
    bool mDataHandedOver = false;
    bool mCompilerRemarksComplete = false;
    int mNumRemarksModelsPopulated = 0;
    int mNumSamples = 0;
    int mNumSamplesRecorded = -1;
    qint64 mDuration = -1;
    int mNumSamplesExpected = -1;
    int mNumHistogramsReceived = 0;
    bool mWarnNoMpiWrapper = true;
    QString mTarget;
    QDateTime mTargetLastModified;
    int mNumTargetProcs = 0;
    int mNumNodes = 0;
    QDateTime mTimestamp;
    QTimer mContinueJobTimer;
    QTimer mFinishTimer;
    int mLastHistogramBlock = -1;
    int mLastSampleBlock = -1;
    int mLastSpeBlock = -1;
    int mLastExpectedSpeBlock = -1;
    int mNumStopped = 0;
    int mNumAnalysing = 0;
    int mNumFinished = 0;
    int mProgressTotal = 0;
    ProfilerData::SamplerType mSamplerType;
    ProfilerData::WrapperType mWrapperType;
    bool mStaticLinked = false;
    bool mMpiJob = false;
    bool mEnableHistograms = false;
    QPointer<QObject> mIOSummaryProvider;
    const char *mIOSummaryMethod = nullptr;
    QString mLaunchHost;
    MetricDefinitions mMetricDefinitions;
    unsigned mStartOffset = 0;
    unsigned mStopOffset = 0;
    bool mStoppedEarly = false;
    bool mPrintUnwindErrors = true;
    bool mEnableCudaPcSampling = false;
    bool mEnableCudaMemcpyAnalysis = false;
    bool mEnableSpe = false;
    QString mSpeFilter;
    CompactSet<int> mSelectedRanks;
    bool mCaptureEnvironmentVariables = false;
    QMap<QString, quint64> mMpiCommMatrixMaximums;
    QStringList mLaunchEnvironment;
    MpiCommMatrixType mMpiCommMatrixType;
    QPointer<VSystem2> mSession;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(ProfilerSystem::Flags)
