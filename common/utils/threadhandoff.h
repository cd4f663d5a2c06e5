#pragma once

// Marks where one thread hands its data to another through Qt: a queued
// call, a thread pool's queue, a QMutex, a future. Qt's libraries are not
// built with ThreadSanitizer, so it cannot see the order those give; these
// tell it. Without the sanitizer they compile to nothing.
//
// release(token) on the giving thread, after its last write and before the
// hand-off; acquire(token) on the taking thread, before its first read.
// Mark only hand-offs that truly order the two: a wrong mark hides a race.

#include <QMetaObject>
#include <QObject>

#include <memory>
#include <utility>

#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_acquire(void *addr);
extern "C" void __tsan_release(void *addr);
#endif

namespace ThreadHandOff {

inline void release(const void *token)
{
#if defined(__SANITIZE_THREAD__)
    __tsan_release(const_cast<void *>(token));
#else
    (void)token;
#endif
}

inline void acquire(const void *token)
{
#if defined(__SANITIZE_THREAD__)
    __tsan_acquire(const_cast<void *>(token));
#else
    (void)token;
#endif
}

// A call handed to another thread: to a queued invocation, a thread pool or a
// concurrent run. Each of those stores the functor (moving or copying it)
// last of all before it hands it over, so the release at the end of that
// store follows every write the taking thread will read; the call acquires
// before it reads anything.
template<typename Call> class Marked
{
public:
    explicit Marked(Call call, const void *answered = nullptr)
        : mCall(std::move(call))
        , mAnswered(answered)
    {
        release(this);
    }
    Marked(Marked &&other) noexcept
        : mCall(std::move(other.mCall))
        , mAnswered(other.mAnswered)
    {
        release(this);
    }
    Marked(const Marked &other)
        : mCall(other.mCall)
        , mAnswered(other.mAnswered)
    {
        release(this);
    }
    // Qt may free the call on the thread that handed it over, once it has
    // run on the other.
    ~Marked() { acquire(this); }
    Marked &operator=(const Marked &) = delete;
    Marked &operator=(Marked &&) = delete;

    void operator()()
    {
        acquire(this);
        mCall();
        // With a blocking connection: what the call wrote is the caller's.
        const void *answered = mAnswered;
        release(this);
        if (answered)
            release(answered);
    }

private:
    Call mCall;
    const void *mAnswered;
};

template<typename Call> Marked<Call> marked(Call call)
{
    return Marked<Call>(std::move(call));
}

// The same, releasing `answered` once the call is done: the thread that
// waits for it (a future's waitForFinished) acquires `answered` before it
// reads what the call wrote.
template<typename Call> Marked<Call> marked(Call call, const void *answered)
{
    return Marked<Call>(std::move(call), answered);
}

// The answer of a call run by QtConcurrent::run, handed over marked. A
// future's own result lives in a store that Qt fills on the pool thread and
// frees wherever the last copy of the future goes, in an order the sanitizer
// cannot see; the answer is kept here instead, and the run's future (a
// QFuture<void>) only tells when it is there:
//     ThreadHandOff::Answer<Order> order;
//     watcher->setFuture(QtConcurrent::run(order.call([rows] { return sorted(rows); })));
//     ... once the watcher is finished: apply(order.take());
template<typename T> class Answer
{
public:
    Answer()
        : mValue(std::make_shared<T>())
    {
    }

    // The call to run: it keeps what `compute` gives and releases it.
    template<typename Compute> auto call(Compute compute) const
    {
        return marked(
            [value = mValue, compute = std::move(compute)]() mutable { *value = compute(); },
            mValue.get());
    }

    // On the waiting thread, once the run is finished.
    T &take() const
    {
        acquire(mValue.get());
        return *mValue;
    }

private:
    std::shared_ptr<T> mValue;
};

// QMetaObject::invokeMethod with a functor, marked: what this thread wrote
// before is the call's to read, and with a blocking connection what the call
// wrote is this thread's to read once it returns.
template<typename Call>
bool invokeMethod(QObject *context, Call call, Qt::ConnectionType type = Qt::AutoConnection)
{
    const char answered = 0;
    const bool blocking = type == Qt::BlockingQueuedConnection;
    const bool invoked = QMetaObject::invokeMethod(
            context, Marked<Call>(std::move(call), blocking ? &answered : nullptr), type);
    if (blocking)
        acquire(&answered);
    return invoked;
}

} // namespace ThreadHandOff
