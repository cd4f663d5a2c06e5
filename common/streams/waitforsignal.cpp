/*
 * Blocks threads on numbered tickets under one mutex: wake-ups raise m_released, and a waiter
 * leaves once its ticket lies below it.
 */
#include "waitforsignal.h"

WaitForSignal::WaitForSignal(QObject *parent)
    : QObject(parent)
{
}

WaitForSignal::~WaitForSignal()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_dying = true;
    m_condition.notify_all();
    // Gives up the mutex while waiting, so that the waiters can leave.
    m_waitersGone.wait(lock, [this] { return m_waiting == 0; });
}

void WaitForSignal::wait()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_dying)
        return;
    const std::uint64_t ticket = m_nextTicket++;
    ++m_waiting;
    m_condition.wait(lock, [this, ticket] { return ticket < m_released || m_dying; });
    if (--m_waiting == 0 && m_dying)
        m_waitersGone.notify_all();
}

int WaitForSignal::waiting() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_waiting;
}

void WaitForSignal::wakeOne()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (m_released < m_nextTicket)
        ++m_released;
    // Wakes everyone, because only the tickets decide who leaves: m_released = 1 frees ticket 0,
    // while ticket 1 sleeps again.
    m_condition.notify_all();
}

void WaitForSignal::wakeAll()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_released = m_nextTicket;
    m_condition.notify_all();
}
