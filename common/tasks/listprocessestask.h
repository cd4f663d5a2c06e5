#pragma once

#include "common/launch/launchconfig.h"
#include "common/tasks/backgroundtask.h"
#include "common/utils/attachlist.h"

#include <QEventLoop>
#include <QHash>
#include <QStringList>

#include <memory>

class QProcess;
class QTimer;

// Scans hosts for the processes the debugger may attach to. Each host is
// read by the installed remote-exec (with "--" and the host as one
// argument), at most 64 at once; each node's AttachList goes out as a
// partial result, and the result lists the hosts that could not be read
// (no answer within NODE_SCAN_TIMEOUT seconds, a failed read, or a host
// name that cannot be handed over).
class ListProcessesTask : public BackgroundTask
{
    Q_OBJECT
    Q_PROPERTY(QStringList hostNames READ hostNames WRITE setHostNames)
    Q_PROPERTY(LaunchConfig launchConfig READ launchConfig WRITE setLaunchConfig)

public:
    static constexpr int maxScansAtOnce = 64;
    static constexpr int defaultTimeoutSeconds = 20;

    Q_INVOKABLE ListProcessesTask();
    ~ListProcessesTask() override;

    QStringList hostNames() const { return mHostNames; }
    void setHostNames(const QStringList &hosts) { mHostNames = hosts; }
    LaunchConfig launchConfig() const { return mLaunchConfig; }
    void setLaunchConfig(const LaunchConfig &config) { mLaunchConfig = config; }
    int nodeScanTimeoutSeconds() const { return mTimeoutSeconds; }
    // The most scans that were under way at one time in the last run.
    int peakScans() const { return mPeakScans; }

    void cancel() override;

public slots:
    QVariant doTask() override;

private slots:
    void nodeComplete(const AttachList &processes);
    void nodeTimeout();

private:
    struct Scan;

    void nextNode();
    void nodeDone(QProcess *process, bool failed);
    void updateStatusText();

    QStringList mHostNames;
    LaunchConfig mLaunchConfig;
    int mTimeoutSeconds = defaultTimeoutSeconds;
    int mStarted = 0;
    int mUnderWay = 0;
    int mDone = 0;
    int mTotal = 0;
    int mPeakScans = 0;
    QStringList mFailedHosts;
    QEventLoop mLoop;
    QHash<QProcess *, QString> mScans; // owned processes and their hosts
};
