// Links: strix-profiler-responses strix-profiler-samples strix-protocol strix-platform-kiv-util
// The sample blocks of a very wide run, as the session takes them in:
//   - 100,000 ranks' answers for one sample block (10 samples, 64-deep
//     stacks from 200 paths, each rank's block already through its host's
//     step) merged into one, goal 10 s on one core (100 us a rank); peer:
//     counting every frame of the same stacks into a tree of hashed
//     (parent, frame) nodes;
//   - the longest turn of the GUI thread while the merges run one rank per
//     event and a per-host step of 100 samples x 128 cores x 20 metrics
//     runs between them (a 5 ms heartbeat timer), goal 100 ms;
//   - the heap that interning keeps for the texts of such blocks, against
//     the unique texts alone, goal 1.3x or less.
//
// Usage: sampleblockmerge [ranks]

#include "benchutil.h"
#include "common/protocol/responsefactory.h"
#include "platform/kiv-util/internstringcache.h"
#include "profiler/responses/lumresponsefactoryplugin.h"
#include "profiler/responses/sampleblockresponse.h"
#include "profiler/samples/histogramdatacache.h"
#include "testing/samplerdoublecourse.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QRandomGenerator>
#include <QTimer>

#include <malloc.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

using namespace SamplerDouble;

const int blockSize = 10, depth = 64, paths = 200;
// Distinct rank answers; rank r sends answer r mod this, under its own rank.
const int distinctRanks = 64;

// Rank r's block: thread t of sample s has stack (r + s + t) mod the paths,
// as the course double picks them.
QString rankText(int rank, const Course::Options &options, QStringList *stacksUsed)
{
    std::unique_ptr<SampleBlockResponse> block(Course::sampleBlock(rank, 0, options));
    for (int s = 0; s < blockSize; ++s) {
        for (int t = 0; t < 2; ++t)
            stacksUsed->append(options.stacks.at((rank + s + t) % options.stacks.size()));
    }
    block->setNodeId(rank);
    return block->toString();
}

std::unique_ptr<SampleBlockResponse> read(const QString &text)
{
    std::unique_ptr<Response> made(ResponseFactory::getFactory()->createResponse(text));
    auto *typed = dynamic_cast<SampleBlockResponse *>(made.get());
    if (typed)
        made.release();
    return std::unique_ptr<SampleBlockResponse>(typed);
}

struct Ranks
{
    std::vector<std::unique_ptr<SampleBlockResponse>> blocks;
    QStringList stacks; // every thread's stack, in order
};

// Each distinct rank's block read and through its host's step.
Ranks stepped()
{
    QRandomGenerator random(11);
    StackSource source(paths, depth, &random);
    Course::Options options;
    options.ranks = distinctRanks;
    options.hosts = distinctRanks;
    options.blockSize = blockSize;
    options.stacks = source.paths();
    Ranks ranks;
    for (int r = 0; r < distinctRanks; ++r) {
        std::unique_ptr<SampleBlockResponse> block = read(rankText(r, options, &ranks.stacks));
        if (!block)
            return {};
        block->mergeAllRequiredResponsesOnHost(Course::hostOf(r, options));
        ranks.blocks.push_back(std::move(block));
    }
    return ranks;
}

bool mergingRanks(const Ranks &ranks, int rankCount)
{
    // The peer: every frame of every thread's stack into one hash of paths.
    QVector<QStringList> frames;
    for (const QString &stack : ranks.stacks)
        frames.append(stack.split(QLatin1Char(';')));
    // Thread CPU time, so that other work on the machine does not count
    // (the goal is for one core); the wall time is printed beside it.
    PhaseClock clock;
    QHash<QPair<int, QString>, int> children;
    QVector<qint64> counts(1);
    for (int r = 0; r < rankCount; ++r) {
        const int first = (r % distinctRanks) * blockSize * 2;
        for (int t = first; t < first + blockSize * 2; ++t) {
            int node = 0;
            for (const QString &frame : frames.at(t)) {
                auto child = children.find(qMakePair(node, frame));
                if (child == children.end()) {
                    child = children.insert(qMakePair(node, frame), counts.size());
                    counts.append(0);
                }
                node = child.value();
                ++counts[node];
            }
        }
    }
    const double peerMs = clock.cpuMs();

    std::unique_ptr<SampleBlockResponse> merged = read(ranks.blocks.front()->toString());
    double longestMs = 0;
    clock.restart();
    for (int r = 1; r < rankCount; ++r) {
        QElapsedTimer one;
        one.start();
        if (!merged->merge(nullptr, ranks.blocks.at(size_t(r % distinctRanks)).get())) {
            std::printf("rank %d did not merge\n", r);
            return false;
        }
        longestMs = qMax(longestMs, elapsedMs(one));
    }
    const double mergeMs = clock.cpuMs();
    const double mergeWallMs = clock.wallMs();
    const bool met = mergeMs <= 10000;
    std::printf("%d ranks' sample blocks (%d samples, %d-deep stacks from %d paths) merged: "
                "%.0f ms CPU (wall %.0f ms), %.1f us a rank, longest %.2f ms; peer (frames "
                "counted into a hashed tree) %.0f ms CPU, ratio %.2f (goal: 10 s or less) %s\n",
                rankCount, blockSize, depth, paths, mergeMs, mergeWallMs,
                mergeMs * 1000 / rankCount, longestMs, peerMs, mergeMs / peerMs,
                met ? "met" : "NOT MET");
    return met;
}

