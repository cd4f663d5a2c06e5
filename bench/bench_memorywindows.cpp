// Links: strix-debugger-memory
// The memory windows on large jobs: rank answers merged under the window's
// rank limit, the allocation table filled and sorted, its CSV export (as
// text, and to a file on a worker with the GUI thread's longest turn), a
// chart redraw, and statistics answers merged under a limit, each beside a
// plain peer on the same data (vectors, a sort, a hash), with the longest
// event-loop turn the window's work took.
//
// Usage: memorywindows [usage answers] [locations per answer] [table ranks]
//        [table locations] [statistics answers] [statistics limit]

#include "bench/cputime.h"
#include "debugger/memory/memoryusagedialog.h"
#include "debugger/values/memorystatisticsresponse.h"
#include "debugger/values/memoryusageresponse.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QExplicitlySharedDataPointer>
#include <QHash>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Times the memory usage window and the merging behind it, step by step, with most steps set
// beside a plain loop or sort over the same data. One dialog is carried through the middle steps:
// it is filled, sorted, emptied, filled again, exported and redrawn, so each step needs the state
// the one before it left. Work that goes on after a call returns is followed by running the event
// loop until a button, a flag or the model tells that it has ended. Timers and turn records show
// how long the loop was held up meanwhile.
template<typename T> using Answer = QExplicitlySharedDataPointer<T>;

// Makes one rank's table from the rank and location number alone, so the dialog and the peers can
// be given equal data. The keys are the same on each rank, which lets sums by key run across
// ranks.
MemoryUsageResponse::UsageTable usageTable(int rank, int locations)
{
    MemoryUsageResponse::UsageTable table;
    table.rank = rank;
    for (int i = 0; i < locations; ++i) {
        MemoryUsageResponse::UsageItem item;
        // The first arg fills both %1 marks and the second fills %2, so location 1 reads
        // "function_1 (file_1.c:8)".
        item.key = QStringLiteral("function_%1 (file_%1.c:%2)").arg(i).arg(i * 7 + 1);
        item.prettyAddress = item.key;
        // Sizes lie between 1 and 100000 and are scattered, so that rows do not arrive in size
        // order: rank 1, location 1 gives 112648 % 100000 + 1 = 12649. The products are int; the
        // default 5000 locations keep them near 524 million.
        item.size = quint64((rank * 7919 + i * 104729) % 100000) + 1;
        item.count = quint64(i % 17) + 1;
        item.cumulativeSize = item.size * 2;
        item.cumulativeCount = item.count * 2;
        table.items.append(item);
        // The same item goes into both lists, because the table's peer reads memkindItems while
        // the chart's peer reads items.
        table.memkindItems.append(item);
        table.totalSize += item.size;
        table.totalCount += item.count;
    }
    return table;
}

// Rank 1000 gets 23 * 4096 = 94208 allocated bytes. The amounts repeat after 977 ranks, so many
// answers tie.
Answer<MemoryStatisticsResponse> statisticsAnswer(int rank)
{
    Answer<MemoryStatisticsResponse> answer(new MemoryStatisticsResponse);
    MemoryStatisticsResponse::StatisticsTable table;
    table.rank = rank;
    table.host = QStringLiteral("node%1").arg(rank / 16);
    table.values = {{STATS_TOTAL_ALLOC_BYTES, quint64(rank % 977) * 4096},
                    {STATS_ALLOC_CALLS, quint64(rank % 31)},
                    {STATS_FREE_SYSTEM_MEMORY, quint64(1) << 34},
                    {STATS_TOTAL_FREE_BYTES, quint64(rank)}};
    answer->addStatisticsTable(table);
    answer->setNodeId(rank);
    return answer;
}

// Runs the event loop until the window has taken the whole answer in.
void waitFilled(MemoryUsageDialog &dialog)
{
    // The refresh button being enabled is taken as the sign that the fill has ended. If it is
    // enabled on entry the loop does not run at all, so call this only after memoryUsageResult.
    // The button is found by object name, and renaming it in the dialog would make this pointer
    // null.
    auto *refresh = dialog.findChild<QPushButton *>(QStringLiteral("mRefreshButton"));
    while (!refresh->isEnabled())
        QCoreApplication::processEvents();
}

