#pragma once

// Wall and CPU time of one timed phase. On a machine shared with other work
// the wall time grows with the load; the CPU time of the calling thread is
// what the phase itself costs. The same two figures of the longest turns of
// an event loop tell a turn that did too much from one that waited.

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>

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

// The longest turns of an event loop, or of any steps: the one that took the
// most wall time and the one that took the most processor time, each with
// the other figure. On a loaded machine a turn's wall time holds its waits
// for a processor; its processor time is the work the turn did.
class TurnTimes
{
public:
    void add(double wallMs, double cpuMs)
    {
        if (wallMs > m_longestWall.wallMs)
            m_longestWall = {wallMs, cpuMs};
        if (cpuMs > m_longestCpu.cpuMs)
            m_longestCpu = {wallMs, cpuMs};
    }
    // The longest of both, as over the rounds of a benchmark.
    void add(const TurnTimes &other)
    {
        add(other.m_longestWall.wallMs, other.m_longestWall.cpuMs);
        add(other.m_longestCpu.wallMs, other.m_longestCpu.cpuMs);
    }
    void clear() { *this = TurnTimes(); }

    double longestWallMs() const { return m_longestWall.wallMs; }
    double longestCpuMs() const { return m_longestCpu.cpuMs; }

    // "longest turn wall W ms (cpu C ms), most cpu C ms (wall W ms)", for
    // the benchmarks' lines: every bound on turns is printed this way.
    std::string text(const char *turn = "turn") const
    {
        char line[200];
        std::snprintf(line, sizeof line, "longest %s wall %.1f ms (cpu %.1f ms), most cpu %.1f ms "
                                         "(wall %.1f ms)",
                      turn, m_longestWall.wallMs, m_longestWall.cpuMs, m_longestCpu.cpuMs,
                      m_longestCpu.wallMs);
        return line;
    }

private:
    struct Turn
    {
        double wallMs = 0;
        double cpuMs = 0;
    };
    Turn m_longestWall;
    Turn m_longestCpu;
};

// Measures the turns of the calling thread's event loop while it runs: a
// timer fires once a turn (or once per interval), and the time between two
// firings, less the interval it slept, is one turn. turn() may be called by
// hand too, as after a step run outside the loop.
class TurnMeter : public TurnTimes
{
public:
    explicit TurnMeter(int intervalMs = 0)
        : m_intervalMs(intervalMs)
    {
        m_ticker.setInterval(intervalMs);
        QObject::connect(&m_ticker, &QTimer::timeout, [this] { turn(); });
    }

    void start()
    {
        clear();
        m_clock.restart();
        m_ticker.start();
    }
    void stop() { m_ticker.stop(); }
    // Starts counting again from now, keeping what was measured.
    void restart() { m_clock.restart(); }

    void turn()
    {
        // A turn that ran past the interval did not sleep it all, and took
        // at least its processor time.
        const double cpu = m_clock.cpuMs();
        add(std::max(cpu, m_clock.wallMs() - m_intervalMs), cpu);
        m_clock.restart();
    }

private:
    const int m_intervalMs;
    QTimer m_ticker;
    PhaseClock m_clock;
};
