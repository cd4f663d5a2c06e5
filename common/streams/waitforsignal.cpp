#include "waitforsignal.h"

WaitForSignal::WaitForSignal(QObject *parent)
    : QObject(parent)
{
}

WaitForSignal::~WaitForSignal()
{
    QMutexLocker lock(&m_mutex);
    m_dying = true;
    m_condition.wakeAll();
    while (m_waiting > 0)
        m_waitersGone.wait(&m_mutex);
}

void WaitForSignal::wait()
{
    QMutexLocker lock(&m_mutex);
    if (m_dying)
        return;
    ++m_waiting;
    m_condition.wait(&m_mutex);
    if (--m_waiting == 0 && m_dying)
        m_waitersGone.wakeAll();
}

int WaitForSignal::waiting() const
{
    QMutexLocker lock(&m_mutex);
    return m_waiting;
}

void WaitForSignal::wakeOne()
{
    QMutexLocker lock(&m_mutex);
    m_condition.wakeOne();
}

void WaitForSignal::wakeAll()
{
    QMutexLocker lock(&m_mutex);
    m_condition.wakeAll();
}
