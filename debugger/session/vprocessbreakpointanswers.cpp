// What the process model does with the back ends' answers about
// breakpoints, tracepoints, watchpoints and conditions: it completes the
// addition in the breakpoint model once every asked rank has answered, and
// offers a failed breakpoint again as pending where that may help.
#include "vprocess.h"

#include "pendingbreakpointquestion.h"
#include "vprocesslistener.h"
#include "vsystem2.h"

#include "common/protocol/protocolconstants.h"
#include "common/streams/kivtimer.h"
#include "debugger/breakpoints/breakpoint.h"
#include "debugger/breakpoints/breakpointmodel.h"
#include "debugger/logbook/logmessage.h"
#include "debugger/responses/breakpointaddedresponse.h"
#include "debugger/responses/conditionaddedresponse.h"
#include "debugger/responses/stopresponse.h"
#include "debugger/responses/watchaddedresponse.h"

#include <QTimer>

namespace {

// How long a run without a user waits before it sets a refused breakpoint
// again as pending.
constexpr int pendingRetryDelayMs = 500;

// Keeps a breakpoint alive while its answer is handled, even if the
// handling removes it from the model.
class BreakpointLock
{
public:
    // The pointer must not be null, as it is dereferenced here and again in the destructor;
    // callers check it before they create the lock.
    explicit BreakpointLock(Breakpoint *breakpoint) : mBreakpoint(breakpoint) { mBreakpoint->lock(); }
    ~BreakpointLock() { mBreakpoint->unlock(); }
    // A copy would unlock a second time for a single lock, so copying is ruled out.
    BreakpointLock(const BreakpointLock &) = delete;
    BreakpointLock &operator=(const BreakpointLock &) = delete;

private:
    Breakpoint *mBreakpoint;
};

void removeWithBackEnds(Breakpoint *breakpoint)
{
    if (BreakpointModel *model = BreakpointModel::getInstance())
        model->removeBreakpoint(breakpoint, true, true);
}

// The model's breakpoint with a front-end id; none without a model.
Breakpoint *modelBreakpoint(int id)
{
    const BreakpointModel *model = BreakpointModel::getInstance();
    return model ? model->getBreakpoint(id) : nullptr;
}

// Asks the user whether to set the breakpoint as pending; Yes retries it,
// No removes it. Without a user it is retried half a second later and the
// question is noted in the logbook.
void askPending(Breakpoint *breakpoint, bool pythonFunctionCandidate)
{
    VProcessListener *listener = VProcess::getVProcessListener();
    const bool interactive = listener && listener->isInteractive();
    // Without a listener the ranks are written in the set's own notation, so the logbook text can
    // still be built.
    auto rankText = [listener](const ProcessSet &set) {
        return listener ? listener->rankText(set) : set.toString(false);
    };
    PendingBreakpointFacts facts;
    facts.function = breakpoint->getFunction();
    facts.file = breakpoint->getFile();
    facts.addedSomewhere = breakpoint->isAdded();
    facts.failedRanks = rankText(breakpoint->failedToAddRanks());
    facts.addedRanks = rankText(breakpoint->addedToRanks());
    facts.interactive = interactive;
    facts.pythonFunctionCandidate = pythonFunctionCandidate;
    const QString text = pendingBreakpointQuestion(facts);
    if (!interactive) {
        LogMessage::create(LogMessage::Warning, text, ProcessSet()).log();
        // The breakpoint is the timer's context object, so Qt drops the retry if the breakpoint is
        // destroyed during the delay. The caller's lock is gone by then and can't keep it alive.
        QTimer::singleShot(pendingRetryDelayMs, breakpoint, &Breakpoint::retryAsPending);
        return;
    }
    const bool tracepoint = breakpoint->getType() == SimpleBreakpoint::TRACEPOINT;
    // The listener can't be null here, because interactive is true only when there is one.
    listener->askRetryAsPending(breakpoint, pendingBreakpointTitle(tracepoint), text);
}

} // namespace