bool heartbeat(const Ranks &ranks, int rankCount)
{
    std::unique_ptr<SampleBlockResponse> merged = read(ranks.blocks.front()->toString());
    std::unique_ptr<SampleBlockResponse> host = Course::wideHostBlock(100, 128, 20, 1);

    QElapsedTimer sinceBeat;
    double longestGapMs = 0;
    QTimer beat;
    beat.setInterval(5);
    QObject::connect(&beat, &QTimer::timeout, [&] {
        longestGapMs = qMax(longestGapMs, elapsedMs(sinceBeat));
        sinceBeat.restart();
    });
    int next = 1;
    bool hostStepDone = false;
    QEventLoop loop;
    // One rank per turn of the event loop, as the session interleaves them
    // with its events; the host's step in the middle.
    std::function<void()> step = [&] {
        if (next >= rankCount) {
            loop.quit();
            return;
        }
        if (!hostStepDone && next == rankCount / 2) {
            host->mergeAllRequiredResponsesOnHost(QStringLiteral("node1"));
            hostStepDone = true;
        } else {
            merged->merge(nullptr, ranks.blocks.at(size_t(next % distinctRanks)).get());
            ++next;
        }
        QTimer::singleShot(0, step);
    };
    sinceBeat.start();
    beat.start();
    QTimer::singleShot(0, step);
    loop.exec();
    beat.stop();
    HistogramDataCache::instance().clearCoreSampleBlocks();
    const bool met = longestGapMs <= 100;
    std::printf("longest GUI turn while %d ranks merge one per event and a per-host step of "
                "100 samples x 128 cores x 20 metrics runs: %.1f ms (goal: 100 ms or less) %s\n",
                rankCount, longestGapMs, met ? "met" : "NOT MET");
    return met;
}

size_t heapInUse()
{
    return mallinfo2().uordblks;
}

bool interningMemory()
{
    // Frame names of many blocks: each unique text arrives many times.
    QRandomGenerator random(5);
    StackSource source(2000, depth, &random);
    QStringList names;
    for (const QString &path : source.paths()) {
        for (const QString &frame : path.split(QLatin1Char(';')))
            names.append(frame.section(QLatin1Char('@'), 0, 0));
    }
    QSet<QString> unique(names.cbegin(), names.cend());
    // What the unique texts alone take on the heap: one QString each.
    const size_t before = heapInUse();
    {
        QVector<QString> copies;
        copies.reserve(unique.size());
        for (const QString &text : unique)
            copies.append(QString(text.constData(), text.size()));
        const size_t uniqueBytes = heapInUse() - before;

        const size_t beforeInterned = heapInUse();
        QVector<QString> kept;
        kept.reserve(names.size() * 10);
        const size_t vectorBytes = heapInUse() - beforeInterned;
        {
            InternStringCache scope;
            for (int round = 0; round < 10; ++round) {
                for (const QString &name : names)
                    kept.append(InternStringCache::intern(QString(name.constData(), name.size())));
            }
        }
        const size_t internedBytes = heapInUse() - beforeInterned - vectorBytes;
        const double ratio = double(internedBytes) / double(uniqueBytes);
        const bool met = ratio <= 1.3;
        std::printf("interning %d frame names (%d unique, 10 rounds): heap %.1f kB against the "
                    "unique texts' %.1f kB, ratio %.2f (goal: 1.3x or less) %s\n",
                    int(kept.size()), int(unique.size()), internedBytes / 1024.0,
                    uniqueBytes / 1024.0, ratio, met ? "met" : "NOT MET");
        return met;
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    static LUMResponseFactoryPlugin plugin;
    ResponseFactory::getFactory()->registerPlugin(&plugin);
    const int rankCount = argument(argc, argv, 1, 100000);
    bool met = interningMemory();
    const Ranks ranks = stepped();
    if (ranks.blocks.empty()) {
        std::printf("the rank answers did not read\n");
        return 1;
    }
    met = mergingRanks(ranks, rankCount) && met;
    met = heartbeat(ranks, rankCount) && met;
    return met ? 0 : 1;
}
