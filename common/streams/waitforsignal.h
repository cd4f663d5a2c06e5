#pragma once

#include <QObject>

#include <condition_variable>
#include <cstdint>
#include <mutex>

// Lets a thread block until a signal of another thread fires: connect the
// signal to wakeOne() or wakeAll() and call wait(). A wake-up that comes while
// nobody waits is lost.
class WaitForSignal : public QObject
{
    Q_OBJECT

public:
    explicit WaitForSignal(QObject *parent = nullptr);
    // Releases every thread still waiting, and returns only once they have
    // left wait(), so that none touches the object after it is gone.
    ~WaitForSignal() override;

    void wait();
    // Threads blocked in wait() right now.
    int waiting() const;

public slots:
    void wakeOne();
    void wakeAll();

private:
    // Standard primitives, which the thread sanitizer sees, unlike Qt's.
    // Each waiter draws a ticket on entry; a wake-up releases the tickets
    // drawn before it (wakeOne the oldest of them), so a condition variable's
    // spurious returns release nobody and a later waiter takes no earlier
    // waiter's wake-up.
    mutable std::mutex m_mutex;
    std::condition_variable m_condition;
    std::condition_variable m_waitersGone;
    std::uint64_t m_nextTicket = 0;
    std::uint64_t m_released = 0;
    int m_waiting = 0;
    bool m_dying = false;
};