// A peer time of 0 means that there is no peer, and the ratio is then printed as 0 instead of
// dividing by it. A time equal to the goal still counts as ok.
void line(const char *what, double ms, double peerMs, double goalMs)
{
    std::printf("%-44s %9.1f ms  peer %9.1f ms  ratio %6.2f  goal %6.0f ms  %s\n", what, ms,
                peerMs, peerMs > 0 ? ms / peerMs : 0.0, goalMs, ms <= goalMs ? "ok" : "SLOW");
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The window is never shown; its progress box closing must not end the run.
    app.setQuitOnLastWindowClosed(false);
    const int usageAnswers = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int usageLocations = argc > 2 ? std::atoi(argv[2]) : 100;
    const int tableRanks = argc > 3 ? std::atoi(argv[3]) : 64;
    const int tableLocations = argc > 4 ? std::atoi(argv[4]) : 5000;
    const int statisticsAnswers = argc > 5 ? std::atoi(argv[5]) : 100000;
    const int statisticsLimit = argc > 6 ? std::atoi(argv[6]) : 64;

    // 1. Rank answers merged under the window's limit of 16.
    {
        std::vector<Answer<MemoryUsageResponse>> answers;
        answers.reserve(size_t(usageAnswers));
        for (int rank = 0; rank < usageAnswers; ++rank) {
            Answer<MemoryUsageResponse> answer(new MemoryUsageResponse);
            answer->addUsageTable(usageTable(rank, usageLocations));
            answer->setNodeId(rank);
            answers.push_back(answer);
        }
        // Started only now, so that building the answers is not counted.
        PhaseClock clock;
        MemoryUsageResponse merged;
        merged.setRankLimit(16);
        for (const auto &answer : answers)
            merged.merge(nullptr, answer.data());
        const double ms = clock.wallMs();
        // Peer: every table's total kept, the largest 16 chosen once.
        clock.restart();
        // The size comes first in the pair, so std::greater orders by size and falls back on the
        // higher rank for equal sizes.
        std::vector<std::pair<quint64, int>> totals;
        totals.reserve(answers.size());
        for (const auto &answer : answers) {
            const MemoryUsageResponse::UsageTable &table = answer->getUsageTableList().first();
            totals.emplace_back(table.totalSize, table.rank);
        }
        // The min keeps the middle iterator inside the vector when there are fewer than 16
        // answers.
        std::partial_sort(totals.begin(), totals.begin() + std::min<size_t>(16, totals.size()),
                          totals.end(), std::greater<>());
        line("usage answers merged (limit 16)", ms, clock.wallMs(), 1000);
    }

    // 2-4. The table filled and sorted, exported, and the charts redrawn.
    MemoryUsageResponse big;
    // The limit equals the number of tables added below, so there is room for each of them. big is
    // declared before the dialog and so outlives it, and it is handed to the dialog again in later
    // steps.
    big.setRankLimit(tableRanks);
    for (int rank = 0; rank < tableRanks; ++rank)
        big.addUsageTable(usageTable(rank, tableLocations));
    MemoryUsageDialog dialog;
    {
        PhaseClock clock;
        dialog.memoryUsageResult(&big);
        // The fill goes on after memoryUsageResult returns, so the time is read only once the wait
        // is over.
        waitFilled(dialog);
        const double ms = clock.wallMs();
        clock.restart();
        std::vector<AllocationTableItem> rows;
        // The peer copies out one row per rank and location, 320000 by default, and sorts them by
        // falling size.
        for (const MemoryUsageResponse::UsageTable &table : big.getUsageTableList()) {
            for (const MemoryUsageResponse::UsageItem &item : table.memkindItems)
                rows.push_back({table.rank, item.key, item.prettyAddress, item.count, item.size,
                                item.cumulativeCount, item.cumulativeSize, item.memkind});
        }
        std::stable_sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) {
            return a.size > b.size;
        });
        line("table filled and sorted (rows: ranks x locations)", ms, clock.wallMs(), 3000);
        std::printf("    rows %d\n", dialog.allocationTable()->rowCount());
    }
    {
        auto *view = dialog.findChild<QTreeView *>(QStringLiteral("mAllocationsList"));
        const AllocationTableModel *sorting = dialog.allocationTable();
        // The header click's sort, from the click until its order is shown,
        // with the longest event-loop turn it took.
        TurnTimes sortTurns;
        PhaseClock sortTurn;
        QTimer sortBeat;
        sortBeat.setInterval(5);
        // A beat is due every 5 ms. When the loop is held up the beat comes late, and the time
        // since the last restart then shows how long that turn was.
        QObject::connect(&sortBeat, &QTimer::timeout, [&] {
            sortTurns.add(sortTurn.wallMs(), sortTurn.cpuMs());
            sortTurn.restart();
        });
        PhaseClock clock;
        sortBeat.start();
        // Restarted right before the click, so that setting up the timer is not taken for a turn.
        sortTurn.restart();
        view->sortByColumn(AllocationTableModel::AllocatedByColumn, Qt::AscendingOrder);
        // Read before any event is processed, so it holds only what the click itself cost; the
        // rest of the sort is awaited below.
        const double clickMs = clock.wallMs();
        while (sorting->isSorting())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        // The loop can end between two beats, so the last stretch is added by hand. Without this a
        // long final turn would be lost.
        sortTurns.add(sortTurn.wallMs(), sortTurn.cpuMs());
        sortBeat.stop();
        const double ms = clock.wallMs();
        std::printf("heartbeat while the table is sorted by location text: %s (goal 100 ms)\n"
                    "    the click's own turn %.1f ms\n",
                    sortTurns.text().c_str(), clickMs);
        // Peer: the texts alone, copied out and sorted.
        std::vector<QString> texts;
        const AllocationTableModel *model = dialog.allocationTable();
        texts.reserve(size_t(model->rowCount()));
        for (int row = 0; row < model->rowCount(); ++row)
            texts.push_back(model->itemAt(row).prettyAddress);
        // Restarted after the copying, so the peer's time is that of the sort alone.
        clock.restart();
        std::stable_sort(texts.begin(), texts.end());
        const double peerMs = clock.wallMs();
        line("table re-sorted by location text", ms, peerMs, 3000);
        clock.restart();
        // Only the call is timed, with no wait on isSorting, and the 0 says that there is no peer.
        view->sortByColumn(AllocationTableModel::SizeColumn, Qt::DescendingOrder);
        line("table re-sorted by size", clock.wallMs(), 0, 100);
        clock.restart();
        dialog.clear();
        line("table of the last answer emptied", clock.wallMs(), 0, 100);
        clock.restart();
        dialog.memoryUsageResult(&big);
        line("answer taken in (first turn of the fill)", clock.wallMs(), 0, 100);
        // Outside the timed part, but still needed: the export steps below read the table and want
        // it full.
        waitFilled(dialog);
    }
    {
        PhaseClock clock;
        const QString text = dialog.getExportCSVText();
        const double ms = clock.wallMs();
        clock.restart();
        QString peer;
        const AllocationTableModel *model = dialog.allocationTable();
        for (int row = 0; row < model->rowCount(); ++row) {
            const AllocationTableItem &item = model->itemAt(row);
            // The peer writes three fields per row, such as "1,function_1 (file_1.c:8),12649". Its
            // character count is printed for scale and not compared.
            peer += QString::number(item.process) + QLatin1Char(',') + item.prettyAddress
                    + QLatin1Char(',') + QString::number(item.size) + QLatin1Char('\n');
        }
        line("CSV export", ms, clock.wallMs(), 1000);
        std::printf("    %d characters (peer %d)\n", text.size(), peer.size());
    }
    {
        // The export to a file, from the call until its end is signalled,
        // with the longest turn of the GUI thread's event loop meanwhile.
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("usage.csv"));
        bool finished = false;
        // Connected before the export starts, so that the end signal cannot be missed. The bool it
        // carries is ignored, and the wait ends on either value.
        QObject::connect(&dialog, &MemoryUsageDialog::exportFinished, &dialog,
                         [&finished](const QString &, bool) { finished = true; });
        TurnMeter turns(5);
        PhaseClock clock;
        turns.start();
        dialog.exportCSVTo(target);
        turns.turn();
        while (!finished)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        turns.turn();
        turns.stop();
        const double ms = clock.wallMs();
        // Read while dir still exists, since the temporary directory is removed with its files at
        // the end of this block.
        const qint64 bytes = QFileInfo(target).size();
        // Peer: the same text made and written on the GUI thread at once.
        clock.restart();
        QFile peer(dir.filePath(QStringLiteral("peer.csv")));
        if (peer.open(QIODevice::WriteOnly))
            peer.write(dialog.getExportCSVText().toUtf8());
        // Closed before the time is read, so that flushing the buffered text counts for the peer
        // too.
        peer.close();
        const double peerMs = clock.wallMs();
        line("CSV export to a file (until its end signal)", ms, peerMs, 1000);
        std::printf("    %lld bytes (peer %lld); GUI thread meanwhile: %s (goal 100 ms); the "
                    "peer holds it %.1f ms\n",
                    bytes, qint64(peer.size()), turns.text().c_str(), peerMs);
    }
    {
        auto *spin = dialog.findChild<QSpinBox *>(QStringLiteral("mAllocationsSpinBox"));
        PhaseClock clock;
        // The value has to change, because a spin box sends no change signal when set to the value
        // it already holds, and nothing would be redrawn.
        spin->setValue(spin->value() == 5 ? 6 : 5);
        const double ms = clock.wallMs();
        clock.restart();
        // The keys repeat on each rank, so the default 320000 items fold into 5000 sums.
        QHash<QString, quint64> sums;
        for (const MemoryUsageResponse::UsageTable &table : big.getUsageTableList()) {
            for (const MemoryUsageResponse::UsageItem &item : table.items)
                sums[item.key] += item.size;
        }
        line("chart redraw", ms, clock.wallMs(), 200);
    }

    // 5. Statistics answers merged under the limit.
    {
        std::vector<Answer<MemoryStatisticsResponse>> answers;
        answers.reserve(size_t(statisticsAnswers));
        for (int rank = 0; rank < statisticsAnswers; ++rank)
            answers.push_back(statisticsAnswer(rank));
        PhaseClock clock;
        MemoryStatisticsResponse merged;
        merged.setLimit(statisticsLimit);
        for (const auto &answer : answers)
            merged.merge(nullptr, answer.data());
        const double ms = clock.wallMs();
        clock.restart();
        // As in the usage step, the amount comes first so that it decides the order, with the rank
        // breaking ties.
        std::vector<std::pair<quint64, int>> allocated;
        allocated.reserve(answers.size());
        for (const auto &answer : answers) {
            const auto &table = answer->getStatisticsTableList().first();
            allocated.emplace_back(table.values.value(STATS_TOTAL_ALLOC_BYTES), table.rank);
        }
        // Puts the largest amounts in front without ordering them among themselves, which is
        // enough for choosing under a limit. With 10 answers and a limit of 64 the position is cut
        // to 9, the last element.
        std::nth_element(allocated.begin(),
                         allocated.begin() + std::min<size_t>(size_t(statisticsLimit), allocated.size() - 1),
                         allocated.end(), std::greater<>());
        line("statistics answers merged (with limit)", ms, clock.wallMs(), 1000);
    }

    // The longest event-loop turn of the window's work: the answer taken
    // in from the loop, then a redraw from a spin box change.
    {
        TurnTimes turns;
        PhaseClock turn;
        QTimer heartbeat;
        heartbeat.setInterval(5);
        QObject::connect(&heartbeat, &QTimer::timeout, [&] {
            turns.add(turn.wallMs(), turn.cpuMs());
            turn.restart();
        });
        auto *refresh = dialog.findChild<QPushButton *>(QStringLiteral("mRefreshButton"));
        QTimer done;
        done.setInterval(5);
        // Polls for the end of the fill and then leaves exec. It is started only after the answer
        // has been handed over; earlier it would find the button still enabled from the last fill
        // and quit at once.
        QObject::connect(&done, &QTimer::timeout, [&] {
            if (refresh->isEnabled()) {
                std::printf("    filled: %d rows\n", dialog.allocationTable()->rowCount());
                app.quit();
            }
        });
        heartbeat.start();
        // Runs from inside the event loop, so that the hand-over and the redraw are measured as
        // turns of it.
        QTimer::singleShot(20, &dialog, [&] {
            dialog.memoryUsageResult(&big);
            // The chart step left the box at 5 or 6, so 7 is a change and sets off a redraw.
            dialog.findChild<QSpinBox *>(QStringLiteral("mAllocationsSpinBox"))->setValue(7);
            done.start();
        });
        // Restarted just before exec, so the setup above does not count as the first turn.
        turn.restart();
        app.exec();
        std::printf("heartbeat while a table of %d rows is taken in and redrawn: %s (goal 100 ms)\n",
                    dialog.allocationTable()->rowCount(), turns.text().c_str());
    }
    return 0;
}