// One answer may speak for several ranks. The first part records what these ranks reported; the
// second, after the countdown, runs once for the whole addition and decides whether the breakpoint
// stays, is retried as pending or is removed.
void VProcess::breakpointAdded(Response *response)
{
    auto *added = dynamic_cast<BreakpointAddedResponse *>(response);
    if (!added)
        return;
    const bool tracepointAnswer = response->getResponseName() == TRACEPOINTADDED;
    const ProcessSet ranks = response->getNodeIds();
    VProcessListener *listener = sVProcessListener;
    Breakpoint *breakpoint = modelBreakpoint(added->getFrontendId());
    if (!breakpoint) {
        if (added->isSuccess()) {
            qWarning("Deleted unrecognised breakpoint %s:%d", qPrintable(added->getFilename()),
                     added->getLine());
            // The ranks did set this breakpoint, but the model doesn't have it, so they are told
            // to delete it again. A failed one leaves nothing to delete and is only reported.
            deleteBreakpoint(ranks, added->getFrontendId());
        } else if (listener) {
            listener->breakpointFailed(added);
        }
        return;
    }

    // The lock lasts until the function returns, so the breakpoint can still be used after the
    // listener or the model has acted on it.
    const BreakpointLock lock(breakpoint);
    if (added->isSuccess()) {
        if (added->getLine() > 0 && !added->getFilename().isEmpty()) {
            const QString path = listener
                    ? listener->getCanonicalDebuggerPath(added->getFilename())
                    : added->getFilename();
            // A null path from the listener keeps the location the breakpoint already has, just as
            // a missing file name or a line of 0 does.
            if (!path.isNull())
                breakpoint->setFilenameAndActualLine(path, added->getLine());
        }
        if (!added->getFunction().isEmpty())
            breakpoint->setActualFunction(added->getFunction());
        // The answer to a condition can travel inside the breakpoint's own answer. A refused
        // condition doesn't count as a failed addition: setFailedToAdd is not called and the
        // breakpoint stays on these ranks.
        if (ConditionAddedResponse *condition = added->getCondition()) {
            if (condition->isConditionAdded()) {
                breakpoint->conditionAddSucceeded();
            } else {
                if (!breakpoint->isFailSilently() && listener)
                    listener->conditionFailed(condition);
                breakpoint->conditionAddFailed();
            }
        }
    } else {
        breakpoint->setFailedToAdd(ranks);
        VSystem2 *session = VSystem2::getVSystem2();
        // getTryPending carries the decision from one answer to the next. If rank 0 answers that
        // the location is undefined and rank 1 then fails for another reason, rank 1 also takes
        // this branch, and the user gets one question instead of a separate failure message.
        // Tracepoints and breakpoints that are already pending always go to the failure report.
        if (!tracepointAnswer && !breakpoint->isPending() && session
            && session->hasFeature(QStringLiteral("pending breakpoints"))
            && (added->isUndefined() || breakpoint->getTryPending())) {
            // Reported once every rank has answered.
            breakpoint->setTryPending(true);
        } else if (!breakpoint->isFailSilently() && listener) {
            if (tracepointAnswer)
                listener->tracepointFailed(added);
            else
                listener->breakpointFailed(added);
        }
    }

    // The count drops by the number of ranks in this answer. With 8 ranks awaited, an answer from
    // 5 leaves 3 and returns here; the answer from the last 3 brings it to 0 and goes on.
    if (breakpoint->derefWaitingForAddedResponse(int(ranks.totalSize())) > 0)
        return;

    KIVTimer::masterTimer.eventEnd("breakpoint_add");
    const bool pythonFunctionCandidate = breakpoint->getType() != SimpleBreakpoint::TRACEPOINT
            && !breakpoint->getFunction().isEmpty();
    // This also applies when some ranks did set the breakpoint, as the question can name both
    // groups. The flag is cleared before the retry, so the answers to the retry start without it.
    if (breakpoint->failedToAdd() && breakpoint->getTryPending()) {
        breakpoint->setTryPending(false);
        const bool pythonSource = listener && listener->isActiveCodeEditorShowingPythonSource();
        // No question is asked for a breakpoint that fails silently, nor for one on a function
        // while the active editor shows Python source.
        if (breakpoint->isFailSilently() || (pythonSource && pythonFunctionCandidate))
            breakpoint->retryAsPending();
        else
            askPending(breakpoint, pythonFunctionCandidate);
    } else if (breakpoint->failedToAdd() && !breakpoint->isAdded()) {
        removeWithBackEnds(breakpoint);
        return;
    }
    // The old breakpoint goes only after the last answer, and not if the new one was just removed
    // above, so a failed replacement leaves the old one in place.
    if (Breakpoint *replaced = breakpoint->breakpointToRemoveOnSuccess())
        removeWithBackEnds(replaced);
}

