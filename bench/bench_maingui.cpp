// Links: strix-mainwindow strix-widgets strix-utils
// The idle label's tip of the main window: the playing, busy and idle rank
// lists for a job whose ranks fall into many ranges.
//
// Usage: maingui [ranks] [ranges] [runs]

#include "common/mainwindow/maingui.h"
#include "common/utils/compactset.h"

#include "cputime.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int ranks = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int ranges = argc > 2 ? std::atoi(argv[2]) : 50000;
    const int runs = argc > 3 ? std::atoi(argv[3]) : 5;
    if (ranks <= 0 || ranges <= 0 || ranges > ranks || runs <= 0) {
        std::fprintf(stderr, "usage: maingui [ranks] [ranges] [runs]\n");
        return 2;
    }

    // The job spans every rank; busy and running sets each cover every
    // other stretch, so all three lists have about `ranges` ranges.
    CompactSet<int> all;
    all.insertRange(Range<int>(0, ranks));
    CompactSet<int> busy;
    CompactSet<int> running;
    const int step = ranks / ranges;
    for (int first = 0, index = 0; first < ranks; first += step, ++index) {
        const int end = qMin(first + qMax(1, step / 2), ranks);
        busy.insertRange(Range<int>(first, end));
        if (index % 2 == 0)
            running.insertRange(Range<int>(first, end));
    }

    for (int run = 0; run < runs; ++run) {
        PhaseClock clock;
        const QString tip = MainGUI::idleToolTipText(all, busy, running);
        std::printf("idle tip: %d ranks, %d busy ranges: %.2f ms wall, %.2f ms CPU, %d chars\n",
                    ranks, busy.rangeCount(), clock.wallMs(), clock.cpuMs(), int(tip.size()));
    }
    return 0;
}
