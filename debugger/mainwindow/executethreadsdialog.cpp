// The procedure that steps the threads of one process one at a time. It
// advances only on the back end's answers and on its try-later timer:
//   start: thread mode 1 and the first thread's turn, or, for a play of a
//     process with one known thread, a play of every thread first;
//   a turn: "set thread", then the operation for that thread alone, with
//     the try-later timer running;
//   a stop: accepted when plain (state 4), an interruption by SIGINT
//     (state 3) or a hit of the dialog's own breakpoint (state 2); any other
//     ends the procedure. Then "get threads" with stacks, and the thread's
//     outcome (done, skipped, or to the bottom to try later);
//   the end: thread mode 0, "pause", the starting thread selected again and
//     the last stop handed on to the process model.
#include "debugger/mainwindow/executethreadsdialog.h"

#include "debugger/mainwindow/kivmaingui.h"

#include "common/portal/portal.h"
#include "common/utils/suiteenv.h"
#include "debugger/breakpoints/simplebreakpoint.h"
#include "debugger/responses/stackresponse.h"
#include "debugger/responses/statusresponse.h"
#include "debugger/responses/stopresponse.h"
#include "debugger/responses/threadresponse.h"
#include "debugger/responses/threadsresponse.h"
#include "debugger/session/vprocess.h"
#include "debugger/session/vsystem2.h"

#include <QRegularExpression>

namespace {

constexpr int defaultTimeoutMs = 100;
// Tries of one thread before the user decides.
constexpr int maxRetries = 10;
const QString timeoutSetting = QStringLiteral("EXECUTE_THREADS_TIMEOUT_MS");

} // namespace

int parseExecuteThreadsTimeout(const QString &text)
{
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]+$"));
    if (text.isNull() || !whole.match(text).hasMatch())
        return defaultTimeoutMs;
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok && value >= 0 ? value : defaultTimeoutMs;
}

int executeThreadsTimeoutMs()
{
    if (VSystem2 *session = VSystem2::getVSystem2()) {
        if (Portal *portal = session->portal())
            return parseExecuteThreadsTimeout(portal->getSuiteEnvArg(timeoutSetting));
    }
    return parseExecuteThreadsTimeout(suiteEnvText("EXECUTE_THREADS_TIMEOUT_MS"));
}

ExecuteThreadsDialog *ExecuteThreadsDialog::mCurrentInstance = nullptr;

ExecuteThreadsDialog::ExecuteThreadsDialog(QWidget *parent, VProcess *process,
                                           ExecuteThreadsOperation operation,
                                           SimpleBreakpoint *breakpoint,
                                           ExecuteThreadsStepType stepType)
    : ExecuteThreadsDialogBase(parent)
    , mBreakpoint(breakpoint)
    , mStepType(stepType)
    , mTryLaterTimer(this)
    , mCloseWaitTimer(this)
    , mProcess(process)
    , mOperation(operation)
{
    if (operation < OperationPlay || operation > OperationStepOut)
        qFatal("Invalid play operation %d", int(operation));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    setSimultaneousActionsAllowed(true);
    mCurrentInstance = this;

    mTryLaterTimer.setObjectName(QStringLiteral("Try again timer"));
    mTryLaterTimer.setSingleShot(true);
    connect(&mTryLaterTimer, &QTimer::timeout, this, &ExecuteThreadsDialog::tryLaterTimer);
    mTimeoutMs = executeThreadsTimeoutMs();
    mCloseWaitTimer.setSingleShot(true);
    connect(&mCloseWaitTimer, &QTimer::timeout, this, &ExecuteThreadsDialog::finishClosing);

    if (!process || !process->getVMaster()) {
        // Nothing to step: close from the event loop, as a finished
        // procedure does, so the opener still gets a dialog.
        QMetaObject::invokeMethod(
            this, [this] { reject(); }, Qt::QueuedConnection);
        return;
    }
    initialThread = process->getThreadDebuggerId(process->getCurrentThread());

    if (operation == OperationPlay && process->getLastKnownNumberOfThreads() == 1)
        runTogetherFirst = true;
    else if (ThreadsResponse *threads = process->peekThreads())
        initDepthForThread(threads);
    process->setRunning(true);

    if (runTogetherFirst) {
        runTogetherThenOneAtOnce();
    } else {
        updateThreadList(false);
        process->setThreadMode(ThreadModeCurrent);
        nextThread();
    }
}

