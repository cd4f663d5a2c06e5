#pragma once

// Times synchronous round trips and prints their mean, median and 99th
// percentile against a goal; shared by the call benchmarks.

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

// `call` makes one round trip and tells whether its answer was right.
// Returns the benchmark's exit code: 0 when every call was answered.
template<typename Call>
int timeRoundTrips(int calls, Call call, const char *what, int goalUs)
{
    int ok = 0;
    std::vector<qint64> times;
    times.reserve(size_t(calls));
    QElapsedTimer one;
    for (int i = 0; i < calls; ++i) {
        one.start();
        const bool answered = call();
        times.push_back(one.nsecsElapsed());
        if (answered)
            ++ok;
    }
    if (times.empty())
        return 1;
    std::sort(times.begin(), times.end());
    double total = 0;
    for (qint64 t : times)
        total += double(t);
    const double meanUs = total / double(times.size()) / 1000.0;
    const double medianUs = double(times[times.size() / 2]) / 1000.0;
    const double p99Us = double(times[std::min(times.size() - 1, times.size() * 99 / 100)]) / 1000.0;
    std::printf("%s: %d calls, %d answered\n", what, calls, ok);
    std::printf("  mean %.1f us, median %.1f us, 99th percentile %.1f us (goal: under %d us)\n",
                meanUs, medianUs, p99Us, goalUs);
    return ok == calls ? 0 : 1;
}
