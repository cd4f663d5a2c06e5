#pragma once

#include "profiler/metrics/metricdefinitions.h"
#include "profiler/profile/profilerdata.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QState>
#include <QStateMachine>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class Command;
class Exception;
class IOSummary;
class ProfilerSystem;
class ProgressObject;
class VSystem2;

// Carries one profiling session of the profiler from its configuration to
// the exploration of its profile: a state machine of seven states entered
// through this object's own signals, the run's sampler driver, the current
// and the baseline profile, the run's metric definitions and the summary of
// the user's CPU metrics. The main window creates it, switches its phases
// on the signals and feeds it the session's events. GUI thread only.
class LUMWorkflow : public QObject
{
    Q_OBJECT

public:
    enum Phase {
        ConfigPhase = 0,
        StartupPhase = 1,
        RunPhase = 2,
        GatherPhase = 3,
        FinishPhase = 4,
        ShutdownPhase = 5,
        ExplorePhase = 6,
    };
    Q_ENUM(Phase)

    // The user's CPU metrics of a run as the configuration summary lists
    // them; empty unless configurable metrics were added.
    struct CpuMetricsSummary
    {
        bool fromFile = false;
        QString rawInput;
        QString friendlyString;
        QString globalAttributes;
        QString fullySpecified;
    };

    // What the workflow tells the user. The boxes live above this layer, so
    // the program sets where they go; without a hook they are logged. Both
    // kinds are shown without waiting for an answer.
    struct Message
    {
        enum Kind {
            // A critical message (offline: printed), titled with the tool's
            // friendly name.
            Critical,
            // The few-samples warning: a window-modal warning box named
            // "LUMWorkflow:SamplesMsgBox" with the single button OK, which
            // an offline run answers after 500 ms.
            FewSamples,
        };
        Kind kind = Critical;
        QString title;
        QString text;
        QString informativeText;
        QString details;
    };
    using MessageHook = std::function<void(const Message &message)>;
    static void setMessageHook(MessageHook hook);
    static const MessageHook &messageHook();

    // The extension of profile files, without the dot.
    static const QString kProfileExtension; // "lum"

    // Only ConfigPhase and ExplorePhase start the machine.
    LUMWorkflow(IOSummary &ioSummary, LUMWorkflow::Phase initialPhase);
    ~LUMWorkflow() override;

    LUMWorkflow(const LUMWorkflow &) = delete;
    LUMWorkflow &operator=(const LUMWorkflow &) = delete;

    // Creates the run's sampler driver for the session and leaves start-up;
    // nothing without a session or profiler settings.
    void constructAndRunProfilerSystem(VSystem2 *session, ProfilerData::SamplerType samplerType,
                                       ProfilerData::WrapperType wrapperType, bool staticLinked);

    // The start-up step: the run's definitions with the user's CPU metrics
    // added, then the report definitions' check.
    void setMetricDefinitions(const MetricDefinitions &definitions);
    MetricDefinitions metricDefinitions() const { return mMetricDefinitions; }

    void setBaselineDataFile(const QString &fileName) { mBaselineProfileFileName = fileName; }
    // The current profile was saved under another name.
    void setCurrentProfileFileName(const QString &fileName) { mCurrentProfileFileName = fileName; }
    void setLUMFileEnabled(bool enabled) { mProfileFileEnabled = enabled; }
    void setPrintUnwindErrors(bool print) { mPrintUnwindErrors = print; }
    void setDebugFileSet(const QSet<QString> &files) { mDebugFileSet = files; }
    // The command line's baseline option, handed in by the creator when the
    // command line is the profiler's (a saved run then loads it beside the
    // new profile); unset for other command lines.
    void setCommandLineBaselineFile(const std::optional<QString> &fileName)
    {
        mCommandLineBaselineFile = fileName;
    }

    // The owned profiles; may be null.
    ProfilerData *getCurrentProfilerData() const { return mCurrentProfile.get(); }
    ProfilerData *getBaselineProfilerData() const { return mBaselineProfile.get(); }
    ProfilerSystem *profilerSystem() const { return mProfilerSystem.get(); }
    QString currentProfileFileName() const { return mCurrentProfileFileName; }
    QString baselineProfileFileName() const { return mBaselineProfileFileName; }

    CpuMetricsSummary cpuMetricsSummary() const { return mCpuMetricsSummary; }
    // ConfigPhase while the machine is not running.
    Phase getCurrentPhase() const;

    // Terminal lines go to standard error only in a run without a user or
    // in debug mode, and never when silent.
    bool isPrintingToOutput() const;
    // "LUM generated NAME" or "LUM failed to write to NAME", a relative
    // name joined to the portal's working directory, then the early-stop
    // line when the current profile says so.
    void printSummary(bool success, const QString &fileName) const;
    // PROGRAM_[SCRIPT_]Np_Mn_[Tt_][cuda_]yyyy-MM-dd_hh-mm.EXT, with "_1",
    // "_2", ... before the extension while a file of that name exists.
    static QString generateDefaultFilename(const QString &programName, const ProfilerData &data,
                                           const QString &extension);
    // The profile's Python script name with "." and "/" as "_", then "_";
    // empty without a script.
    Q_INVOKABLE static QString pythonScriptFilenameFragment(const ProfilerData &data);

