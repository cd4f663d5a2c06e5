/*
 * Tracks the actions of an actor and tells it when it turns busy or idle. An ActorAction registers
 * with its actor on construction and takes itself off on destruction, so deleting an action
 * changes the list. The walks that cancel or delete therefore go over a copy and use m_removals to
 * notice entries that have gone. Silent actions do not make an actor busy unless the caller asks
 * to include them.
 */
#include "debugger/session/actorbase.h"

#include "debugger/session/vsystem2.h"

#include <utility>

namespace {

std::function<bool()> &sessionRunningQuery()
{
    // Built on first use, so a query can be set even while other static objects are being
    // initialised.
    static std::function<bool()> sQuery;
    return sQuery;
}

} // namespace

bool ActorBase::isSessionRunning()
{
    const std::function<bool()> &query = sessionRunningQuery();
    return query && query();
}

void ActorBase::setSessionRunningQuery(std::function<bool()> query)
{
    sessionRunningQuery() = std::move(query);
}

ActorBase::~ActorBase()
{
    // A running session still waits for these answers: tell the back ends.
    if (isSessionRunning())
        cancel();
    // Here the hooks are this class's own: a dying actor reports nothing.
    const QList<ActorAction *> actions = m_actions;
    const quint64 removals = m_removals;
    for (ActorAction *action : actions) {
        if (isStillListed(action, removals))
            delete action;
    }
}

// An unchanged count saves the list search. contains() compares pointers only, so a deleted action
// is not touched.
bool ActorBase::isStillListed(ActorAction *action, quint64 removalsBefore) const
{
    // Only a removal since the copy was taken can have deleted it.
    return m_removals == removalsBefore || m_actions.contains(action);
}

bool ActorBase::isBusy(bool includeSilent) const
{
    return isBusyInternal(includeSilent, nullptr);
}

bool ActorBase::isBusyInternal(bool includeSilent, ActorAction **busyAction) const
{
    const QList<ActorAction *> actions = m_actions;
    for (ActorAction *action : actions) {
        if (action->isSilent() && !includeSilent)
            continue;
        if (!action->completed()) {
            if (busyAction)
                *busyAction = action;
            return true;
        }
    }
    return false;
}

void ActorBase::cancel()
{
    cancel(true);
}

void ActorBase::cancel(bool includeSilent)
{
    VSystem2 *session = VSystem2::getVSystem2();
    if (!session)
        return;
    // Over a copy: a cancelled action may complete, be deleted and leave the
    // list during the walk.
    const QList<ActorAction *> actions = m_actions;
    const quint64 removals = m_removals;
    for (ActorAction *action : actions) {
        // This has to come before isSilent(), which would read a deleted action.
        if (!isStillListed(action, removals))
            continue;
        if (action->isSilent() && !includeSilent)
            continue;
        if (action->wasSentToBackend())
            session->cancel(action, false);
    }
}

void ActorBase::registerAction(ActorAction *action)
{
    ActorAction *running = nullptr;
    // Asked before the action joins the list, so busy() is called only on the change from idle.
    // The cancel below also runs before the append and cannot reach the new action.
    const bool wasBusy = isBusyInternal(false, &running);
    if (!m_simultaneousActionsAllowed) {
        if (wasBusy) {
            qWarning("registerAction called while an action is still running: %s",
                     running->metaObject()->className());
        }
        cancel(!m_simultaneousSilentActionsAllowed);
    }
    m_actions.append(action);
    if (!wasBusy && !action->isSilent()) {
        busy();
        busyChanged(true);
    }
}

void ActorBase::unregisterAction(ActorAction *action)
{
    // Off the list first: isBusy() calls completed() on the listed actions, and this one is being
    // destroyed.
    if (m_actions.removeOne(action))
        ++m_removals;
    if (!isBusy(false)) {
        idle();
        busyChanged(false);
    }
}

void ActorBase::setProgress(double progress)
{
    progressChanged(progress);
}

ActorAction::ActorAction(ActorBase *actor, bool silent)
    : Action(nullptr)
    , m_actor(actor)
    , m_silent(silent)
{
    connect(this, &Action::progressChanged, this, &ActorAction::setProgress);
    // A subclass is not built yet here, so hooks the actor runs on registration must not rely on
    // one. m_silent is already set, as registerAction() reads it.
    if (m_actor)
        m_actor->registerAction(this);
}

ActorAction::~ActorAction()
{
    // Runs before ~Action(), so the actor no longer lists the action when the base class cancels
    // what is still unanswered.
    if (m_actor)
        m_actor->unregisterAction(this);
}

void ActorAction::setProgress(double progress)
{
    if (m_actor)
        m_actor->setProgress(progress);
}

Actor::Actor(QObject *parent)
    : QObject(parent)
{
}

void Actor::cancel()
{
    ActorBase::cancel(true);
}
