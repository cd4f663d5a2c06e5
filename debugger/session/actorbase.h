#pragma once

#include "debugger/session/action.h"

#include <QList>
#include <QObject>

#include <functional>

class ActorAction;

// Mix-in of views that send back-end requests on their own behalf. It lists
// the actions it owns in the order they registered, is busy while one of
// them waits for answers, cancels them on demand, and deletes those still
// listed when it is destroyed. It reports through the four hooks, which do
// nothing here. GUI thread only.
class ActorBase
{
public:
    ActorBase() = default;
    virtual ~ActorBase();

    ActorBase(const ActorBase &) = delete;
    ActorBase &operator=(const ActorBase &) = delete;

    // Whether a listed action is not completed; silent ones count only when
    // asked for.
    bool isBusy(bool includeSilent = false) const;
    // The same test; when true and busyAction is given, the first such
    // action in list order is stored there.
    bool isBusyInternal(bool includeSilent, ActorAction **busyAction) const;

    virtual void cancel();
    // Cancels every listed action that was sent to the back end; silent ones
    // only when includeSilent is true. Does nothing without a session.
    void cancel(bool includeSilent);

    // Called by the constructor and the destructor of ActorAction.
    virtual void registerAction(ActorAction *action);
    virtual void unregisterAction(ActorAction *action);

    void setSimultaneousActionsAllowed(bool allowed) { m_simultaneousActionsAllowed = allowed; }
    bool simultaneousActionsAllowed() const { return m_simultaneousActionsAllowed; }
    void setSimultaneousSilentActionsAllowed(bool allowed)
    {
        m_simultaneousSilentActionsAllowed = allowed;
    }
    bool simultaneousSilentActionsAllowed() const { return m_simultaneousSilentActionsAllowed; }

    void setProgress(double progress);

    const QList<ActorAction *> &actions() const { return m_actions; }

    // Whether a session runs whose back ends still wait for the answers of
    // listed actions: a dying actor then cancels them. The main window's
    // logic knows and sets it; until then no session runs.
    static void setSessionRunningQuery(std::function<bool()> query);
    // The answer of that query: from the end of a session's start-up until
    // the session is killed; false while nobody has set it.
    static bool isSessionRunning();

    // Notification hooks.
    virtual void busy() {}
    virtual void idle() {}
    virtual void busyChanged(bool) {}
    virtual void progressChanged(double) {}

private:
    bool isStillListed(ActorAction *action, quint64 removalsBefore) const;

    QList<ActorAction *> m_actions;
    quint64 m_removals = 0;
    bool m_simultaneousActionsAllowed = false;
    bool m_simultaneousSilentActionsAllowed = false;
};

// An action that belongs to one actor: it registers itself when made and
// unregisters when destroyed, and passes its progress on to the actor. A
// silent action never makes its actor busy.
class ActorAction : public Action
{
    Q_OBJECT

public:
    ActorAction(ActorBase *actor, bool silent);
    ~ActorAction() override;

    ActorBase *actor() const { return m_actor; }
    bool isSilent() const { return m_silent; }

public slots:
    void setProgress(double progress);

private:
    ActorBase *m_actor;
    const bool m_silent;
};

// The mix-in as a QObject whose hooks are signals, for views that are not
// widgets of their own.
class Actor : public QObject, public ActorBase
{
    Q_OBJECT
    Q_PROPERTY(bool simultaneousSilentActionsAllowed READ simultaneousSilentActionsAllowed WRITE
                       setSimultaneousSilentActionsAllowed)

public:
    explicit Actor(QObject *parent = nullptr);

signals:
    void busy() override;
    void idle() override;
    void busyChanged(bool busy) override;
    void progressChanged(double progress) override;

public slots:
    void cancel() override;
};
