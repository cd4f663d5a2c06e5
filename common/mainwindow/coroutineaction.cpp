/*
 * Lets slots and action handling be written as straight code that waits without blocking the event
 * loop. A connected signal reaches a thunk, which runs the receiver's slot in a new coroutine;
 * there the slot can yield in coroutine_msleep or wait for answers through a CoroutineAction.
 * Timers and action signals later continue the yielded coroutine. Guarded pointers keep a late
 * signal from reaching a receiver or coroutine that has gone.
 */
#include "common/mainwindow/coroutineaction.h"

#include "common/protocol/command.h"
#include "common/protocol/response.h"
#include "debugger/session/action.h"

#include <QByteArray>
#include <QTimer>

#include <cstring>
#include <memory>

void coroutine_connect(QObject *sender, char const *signal, QObject *receiver, char const *slot)
{
    if (!slot || !std::strstr(slot, "()")) {
        qWarning("coroutine_connect: Slots with arguments are not supported.");
        return;
    }
    if (!sender || !receiver || !signal) {
        qWarning("coroutine_connect: a sender, a signal and a receiver are needed.");
        return;
    }
    auto *thunk = createCoroutineThunk(sender, receiver, slot);
    // "1thunk()" is the text SLOT(thunk()) expands to. The thunk has no parent, so after a failed
    // connect it must be deleted here.
    if (!QObject::connect(sender, signal, thunk, "1thunk()", Qt::AutoConnection))
        delete thunk;
}

CoroutineThunk *createCoroutineThunk(QObject *sender, QObject *receiver, char const *slot)
{
    return new CoroutineThunk(sender, receiver, slot);
}

CoroutineThunk::CoroutineThunk(QObject *sender, QObject *receiver, char const *slot)
    : m_receiver(receiver)
    , m_slot(slot)
{
    if (sender)
        connect(sender, &QObject::destroyed, this, &QObject::deleteLater);
    if (receiver)
        connect(receiver, &QObject::destroyed, this, &QObject::deleteLater);
}

void CoroutineThunk::thunk()
{
    // Between the receiver's end and this thunk's deferred deletion.
    if (!m_receiver)
        return;
    using Call = StoredFunctorCall2<void (*)(QObject *, char const *), QObject *, char const *>;
    // Each signal gets its own call object, so a slot still waiting from an earlier signal is not
    // disturbed. callSlot is static and gets the receiver and text as arguments, so it does not
    // need the thunk while it waits.
    auto *coroutine = new Call(&CoroutineThunk::callSlot, m_receiver.data(), m_slot);
    coroutine->setAutoDelete(true);
    coroutine->setReceiver(m_receiver);
    coroutine->cont();
}

void CoroutineThunk::callSlot(QObject *receiver, char const *slot)
{
    if (!receiver || !slot || !*slot)
        return;
    // invokeMethod wants the bare name: "1refresh()" loses its leading code digit and everything
    // from the parenthesis, leaving "refresh".
    QByteArray name(slot + 1);
    const int paren = name.indexOf('(');
    if (paren >= 0)
        name.truncate(paren);
    QMetaObject::invokeMethod(receiver, name.constData(), Qt::AutoConnection);
}

void coroutine_msleep(int ms)
{
    Coroutine *current = Coroutine::currentCoroutine();
    if (!current) {
        qWarning("coroutine_msleep called outside a coroutine");
        return;
    }
    // Released also when the coroutine is unwound instead of resumed.
    std::unique_ptr<CoroutineCont> resumer(new CoroutineCont(current));
    // With resumer as the timer's context, its destruction also cancels the call, so an unwound
    // coroutine is not continued later.
    QTimer::singleShot(ms, resumer.get(), &CoroutineCont::cont);
    Coroutine::yield();
}

// The waiting coroutine is fixed here, at construction. Created outside a coroutine, the object
// still records answers but resumes nothing.
CoroutineAction::CoroutineAction(Action *action, QObject *parent)
    : QObject(parent)
    , m_coroutine(Coroutine::currentCoroutine())
{
    if (action)
        setAction(action);
}

CoroutineAction::~CoroutineAction() = default;

void CoroutineAction::setAction(Action *action)
{
    // Without this, the end of the previous action would still mark the new one as done.
    if (m_action)
        disconnect(m_action, nullptr, this, nullptr);
    m_action = action;
    m_response.reset();
    m_completed = false;
    m_done = false;
    if (!action)
        return;
    connect(action, &QObject::destroyed, this, &CoroutineAction::actionDestroyed);
    connect(action, qOverload<Command *, Response *>(&Action::mergedResponse), this,
            &CoroutineAction::mergedResponse);
    connect(action, &Action::newResponse, this, &CoroutineAction::newResponse);
}

void CoroutineAction::reset()
{
    m_response.reset();
    m_completed = false;
    m_done = false;
}

void CoroutineAction::newResponse(Command *, Response *response)
{
    // A merging action signals the merged answer first, for the same answer.
    if (m_action && m_action->mergedResponse())
        return;
    keep(response);
    resume();
}

void CoroutineAction::mergedResponse(Command *, Response *response)
{
    keep(response);
    resume();
}

void CoroutineAction::actionDestroyed()
{
    // Only the flag changes: the last response and m_completed stay readable after the action has
    // gone.
    m_done = true;
    resume();
}

void CoroutineAction::keep(Response *response)
{
    // Takes a reference, so the response outlives the signal that delivered it. Callers keep first
    // and resume second, as the coroutine reads these fields once it continues.
    m_response = QExplicitlySharedDataPointer<Response>(response);
    if (m_action)
        m_completed = m_action->completed();
}

void CoroutineAction::resume()
{
    if (m_coroutine)
        m_coroutine->cont();
}
