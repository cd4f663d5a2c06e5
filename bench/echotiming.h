#pragma once

// Shared by the benchmarks that time synchronous "echo" calls through a
// remote portal.

#include "common/remote/remoteportal.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

// Connects the portal, times `calls` echoes and prints the median and the
// 99th percentile against the goal; the exit code of the benchmark.
inline int timeEchoes(RemotePortal &portal, int calls, const char *what, int goalUs)
{
    if (portal.startSync().first != RemotePortal::StartOk) {
        std::fprintf(stderr, "the portal did not connect\n");
        return 1;
    }
    int ok = 0;
    std::vector<qint64> times;
    times.reserve(size_t(calls));
    const QString text = QStringLiteral("Keep me alive.");
    QElapsedTimer one;
    for (int i = 0; i < calls; ++i) {
        one.start();
        const QString answer = portal.echo(text);
        times.push_back(one.nsecsElapsed());
        if (answer == text)
            ++ok;
    }
    if (times.empty())
        return 1;
    std::sort(times.begin(), times.end());
    const double medianUs = double(times[times.size() / 2]) / 1000.0;
    const double p99Us = double(times[std::min(times.size() - 1, times.size() * 99 / 100)]) / 1000.0;
    std::printf("remote portal echo %s: %d calls, %d answered\n", what, calls, ok);
    std::printf("  median %.1f us, 99th percentile %.1f us (goal: median under %d us)\n",
                medianUs, p99Us, goalUs);
    return ok == calls ? 0 : 1;
}
