// Links: strix-debugger-session strix-debugger-breakpoints strix-testing strix-config strix-startup
// The answers of many ranks to one group breakpoint: a session of n ranks on
// the scripted back end (made as a real start-up makes it), one breakpoint
// of the group of all ranks added, and every rank answering "breakpoint
// added" on its own, as the back end double built them. The answers go in
// through the launch system's receive signal, a batch to each turn of the
// event loop, so each one is parsed, routed and counted as the real session
// does it. Timed: from the first answer until the breakpoint awaits no
// more, with the longest turn. The peer reads the same texts with a bare
// QXmlStreamReader and counts each down in a hash keyed by the id; the
// ratio is the session's CPU time over the peer's. The peer also runs once
// on n answers before any session is made, to tell its own cost from that
// of the heap a large session leaves. Run at a tenth, three tenths and the
// whole of n, to show how it grows.
//
// Usage: breakpointanswers [ranks] [answers per turn]

#include "benchutil.h"

#include "debugger/session/tests/sessionfixture.h"

#include "debugger/breakpoints/breakpoint.h"
#include "debugger/breakpoints/breakpointmodel.h"
#include "debugger/logbook/logmessage.h"
#include "debugger/session/vprocessgroup.h"

#include <QCoreApplication>
#include <QHash>
#include <QXmlStreamReader>

#include <cstdio>
#include <memory>

namespace {

// What the answers leave awaited per id: rank n reads the id and counts
// down the ranks its "nodes" name.
void peerCount(const QStringList &texts, QHash<int, int> &waiting)
{
    for (const QString &text : texts) {
        QXmlStreamReader reader(text);
        int answered = 0;
        while (!reader.atEnd()) {
            if (reader.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (answered == 0) {
                const CompactSet<int> set
                    = ranks(reader.attributes().value(QLatin1String("nodes")).toString());
                answered = int(set.totalSize());
            } else if (reader.name() == QLatin1String("parameter")
                       && reader.attributes().value(QLatin1String("name")) == QLatin1String("id")) {
                waiting[reader.readElementText().toInt()] -= answered;
            }
        }
    }
}

void run(int processes, int perTurn)
{
    PhaseClock setup;
    auto fixture = std::make_unique<SessionFixture>(processes);
    RecordingListener listener;
    VProcess::setVProcessListener(&listener);
    auto model = std::make_unique<BreakpointModel>();
    auto all = std::make_unique<VProcessGroup>(QStringLiteral("All"), QColor());
    all->addProcesses(ranks(QStringLiteral("0-%1").arg(processes - 1)));
    const double setupMs = setup.wallMs();

    auto *breakpoint = new Breakpoint(QStringLiteral("a.c"), 10, QStringLiteral("solve"), QString(),
                                      SimpleBreakpoint::BREAKPOINT);
    const int id = breakpoint->getId();
    // The back end's per-rank answers are kept here, to be delivered in
    // timed turns.
    QStringList answers;
    const ScriptedBackend::Answer perRank = ScriptedBackend::perRankBreakpointAnswer(id, {}, {});
    fixture->backend.setAnswer(QStringLiteral("add breakpoint"),
                               [&answers, perRank](const ScriptedBackend::Sent &command) {
                                   answers += perRank(command);
                                   return QStringList();
                               });
    breakpoint->expandToGroupBreakpoint(all.get());
    model->addBreakpoint(breakpoint, false);
    breakpoint->add(false);
    for (int i = 0; i < 10 && answers.isEmpty(); ++i)
        QCoreApplication::processEvents();
    if (answers.size() != processes) {
        std::printf("%7d ranks: FAILED, %d answers made\n", processes, int(answers.size()));
        return;
    }

    TurnTimes turns;
    PhaseClock total;
    int delivered = 0;
    while (delivered < answers.size()) {
        PhaseClock turn;
        const int end = std::min(int(answers.size()), delivered + perTurn);
        for (; delivered < end; ++delivered)
            fixture->backend.injectNow(answers.at(delivered));
        QCoreApplication::processEvents();
        turns.add(turn.wallMs(), turn.cpuMs());
    }
    const double wallMs = total.wallMs();
    const double cpuMs = total.cpuMs();
    const int left = breakpoint->derefWaitingForAddedResponse(0);
    const bool complete = left == 0 && breakpoint->addedToRanks().totalSize() == processes
        && !breakpoint->failedToAdd();

    QHash<int, int> waiting;
    waiting.insert(id, processes);
    PhaseClock peer;
    peerCount(answers, waiting);
    const double peerWallMs = peer.wallMs();
    const double peerCpuMs = peer.cpuMs();

    std::printf("%7d ranks (setup %.0f ms, answers of %d characters): %s, wall %7.1f ms, cpu"
                " %7.1f ms, %s; peer wall %6.1f ms, cpu %6.1f ms (%s); cpu ratio %5.1f; goal at"
                " 100000 ranks: 1000 ms, turns under 100 ms\n",
                processes, setupMs, int(answers.first().size()),
                complete ? "complete" : "INCOMPLETE", wallMs, cpuMs, turns.text().c_str(),
                peerWallMs, peerCpuMs, waiting.value(id) == 0 ? "counted" : "MISCOUNTED",
                cpuMs / std::max(peerCpuMs, 0.001));
    std::fflush(stdout);

    // Torn down as the session tests do: the model before the groups its
    // breakpoints name, the session last.
    VProcess::setVProcessListener(nullptr);
    model.reset();
    all.reset();
    fixture.reset();
    VProcess::destroy();
    VMaster::destroy();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    qRegisterMetaType<LogMessage>();
    const int processes = argument(argc, argv, 1, 100000);
    const int perTurn = argument(argc, argv, 2, 64);
    std::printf("one group breakpoint answered by each rank alone, %d answers a turn\n", perTurn);
    {
        // The peer alone, before any session has grown the heap.
        QStringList texts;
        for (int rank = 0; rank < processes; ++rank)
            texts << ScriptedBackend::breakpointAddedText(QStringLiteral("breakpoint added"), 7,
                                                          CompactSet<int>(rank), 1, true);
        QHash<int, int> waiting;
        PhaseClock peer;
        peerCount(texts, waiting);
        std::printf("peer alone on %d answers: wall %.1f ms, cpu %.1f ms\n", processes,
                    peer.wallMs(), peer.cpuMs());
    }
    for (const int n : {std::max(1, processes / 10), std::max(1, processes * 3 / 10), processes})
        run(n, perTurn);
    return 0;
}
