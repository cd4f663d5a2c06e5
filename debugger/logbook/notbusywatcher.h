#pragma once

#include <QObject>

// What the not-busy calls of the offline support wait on: whether some rank
// owes an answer, and a signal once none does. The session's idle watcher
// is one; the logbook stands below the session and knows it only as this.
class NotBusyWatcher : public QObject
{
    Q_OBJECT
public:
    ~NotBusyWatcher() override = default;

    // Busy: ranks that owe an answer and neither run nor have finished.
    virtual bool hasBusyNotRunning() const = 0;

signals:
    // Each recount of the ranks: busy while not running, running, paused;
    // followed at once by notRunningIdle() when none is busy.
    void busyCountChanged(int busyCount, int runningCount, int pausedCount);
    void notRunningIdle();
};
