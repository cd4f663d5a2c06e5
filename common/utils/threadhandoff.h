#pragma once

// Marks where one thread hands its data to another through Qt: a queued
// call, a thread pool's queue, a QMutex. Qt's libraries are not built with
// ThreadSanitizer, so it cannot see the order those give; these tell it.
// Without the sanitizer they compile to nothing.
//
// release(token) on the giving thread, after its last write and before the
// hand-off; acquire(token) on the taking thread, before its first read.
// Mark only hand-offs that truly order the two: a wrong mark hides a race.

#include <QMetaObject>
#include <QObject>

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

// Marks every emission of signal as a hand-off ordered by token: connect it
// before the queued connections whose slots acquire(token).
template<typename Sender, typename Signal>
void releaseOnEmit(const Sender *sender, Signal signal, const void *token)
{
    QObject::connect(
            sender, signal, sender, [token] { release(token); }, Qt::DirectConnection);
}

// QMetaObject::invokeMethod with a functor, marked: what this thread wrote
// before is the call's to read, and with a blocking connection what the call
// wrote is this thread's to read once it returns.
template<typename Call>
bool invokeMethod(QObject *context, Call call, Qt::ConnectionType type = Qt::AutoConnection)
{
    release(context);
    if (type == Qt::BlockingQueuedConnection) {
        const bool invoked = QMetaObject::invokeMethod(
                context,
                [context, &call] {
                    acquire(context);
                    call();
                    release(context);
                },
                type);
        acquire(context);
        return invoked;
    }
    return QMetaObject::invokeMethod(
            context,
            [context, call = std::move(call)]() mutable {
                acquire(context);
                call();
            },
            type);
}

} // namespace ThreadHandOff
