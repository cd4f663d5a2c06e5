// Links: strix-debugger-session strix-testing strix-launch
// Routing of back-end answers by the debugging session, and the process
// table of a large job:
//   - n single-rank answers to one command over ranks 0..n-1, then 2n, to
//     show that the cost grows linearly (the busy set is rebuilt once per
//     read, not once per answer);
//   - one "stop" answer for every rank of a table of n processes;
//   - making the table itself: time and resident memory.
// Goals: 100,000 answers under 1 s; the stop under 5 ms; the table of
// 100,000 under 0.5 s and 200 MB.
//
// Usage: sessionrouting [answers] [processes]

#include "bench/cputime.h"
#include "bench/sessionbench.h"
#include "debugger/session/action.h"
#include "debugger/session/commandnames.h"
#include "debugger/session/vmaster.h"
#include "debugger/session/vprocess.h"
#include "debugger/session/vsystem2.h"
#include "testing/fakeportal.h"

#include "common/launch/lsystem2.h"
#include "common/protocol/command.h"
#include "common/protocol/responsefactory.h"
#include "debugger/responses/positionresponse.h"
#include "debugger/responses/registerresponses.h"
#include "debugger/responses/statusresponse.h"
#include "debugger/responses/stopresponse.h"
#include "debugger/values/variablesresponse.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// Resident set size in bytes.
qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() * 4096 : 0;
}

// The answer texts are made first: only routing is timed. Returns the wall
// time; the CPU time goes to `cpuMs`.
double routeAnswers(int n, double *cpuMs)
{
    FakePortal portal;
    auto session = makeSession(portal, n);
    int idleSignals = 0;
    QObject::connect(session.get(), &VSystem2::updateIdleStatus, session.get(),
                     [&idleSignals, &session]() {
                         // What the idle watcher reads after every answer.
                         ++idleSignals;
                         if (idleSignals % 1000 == 0)
                             (void)session->getBusyCount();
                     });
    auto *action = new Action;
    Command command(CMD_EVALUATE_EXPRESSION, XML_TARGET_DEBUGGER, action);
    command.setResponseExpected(true);
    CompactSet<int> targets;
    targets.insertRange(Range<int>(0, n));
    command.setTargetNodes(targets);
    session->sendCommand(command);

    QStringList texts;
    texts.reserve(n);
    for (int rank = 0; rank < n; ++rank) {
        VariablesResponse value;
        value.addVariable(QStringLiteral("x"), nullptr, QString::number(rank),
                          QStringLiteral("int"), QString(), LanguageC);
        value.setCommandUid(command.getUid());
        value.setNodeId(rank);
        texts.append(value.toString());
    }
    LSystem2 *launch = session->launchSystem();
    PhaseClock timer;
    for (const QString &text : qAsConst(texts))
        emit launch->receiveMessage(text);
    const double ms = timer.wallMs();
    *cpuMs = timer.cpuMs();
    if (session->hasBusy())
        std::fprintf(stderr, "answers left pending\n");
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    registerDebuggerResponses();
    const int answers = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int processes = argc > 2 ? std::atoi(argv[2]) : 100000;

    FakePortal portal;
    auto session = makeSession(portal, processes);
    const qint64 before = residentBytes();
    PhaseClock timer;
    VProcess::resize(processes);
    for (int rank = 0; rank < processes; ++rank) {
        auto *master = new VMaster(QStringLiteral("0.%1").arg(rank));
        master->setRank(rank, false);
        VProcess::at(rank)->setVMaster(master);
    }
    const double tableMs = timer.wallMs();
    const double tableCpuMs = timer.cpuMs();
    const double tableMb = double(residentBytes() - before) / (1024 * 1024);
    std::printf("table of %d processes: %.1f ms, CPU %.1f ms, %.1f MB (goals < 500 ms, < 200 MB)\n",
                processes, tableMs, tableCpuMs, tableMb);

    CompactSet<int> all;
    all.insertRange(Range<int>(0, processes));
    VProcess::setRunning(all, true);
    StopResponse stop;
    auto *status = new StatusResponse;
    status->setContent(QList<int>(), QStringLiteral("SIGINT"), 3, 0);
    stop.setContent(new PositionResponse(QStringLiteral("main.c"), 10, QStringLiteral("main")),
                    status);
    stop.setNodeIds(all);
    QExplicitlySharedDataPointer<Response> parsed(
            ResponseFactory::getFactory()->createResponse(stop.toString()));
    timer.restart();
    VProcess::receiveMessage(parsed.data());
    const double stopMs = timer.wallMs();
    std::printf("one stop for ranks 0-%d: %.3f ms, CPU %.3f ms (goal < 5 ms)\n", processes - 1,
                stopMs, timer.cpuMs());
    const bool ok = VProcess::getRunningSet().isEmpty()
            && VProcess::getInterruptedSet().totalSize() == processes;

    // Routing last: memory it frees stays with the allocator and would hide
    // what the table takes.
    session.reset();
    double onceCpu = 0;
    double twiceCpu = 0;
    const double once = routeAnswers(answers, &onceCpu);
    const double twice = routeAnswers(2 * answers, &twiceCpu);
    std::printf("route %d single-rank answers: %.1f ms, CPU %.1f ms (goal < 1000 ms)\n", answers,
                once, onceCpu);
    std::printf("route %d single-rank answers: %.1f ms, CPU %.1f ms (%.2fx the CPU time for 2x "
                "the answers)\n",
                2 * answers, twice, twiceCpu, twiceCpu / onceCpu);

    return ok ? 0 : 1;
}