ExecuteThreadsDialog *ExecuteThreadsDialog::request(QWidget *parent, VProcess *process,
                                                    ExecuteThreadsOperation operation,
                                                    ExecuteThreadsStepType stepType,
                                                    SimpleBreakpoint *breakpoint)
{
    if (ExecuteThreadsDialog *current = mCurrentInstance) {
        qDebug("Threads are already being stepped; showing their dialog.");
        if (!current->isClosing()) {
            current->setStepType(stepType);
            current->show();
        }
        return current;
    }
    return new ExecuteThreadsDialog(parent, process, operation, breakpoint, stepType);
}

ExecuteThreadsDialog::~ExecuteThreadsDialog()
{
    mTryLaterTimer.stop();
    KIVMainGUI *gui = KIVMainGUI::sInstance;
    if (gui && gui->canKillSession() && mProcess) {
        mProcess->setThreadMode(ThreadModeAll);
        sendPause();
        if (initialThread.isValid() && mProcess->getVMaster())
            mProcess->getVMaster()->setThread(initialThread);
        const ProcessSet rank(mProcess->getRank());
        for (int id : qAsConst(mDeletedWatches))
            VProcess::handleDeletedWatch(rank, id);
        // The rest of the window learns of the final stop as if it had come
        // straight from the back end.
        if (lastStop)
            VProcess::receiveMessage(lastStop.data());
    }
    if (mCurrentInstance == this)
        mCurrentInstance = nullptr;
}

void ExecuteThreadsDialog::done(int result)
{
    if (mClosed || mClosing)
        return;
    mTryLaterTimer.stop();
    mClosingResult = result;
    if (mRunAction && !mRunAction->completed()) {
        // Its stop would be lost with this dialog's requests.
        mClosing = true;
        // A close by the window (its close button) must not delete it yet.
        setAttribute(Qt::WA_DeleteOnClose, false);
        hide();
        sendPause();
        mCloseWaitTimer.start(closeWaitMs);
        return;
    }
    finishClosing();
}

void ExecuteThreadsDialog::finishClosing()
{
    if (mClosed)
        return;
    mClosed = true;
    mCloseWaitTimer.stop();
    setAttribute(Qt::WA_DeleteOnClose, true);
    ExecuteThreadsDialogBase::done(mClosingResult);
}

ActorAction *ExecuteThreadsDialog::newAction(void (ExecuteThreadsDialog::*slot)(Command *,
                                                                                Response *))
{
    auto *action = new ActorAction(this, false);
    connect(action, &Action::newResponse, this, slot);
    return action;
}

TypesafeIndex<ThreadIndexTag> ExecuteThreadsDialog::indexOf(UniqueId uniqueId) const
{
    return mProcess ? mProcess->getThreadIndexFromUniqueId(uniqueId) : ThreadIndex::INVALID;
}

void ExecuteThreadsDialog::sendPause()
{
    if (mProcess && mProcess->getVMaster())
        mProcess->getVMaster()->pause();
}

// Depths count from the outermost frame, so that each thread steps relative
// to its own selected frame however deep the others are.
void ExecuteThreadsDialog::initDepthForThread(ThreadsResponse *threads)
{
    for (int i = 0; i < threads->getNumThreads(); ++i) {
        const ThreadResponse *thread = threads->getThread(ThreadIndex(i));
        const StackResponse *stack = thread ? thread->getStack() : nullptr;
        if (stack)
            frameDepths.insert(thread->uniqueId(), stack->frameCount() - stack->frame() - 1);
    }
}

