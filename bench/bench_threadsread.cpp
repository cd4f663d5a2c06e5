// Links: strix-debugger-responses strix-protocol
// Reading the thread list of a large job: one "threads" answer that lists a
// thread for each of many ranks, turned into objects by the response factory
// (the streaming parser's route). By default the threads carry no stack;
// give a number of frames to add a stack of that depth to every thread.
//
// Usage: threadsread [ranks] [frames per stack, 0: no stack] [runs]

#include "bench/cputime.h"
#include "common/protocol/responsefactory.h"
#include "debugger/responses/registerresponses.h"
#include "debugger/responses/threadresponse.h"
#include "debugger/responses/threadsresponse.h"

#include <QString>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// Builds one large "threads" answer as XML text, then has the response factory parse it
// repeatedly, timing each parse in wall and processor time. The text is made once, before the
// runs, so its cost stays out of the figures. The thread count of the last answer decides the exit
// code.
QString threadsText(int ranks, int frames)
{
    // Built once and appended to every thread; it stays empty when frames is 0, so the threads
    // then carry no stack element.
    QString stack;
    if (frames > 0) {
        stack = QStringLiteral("<response name=\"stack\" frame=\"0\">"
                               "<parameter name=\"lines\" type=\"QStringList\">");
        for (int f = 0; f < frames; ++f)
            stack += QStringLiteral("<item>f%1 (solver.c:%2) from /home/u/app</item>")
                         .arg(f)
                         .arg(10 + f);
        stack += QStringLiteral("</parameter>");
        for (int f = 0; f < frames; ++f) {
            stack += QStringLiteral("<response name=\"position\" address=\"0x40%1\" "
                                    "file=\"/home/u/solver.c\" line=\"%2\" is_function=\"1\" "
                                    "function=\"f%1\" object=\"/home/u/app\"/>")
                         .arg(f)
                         .arg(10 + f);
        }
        stack += QStringLiteral("</response>");
    }

    // Ranks count from 0 but the thread ids below from 1: 4 ranks give nodes "0-3" and ids 1 to 4.
    QString text = QStringLiteral("<response name=\"threads\" uid=\"7\" nodes=\"0-%1\" "
                                  "active=\"ThreadIndex:0\" hidden_count=\"ThreadIndex:0\">")
                       .arg(ranks - 1);
    // Reserves the whole size up front, 260 characters per thread for its own element plus the
    // stack, so that appending need not keep regrowing and copying a text of many megabytes.
    text.reserve(text.size() + ranks * (stack.size() + 260));
    for (int rank = 0; rank < ranks; ++rank) {
        text += QStringLiteral(
                    "<response name=\"thread\" gid=\"ThreadDebuggerId:%1\" "
                    "id=\"ThreadUniqueId:%1\" atbreakpoint=\"no\" is_omp_control=\"no\" "
                    "is_system=\"no\" architecture=\"x86_64\" modelid=\"ThreadModelId:%1\" "
                    "displayid=\"ThreadDisplayId:%1\">")
                    .arg(rank + 1);
        text += stack;
        text += QStringLiteral("</response>");
    }
    text += QStringLiteral("</response>");
    return text;
}

} // namespace

int main(int argc, char **argv)
{
    // atoi gives 0 for text that is no number, so the clamps turn such input into 1 rank, no
    // frames or 1 run. At least one run also keeps the median and front() below valid.
    const int ranks = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
    const int frames = argc > 2 ? std::max(0, std::atoi(argv[2])) : 0;
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;

    const QString text = threadsText(ranks, frames);
    registerDebuggerResponses();
    ResponseFactory *factory = ResponseFactory::getFactory();
    std::vector<double> times;
    std::vector<double> cpuTimes;
    int threads = 0;
    for (int run = 0; run < runs; ++run) {
        PhaseClock timer;
        // Both clock readings follow directly, so counting the threads and destroying the answer
        // at the end of the run are not timed.
        std::unique_ptr<Response> r(factory->createResponse(text));
        times.push_back(timer.wallMs());
        cpuTimes.push_back(timer.cpuMs());
        auto *answer = dynamic_cast<ThreadsResponse *>(r.get());
        // An answer of another type, or none, gives -1, which can never equal ranks and so ends in
        // exit code 1.
        threads = answer ? answer->getNumThreads() : -1;
    }
    // Wall and processor times are sorted separately, so the two best values may come from
    // different runs. With 5 runs the median is index 2; with 4 it is the upper of the middle two.
    std::sort(times.begin(), times.end());
    std::sort(cpuTimes.begin(), cpuTimes.end());
    std::printf("threads answer: %d ranks, %d frame(s) each, %.1f MB of text: %d threads read, "
                "median %.1f ms, best %.1f ms, best CPU %.1f ms (goal: under 500 ms)\n",
                ranks, frames, text.size() * 2 / 1e6, threads, times[times.size() / 2],
                times.front(), cpuTimes.front());
    return threads == ranks ? 0 : 1;
}
