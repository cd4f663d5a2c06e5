#pragma once

#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QTimer>

class LogAddTracepoint;
class LogLeaks;
class LogMessage;
class LogRawOutput;
class NotBusyWatcher;
class OfflineLog;

template<typename T>
class Singleton;

// What a debugging run reports to the user: in a window when there is one
// (the boxes are OfflineBoxes, above), in the offline logs when the run has
// no user. The registry of logs lives
// in the one process-wide object, Singleton<OfflineSupport>::instance().
// Every event of the logbook reaches every registered log, in order.
class OfflineSupport : public QObject
{
    Q_OBJECT

public:
    // Takes the log over (it becomes the log's parent and never lets it go)
    // and appends it to the registry. Duplicates are kept.
    void addLog(OfflineLog *log);
    // Appends a log that keeps its own parent (the logbook view in its
    // dock). Registering it again changes nothing; a log destroyed while
    // registered leaves the registry by itself.
    void addLogNoReparent(OfflineLog *log);
    // Takes a log added with addLogNoReparent out of the registry; logs the
    // support owns, and logs it does not know, stay as they are.
    void removeNoReparentedLog(OfflineLog *log);
    // The registered logs, in the order they were added.
    QList<OfflineLog *> logs() const { return mLogs; }
    // Tells every log, in order, that the session is about to end.
    void sessionToBeKilled();
    // The text of the first registered log; empty while there is none.
    QString getLogText() const;

    // True when the command line says nobody is at the window.
    static bool isOffline();
    // Whether the debugging session's start-up is over; the session sets it
    // as its start-up ends and clears it as a session begins or goes.
    static bool isStartupFinished();
    static void setStartupFinished(bool finished);
    // An offline run still fills the program output view when the setting
    // OFFLINE_TEST_OUTPUT_VIEW is true, so that tests can look at it.
    static bool testOutputView();
    // Whether an offline run may take the named action ("QUIT", "RUN") by
    // itself: never in an interactive run, and not when the setting
    // <prefix>OFFLINE_DISABLE_AUTO<action> is set to a non-empty value.
    static bool isAutoSessionControlEnabled(const QString &action);
    // In an offline run, calls the slot once after the delay; an interactive
    // run has a user to do it, so nothing is scheduled.
    template<typename Receiver, typename Slot>
    static void executeLater(Receiver *receiver, Slot slot, int delayMs)
    {
        if (isOffline())
            QTimer::singleShot(delayMs, receiver, slot);
    }
    // The session's idle watcher, null while no session runs; the not-busy
    // calls below wait on it.
    static void setIdleWatcher(NotBusyWatcher *watcher);
    static NotBusyWatcher *idleWatcher();
    // Calls the member (a slot signature as SLOT() writes it) of the
    // receiver once, as soon as no rank is busy: at once when none is (or
    // no session watches), else at the watcher's next notRunningIdle().
    // Online and offline alike; nothing is called once the receiver is gone.
    static void executeNotBusy(QObject *receiver, const char *member);

    // The delay for a named question of an offline run: the setting
    // STRIX_OFFLINE_<name>_TIMEOUT when it is a whole decimal number, else
    // the default.
    static int timeout(const QString &name, int defaultMs);

    // What the next progress step of a run without a user does once the
    // session has come to rest after a stop: end the session (checked
    // first), or play the current group. A leak report clears the play
    // while it is awaited and sets it again once logged.
    bool killOnProgress = false;
    bool playOnProgress = true;
    // A snapshot of the processes is being logged.
    bool snapshotInProgress = false;

    // Periodic snapshots of an offline run: the interval in minutes (60000
    // ms each; 0 or less leaves the timer stopped when started), and whether
    // a signal to the front end takes a snapshot.
    void initializePeriodicSnapshotTimer(int minutes);
    void startPeriodicSnapshotTimer();
    void stopPeriodicSnapshotTimer();
    const QTimer &periodicSnapshotTimer() const { return mSnapshotTimer; }
    void enableSignalSnapshots() { mSignalSnapshots = true; }
    void disableSignalSnapshots() { mSignalSnapshots = false; }
    bool signalSnapshotsEnabled() const { return mSignalSnapshots; }

signals:
    // A run without a user asks for its session to end; start-up connects
    // it to the main window's kill.
    void requestKillSession();
    // The periodic snapshot timer fired: the offline logs take a snapshot.
    void periodicSnapshotDue();

private:
    friend class Singleton<OfflineSupport>;
    OfflineSupport();

    void forwardMessage(const LogMessage &message);
    void forwardTracepoint(const LogAddTracepoint &tracepoint, bool edited);
    void forwardRawOutput(const LogRawOutput &output);
    void forwardLeaks(const LogLeaks &leaks);
    // The logs to hand an event to: a copy, since a log may register or
    // drop logs while it handles one.
    QList<OfflineLog *> logsNow() const { return mLogs; }

    QList<OfflineLog *> mLogs;
    // The logs added without reparenting, with the connection that drops
    // them when they are destroyed.
    QHash<OfflineLog *, QMetaObject::Connection> mUnowned;
    QTimer mSnapshotTimer;
    bool mSignalSnapshots = false;
};
