#pragma once

// Small helpers the benchmarks share: their numeric arguments and the best
// of several rounds.

#include "cputime.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// The command line's number at index, at least 1, or the fallback.
inline int argument(int argc, char **argv, int index, int fallback)
{
    return argc > index ? std::max(1, std::atoi(argv[index])) : fallback;
}

// Runs the work the given number of rounds and prints its best wall and
// CPU times.
inline void best(const char *what, int rounds, const std::function<void()> &run)
{
    double wall = 1e300;
    double cpu = 1e300;
    for (int round = 0; round < rounds; ++round) {
        PhaseClock clock;
        run();
        wall = std::min(wall, clock.wallMs());
        cpu = std::min(cpu, clock.cpuMs());
    }
    std::printf("%-40s wall %8.1f ms  cpu %8.1f ms\n", what, wall, cpu);
}

// Milliseconds since the timer started.
inline double elapsedMs(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// The fastest of the repeats in milliseconds: the figure least disturbed by
// the machine.
template<typename F> double fastestMs(int repeats, F &&work)
{
    double fastest = 1e300;
    for (int i = 0; i < repeats; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        fastest = std::min(fastest, elapsedMs(timer));
    }
    return fastest;
}

// The middle figure (the upper of the two middle ones of an even count);
// 0 for none.
inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The median of the repeats in milliseconds, for figures that vary from
// round to round in both directions.
template<typename F> double medianMs(int repeats, F &&work)
{
    std::vector<double> times;
    for (int i = 0; i < repeats; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(elapsedMs(timer));
    }
    return median(std::move(times));
}

// The fastest of rounds of two ways to do one thing, taken by turns, each
// first in every other round, so that neither always finds the memory the
// other left. Each way returns the milliseconds it took, so that what it
// sets up untimed stays out (fastestMs(1, ...) around the timed part).
template<typename A, typename B>
std::pair<double, double> fastestByTurnsMs(int rounds, A &&a, B &&b)
{
    double fastestA = 1e300;
    double fastestB = 1e300;
    for (int round = 0; round < rounds; ++round) {
        if (round % 2 == 0) {
            fastestA = std::min(fastestA, double(a()));
            fastestB = std::min(fastestB, double(b()));
        } else {
            fastestB = std::min(fastestB, double(b()));
            fastestA = std::min(fastestA, double(a()));
        }
    }
    return {fastestA, fastestB};
}

// A kB field of /proc/self/status ("VmRSS", "VmHWM", with or without its
// colon); -1 when there is none.
inline long statusKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    QByteArray name(field);
    if (!name.endsWith(':'))
        name += ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(name))
            return line.mid(name.size()).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// Starts the peak of the resident memory (VmHWM) afresh at the present
// size, so that one step's peak shows even below an earlier one (Linux 4.0
// and later); false when the system cannot.
inline bool resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}
