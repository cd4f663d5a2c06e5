// Links: strix-debugger-mainwindow strix-testing
// The debugger window's stop handling at the size of a large job:
//  1. one stop of every rank (an interrupt, whose stop box is never shown)
//     handed to the window the way the session does: goal 50 ms;
//  2. an exec of half the ranks into a second program, which regroups the
//     process groups: goal 1 s;
//  3. the leak report of ranks × locations: records sorted and the CSV of
//     the allocation table: goal 1 s.
// Beside each, a plain peer does the least a front end must on the same
// data (mark the ranks, move the ranks between two sets, sort the records
// and print them), and the ratio is printed.
//
// Usage: kivmainguistops [ranks] [leak ranks] [locations]

#include "bench/benchutil.h"
#include "bench/mainguibench.h"
#include "bench/sessionbench.h"
#include "common/mainwindow/mainwindow.h"
#include "common/protocol/responsefactory.h"
#include "debugger/mainwindow/kivmaingui.h"
#include "debugger/responses/registerresponses.h"
#include "debugger/responses/stopresponse.h"
#include "debugger/session/vmaster.h"
#include "debugger/session/vprocess.h"
#include "debugger/session/vprocessgroup.h"
#include "debugger/session/vsystem2.h"
#include "debugger/values/memoryusageresponse.h"
#include "testing/fakeportal.h"
#include "testing/scriptedbackend.h"

#include <QApplication>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Stands in for the real window without a launched job: it opens the inherited session state to
// the benchmark, and its empty killSession makes a request to kill the session do nothing.
class BenchGui : public KIVMainGUI
{
public:
    using KIVMainGUI::KIVMainGUI;
    void setRunning(bool on) { mSessionStarted = on; }
    void addTarget(const QString &target) { mSessionTargets.insert(target); }
    void killSession(bool) override { }
};

// A peer too quick for the clock gives 0 here, so a printed ratio of 0.0 means "not measurable"
// and not "infinitely fast".
double ratio(double ours, double plain)
{
    return plain > 0 ? ours / plain : 0.0;
}

// Builds one usage table per rank with the given number of locations. The result is a bare new
// object; the caller puts it into a shared pointer, which then owns it.
MemoryUsageResponse *leakAnswer(int ranks, int locations)
{
    auto *answer = new MemoryUsageResponse;
    answer->setRankLimit(ranks);
    for (int rank = 0; rank < ranks; ++rank) {
        QList<quint64> sizes;
        // Spreads the sizes over 1 to 100000 without a random source, so that every run sorts the
        // same data. Rank 1, location 2 gives (7919 + 209458) % 100000 + 1 = 17378; the + 1 keeps
        // a size from being zero.
        for (int i = 0; i < locations; ++i)
            sizes << quint64((rank * 7919 + i * 104729) % 100000 + 1);
        answer->addUsageTable(ScriptedBackend::usageTable(rank, sizes));
    }
    return answer;
}

} // namespace

