// Links: strix-profiler-mainwindow
// Cost of the run panel's progress under a very large job (goal: 100,000
// progress reports of a 100,000-process run under 500 ms, the labels drawn
// at most once a turn of the event loop):
//  - the panel, shown, taking every "processes still running" report, then
//    the analysis reports of every process, with one turn of the event loop
//    after each thousand so that it paints as a live run would;
//  - a plain peer: a shown QLabel given the same texts by QString::arg.
// Each figure is the best of several rounds; wall and CPU time of this
// thread. Run with the offscreen platform (QT_QPA_PLATFORM=offscreen) where
// there is no display.
//
// Usage: runpanel [reports] [rounds]

#include "cputime.h"
#include "profiler/mainwindow/runtimecontrolwidget.h"

#include <QApplication>
#include <QLabel>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

struct Best
{
    double wall = 1e9;
    double cpu = 1e9;
    void take(const PhaseClock &clock)
    {
        wall = std::min(wall, clock.wallMs());
        cpu = std::min(cpu, clock.cpuMs());
    }
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int reports = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;

    Best panelTime;
    Best peerTime;
    int length = 0;
    for (int round = 0; round < rounds; ++round) {
        RuntimeControlWidget panel(nullptr, QStringLiteral("/work/bin/solver"), reports, 0, 0);
        panel.show();
        panel.profilingStarted();
        app.processEvents();
        PhaseClock clock;
        for (int i = 0; i < reports; ++i) {
            panel.profilingProgressChanged(reports - i);
            if (i % 1000 == 0)
                app.processEvents();
        }
        panel.profilingStopped();
        for (int i = 0; i < reports; ++i) {
            panel.analysisProgressChanged(reports - i - 1, 0);
            if (i % 1000 == 0)
                app.processEvents();
        }
        app.processEvents();
        panelTime.take(clock);

        QLabel peer;
        peer.show();
        app.processEvents();
        clock.restart();
        for (int i = 0; i < reports; ++i) {
            peer.setText(QStringLiteral("%1 / %2 %3 running")
                                 .arg(reports - i)
                                 .arg(reports)
                                 .arg(QStringLiteral("processes")));
            if (i % 1000 == 0)
                app.processEvents();
        }
        for (int i = 0; i < reports; ++i) {
            peer.setText(QStringLiteral("Waiting on data from %1 processes").arg(reports - i - 1));
            if (i % 1000 == 0)
                app.processEvents();
        }
        app.processEvents();
        peerTime.take(clock);
        length += peer.text().size();
    }
    std::printf("%d running and %d analysis reports, panel: %.1f ms wall, %.1f ms CPU "
                "(goal: 100000 under 500 ms)\n",
                reports, reports, panelTime.wall, panelTime.cpu);
    std::printf("plain QLabel peer, same texts: %.1f ms wall, %.1f ms CPU\n", peerTime.wall,
                peerTime.cpu);
    std::printf("ratio panel / peer: %.2f (wall)\n", panelTime.wall / std::max(peerTime.wall, 1e-3));
    return length > 0 ? 0 : 1;
}
