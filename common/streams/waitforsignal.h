#pragma once

#include <QMutex>
#include <QObject>
#include <QWaitCondition>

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
    mutable QMutex m_mutex;
    QWaitCondition m_condition;
    QWaitCondition m_waitersGone;
    int m_waiting = 0;
    bool m_dying = false;
};