void ExecuteThreadsDialog::runTogetherThenOneAtOnce()
{
    mProcess->setThreadMode(ThreadModeAll);
    ActorAction *action = newAction(&ExecuteThreadsDialog::stopResponseReceived);
    runTogetherFirst = true;
    mRunAction = action;
    mProcess->getVMaster()->play(action);
}

void ExecuteThreadsDialog::updateThreadList(bool listSpecialFirst)
{
    const int count = mProcess->getLastKnownNumberOfThreads();
    const ThreadIndex current = mProcess->getCurrentThread();
    QList<int> order;
    QList<int> rest;
    for (int i = 0; i < count; ++i) {
        const bool special = i == current.value() || mProcess->isThreadAtBreakpoint(ThreadIndex(i));
        (listSpecialFirst && !special ? rest : order).append(i);
    }
    order += rest;

    QList<ExecuteThreadsInfo> threads;
    for (int i : qAsConst(order)) {
        ExecuteThreadsInfo info;
        info.uniqueId = mProcess->getThreadUniqueId(ThreadIndex(i));
        info.displayId = mProcess->getThreadDisplayId(ThreadIndex(i));
        threads.append(info);
        if (!waitingThreads.contains(info.uniqueId)) {
            // A position at the end now names the appended thread.
            waitingThreads.append(info.uniqueId);
            autoRetry = true;
        }
    }
    updateThreadListWidget(threads);
}

void ExecuteThreadsDialog::nextThread()
{
    if (mClosed || mClosing)
        return;
    if (!mProcess || !mProcess->getVMaster()) {
        reject();
        return;
    }
    if (nextWaitingAtEnd()) {
        accept();
        return;
    }
    const UniqueId thread = waitingThreads.at(nextWaiting);
    setCurrentThread(thread);
    ActorAction *action = newAction(&ExecuteThreadsDialog::stopResponseReceived);
    VMaster *master = mProcess->getVMaster();
    const ThreadIndex index = indexOf(thread);
    // A thread the process no longer knows has no id to select.
    const TypesafeIndex<ThreadDebuggerIdTag> debuggerId = mProcess->getThreadDebuggerId(index);
    if (debuggerId.isValid())
        master->setThread(debuggerId);

    startedThread = thread;
    mRunAction = action;
    const auto depth = frameDepths.constFind(thread);
    const bool knownDepth = depth != frameDepths.constEnd();
    if (!mProcess->isThreadVisible(index)) {
        master->play(action);
    } else {
        switch (mOperation) {
        case OperationPlay:
            master->play(action);
            break;
        case OperationStepInto:
            master->stepInto(action, mStepType);
            break;
        case OperationStepOver:
            if (knownDepth)
                master->stepOverDepth(*depth, action, mStepType);
            else
                master->stepOver(action, mStepType);
            break;
        case OperationStepOut:
            if (knownDepth)
                master->stepOutOfDepth(*depth, action);
            else
                master->stepOut(action);
            break;
        }
    }
    ++nextWaiting;
    if (autoRetry)
        mTryLaterTimer.start(mTimeoutMs);
}

void ExecuteThreadsDialog::tryLaterTimer()
{
    if (!autoRetry || mClosed || mClosing)
        return;
    if (!nextWaitingAtEnd()) {
        ExecuteThreadsInfo *due = getThreadInfo(waitingThreads.at(nextWaiting));
        if (due && due->retries < maxRetries) {
            ++due->retries;
            tryLaterClicked();
            return;
        }
    } else if (ExecuteThreadsInfo *running = getThreadInfo(startedThread)) {
        if (running->retries < maxRetries) {
            ++running->retries;
            mTryLaterTimer.start(mTimeoutMs);
            return;
        }
    }
    if (mProcess && mProcess->isThreadVisible(indexOf(startedThread))) {
        // Enough tries: the user decides.
        autoRetry = false;
        show();
    } else {
        pendingRequest = RequestGiveUp;
        sendPause();
    }
}

