#pragma once

// Wall and CPU time of one timed phase. On a machine shared with other work
// the wall time grows with the load; the CPU time of the calling thread is
// what the phase itself costs.

#include <QElapsedTimer>

#include <ctime>

class PhaseClock
{
public:
    PhaseClock() { restart(); }

    void restart()
    {
        m_wall.start();
        m_cpuStartNs = threadCpuNs();
    }

    double wallMs() const { return double(m_wall.nsecsElapsed()) / 1e6; }
    double cpuMs() const { return double(threadCpuNs() - m_cpuStartNs) / 1e6; }

private:
    static qint64 threadCpuNs()
    {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
    }

    QElapsedTimer m_wall;
    qint64 m_cpuStartNs = 0;
};