    static bool isLoadingProfileFileCancelled();

    // Whether the run in this process has used the configured output name.
    static bool usedCmdLineOutputFile() { return mUsedCmdLineOutputFile; }
    static void testOnly_resetProcessFlags();

public slots:
    void runAndProfile();
    // Loads the profile, and the baseline when named, on a worker: true when
    // the load has started. The outcome arrives as profileLoaded or
    // loadFileFailed; the progress objects of loadingFile live until then.
    bool loadProfileFile(const QString &currentProfileFileName,
                         const QString &baselineProfileFileName);
    void endExplorePhase();
    void sessionInitiated();
    void sessionTerminating();
    void sessionTerminated();
    void stop();
    static void cancelLoadingProfileFile();
    void printLoadingCompilerRemarks();

signals:
    void sendCommand(Command &cmd);
    // The exception is handed over with the signal (a profile's own is
    // copied: it lives only during the profile's signal).
    void reportException(Exception *exception);
    void killSession(bool showWelcomePage);
    void metricDefinitionsLoaded(MetricDefinitions metricDefinitions);
    void enteredStartupPhase();
    void enteredRunPhase();
    void enteredGatherPhase();
    void enteredExplorePhase();
    void explorePhaseBackgroundProcessingFinished();
    void beginStartup();
    void profileLoaded();
    void profilingAborted();
    void profilingFinished();
    void gatherComplete();
    void finishComplete();
    void shutdownComplete();
    void exploreComplete();
    void exploreAborted();
    void readyToRun();
    void resetAfterSessionTermination();
    void allProcessesFinished();
    void startupAborted();
    void finishAborted();
    // A directly connected listener may set *success to false to stop.
    void loadAndCheckReportDefinitions(MetricDefinitions metricDefinitions, bool *success);
    // The progress objects are the workflow's; receivers must not keep them
    // past the operation's end.
    void loadingFile(ProgressObject *currentObj, ProgressObject *baselineObj);
    void savingFile(ProgressObject *currentObj, ProgressObject *baselineObj);
    void loadFileFailed();
    void requestConfiguration();
    void requestRunDisplay(ProfilerSystem *system);
    void requestConfigSummaryBeAddedTo(ProfilerData &data);
    void requestExplorationGUI(ProfilerData *currentData, ProfilerData *baselineData);
    void requestOfflineExploration(ProfilerData *currentData, ProfilerData *baselineData);

private slots:
    void configEntered();
    void startupEntered();
    void runEntered();
    void gatherEntered();
    void finishEntered();
    void shutdownEntered();
    void exploreEntered();
    void checkRunResults();
    void saveGatheredData(ProfilerData *data);
    void maybePrintAnalysisStarted();
    const IOSummary *provideIOSummary() const { return &mIOSummary; }

private:
    struct Load;

    // Adds the user's CPU metrics to the run's definitions (false after a
    // failure, which has been shown and has emitted startupAborted).
    bool applyConfigurableCpuMetrics();
    void showCritical(const QString &text, const QString &details = QString()) const;
    void showFewSamplesWarning() const;
    void print(const QString &text) const;
    void replaceCurrentProfile(ProfilerData *data);
    void replaceBaselineProfile(ProfilerData *data);
    // The run's driver goes, at once or after the signal that is being
    // delivered (its signals then reach this object no more). A profile
    // whose samples are in is this object's even before dataReady: one the
    // driver never handed over goes with the run.
    void dropProfilerSystem();
    void dropProfilerSystemLater();
    void loadCurrent();
    void loadFinished(bool clearCancel = true);
    void dropLateAnswer(ProfilerData *data);
    bool isCurrentLoad(quint64 generation) const;
    void abandonLoad(quint64 generation);
    void loadBaselineAfterSave(const QString &fileName);
    void connectExceptions(ProfilerData *data);
    static bool isInteractive();
    static void setExitCodeIfOffline();
    static QString shortName();
    static QString friendlyName();

    IOSummary &mIOSummary;
    QString mCurrentProfileFileName;
    QString mBaselineProfileFileName;
    std::unique_ptr<ProfilerSystem> mProfilerSystem;
    std::unique_ptr<ProfilerData> mCurrentProfile;
    std::unique_ptr<ProfilerData> mBaselineProfile;
    QStateMachine mStateMachine {this};
    QHash<QAbstractState *, Phase> mStatePhases;
    bool mAnalysisStartedPrinted = false;
    bool mStopRequested = false;
    MetricDefinitions mMetricDefinitions;
    bool mProfileFileEnabled = true;
    bool mPrintUnwindErrors = true;
    CpuMetricsSummary mCpuMetricsSummary;
    QSet<QString> mDebugFileSet;
    bool mSessionActive = false;
    std::optional<QString> mCommandLineBaselineFile;
    // The profile files being read, while a load runs.
    std::unique_ptr<Load> mLoad;
    quint64 mLoadGeneration = 0;
    // The run ended without a profile (no samples, or the job went before
    // its samples were in).
    bool mRunFailed = false;

    static bool mUsedCmdLineOutputFile;
    // Asked by the workers that read profiles.
    static std::atomic<bool> mIsLoadingProfileFileCancelled;
    // The workflow whose load a cancel ends.
    static QPointer<LUMWorkflow> sLoadingWorkflow;
};
