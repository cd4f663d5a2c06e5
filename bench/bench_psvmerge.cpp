// Links: strix-debugger-responses
// Parallel stack trees of many ranks: every rank has its threads at a few
// stacks that share their outer frames, as the threads of an MPI job do.
//  1. All threads of all ranks added into one answer, as the front end
//     builds a tree from thread lists.
//  2. The same, one answer per back end of `perAnswer` ranks, each merged
//     into a template answer, as the answers of many back ends arrive.
//  3. One node with `width` children merged with another of the same width.
//  4. A tree of `textNodes` distinct nodes written as text and read back,
//     beside a bare QXmlStreamReader pass over the same text.
// Prints times in ms and the peak resident size.
//
// Usage: psvmerge [ranks] [threads] [frames] [perAnswer] [width] [textNodes]

#include "bench/barexmlpass.h"
#include "bench/cputime.h"
#include "debugger/responses/positionresponse.h"
#include "debugger/responses/psvresponse.h"
#include "debugger/responses/stackresponse.h"
#include "debugger/responses/threadresponse.h"
#include "testing/psvtreecount.h"

#include <QString>
#include <QXmlStreamReader>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using Index = TypesafeIndex<ThreadIndexTag>;

long peakMegabytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// Thread t of a rank: main, then solver frames, the inner third of them
// depending on the thread; one rank in `outlierEvery` has other inner frames
// (a job mostly in step, with a few stragglers).
std::unique_ptr<ThreadResponse> makeThread(int variant, int frames)
{
    auto *stack = new StackResponse;
    for (int depth = frames - 1; depth >= 0; --depth) {
        const bool inner = depth < frames / 3;
        const QString function = depth == frames - 1 ? QStringLiteral("main")
            : inner ? QStringLiteral("kernel_%1_%2").arg(variant).arg(depth)
                    : QStringLiteral("solve_level_%1").arg(depth);
        auto *position
            = new PositionResponse(QStringLiteral("/src/app/solver.c"), 100 + depth, function);
        position->address = 0x400000 + quint64(depth) * 16;
        stack->addFrame(QString(), position);
    }
    auto thread = std::make_unique<ThreadResponse>();
    thread->setStack(stack);
    return thread;
}

constexpr int outlierEvery = 1000;

void addRanks(PSVResponse &answer, int first, int end, int threads,
              const std::vector<std::unique_ptr<ThreadResponse>> &variants)
{
    for (int rank = first; rank < end; ++rank) {
        const bool outlier = rank % outlierEvery == outlierEvery - 1;
        for (int t = 0; t < threads; ++t) {
            const auto &thread = variants[size_t(t + (outlier ? threads : 0))];
            answer.addThreadResponse(rank, Index(t), thread.get(), false, false);
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    const int ranks = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
    const int threads = argc > 2 ? std::max(1, std::atoi(argv[2])) : 4;
    const int frames = argc > 3 ? std::max(1, std::atoi(argv[3])) : 30;
    const int perAnswer = argc > 4 ? std::max(1, std::atoi(argv[4])) : 64;
    const int width = argc > 5 ? std::max(1, std::atoi(argv[5])) : 10000;
    const int textNodes = argc > 6 ? std::max(10, std::atoi(argv[6])) : 300000;

    std::vector<std::unique_ptr<ThreadResponse>> variants;
    for (int v = 0; v < 2 * threads; ++v)
        variants.push_back(makeThread(v, frames));

    PhaseClock timer;
    {
        PSVResponse answer;
        addRanks(answer, 0, ranks, threads, variants);
        const qint64 ms = qint64(timer.wallMs());
        std::printf("build %d ranks x %d threads x %d frames into one tree: %lld ms, %d nodes, "
                    "root %s\n",
                    ranks, threads, frames, ms, countNodes(*answer.root()),
                    qPrintable(answer.root()->processToThreadCountMap().toString()));
    }

    timer.restart();
    PSVResponse merged;
    for (int first = 0; first < ranks; first += perAnswer) {
        PSVResponse part;
        addRanks(part, first, std::min(ranks, first + perAnswer), threads, variants);
        merged.merge(nullptr, &part);
    }
    std::printf("merge %d answers of %d ranks: %lld ms, %d nodes\n",
                (ranks + perAnswer - 1) / perAnswer, perAnswer, qint64(timer.wallMs()),
                countNodes(*merged.root()));

    {
        KIVPSVModelItem wide;
        KIVPSVModelItem other;
        for (int i = 0; i < width; ++i) {
            Position p;
            p.function = QStringLiteral("f%1").arg(i);
            wide.createChild(p)->addThread(0, false, false);
            p.function = QStringLiteral("f%1").arg(width - 1 - i);
            other.createChild(p)->addThread(1, false, false);
        }
        timer.restart();
        wide.mergePSVModelItem(other, nullptr);
        std::printf("merge a node of %d children into one of %d: %lld ms\n", width, width,
                    qint64(timer.wallMs()));
    }

    // A tree of many distinct nodes for the text form: branches of ten
    // frames, each node with its own rank.
    PSVResponse large;
    for (int branch = 0; branch < textNodes / 10; ++branch) {
        KIVPSVModelItem *node = large.root()->createChild(
            Position(QStringLiteral("main"), QStringLiteral("/src/app/main.c"), 10, -1, 0));
        for (int depth = 0; depth < 10; ++depth) {
            node = node->createChild(
                Position(QStringLiteral("function_%1_%2").arg(branch).arg(depth),
                         QStringLiteral("/src/app/module_%1.c").arg(depth), 20 + depth, -1,
                         0x400000 + quint64(branch)));
            node->addThreads(branch, 1 + depth % 3, false, false);
        }
    }
    timer.restart();
    const QString text = large.toString();
    const qint64 writeMs = qint64(timer.wallMs());
    // The answer as it arrives, a QString, read back into a tree: the
    // general reader over UTF-8 bytes (quicker than over a QString) for
    // comparison, then the text route answers take, held to the bare pass.
    const QByteArray bytes = text.toUtf8();
    timer.restart();
    PSVResponse back;
    QXmlStreamReader reader(bytes);
    const bool ok
        = reader.readNextStartElement() && back.readXml(reader, nullptr) && !reader.hasError();
    const qint64 readMs = qint64(timer.wallMs());
    const qint64 readCpuMs = qint64(timer.cpuMs());
    std::printf("write %.1f MB of tree text (%d nodes): %lld ms; read back from UTF-8 bytes "
                "through the general reader: %lld ms, CPU %lld ms (%s)\n",
                double(bytes.size()) / 1e6, countNodes(*large.root()), writeMs, readMs, readCpuMs,
                ok ? "ok" : "failed");
    std::unique_ptr<PSVResponse> backFromText;
    bool textOk = true;
    long long elements = 0;
    compareWithBarePass(
        "read the tree text", 3, [&] { elements = bareXmlPass(text); },
        [&] {
            backFromText = std::make_unique<PSVResponse>();
            textOk = backFromText->fromString(text) && textOk;
        },
        1.0, 1000, [&] { backFromText.reset(); });
    textOk
        = textOk && elements > 0 && countNodes(*backFromText->root()) == countNodes(*large.root());
    std::printf("tree text read back: %s\n", textOk ? "ok" : "failed");
    std::printf("peak resident size: %ld MB\n", peakMegabytes());
    return ok && textOk ? 0 : 1;
}
