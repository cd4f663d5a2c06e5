#pragma once

#include "common/portal/remotefileinfo.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>

#include <memory>

class BackgroundTaskManager;
class BackgroundTaskProgress;
class MainGUI;
class MetricDefinitions;

// Gets the libraries ready that a profiled run loads into the program: it
// probes the target for the profiler libraries it links already, finds the
// MPI wrapper library (none needed, one the user compiled, or one a
// background task builds or copies for the configured MPI), collects what
// the metric sources preload, and joins the two inputs that arrive before a
// session may start (the default metric definitions and the MPI wrapper),
// telling its owner when the session may start or must be given up. Just
// before the launch it fills the launch settings' preloads. The child of
// its owner.
class LUMPreloads : public QObject
{
    Q_OBJECT

public:
    // The kind of MPI the wrapper is made for.
    enum CrayType { NotCrayMPI = 0, CrayMPI = 1 };

    explicit LUMPreloads(MainGUI *owner);
    ~LUMPreloads() override;

    // Probes the configured program (nothing in Brisk Launch mode, where
    // every answer is false) and forgets the libraries and the inputs of
    // the last start.
    void probeApplication();
    // True when the session may start now: no MPI wrapper task is needed
    // and this start's definitions are in already. False when this object
    // has taken the start over and will emit startSession (once the
    // definitions or the wrapper arrive) or abortStartSession, or has
    // emitted the latter. A start given up in a run without a user sets
    // the process's exit code to 1.
    bool prepareToStartSession(bool fromAutoStartTool);
    // Empties the launch settings' preloads and extra libraries and adds,
    // in this order, the sampler's libraries, the MPI wrapper libraries and
    // the metric sources' libraries.
    void setPreloads(bool sampler, bool wrapper);
    // True when the configured MPI is Cray's, or the host's workload
    // manager is Cray's Slurm.
    bool isCrayMPI() const;
    // Queues the background task that builds or copies a wrapper into the
    // shared directory; false (and the start given up) when its directory
    // cannot be had.
    bool createMpiWrapper(CrayType crayType, const QString &mpiExecutable, const QString &mpiName);
    // Emits startSession when both inputs are in.
    void maybeStartSession();

    bool hasTargetStaticLinkedSampler() const { return mStaticSampler; }
    bool hasTargetStaticLinkedWrapper() const { return mStaticWrapper; }
    // The out-flag, when given, tells whether the probe could decide.
    bool hasTargetDynamicLinkedSampler(bool *known = nullptr) const;
    bool hasTargetDynamicLinkedWrapper(bool *known = nullptr) const;
    bool isTargetStaticLinked(bool *known = nullptr) const;
    bool isTargetStaticMpi() const { return mStaticMpi; }
    bool isTargetShmem() const { return mShmem; }
    // The absolute path of each MPI wrapper library, on the portal's host.
    QStringList getMpiWrapperLibs() const;
    // The wrapper task copied a precompiled wrapper instead of building one.
    bool usedPrecompiledWrapper() const { return mUsedPrecompiledWrapper; }
    // The name of that precompiled wrapper; empty otherwise.
    QString precompiledWrapperName() const { return mPrecompiledWrapperName; }
    // The version of the Python interpreter the target is; null when the
    // target is none or the probe could not tell.
    QString pythonVersion() const { return mPythonVersion; }
    // The libraries the metric sources of the last definitions preload.
    QStringList metricSourcePreloads() const { return mMetricSourcePreloads; }

    // The manager that runs the wrapper task: the process-wide one unless
    // a test gives its own.
    void setTaskManager(BackgroundTaskManager *manager);

signals:
    void startSession(bool fromAutoStartTool);
    void abortStartSession();

public slots:
    void defaultMetricDefinitionsLoaded(const MetricDefinitions &metricDefinitions);
    // The wrapper task's end, called by name by the task manager.
    void mpiWrapperFinished(const QVariant &result, bool success);
    void resetReceivedDataFlags();

private:
    // True when the definitions are in; otherwise only they are awaited.
    bool startWithoutWrapperTask();
    void abandonStart();
    BackgroundTaskManager *taskManager() const;
    void showCritical(const QString &text);

    QPointer<MainGUI> mOwner;
    QStringList mMetricSourcePreloads;
    std::unique_ptr<BackgroundTaskProgress> mWrapperTaskProgress;
    QList<RemoteFileInfo> mMpiWrapperLibs;
    QString mPrecompiledWrapperName;
    QString mPythonVersion;
    QPointer<BackgroundTaskManager> mTaskManager;
    bool mStaticSampler = false;
    bool mStaticWrapper = false;
    bool mDynamicSampler = false;
    bool mDynamicWrapper = false;
    bool mDynamicKnown = false;
    bool mStaticLinked = false;
    bool mStaticLinkedKnown = false;
    bool mStaticMpi = false;
    bool mShmem = false;
    bool mDefinitionsReceived = false;
    bool mWrapperReady = false;
    bool mUsedPrecompiledWrapper = false;
    bool mFromAutoStartTool = false;
    // While the task is being queued: a task that cannot be handed over
    // ends inside the queuing call, before its progress is known.
    bool mQueueingWrapperTask = false;
    bool mWrapperTaskEndedWhileQueueing = false;
};
