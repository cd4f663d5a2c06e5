#pragma once

#include "debugger/logbook/notbusywatcher.h"

#include <QTimer>

class VProcess;

// Turns the session's rank sets into a few signals for the windows: whether
// any rank runs, how many ranks are busy, running or paused (reported at
// most every 100 ms), and, after a quiet spell of IDLE_DELAY milliseconds
// (200 by default), that the session is idle.
class IdleWatcher : public NotBusyWatcher
{
    Q_OBJECT
public:
    IdleWatcher();
    ~IdleWatcher() override;

    bool hasBusyNotRunning() const override { return mBusyCount > 0; }
    bool hasBusy() const { return mBusyCount > 0 || mRunningCount > 0; }
    // From the counts of the last update, not from the idle signal.
    bool isIdle() const { return mBusyCount <= 0 && mRunningCount <= 0; }
    int idleDelay() const { return mIdleDelay; }
    void myActive();

    // The delay for a text of IDLE_DELAY: a whole base-10 number, else 200.
    static int parseIdleDelay(const QString &text);

signals:
    void idle();
    void active();
    // Declared for the views; the watcher itself never emits it.
    void anyIdle(VProcess *process);
    void anyRunning();
    void allPaused();
    // busyCountChanged() and notRunningIdle() are NotBusyWatcher's: the
    // offline support's progress after a stop waits on them.

public slots:
    // Coalesces requests: one update runs at a time.
    void updateLater();
    void updateNow();

private slots:
    void myIdle();
    void emitNewBusyCount();

private:
    QTimer mIdleTimer;
    QTimer mBusyCountTimer;
    bool mIsIdle = false;
    bool mAnyRunning = false;
    bool mUpdatePending = false;
    int mBusyCount = 0;
    int mRunningCount = 0;
    int mPausedCount = 0;
    int mIdleDelay;
};