void ExecuteThreadsDialog::skipClicked()
{
    if (mClosing || mClosed)
        return;
    pendingRequest = RequestSkip;
    sendPause();
}

void ExecuteThreadsDialog::tryLaterClicked()
{
    if (mClosing || mClosed)
        return;
    pendingRequest = RequestTryLater;
    sendPause();
}

void ExecuteThreadsDialog::skipAllClicked()
{
    reject();
}

void ExecuteThreadsDialog::stopResponseReceived(Command *, Response *response)
{
    auto *stop = dynamic_cast<StopResponse *>(response);
    if (!stop || mClosed || !mProcess)
        return;
    mRunAction = nullptr;
    mTryLaterTimer.stop();
    mDeletedWatches += stop->getDeletedWatches();
    lastStop = QExplicitlySharedDataPointer<StopResponse>(stop);
    if (mClosing) {
        finishClosing();
        return;
    }

    const StatusResponse *status = stop->getStatusResponse();
    const int state = status ? status->getState() : -1;
    bool expected = false;
    switch (state) {
    case 4:
        expected = true;
        break;
    case 3:
        expected = status->getSignal().contains(QLatin1String("SIGINT"));
        break;
    case 2:
        expected = mBreakpoint && status->isBreakpointHit(mBreakpoint->getId());
        break;
    default:
        break;
    }
    if (!expected) {
        reject();
        return;
    }

    if (state != 3) {
        // A thread that finishes on its own is done, whatever was asked.
        pendingRequest = RequestNone;
    } else if (pendingRequest == RequestNone) {
        // Interrupted from elsewhere: as if tried later.
        pendingRequest = RequestTryLater;
        if (nextWaitingAtEnd() && !runTogetherFirst && nextWaiting > 0) {
            --nextWaiting;
            nextThread();
            return;
        }
    }
    ActorAction *action = newAction(&ExecuteThreadsDialog::threadsResponseReceived);
    mProcess->getVMaster()->getThreads(action, VMaster::WithStacks, true);
}

void ExecuteThreadsDialog::threadsResponseReceived(Command *, Response *response)
{
    auto *threads = dynamic_cast<ThreadsResponse *>(response);
    if (!threads || mClosed || mClosing || !mProcess)
        return;
    mProcess->updateThreadData(threads);
    updateThreadList(runTogetherFirst);
    if (runTogetherFirst) {
        runTogetherFirst = false;
        mProcess->setThreadMode(ThreadModeCurrent);
        initDepthForThread(threads);
    }

    // Threads already where the operation would take them have had their turn.
    const ThreadIndex current = mProcess->getCurrentThread();
    while (!nextWaitingAtEnd()) {
        const UniqueId thread = waitingThreads.at(nextWaiting);
        const ThreadIndex index = indexOf(thread);
        if (index != current && !mProcess->isThreadAtBreakpoint(index))
            break;
        setThreadDone(thread);
        ++nextWaiting;
    }
    threadStopped();
}

void ExecuteThreadsDialog::threadStopped()
{
    if (startedThread.isValid()) {
        switch (pendingRequest) {
        case RequestNone:
        case RequestGiveUp:
            setThreadDone(startedThread);
            break;
        case RequestSkip:
            setThreadSkipped(startedThread);
            break;
        case RequestTryLater: {
            moveThreadToEnd(startedThread);
            const int at = waitingThreads.indexOf(startedThread);
            if (at >= 0) {
                waitingThreads.removeAt(at);
                if (at < nextWaiting)
                    --nextWaiting;
            }
            waitingThreads.append(startedThread);
            break;
        }
        default:
            qFatal("Invalid action %d", pendingRequest);
        }
        startedThread = UniqueId::INVALID;
    }
    pendingRequest = RequestNone;
    nextThread();
}
