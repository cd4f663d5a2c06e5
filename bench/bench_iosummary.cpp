// Links: strix-debugger-logbook
// The program-output summary: ten million output lines, each its own text
// with a line break, through the default limits (the first 500 and the
// last 500 lines kept, lines clipped at 2048 characters); the peer keeps
// the same first and last lines in a deque by hand. Prints the times, the
// ratio and the growth of the peak memory.
//
// Usage: iosummary [lines]

#include "benchutil.h"

#include "debugger/logbook/iosummary.h"

#include <QCoreApplication>

#include <deque>

#include <sys/resource.h>

namespace {
long peakKb()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int count = argument(argc, argv, 1, 10000000);
    QStringList texts;
    for (int i = 0; i < 1000; ++i)
        texts << QStringLiteral("iteration %1: residual 1.0e-%2 after sweeping the grid\n")
                     .arg(i)
                     .arg(i % 17);

    const long before = peakKb();
    PhaseClock clock;
    IOSummary summary;
    for (int i = 0; i < count; ++i)
        summary.append(texts.at(i % 1000), IOChannel::Stdout);
    const double ms = clock.wallMs();
    const long grew = peakKb() - before;

    PhaseClock peerClock;
    std::deque<QString> first;
    std::deque<QString> last;
    for (int i = 0; i < count; ++i) {
        QString line = texts.at(i % 1000);
        line.chop(1);
        if (first.size() < 500) {
            first.push_back(line);
            continue;
        }
        if (last.size() == 500)
            last.pop_front();
        last.push_back(line);
    }
    const double peerMs = peerClock.wallMs();
    std::printf("%d lines through the summary %9.1f ms  peer %9.1f ms  ratio %6.2f\n", count, ms,
                peerMs, peerMs > 0 ? ms / peerMs : 0.0);
    std::printf("kept %zu + %zu lines, discarded %s; peak memory grew %.1f MB\n",
                summary.prologue().lines.size(), summary.epilogue().lines.size(),
                summary.epilogue().linesDiscarded ? "yes" : "no", grew / 1024.0);
    return 0;
}
