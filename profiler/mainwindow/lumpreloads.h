#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

class MainGUI;
class MetricDefinitions;

// Gets the libraries ready that a profiled run loads into the program: it
// probes the target for the profiler libraries it links already and joins
// the two inputs that arrive before a session may start (the default metric
// definitions and the MPI wrapper), telling its owner when the session may
// start or must be given up. The child of its owner.
class LUMPreloads : public QObject
{
    Q_OBJECT

public:
    explicit LUMPreloads(MainGUI *owner);
    ~LUMPreloads() override;

    // Probes the configured program (nothing in Brisk Launch mode, where
    // every answer is false) and forgets the libraries of the last start.
    void probeApplication();
    // True when the session may start now (no MPI wrapper is needed);
    // false when this object has taken the start over and will emit
    // startSession or abortStartSession, or has emitted the latter.
    bool prepareToStartSession(bool fromAutoStartTool);

    bool hasTargetStaticLinkedSampler() const { return mStaticSampler; }
    bool hasTargetStaticLinkedWrapper() const { return mStaticWrapper; }
    // The out-flag, when given, tells whether the probe could decide.
    bool hasTargetDynamicLinkedSampler(bool *known = nullptr) const;
    bool hasTargetDynamicLinkedWrapper(bool *known = nullptr) const;
    bool isTargetStaticLinked(bool *known = nullptr) const;
    bool isTargetStaticMpi() const { return mStaticMpi; }
    bool isTargetShmem() const { return mShmem; }
    // The libraries the metric sources of the last definitions preload.
    QStringList metricSourcePreloads() const { return mMetricSourcePreloads; }

signals:
    void startSession(bool fromAutoStartTool);
    void abortStartSession();

public slots:
    void defaultMetricDefinitionsLoaded(const MetricDefinitions &metricDefinitions);
    void resetReceivedDataFlags();

private:
    // Emits startSession once both inputs are in.
    void maybeStartSession();

    QPointer<MainGUI> mOwner;
    QStringList mMetricSourcePreloads;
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
    bool mFromAutoStartTool = false;
};
