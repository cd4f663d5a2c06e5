#pragma once

#include <QObject>

// Reports when a process stops being alive. All watchers poll on one shared
// timer (period: the interval multiple times 1000 ms), so the cost is one
// timer event per period whatever the number of watched processes.
class ProcessWatcher : public QObject
{
    Q_OBJECT

public:
    ProcessWatcher();
    ~ProcessWatcher() override;

    int pid() const { return mPid; }

    // Sets the period of the shared timer to multiple x 1000 ms, restarting
    // it when it runs.
    static void setTimerIntervalMultiple(int multiple);

signals:
    void processExited();

public slots:
    // Watches pid (none for 0); returns whether the process is alive, true
    // for 0.
    bool startWatching(int pid);
    void stopWatching();
    void setActive(bool active);
    bool isActive() const { return mActive; }

private slots:
    void checkProcess();

private:
    int mPid = 0;
    bool mActive = false;
};
