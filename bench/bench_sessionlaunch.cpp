// Links: strix-debugger-session strix-testing strix-launch
// The process table of a large job as the start-up handshake builds it:
// n back ends connected and initialised, then the table made from them
// and "set node ids" written for every rank (one master in 100 hidden and
// every 50th rank given twice, so the repair pass runs too).
// Goal: 100,000 back ends under 1 s.
//
// Usage: sessionlaunch [back ends]

#include "bench/cputime.h"
#include "bench/sessionbench.h"
#include "debugger/session/vmaster.h"
#include "debugger/session/vprocess.h"
#include "debugger/session/vsystem2.h"
#include "testing/fakeportal.h"


#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <memory>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int backEnds = argc > 1 ? std::atoi(argv[1]) : 100000;
    for (int run = 0; run < 3; ++run) {
        FakePortal portal;
        auto session = makeSession(portal, backEnds);
        const QList<VMaster *> masters
            = connectBackEnds(session.get(), backEnds, [](VMaster *master, int i) {
                  master->setRank(i % 50 == 49 ? i - 1 : i, false);
                  master->setHidden(i % 100 == 99);
              });
        portal.clearCalls();
        PhaseClock timer;
        const CompactSet<int> made = session->makeVProcesses(masters, false);
        const double ms = timer.wallMs();
        const double cpuMs = timer.cpuMs();
        const QList<FakePortal::Call> calls = portal.calls();
        qint64 bytes = 0;
        for (const FakePortal::Call &call : calls) {
            if (call.method == QLatin1String("sendMessage"))
                bytes += call.arguments.value(0).toString().size();
        }
        std::printf("table and node ids of %d back ends: %.1f ms, CPU %.1f ms, %lld ranks, "
                    "%lld characters sent (goal < 1000 ms)\n",
                    backEnds, ms, cpuMs, made.totalSize(), bytes);
    }
    return 0;
}
