#pragma once

#include <QList>
#include <QObject>
#include <QTimer>

class PendingProcess;
class ProcessTree;
class QProcess;

// Stops processes in an orderly way: SIGTERM (or QProcess::terminate) first,
// SIGKILL (or QProcess::kill) for whatever is still alive after a grace time.
// Polls until every process has really gone and then emits
// allProcessesExited(), once. Needs the event loop of its thread.
class ProcessKiller : public QObject
{
    Q_OBJECT

public:
    explicit ProcessKiller(QObject *parent = nullptr);
    // Kills every process not yet gone; emits nothing.
    ~ProcessKiller() override;

    // Delays in ms until SIGTERM after start(); 0 at once; 2147483647 never
    // by itself (only through terminate(), terminateAndKill() or kill()).
    bool addPid(int pid, int delay);
    void addProcess(QProcess *process, int delay);
    // Every pid of the tree but the caller's own.
    void addProcessTree(const ProcessTree &tree, int delay);
    // The process and its descendants; descendants are signalled before it.
    void addPidWithTree(int pid, int delay);
    void addProcessWithTree(QProcess *process, int delay);

    void removePid(int pid);
    void removeProcess(QProcess *process);
    void removeProcessTree(const ProcessTree &tree);

    int terminate();
    int aliveCount() const;
    void maybeEmitAllProcessesExited();
    void dump(bool all);

    // Kill time-out started by start(); -1 clears it.
    void setTimeout(int ms);
    int timeout() const;

    // One-shot killers that delete themselves once their processes are gone.
    static void terminateAndKillProcess(QProcess *process, int ms);
    static void terminateAndKillProcessWithTree(QProcess *process, int ms);
    static void terminateAndKillPid(int pid, int ms);
    static void terminateAndKillPidWithTree(int pid, int ms);

signals:
    void allProcessesExited();
    void waitTimeout();

public slots:
    virtual void start();
    virtual void terminateAndKill(int ms = 2000);
    void check();
    int kill();

private:
    bool addProcessEntry(QProcess *process, int delay);
    void addDescendants(int pid, int entryIndex);
    int countAlive() const;
    void removeEntryAt(int index);

    QList<PendingProcess *> mEntries;
    QTimer mPollTimer;
    QTimer mWaitTimer;
    QTimer mKillTimer;
    bool mEmitted = false;
    bool mKillTimeoutSet = false;
};
