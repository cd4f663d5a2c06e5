#pragma once

#include <QObject>
#include <QPointer>
#include <QProcess>

// One process to be stopped by a ProcessKiller: a QProcess or a bare pid,
// with its own progress pending -> terminated -> killed, or gone at any time.
// SIGTERM and SIGKILL are each sent at most once.
class PendingProcess : public QObject
{
    Q_OBJECT

public:
    enum State { Pending = 0, Terminated = 1, Killed = 2, Gone = 3 };

    // Delay: time from start() to SIGTERM in ms; 0 at once, NeverByItself
    // only when the killer says so.
    static constexpr int NeverByItself = 2147483647;

    PendingProcess(QProcess *process, int delay);
    PendingProcess(int pid, int delay);

    QProcess *process() const { return mProcess.data(); }
    int pid() const { return mPid; }
    qint64 shownPid() const { return mShownPid; }
    int delay() const { return mDelay; }
    State state() const { return mState; }

    // False once the process has gone; an entry that fails this is gone for good.
    bool isAlive() const;

public slots:
    bool terminate();
    bool kill();
    void start();

private:
    bool processRuns() const;
    // False when the pid now belongs to another process than the one this
    // entry was made for, so that a late signal never hits a reused pid.
    bool sameProcess() const;
    bool signalPid(int signal, State next);
    bool request(State next);

    QPointer<QProcess> mProcess;
    int mPid = 0;
    qint64 mShownPid = 0;
    int mDelay = 0;
    quint64 mStartTime = 0; // of the bare pid, from /proc; 0 when unknown
    mutable State mState = Pending;
};
