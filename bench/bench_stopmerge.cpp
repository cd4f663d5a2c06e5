// Links: strix-debugger-responses strix-protocol
// Merging the "stop" answers of many ranks into one: every rank stopped at
// the same place with the same signal, in its own thread and at its own
// signal address, so each merge compares everything and rewrites the values
// that differ. The answers are read from text first (timed apart).
//
// Usage: stopmerge [ranks]

#include "bench/cputime.h"
#include "common/protocol/responsefactory.h"
#include "debugger/responses/registerresponses.h"
#include "debugger/responses/stopresponse.h"

#include <QString>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// Builds one answer text per rank, turns them all into response objects, then folds every later
// answer into the first one, which ends up holding the merged result. Reading and merging are
// timed separately, with a check of the parsed objects between them. Each arg call here fills the
// lowest marker left, so their order matters, and %1 fills both the node list and the thread: rank
// 10 gives address 0x40000a, pid 10010 and signal address 4106.
QString stopText(int rank)
{
    return QStringLiteral(
                   "<response name=\"stop\" nodes=\"%1\">"
                   "<parameter name=\"position\" type=\"position\">"
                   "<response name=\"position\" address=\"0x%2\" file=\"/src/solver.c\" line=\"42\" "
                   "is_function=\"1\" function=\"solve\" object=\"/bin/app\"/></parameter>"
                   "<parameter name=\"status\" type=\"status\"><response name=\"status\">"
                   "<parameter name=\"signal\" type=\"QString\">SIGSEGV</parameter>"
                   "<parameter name=\"signal description\" type=\"QString\">Segmentation fault</parameter>"
                   "<parameter name=\"state\" type=\"int\">3</parameter>"
                   "<parameter name=\"pids\" type=\"QList&lt;int&gt;\">%3</parameter>"
                   "<parameter name=\"thread\" type=\"TypesafeIndex\">ThreadUniqueId:%1</parameter>"
                   "</response></parameter>"
                   "<parameter name=\"signal\" type=\"signal\"><response name=\"signal\">"
                   "<parameter name=\"reason\" type=\"QString\">address not mapped</parameter>"
                   "<parameter name=\"address\" type=\"QString\">%4</parameter>"
                   "</response></parameter>"
                   "<parameter name=\"deleted_watches\" type=\"int list\"/>"
                   "<parameter name=\"language\" type=\"QString\">c</parameter>"
                   "<parameter name=\"symbols changed\" type=\"bool\">no</parameter>"
                   "<parameter name=\"gpu context event\" type=\"bool\">no</parameter>"
                   "</response>")
            .arg(rank)
            .arg(0x400000 + rank, 0, 16)
            .arg(10000 + rank)
            .arg(4096 + rank);
}

} // namespace

int main(int argc, char **argv)
{
    // At least two ranks, so that there is a merge to time; text that is not a number reads as 0
    // and so also gives 2.
    const int ranks = argc > 1 ? std::max(2, std::atoi(argv[1])) : 100000;
    registerDebuggerResponses();

    PhaseClock timer;
    std::vector<std::unique_ptr<Response>> answers;
    // Reserved up front so that growth of the vector does not count as reading; building each text
    // does count.
    answers.reserve(size_t(ranks));
    for (int rank = 0; rank < ranks; ++rank)
        answers.emplace_back(ResponseFactory::getFactory()->createResponse(stopText(rank)));
    const double readMs = timer.wallMs();
    const double readCpuMs = timer.cpuMs();
    // Checked outside both timed phases. The static_cast after the merge relies on this check of
    // the type.
    for (const auto &answer : answers) {
        if (!dynamic_cast<StopResponse *>(answer.get()) || answer->isNull()) {
            std::fprintf(stderr, "a stop answer did not read\n");
            return 1;
        }
    }

    timer.restart();
    // The first answer counts as merged already, so 100000 ranks need 99999 successful merges to
    // reach 100000.
    int merged = 1;
    // Still owned by the vector, which must keep its first element until the result is printed.
    Response *into = answers.front().get();
    for (int rank = 1; rank < ranks; ++rank)
        merged += into->merge(nullptr, answers[size_t(rank)].get()) ? 1 : 0;
    const double mergeMs = timer.wallMs();
    const double mergeCpuMs = timer.cpuMs();

    const auto *stop = static_cast<const StopResponse *>(into);
    std::printf("read: %d stop answers in %.1f ms (CPU %.1f ms)\n", ranks, readMs, readCpuMs);
    std::printf("merge: %d of %d stop answers into one in %.1f ms, CPU %.1f ms "
                "(goal: 100000 in under 500 ms); "
                "ranks %s, signal address %s\n",
                merged, ranks, mergeMs, mergeCpuMs,
                qPrintable(stop->getNodeIds().toPaddedString(0)),
                qPrintable(stop->getSignalResponse()->getAddress()));
    // A single merge that returns false leaves the count short and makes the run fail.
    return merged == ranks ? 0 : 1;
}