// This has the same two parts as breakpointAdded, but a refused watchpoint is never offered as
// pending: each refusal is reported at once unless it is to fail silently.
void VProcess::watchAdded(Response *response)
{
    auto *added = dynamic_cast<WatchAddedResponse *>(response);
    if (!added)
        return;
    const ProcessSet ranks = response->getNodeIds();
    VProcessListener *listener = sVProcessListener;
    Breakpoint *watchpoint = modelBreakpoint(added->getFrontendId());
    if (!watchpoint) {
        if (added->isSuccess()) {
            qWarning("Deleted unrecognised watchpoint %d", added->getFrontendId());
            deleteBreakpoint(ranks, added->getFrontendId());
        } else if (listener) {
            listener->watchFailed(added);
        }
        return;
    }

    const BreakpointLock lock(watchpoint);
    if (added->isSuccess()) {
        watchpoint->setHardwareWatchpoint(added->isHardware());
        if (listener)
            listener->updateWatchpointView();
        if (!added->getPinAddress().isNull())
            watchpoint->markPinned(true, added->getPinAddress(), added->getPinType());
    } else {
        watchpoint->setFailedToAdd(ranks);
        if (!watchpoint->isFailSilently() && listener)
            listener->watchFailed(added);
    }
    if (watchpoint->derefWaitingForAddedResponse(int(ranks.totalSize())) > 0)
        return;
    KIVTimer::masterTimer.eventEnd("watchpoint_add");
    // Being set on a single rank is enough to keep the watchpoint. If no rank holds it, the early
    // return also spares the one it was meant to replace.
    if (!watchpoint->isAdded()) {
        removeWithBackEnds(watchpoint);
        return;
    }
    if (Breakpoint *replaced = watchpoint->breakpointToRemoveOnSuccess())
        removeWithBackEnds(replaced);
}

// This handles a condition answered on its own, apart from the breakpoint's addition, so no count
// of awaited ranks is touched. Unlike in breakpointAdded, a refusal is reported even for a
// breakpoint that fails silently.
void VProcess::conditionAdded(Response *response)
{
    auto *condition = dynamic_cast<ConditionAddedResponse *>(response);
    if (!condition)
        return;
    Breakpoint *breakpoint = modelBreakpoint(condition->getId());
    if (!breakpoint)
        return;
    if (condition->isConditionAdded()) {
        breakpoint->conditionAddSucceeded();
        return;
    }
    if (sVProcessListener)
        sVProcessListener->conditionFailed(condition);
    breakpoint->conditionAddFailed();
}

// The watchpoint leaves the model only with its last rank: if ranks 0 to 3 hold it and 0 and 1
// report it deleted, it lives on for 2 and 3.
void VProcess::handleDeletedWatch(const ProcessSet &set, int id)
{
    Breakpoint *watchpoint = modelBreakpoint(id);
    if (!watchpoint)
        return;
    watchpoint->removeProcesses(set);
    // The model exists here, since modelBreakpoint finds nothing without one. The first flag is
    // false, unlike in removeWithBackEnds, as this removal follows from the back ends' own report.
    if (!watchpoint->isAdded())
        BreakpointModel::getInstance()->removeBreakpoint(watchpoint, false, true);
}

void VProcess::deletedWatches(const StopResponse *stop)
{
    const ProcessSet ranks = stop->getNodeIds();
    for (int id : stop->getDeletedWatches())
        handleDeletedWatch(ranks, id);
}
