// The leak report of the debugger window: every live rank is asked for the
// memory it still holds, and the merged answer is logged as one report,
// ranks holding most first, with the allocation table's CSV beside it.

#include "debugger/mainwindow/kivmaingui.h"

#include "common/config/kivconfig.h"
#include "common/mainwindow/mainwindow.h"
#include "common/utils/singleton.h"
#include "debugger/control/pausequery.h"
#include "debugger/logbook/logleaks.h"
#include "debugger/logbook/offlinesupport.h"
#include "debugger/memory/memoryusagedialog.h"
#include "debugger/session/action.h"
#include "debugger/session/vmaster.h"
#include "debugger/session/vprocess.h"
#include "debugger/session/vsystem2.h"
#include "debugger/values/memorytype.h"
#include "debugger/values/memoryusageresponse.h"
#include "debugger/values/rankallocations.h"

#include <QMetaObject>

#include <algorithm>
#include <vector>

namespace {

// Three caps for one report, passed to the request for the data and again to the log entry. They
// stay 0 when there is no configuration to read.
struct LeakLimits
{
    int ranks = 0;
    int locations = 0;
    int callPaths = 0;
};

// The configuration is read at each call, not cached: requestCurrentMemoryLeakage calls this for
// the request, and receiveCurrentMemoryLeakage calls it again when the answer is logged.
LeakLimits leakLimits()
{
    LeakLimits limits;
    if (const KIVConfig *config = KIVConfig::getInstance()) {
        limits.ranks = config->getLeakReportTopRanks();
        limits.locations = config->getLeakReportTopLocations();
        limits.callPaths = config->getLeakReportTopCallPaths();
    }
    return limits;
}

// Lets a run without a user go on at its next progress step.
void resumeOnProgress()
{
    Singleton<OfflineSupport>::instance()->playOnProgress = true;
}

// Turns one rank's table of the response into the record the logbook takes, keeping its nesting:
// rank, then functions, then the backtraces of each function. Sizes and counts are copied as they
// came, the "others" included; nothing is summed or sorted here.
RankAllocations rankAllocations(const MemoryUsageResponse::UsageTable &table)
{
    RankAllocations rank;
    rank.rank = table.rank;
    rank.totals.size = table.totalSize;
    rank.totals.count = table.totalCount;
    rank.others.size = table.otherSize;
    rank.others.count = table.otherCount;
    rank.functions.reserve(table.items.size());
    for (const MemoryUsageResponse::UsageItem &item : table.items) {
        FunctionAllocations function;
        function.size = item.size;
        function.count = item.count;
        function.function = item.prettyAddress;
        function.backtraces.reserve(item.backtraceItems.size());
        for (const MemoryUsageResponse::BacktraceItem &path : item.backtraceItems)
            function.backtraces.append(BacktraceAllocations{path.size, path.count, path.backtrace});
        rank.functions.append(std::move(function));
    }
    return rank;
}

} // namespace

// Returns before anything is requested. The queued call runs from the event loop, so the caller's
// own work is finished by the time the ranks are asked.
void KIVMainGUI::logLeaks()
{
    QMetaObject::invokeMethod(this, &KIVMainGUI::requestCurrentMemoryLeakage,
                              Qt::QueuedConnection);
}

void KIVMainGUI::requestCurrentMemoryLeakage()
{
    // Without a session nobody can answer: a run without a user must not
    // wait for the report.
    if (!VSystem2::getVSystem2()) {
        resumeOnProgress();
        return;
    }
    const LeakLimits limits = leakLimits();
    const KIVConfig *config = KIVConfig::getInstance();
    auto *action = new Action(this);
    // The answers of the ranks are merged into a response of this kind, so the rank limit is set
    // on it before the action gets it as template.
    auto *merged = new MemoryUsageResponse;
    merged->setRankLimit(limits.ranks);
    action->setTemplateResponse(merged);
    // Connected before the request goes out, so that the answer finds its receiver.
    connect(action, &Action::completeMergedResponse, this,
            &KIVMainGUI::receiveCurrentMemoryLeakage);
    // Finished ranks are left out, as they can no longer answer: with ranks 0 to 3 and rank 2
    // finished, 0, 1 and 3 are asked.
    const CompactSet<int> ranks = VProcess::getAllRanks().subtracted(VProcess::getFinishedSet());
    VMaster::getMemoryUsage(MemoryType(MemoryType::HOST, 0), ranks, limits.ranks,
                            config ? config->getCustomAllocators() : QStringList(), action, true,
                            limits.locations, limits.callPaths);
}

// Each way out of this method lets a run without a user go on. A response of another type, or one
// without tables, does so without logging a report.
void KIVMainGUI::receiveCurrentMemoryLeakage(Command *, Response *response)
{
    const auto *usage = dynamic_cast<const MemoryUsageResponse *>(response);
    if (!usage || usage->getUsageTableList().isEmpty()) {
        resumeOnProgress();
        return;
    }
    const QList<MemoryUsageResponse::UsageTable> &tables = usage->getUsageTableList();
    std::vector<RankAllocations> records;
    records.reserve(size_t(tables.size()));
    for (const MemoryUsageResponse::UsageTable &table : tables)
        records.push_back(rankAllocations(table));
    // Largest total size first, and the lower rank first among equal sizes, so the order does not
    // depend on how the answers arrived. Rank 3 with 500 bytes, rank 1 with 500 and rank 0 with
    // 900 come out as 0, 1, 3.
    std::stable_sort(records.begin(), records.end(),
                     [](const RankAllocations &a, const RankAllocations &b) {
                         if (a.totals.size != b.totals.size)
                             return a.totals.size > b.totals.size;
                         return a.rank < b.rank;
                     });
    QList<RankAllocations> sorted;
    sorted.reserve(int(records.size()));
    for (RankAllocations &record : records)
        sorted.append(std::move(record));

    // The CSV text is the allocation table's export.
    const LeakLimits limits = leakLimits();
    const VSystem2 *session = VSystem2::getVSystem2();
    // The report gets the size of the entire job, not the number of ranks that answered. If the
    // session has gone by the time the answer comes, the total known to VProcess is used.
    LogLeaks(sorted, session ? session->getEntireJobProcCount() : VProcess::getTotal(),
             MemoryUsageDialog::exportCSVText(usage), limits.ranks, limits.locations,
             limits.callPaths)
            .log();
    // Only after the report is logged, so that the run does not move on before its leaks are
    // recorded.
    resumeOnProgress();
}

// Returns the outcome of the query, which lives just for this call; a caller has to check it
// before it changes options that need paused processes.
bool KIVMainGUI::pauseAllForMemoryDebuggerOptions()
{
    PauseQuery pause(&mainWindow());
    return pause.pauseAllAndContinue(false);
}