// Sets up one process table, group and window, which the three steps then share in order: the exec
// of step 2 meets ranks that step 1 has already stopped. Each step builds its input before
// starting a clock, so only the handling is timed.
int main(int argc, char **argv)
{
    // Has to come before the QApplication, which picks its platform plugin when constructed. A
    // platform chosen by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    registerDebuggerResponses();
    const int processes = argument(argc, argv, 1, 100000);
    const int leakRanks = argument(argc, argv, 2, 10000);
    const int locations = argument(argc, argv, 3, 50);
    CompactSet<int> all;
    // The end of a range is exclusive: 4 processes give ranks 0 to 3.
    all.insertRange(Range<int>(0, processes));

    FakePortal portal;
    auto session = makeSession(portal, processes);
    makeProcessTable(session.get(), processes);
    auto *group = new VProcessGroup(QStringLiteral("All"), QColor(0, 100, 200));
    group->addProcesses(VProcess::getAllRanks());
    VProcessGroup::setCurrent(group);
    auto gui = std::make_unique<BenchGui>(*MainWindow::getWindow(), nullptr);
    gui->init();
    // This is how the static VProcess::receiveMessage calls below reach the window, so it must be
    // set before the first of them.
    VProcess::setVProcessListener(gui.get());
    gui->setRunning(true);
    gui->addTarget(VProcess::at(0)->getTarget());

    // 1. One interrupt of every rank.
    {
        // The pointer keeps the response alive past receiveMessage, because the peer reads its
        // ranks and text afterwards.
        const QExplicitlySharedDataPointer<Response> stop(ResponseFactory::getFactory()->createResponse(
                ScriptedBackend::stopText(0, all, 3, QStringLiteral("SIGINT"))));
        PhaseClock clock;
        VProcess::receiveMessage(stop.data());
        const double ours = clock.wallMs();
        const double oursCpu = clock.cpuMs();
        std::vector<char> stopped(size_t(processes), 0);
        PhaseClock plainClock;
        for (const Range<int> &range : stop->getNodeIds())
            std::fill(stopped.begin() + range.first, stopped.begin() + range.end, 1);
        const QString text = static_cast<StopResponse *>(stop.data())
                                     ->toFriendlyString(StopResponse::UsePlaceholder, QString(),
                                                        StopResponse::GuardPagesDisabled,
                                                        QString(), QString());
        const double plain = plainClock.wallMs();
        std::printf("stop of %d ranks: %.2f ms wall, %.2f ms CPU (goal 50 ms); plain peer %.3f ms "
                    "(%d chars); ratio %.1f\n",
                    processes, ours, oursCpu, plain, int(text.size()), ratio(ours, plain));
    }
    // Runs what the step left in the event loop between the clocks: it counts neither for step 1
    // nor for step 2.
    QCoreApplication::processEvents();

    // 2. Half the ranks run a second program.
    {
        CompactSet<int> half;
        // The division rounds down: 5 ranks give 0 and 1, and a single rank gives an empty half.
        half.insertRange(Range<int>(0, processes / 2));
        ScriptedBackend::ScriptedStop exec;
        exec.state = 7;
        exec.newTarget = QStringLiteral("/bench/second.out");
        const QExplicitlySharedDataPointer<Response> stop(ResponseFactory::getFactory()->createResponse(
                ScriptedBackend::stopText(0, half, exec)));
        PhaseClock clock;
        VProcess::receiveMessage(stop.data());
        const double ours = clock.wallMs();
        const double oursCpu = clock.cpuMs();
        // The last rank is never in the lower half, so it still names the first program after the
        // exec. The vector is filled before the peer's clock starts.
        std::vector<QString> targets(size_t(processes), VProcess::at(processes - 1)->getTarget());
        PhaseClock plainClock;
        // The copy is part of the peer's time. With 100000 ranks, 0 to 49999 move over and each
        // set ends with 50000.
        CompactSet<int> first = all;
        CompactSet<int> second;
        for (const Range<int> &range : half) {
            for (int rank = range.first; rank < range.end; ++rank)
                targets[size_t(rank)] = exec.newTarget;
            first.removeRange(range);
            second.insertRange(range);
        }
        const double plain = plainClock.wallMs();
        std::printf("exec of %d of %d ranks regrouped: %.2f ms wall, %.2f ms CPU (goal 1000 ms); "
                    "plain peer %.3f ms (%lld + %lld ranks); ratio %.1f\n",
                    processes / 2, processes, ours, oursCpu, plain, first.totalSize(),
                    second.totalSize(), ratio(ours, plain));
    }
    QCoreApplication::processEvents();

    // 3. The leak report.
    {
        const QExplicitlySharedDataPointer<MemoryUsageResponse> answer(
                leakAnswer(leakRanks, locations));
        PhaseClock clock;
        // A direct connection runs the method before invokeMethod returns, so the clock covers all
        // of it. The method is found by name and argument types at run time: a rename in the
        // window must be repeated here, as the compiler won't notice.
        QMetaObject::invokeMethod(gui.get(), "receiveCurrentMemoryLeakage", Qt::DirectConnection,
                                  Q_ARG(Command *, nullptr), Q_ARG(Response *, answer.data()));
        const double ours = clock.wallMs();
        const double oursCpu = clock.cpuMs();

        PhaseClock plainClock;
        struct Record
        {
            int rank;
            quint64 size;
        };
        // One record per rank with its total, so the peer sorts ranks and not single locations.
        std::vector<Record> records;
        records.reserve(size_t(leakRanks));
        for (const MemoryUsageResponse::UsageTable &table : answer->getUsageTableList())
            records.push_back({table.rank, table.totalSize});
        // Largest total first, equal totals by rising rank: (rank 4, 300), (rank 2, 300), (rank 1,
        // 900) come out as ranks 1, 2, 4.
        std::stable_sort(records.begin(), records.end(), [](const Record &a, const Record &b) {
            return a.size != b.size ? a.size > b.size : a.rank < b.rank;
        });
        QString csv;
        QTextStream out(&csv);
        for (const MemoryUsageResponse::UsageTable &table : answer->getUsageTableList()) {
            for (const MemoryUsageResponse::UsageItem &item : table.memkindItems)
                out << table.rank << ',' << item.prettyAddress << ',' << item.count << ','
                    << item.size << ',' << item.cumulativeCount << ',' << item.cumulativeSize
                    << '\n';
        }
        out.flush();
        const double plain = plainClock.wallMs();
        const double plainCpu = plainClock.cpuMs();
        std::printf("leak report of %d ranks x %d locations: %.2f ms wall, %.2f ms CPU (goal "
                    "1000 ms); plain peer %.2f ms wall, %.2f ms CPU (%d CSV chars); ratio %.1f "
                    "(CPU %.1f)\n",
                    leakRanks, locations, ours, oursCpu, plain, plainCpu, int(csv.size()),
                    ratio(ours, plain), ratio(oursCpu, plainCpu));
    }

    // The listener is a plain pointer to the window, so it is cleared while the window still
    // exists.
    VProcess::setVProcessListener(nullptr);
    endRun(gui, session);
    return 0;
}
