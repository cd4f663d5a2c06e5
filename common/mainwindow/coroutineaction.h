#pragma once

#include "debugger/session/action.h"
#include "platform/kiv-util/coroutine.h"

#include <QExplicitlySharedDataPointer>
#include <QObject>
#include <QPointer>

class Command;
class Response;

// Runs a receiver's slot (given in SLOT() text form, without arguments)
// inside a fresh coroutine each time the signal fires, so that the slot may
// wait with coroutine_msleep or a CoroutineAction. A slot with arguments is
// refused with a warning.
void coroutine_connect(QObject *sender, char const *signal, QObject *receiver, char const *slot);

// The object behind coroutine_connect: its thunk() slot starts the receiver's
// slot in a new self-deleting coroutine. It deletes itself (later) when the
// sender or the receiver is destroyed. The slot text is not copied: pass a
// literal.
class CoroutineThunk : public QObject
{
    Q_OBJECT

public:
    CoroutineThunk(QObject *sender, QObject *receiver, char const *slot);

    static void callSlot(QObject *receiver, char const *slot);

public slots:
    void thunk();

private:
    QPointer<QObject> m_receiver;
    char const *m_slot;
};

// A thunk for the three values, not connected: the caller connects a signal
// to its thunk() slot.
CoroutineThunk *createCoroutineThunk(QObject *sender, QObject *receiver, char const *slot);

// Inside a coroutine: waits ms milliseconds while the event loop runs on.
// Outside one it warns and returns at once (the GUI thread never blocks).
void coroutine_msleep(int ms);

// Lets the coroutine that creates it wait for the answers of an action:
// the coroutine is resumed once per answer (once per merged answer when the
// action merges them) and once more when the action is destroyed.
class CoroutineAction : public QObject
{
    Q_OBJECT

public:
    explicit CoroutineAction(Action *action = nullptr, QObject *parent = nullptr);
    ~CoroutineAction() override;

    void setAction(Action *action);
    // Forgets the last answer and the flags; the watched action stays.
    void reset();

    Response *response() const { return m_response.data(); }
    bool completed() const { return m_completed; }
    bool done() const { return m_done; }
    Action *action() const { return m_action; }
    Coroutine *coroutine() const { return m_coroutine; }

public slots:
    void newResponse(Command *command, Response *response);
    void mergedResponse(Command *command, Response *response);
    void actionDestroyed();

private:
    void keep(Response *response);
    void resume();

    QPointer<Coroutine> m_coroutine;
    QExplicitlySharedDataPointer<Response> m_response;
    QPointer<Action> m_action;
    bool m_completed = false;
    bool m_done = false;
};
