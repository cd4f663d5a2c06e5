#pragma once

#include "debugger/mainwindow/executethreadsdialogbase.h"
#include "debugger/session/actorbase.h"
#include "debugger/session/vmaster.h"

#include <QExplicitlySharedDataPointer>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QTimer>

class Command;
class Response;
class SimpleBreakpoint;
class StopResponse;
class ThreadsResponse;
class VProcess;

// The time a thread may run before it is interrupted and tried again after
// the others, in milliseconds: the suite setting EXECUTE_THREADS_TIMEOUT_MS
// as the session's host sees it (this process's environment without a
// session), else 100.
int executeThreadsTimeoutMs();
// The setting's text read as a time-out: a whole decimal number that is
// not negative; anything else (and a null text) gives 100. A negative time
// would start no timer, and the procedure would wait for ever.
int parseExecuteThreadsTimeout(const QString &text);

// Runs a play or step of one process one thread at a time, while the user
// steps threads together: the process runs only its selected thread, each
// thread gets its turn, and a thread that does not stop in time is paused
// and tried again after the others; after ten tries the dialog shows itself
// and leaves the thread to the user. The dialog starts hidden, drives
// itself from the back end's answers and its timer, and deletes itself
// when it closes: accepted when every thread had its turn, rejected by
// Skip All or by a stop the procedure did not expect. At most one exists.
class ExecuteThreadsDialog : public ExecuteThreadsDialogBase, public ActorBase
{
    Q_OBJECT

public:
    // Starts at once. The breakpoint (not owned, may be null) makes a play
    // a run to that line: a thread that stops there is done.
    // The step type applies from the first step on.
    ExecuteThreadsDialog(QWidget *parent, VProcess *process, ExecuteThreadsOperation operation,
                         SimpleBreakpoint *breakpoint,
                         ExecuteThreadsStepType stepType = StepSourceLine);
    ~ExecuteThreadsDialog() override;

    // The one dialog in existence, or null.
    static ExecuteThreadsDialog *currentInstance() { return mCurrentInstance; }
    // A play or step of the process while threads step together: the dialog
    // in existence takes the step type and shows itself (one that is
    // closing takes nothing: its procedure is over); otherwise a new one
    // starts. The opener connects launchAssistant to its own.
    static ExecuteThreadsDialog *request(QWidget *parent, VProcess *process,
                                         ExecuteThreadsOperation operation,
                                         ExecuteThreadsStepType stepType,
                                         SimpleBreakpoint *breakpoint);
    // Closed, or waiting for the last stop before it closes.
    bool isClosing() const { return mClosing || mClosed; }

    // Applies to every later step of the procedure.
    void setStepType(ExecuteThreadsStepType stepType) { mStepType = stepType; }
    ExecuteThreadsStepType stepType() const { return mStepType; }
    int timeoutMs() const { return mTimeoutMs; }
    // The longest wait for the stop of a thread still running at the close.
    static constexpr int closeWaitMs = 5000;

protected slots:
    void skipClicked() override;
    void tryLaterClicked() override;
    void skipAllClicked() override;

private slots:
    void tryLaterTimer();
    void stopResponseReceived(Command *command, Response *response);
    void threadsResponseReceived(Command *command, Response *response);

private:
    enum PendingRequest : int {
        RequestNone = 0,
        RequestSkip = 1,
        RequestGiveUp = 2,
        RequestTryLater = 3
    };
    using UniqueId = TypesafeIndex<ThreadUniqueIdTag>;

    void runTogetherThenOneAtOnce();
    void updateThreadList(bool listSpecialFirst);
    void nextThread();
    void threadStopped();
    void initDepthForThread(ThreadsResponse *threads);
    // An action of this dialog whose answers go to the slot.
    ActorAction *newAction(void (ExecuteThreadsDialog::*slot)(Command *, Response *));
    TypesafeIndex<ThreadIndexTag> indexOf(UniqueId uniqueId) const;
    bool nextWaitingAtEnd() const { return nextWaiting >= waitingThreads.size(); }
    void sendPause();
    // Stops the timer; no answer moves a closed procedure on. While a
    // thread still runs, the dialog first pauses it and closes once its
    // stop is in (or after closeWaitMs), so that the stop still reaches the
    // process model and the process is not left marked running.
    void done(int result) override;
    void finishClosing();

    static ExecuteThreadsDialog *mCurrentInstance;

    SimpleBreakpoint *mBreakpoint;
    ExecuteThreadsStepType mStepType = StepSourceLine;
    QTimer mTryLaterTimer;
    QTimer mCloseWaitTimer;
    // The play or step whose stop has not come yet.
    QPointer<ActorAction> mRunAction;
    int mClosingResult = 0;
    bool mClosing = false;
    int mTimeoutMs = 100;
    QExplicitlySharedDataPointer<StopResponse> lastStop;
    // The process may go with its session while the dialog is open.
    QPointer<VProcess> mProcess;
    // The order of turns; nextWaiting is the position of the next thread
    // to run (the size of the list when none is left).
    QList<UniqueId> waitingThreads;
    int nextWaiting = 0;
    // The thread whose outcome is not yet recorded; invalid when none.
    UniqueId startedThread = UniqueId::INVALID;
    QList<int> mDeletedWatches;
    // Each thread's selected frame counted from its outermost frame.
    QMap<UniqueId, int> frameDepths;
    ExecuteThreadsOperation mOperation;
    int pendingRequest = RequestNone;
    TypesafeIndex<ThreadDebuggerIdTag> initialThread;
    bool runTogetherFirst = false;
    bool autoRetry = false;
    bool mClosed = false;
};
