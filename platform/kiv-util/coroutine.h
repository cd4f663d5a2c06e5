#pragma once

#include <QObject>
#include <QPointer>

#include <cstddef>
#include <exception>
#include <memory>
#include <type_traits>
#include <utility>

class Coroutine;
// Where a fresh coroutine's stack begins (the platform's own switch).
extern "C" void strix_coroutine_entry(Coroutine *coroutine);

// Cooperative coroutines on the GUI thread: each has a fixed stack of its
// own; cont() switches into it and returns when it yields or its body ends,
// yield() switches back to whoever last called cont(). No threads are
// involved, so code inside a coroutine may touch any GUI object.
//
// A coroutine may start or resume another one; yield always returns to the
// resumer of the one that yields. Deleting a suspended coroutine unwinds its
// stack first (the destructors of its locals run, nothing else of its body).
class Coroutine : public QObject
{
    Q_OBJECT

public:
    enum Status { NotStarted, Running, Suspended, Finished };

    static constexpr std::size_t DefaultStackSize = 512 * 1024;

    explicit Coroutine(QObject *parent = nullptr, std::size_t stackSize = DefaultStackSize);
    ~Coroutine() override;

    Coroutine(const Coroutine &) = delete;
    Coroutine &operator=(const Coroutine &) = delete;

    // The coroutine running now, or null on the thread's own stack.
    static Coroutine *currentCoroutine();
    // Suspends the running coroutine until its next cont(). A wake-up that
    // came while it was running is kept, and then yield returns at once.
    // Outside a coroutine it warns and returns.
    static void yield();

public slots:
    // Starts the body or resumes it from its last yield; returns when it
    // yields again or ends. An exception escaping the body is rethrown here.
    // On a coroutine that is running (it, or one it resumed, called this)
    // the wake-up is only remembered: a stack is never entered twice.
    // A slot, so that a signal can resume it.
    void cont();

public:
    // With auto-delete on, the object deletes itself once its body ended.
    void setAutoDelete(bool autoDelete) { m_autoDelete = autoDelete; }
    bool autoDelete() const { return m_autoDelete; }

    // The object whose code the body runs. If it is destroyed while the
    // coroutine waits, the coroutine is never resumed: a warning is logged
    // and its stack unwound and released.
    void setReceiver(QObject *receiver);

    Status status() const { return m_status; }
    std::size_t stackSize() const { return m_stackSize; }

protected:
    virtual void run() = 0;
    // Unwinds a suspended body and releases the stack. Subclasses whose
    // members the body uses call it from their destructor.
    void unwindStack();

private:
    struct Context;
    friend void ::strix_coroutine_entry(Coroutine *);
    static void entry(unsigned int high, unsigned int low);
    void startBody();
    bool start();
    void resume();
    void body();
    void switchIn();
    void switchOut();
    void receiverDestroyed();

    std::unique_ptr<Context> m_context;
    std::size_t m_stackSize;
    Coroutine *m_resumer = nullptr;
    QPointer<QObject> m_receiver;
    QMetaObject::Connection m_receiverConnection;
    std::exception_ptr m_error;
    Status m_status = NotStarted;
    bool m_autoDelete = false;
    bool m_wakePending = false;
    bool m_unwinding = false;
};

// Resumes a coroutine from a slot, e.g. a timer's time-out. Does nothing
// once the coroutine is gone.
class CoroutineCont : public QObject
{
    Q_OBJECT

public:
    explicit CoroutineCont(Coroutine *coroutine, QObject *parent = nullptr);

    Coroutine *coroutine() const { return m_coroutine; }

public slots:
    void cont();

private:
    QPointer<Coroutine> m_coroutine;
};

// A coroutine whose body calls a member function of an object with one
// stored argument: Param is the function's parameter type, Arg the type kept
// (e.g. QString const& and QString). A QObject receiver is watched: should it
// go while the body waits, the coroutine is never resumed.
template<typename Class, typename Param, typename Arg>
class StoredMemberFunctionPointerCall1 : public Coroutine
{
public:
    using Function = void (Class::*)(Param);

    StoredMemberFunctionPointerCall1(Function function, Class *object, Arg arg,
                                     QObject *parent = nullptr)
        : Coroutine(parent)
        , m_function(function)
        , m_object(object)
        , m_arg(std::move(arg))
    {
        if constexpr (std::is_base_of_v<QObject, Class>)
            setReceiver(object);
    }
    ~StoredMemberFunctionPointerCall1() override { unwindStack(); }

protected:
    void run() override { (m_object->*m_function)(m_arg); }

private:
    Function m_function;
    Class *m_object;
    Arg m_arg;
};

// A coroutine whose body calls a stored function with two stored arguments.
template<typename Functor, typename Arg1, typename Arg2>
class StoredFunctorCall2 : public Coroutine
{
public:
    StoredFunctorCall2(Functor functor, Arg1 arg1, Arg2 arg2, QObject *parent = nullptr)
        : Coroutine(parent)
        , m_functor(std::move(functor))
        , m_arg1(std::move(arg1))
        , m_arg2(std::move(arg2))
    {
    }
    ~StoredFunctorCall2() override { unwindStack(); }

protected:
    void run() override { m_functor(m_arg1, m_arg2); }

private:
    Functor m_functor;
    Arg1 m_arg1;
    Arg2 m_arg2;
};
