// The class-wide dispatcher of back-end answers that no pending request and
// no namespace listener claimed: it updates the session-wide rank sets,
// stores thread lists in their processes and tells the main window.
#include "vprocess.h"

#include "commandnames.h"
#include "vprocesslistener.h"

#include "common/protocol/protocolconstants.h"
#include "common/protocol/response.h"
#include "common/protocol/successresponse.h"
#include "debugger/responses/filesresponse.h"
#include "debugger/responses/outputresponse.h"
#include "debugger/responses/rawoutputresponse.h"
#include "debugger/responses/stackresponse.h"
#include "debugger/responses/statusresponse.h"
#include "debugger/responses/stopresponse.h"
#include "debugger/responses/threadresponse.h"
#include "debugger/responses/threadsresponse.h"

#include <QCoreApplication>

namespace {

// Answers the process model knows and has nothing to do for.
bool isQuietAnswer(const QString &name)
{
    return name == TRACEPOINTS || name == TRACEPOINT || name == PROGRESS || name == DEBUG_OUTPUT;
}

} // namespace

// Any other language leaves arrayChar untouched, so after a stop in code of some third language
// the bracket of the last C, C++ or Fortran stop stays in force.
void VProcess::updateArrayChar(LanguageTag language)
{
    if (language == LanguageC || language == LanguageCxx)
        arrayChar = QLatin1Char('[');
    else if (language == LanguageFortran)
        arrayChar = QLatin1Char('(');
}

// The response name picks the branch and the dynamic_cast then checks that the object really has
// the matching type; an answer whose name and type disagree is dropped without a message. Each
// branch returns, so the warning at the end is reached only by names that no branch knows.
void VProcess::receiveMessage(Response *response)
{
    const QString &name = response->getResponseName();
    const ProcessSet ranks = response->getNodeIds();

    if (name == STOP) {
        auto *stop = dynamic_cast<StopResponse *>(response);
        if (!stop)
            return;
        updateArrayChar(stop->getLanguage());
        setRunning(ranks, false);
        if (const StatusResponse *status = stop->getStatusResponse()) {
            // State 1 moves the ranks into the finished set and out of the error set: if ranks 0
            // to 3 report it while mErrorSet holds 2 and 5, only 5 stays there. State 3 counts as
            // an interruption only when the signal text contains SIGINT. Other states change none
            // of these sets.
            if (status->getState() == 1) {
                mFinishedSet.unite(ranks);
                mErrorSet = mErrorSet.subtracted(ranks);
            } else if (status->getState() == 3
                       && status->getSignal().contains(QLatin1String("SIGINT"))) {
                mInterruptedSet.unite(ranks);
            }
        }
        if (sVProcessListener)
            sVProcessListener->receiveStop(stop);
        // This comes after receiveStop because it can remove watchpoints from the model; the
        // listener handles the stop while they are still there.
        deletedWatches(stop);
        return;
    }
    if (name == BREAKPOINTADDED || name == TRACEPOINTADDED) {
        breakpointAdded(response);
        return;
    }
    if (name == WATCHADDED) {
        watchAdded(response);
        return;
    }
    if (name == CONDITIONADDED) {
        conditionAdded(response);
        return;
    }
    if (name == OUTPUT) {
        if (auto *output = dynamic_cast<OutputResponse *>(response); output && sVProcessListener)
            sVProcessListener->receiveOutput(output);
        return;
    }
    if (name == RAW_OUTPUT) {
        if (auto *output = dynamic_cast<RawOutputResponse *>(response); output && sVProcessListener)
            sVProcessListener->receiveRawResponse(output);
        return;
    }
    if (name == FILES) {
        if (auto *files = dynamic_cast<FilesResponse *>(response); files && sVProcessListener)
            sVProcessListener->receiveFileList(files);
        return;
    }
    if (name == THREADS) {
        auto *threads = dynamic_cast<ThreadsResponse *>(response);
        if (!threads)
            return;
        // Ranges are half open: first 0 and end 4 visit ranks 0, 1, 2 and 3.
        for (const Range<int> &range : ranks) {
            for (int rank = range.first; rank < range.end; ++rank) {
                // Ranks without a process are skipped. All the others get the same response
                // object, so an active thread corrected while handling one rank is what the next
                // rank sees.
                if (VProcess *process = getVProcessByRank(rank))
                    process->handleThreadsResponse(threads);
            }
        }
        return;
    }
    if (name == SUCCESS) {
        // Only a refused new value is worth telling the user about.
        auto *success = dynamic_cast<SuccessResponse *>(response);
        // Refusals of other commands end here without a word, as do refused values in a session
        // without a user.
        if (success && !success->isSuccess() && response->getCommandName() == CMD_SET_VARIABLE
            && sVProcessListener && sVProcessListener->isInteractive())
            sVProcessListener->showWarning(QCoreApplication::translate("VProcess", "Edit Value"),
                                           success->getError());
        return;
    }
    if (isQuietAnswer(name))
        return;
    qWarning("Unhandled '%s' response from rank(s) %s for '%s' command (uid %d).",
             qPrintable(name), qPrintable(ranks.toString()),
             qPrintable(response->getCommandName()), response->getCommandUid());
}

void VProcess::handleThreadsResponse(ThreadsResponse *threads)
{
    stopTimer();
    // A false value holds for one answer only: the exchange hands it to this call and restores
    // true for the next one.
    const bool allowFrameAdjust = std::exchange(mAllowFrameAdjust, true);
    updateThreadData(threads);
    // The listener gets mThreads, so updateThreadData has to run first; otherwise it would be
    // shown the previous list.
    if (sVProcessListener)
        sVProcessListener->receiveThreads(this, mThreads.data(), allowFrameAdjust);
    tryToAddWaitingBreakpoints();
}

void VProcess::updateThreadData(ThreadsResponse *threads)
{
    // The pointer shares ownership through the count inside the response, so the list outlives the
    // dispatch and several processes can hold the same one. It never copies on write.
    mThreads = QExplicitlySharedDataPointer<ThreadsResponse>(threads);
    mCachedThreadsValidSet.unite(ProcessSet(getRank()));
    const int count = threads->getNumThreads();
    ThreadIndex active = threads->getActiveThreadIndex();
    // With 4 threads the indexes 0 to 3 pass, while -1 or 4 is replaced by ZERO. The replacement
    // is written back into the response so that mCurrentThread and the stored list agree.
    if (active.value() < 0 || active.value() >= count) {
        qWarning("Warning: Received invalid thread id");
        active = ThreadIndex::ZERO;
        threads->setActive(active);
    }
    mCurrentThread = active;
    // This second check matters for an empty list: with a count of 0 even the replacement index is
    // out of range, getThread must not be called, and mCurrentFrame keeps its old value.
    if (active.value() < count) {
        if (const StackResponse *stack = threads->getThread(active)->getStack())
            mCurrentFrame = stack->frame();
    }
    updateLastKnownThreadData();
}
