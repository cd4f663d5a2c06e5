#pragma once

// Small helpers the benchmarks share: their numeric arguments and the best
// of several rounds.

#include "cputime.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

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
