/*
 * Sorts the ranks that answer an add request into a success and a failure set, and filters the
 * session's stops by them. When the action completes, the sets decide which signals go out. A stop
 * is passed on only if it hit the recorded breakpoint id on ranks of the success set, either to a
 * parent that implements the listener or as a signal.
 */
#include "debugger/session/breakpointmonitor.h"

#include "common/protocol/command.h"
#include "debugger/responses/breakpointaddedresponse.h"
#include "debugger/responses/statusresponse.h"
#include "debugger/responses/stopresponse.h"
#include "debugger/session/action.h"
#include "debugger/session/vsystem2.h"

BreakpointMonitor::BreakpointMonitor(QObject *parent)
    : QObject(parent)
{
    // A monitor made while no session exists is not connected here, and a session that starts
    // later doesn't change that.
    if (VSystem2 *session = VSystem2::getVSystem2())
        connect(session, &VSystem2::stopResponse, this, &BreakpointMonitor::checkResponse);
}

BreakpointMonitor::~BreakpointMonitor()
{
    // No late answer may reach a monitor that is gone.
    const QList<Action *> actions = findChildren<Action *>();
    for (Action *action : actions)
        action->cancel();
}

Action *BreakpointMonitor::createAction()
{
    auto *action = new Action(this);
    connect(action, &Action::newResponse, this, &BreakpointMonitor::breakpointAddedResponse);
    connect(action, &Action::actionCompleted, this, &BreakpointMonitor::addCompleted);
    return action;
}

void BreakpointMonitor::breakpointAddedResponse(Command *, Response *response)
{
    if (!response)
        return;
    const CompactSet<int> ranks = response->getNodeIds();
    auto *added = dynamic_cast<BreakpointAddedResponse *>(response);
    if (added && added->isSuccess()) {
        mSuccessSet.unite(ranks);
        mBreakpointId = added->getFrontendId();
        return;
    }
    // Anything but a successful add answer counts as a refusal; an answer of another type leaves
    // the error text as it was.
    mFailureSet.unite(ranks);
    if (added)
        mErrorText = added->getError();
}

void BreakpointMonitor::addCompleted()
{
    // One action can emit both signals: with ranks 0 to 2 accepted and rank 3 refused, error comes
    // first, then complete.
    if (!mFailureSet.isEmpty())
        emit error(mErrorText);
    if (!mSuccessSet.isEmpty())
        emit complete();
}

void BreakpointMonitor::checkResponse(const CompactSet<int> &ranks, StopResponse *stop)
{
    const StatusResponse *status = stop ? stop->getStatusResponse() : nullptr;
    if (!status)
        return;
    if (status->getState() != StatusResponse::BreakpointHit
        && status->getState() != StatusResponse::WatchpointHit)
        return;
    // The id is -1 until a rank has accepted the breakpoint, so earlier stops are ignored.
    if (mBreakpointId < 0 || !status->isBreakpointHit(mBreakpointId))
        return;
    const CompactSet<int> hit = ranks.intersected(mSuccessSet);
    if (!hit.isEmpty())
        breakpointHitAction(hit);
}

void BreakpointMonitor::breakpointHitAction(const CompactSet<int> &ranks)
{
    if (auto *listener = dynamic_cast<BreakpointHitListener *>(parent()))
        listener->breakpointHit(ranks, this);
    else
        emit breakpointHit(ranks);
}

void BreakpointMonitor::removeRanks(const CompactSet<int> &ranks)
{
    mSuccessSet = mSuccessSet.subtracted(ranks);
    mFailureSet = mFailureSet.subtracted(ranks);
}

void BreakpointMonitor::mapRanks(const QMap<int, int> &oldToNew)
{
    mSuccessSet.mapRanks(oldToNew);
    mFailureSet.mapRanks(oldToNew);
}
