// Cost of the profiler's time texts as a view fills its time column: a
// million durations spread over every unit, written in the automatic unit
// and in a fixed one, and a million shares as percentages, each beside a
// plain peer on the same values (the number and a fixed letter, without
// choosing or translating a unit).
// Goal: 1,000,000 duration texts <= 300 ms.
//
// Usage: timedisplay [texts in thousands] [rounds]

// Links: strix-profiler-mainwindow-timedisplay

#include "benchutil.h"
#include "profiler/mainwindow/timedisplay/timedisplayformat.h"

#include <QCoreApplication>
#include <QString>

#include <cstdio>
#include <vector>

namespace {

void report(const char *what, double ms, double peerMs, double goalMs)
{
    std::printf("%-36s %9.2f ms  goal %8.0f ms  peer %9.2f ms  ratio %6.2f\n", what, ms, goalMs,
                peerMs, ms / std::max(peerMs, 1e-6));
}

volatile long sink = 0;

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int n = argument(argc, argv, 1, 1000) * 1000;
    const int rounds = argument(argc, argv, 2, 5);

    // Milliseconds from a fraction of one to several weeks, so that the
    // automatic unit takes every branch.
    std::vector<double> durations(static_cast<size_t>(n));
    double value = 0.37;
    for (double &d : durations) {
        d = value;
        value *= 1.7;
        if (value > 2e9)
            value = 0.37;
    }

    const auto peer = [&](char letter, double divisor) {
        return fastestMs(rounds, [&] {
            long total = 0;
            for (double d : durations)
                total += (QString::number(d / divisor, 'f', 2) + QLatin1Char(letter)).size();
            sink = total;
        });
    };
    const double peerSeconds = peer('s', 1000);

    // Every duration in one display mode, 2 decimals.
    const auto durationsIn = [&](int mode) {
        return fastestMs(rounds, [&] {
            long total = 0;
            for (double d : durations)
                total += formatTimeForDisplayMode(mode, 2, d).size();
            sink = total;
        });
    };
    report("durations, automatic unit", durationsIn(1), peerSeconds, 300.0 * n / 1e6);
    report("durations, seconds", durationsIn(6), peerSeconds, 300.0 * n / 1e6);

    const double shares = fastestMs(rounds, [&] {
        long total = 0;
        for (double d : durations)
            total += formatValueForDisplayMode(10, 0, 2, d, 4e9).size();
        sink = total;
    });
    const double peerShares = fastestMs(rounds, [&] {
        long total = 0;
        for (double d : durations)
            total += (QString::number(d * 100.0 / 4e9, 'f', 2) + QLatin1Char('%')).size();
        sink = total;
    });
    report("shares, percentages", shares, peerShares, 300.0 * n / 1e6);
    return sink == 0 ? 1 : 0;
}
