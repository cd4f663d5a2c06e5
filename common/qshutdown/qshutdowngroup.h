#pragma once

#include <QList>
#include <QObject>

#include <csignal>

class QCoreApplication;
class QShutdown;
class QSocketNotifier;

// Participants that shut down together: the group asks each once, learns
// when each has finished, and then emits shutdownFinished(), optionally
// deletes the participants and optionally quits the application. One
// process-wide group exists (globalInstance()); further groups can hold a
// subset of participants.
//
// The group can also start its shutdown on SIGINT, SIGTERM and SIGHUP. The
// signal handler only records the signal and wakes the event loop; the
// shutdown itself always runs from the event loop. With deferred handling
// on, a signal while exec() runs the loop waits for the loop's next wake-up
// (and the members' delay), with an alarm after the deferred time-out that
// ends the process by that signal should the orderly shutdown hang.
class QShutdownGroup : public QObject
{
    Q_OBJECT

public:
    explicit QShutdownGroup(QObject *parent = nullptr);
    ~QShutdownGroup() override;

    static QShutdownGroup *globalInstance();
    static void destroyInstance();

    void add(QShutdown *member);
    // Takes the member out without counting it as finished.
    void remove(QShutdown *member);

    void shutdownFinished(QShutdown *member);
    void destroyed(QShutdown *member);
    using QObject::destroyed;

    bool isEmpty() const { return mMembers.isEmpty(); }
    void setAutoDelete(bool on) { mAutoDelete = on; }
    bool autoDelete() const { return mAutoDelete; }
    void setQuitOnShutdown(bool on) { mQuitOnShutdown = on; }
    bool quitOnShutdown() const { return mQuitOnShutdown; }
    void setExitCode(int code) { mExitCode = code; }
    int exitCode() const { return mExitCode; }
    void setSignalNumber(int signal) { mSignalNumber = signal; }
    int signalNumber() const { return mSignalNumber; }
    // Seconds from a deferred signal to the alarm that ends the process.
    int deferredShutdownTimeout() const { return mDeferredTimeout; }

    // The largest delay any member asks for, never below 0.
    int signalShutdownDelayMs(int signal) const;

    void setDeferredSignalHandling(bool on);
    void configureDefaultDeferredSignalHandling();
    void installDeferredSignalHandler(bool on);
    void installShutdownSignalHandler(int signal);
    void installDefaultShutdownSignalHandlers();
    // Runs the application's event loop; afterwards re-raises a recorded
    // signal, so that the process ends by it.
    int exec(QCoreApplication *application);

signals:
    void shutdownFinished();

protected slots:
    void initiateShutdownPostDelay();
    void maybeInitiateDeferredShutdown();

public slots:
    void shutdownOnce(bool deleteWhenFinished = false);
    void errorShutdown(int code = 1);
    void signalShutdown(int signal);

private slots:
    void deleteAll();
    void signalWakeUp();

private:
    friend void qshutdownSignalHandler(int);

    void membersChanged();
    // The part of signal handling that is safe inside a signal handler;
    // returns false when the shutdown should start at once.
    bool recordSignal(int signal);
    void ensureSignalNotifier();

    QList<QShutdown *> mMembers;
    int mExitCode = 0;
    int mWakeCount = 0;
    int mDeferredTimeout = 30;
    bool mStarted = false;
    bool mQuitOnShutdown = false;
    bool mAutoDelete = false;
    bool mDeferredInstalled = false;
    bool mDeferredInitiated = false;
    QSocketNotifier *mSignalNotifier = nullptr;

    // Read or written by the signal handler.
    volatile sig_atomic_t mSignalNumber = 0;
    volatile sig_atomic_t mDeferredSignal = 0;
    volatile sig_atomic_t mSignalPending = 0;
    volatile sig_atomic_t mExecuting = 0;
    volatile sig_atomic_t mDeferredHandling = 0;
    volatile sig_atomic_t mMemberCount = 0;
};
