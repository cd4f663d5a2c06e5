#pragma once

#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class LogbookEvent;
class NotBusyWatcher;
class OfflineLog;

template<typename T>
class Singleton;

// The process-wide switchboard for runs without a user (the command line
// asked for reports instead of windows), reached through
// Singleton<OfflineSupport>::instance(): whether the run is offline; the
// registry of offline logs, to which every logged event is handed in order;
// going on by itself, or ending, once an offline session has come to rest
// after a stop; calls deferred until no rank is busy; whether automatic
// session control is allowed; and the state of logbook snapshots. Its
// message boxes are OfflineBoxes, above. GUI thread only.
class OfflineSupport : public QObject
{
    Q_OBJECT

public:
    // Takes the log over (it becomes the log's parent and never lets it go)
    // and appends it to the registry. Duplicates are kept.
    void addLog(OfflineLog *log);
    // Appends a log that keeps its own parent (the logbook view in its
    // dock); duplicates are kept. The owner removes it before destroying
    // it; one destroyed while registered leaves the registry by itself.
    void addLogNoReparent(OfflineLog *log);
    // Removes every entry of the log; false when there was none. The log is
    // neither closed nor deleted.
    bool removeNoReparentedLog(OfflineLog *log);
    // The registered logs, in the order they were added.
    QList<OfflineLog *> logs() const { return mLogs; }
    // Hands the event to every registered log, in order of registration.
    // Logs registered meanwhile first see the next event; logs removed
    // meanwhile still see this one, unless they were destroyed.
    void log(const LogbookEvent *event);
    // Tells every log, in order, that the session is about to end.
    void sessionToBeKilled();
    // New thread data arrived for the rank: every log, in order, is told.
    void updateThreads(int rank);
    // The text of the first registered log; empty while there is none.
    QString getLogText() const;

    // True when the command line says nobody is at the window; asked afresh
    // at each call.
    static bool isOffline();
    // Whether the debugging session's start-up is over; the session sets it
    // as its start-up ends and clears it as a session begins or goes.
    static bool isStartupFinished();
    static void setStartupFinished(bool finished);
    // OFFLINE_TEST_MODE: the console log, the text report and the logbook
    // view print for tests.
    static bool isTestMode();
    // An offline run still fills the program output view when the setting
    // OFFLINE_TEST_OUTPUT_VIEW is true, so that tests can look at it.
    static bool testOutputView();
    // Whether an offline run may take the named action ("START", "RUN",
    // "QUIT") by itself: never in an interactive run, and not when
    // STRIX_OFFLINE_DISABLE_AUTO<action> holds any text.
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
    // calls and the progress after a stop wait on it. Null also stops a
    // pending progress time-out.
    static void setIdleWatcher(NotBusyWatcher *watcher);
    static NotBusyWatcher *idleWatcher();
    // Calls the member (a slot signature as SLOT() writes it) of the
    // receiver once, as soon as no rank is busy: before returning when none
    // is (or no session watches), else at the watcher's next
    // notRunningIdle(). Online and offline alike; nothing is called once
    // the receiver is gone.
    static void executeNotBusy(QObject *receiver, const char *member);
    // Offline: drops every connection from the idle watcher to that member
    // of the receiver, the calls executeNotBusy left waiting included.
    static void disconnectNotBusy(QObject *receiver, const char *member);

    // The delay for a named question of an offline run: the setting
    // STRIX_OFFLINE_<name>_TIMEOUT when it is a whole decimal number, else
    // the default.
    static int timeout(const QString &name, int defaultMs);

    // Offline, after a stop: progress() runs 1.5 s after the session last
    // came to rest (no rank busy while not running) with no change since.
    void startProgressTimer();
    const QTimer &progressTimer() const { return mProgressTimer; }

    // What progress() does: end the session (checked first), or play the
    // current group. A leak report clears the play while it is awaited and
    // sets it again once logged.
    bool killOnProgress = false;
    bool playOnProgress = true;
    // A snapshot of the processes is being logged; the logs that see it end
    // call stopSnapshot().
    bool snapshotInProgress = false;
    bool snapshotIsPeriodic = false;
    // Pauses every unfinished rank as a snapshot, unless one is being
    // logged (then a warning, and nothing changes).
    void startSnapshot(bool periodic);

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
    bool signalSnapshot() const { return mSignalSnapshots; }

signals:
    // A run without a user asks for its session to end; start-up connects
    // it to the main window's kill.
    void requestKillSession();

public slots:
    void progress();
    void startPeriodicSnapshot() { startSnapshot(true); }
    void startSignalSnapshot() { startSnapshot(false); }
    void stopSnapshot() { snapshotInProgress = false; }

private:
    friend class Singleton<OfflineSupport>;
    OfflineSupport();

    void append(OfflineLog *log);
    void rebuildPass();

    QList<OfflineLog *> mLogs;
    // The same logs, guarded: a pass hands an event round a shared copy of
    // this list, and a log destroyed during the pass (a modal box's event
    // loop closes a window) is skipped, not called.
    QList<QPointer<OfflineLog>> mPass;
    // The registered logs, with the connection that drops them when they
    // are destroyed.
    QHash<OfflineLog *, QMetaObject::Connection> mWatched;
    QTimer mProgressTimer;
    QTimer mSnapshotTimer;
    bool mSignalSnapshots = false;
};
