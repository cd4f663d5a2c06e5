// Links: strix-editor strix-debugger-session strix-testing
// The line buffer of one source file built from a large job:
//  1. addPSVModel over a parallel stack tree of about `nodes` nodes that
//     holds `ranks` ranks of one thread each, every node on its own line of
//     the file (main, then phases, then the ranks' inner frames, each taken
//     by a block of neighbouring ranks, then again by ranks dealt out in
//     turn).
//  2. addProcess of one process of the session (scripted back end) whose
//     cached thread list has `threads` threads of `frames` frames, every
//     frame in the file.
// Each is timed as the best of `runs` rebuilds (clearProcessGroups or
// removeProcess first). The peer walks the same tree or threads with a plain
// work list and keeps, per line, the united rank set or the smallest frame
// in plain vectors; the ratio is the buffer's CPU time over the peer's.
// Goals: 50 ms for each of the buffer's two builds.
//
// Usage: vlinebuffer [ranks] [nodes] [threads] [frames] [runs]

#include "bench/cputime.h"
#include "common/editor/vlinebuffer.h"
#include "debugger/responses/positionresponse.h"
#include "debugger/responses/psvresponse.h"
#include "debugger/responses/stackresponse.h"
#include "debugger/responses/threadresponse.h"
#include "debugger/responses/threadsresponse.h"
#include "debugger/session/tests/sessionfixture.h"
#include "debugger/session/vprocessgroup.h"

#include <QColor>
#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

const QString File = QStringLiteral("/src/app/solver.c");

struct Best
{
    double wallMs = 1e300;
    double cpuMs = 1e300;
    void add(const PhaseClock &clock)
    {
        wallMs = std::min(wallMs, clock.wallMs());
        cpuMs = std::min(cpuMs, clock.cpuMs());
    }
};

void report(const char *what, const Best &buffer, const Best &peer, double goalMs)
{
    std::printf("%s: buffer wall %.2f ms, cpu %.2f ms; plain peer wall %.2f ms, cpu %.2f ms; "
                "cpu ratio %.2f; goal %.0f ms %s\n",
                what, buffer.wallMs, buffer.cpuMs, peer.wallMs, peer.cpuMs,
                buffer.cpuMs / std::max(peer.cpuMs, 1e-3), goalMs,
                buffer.wallMs <= goalMs ? "met" : "MISSED");
}

// One thread per rank: main, one of `phases` phase frames, one of the
// phase's inner frames; each frame a node on a line of its own. Blocks of
// neighbouring ranks share a frame, or (interleaved) ranks dealt out in turn,
// which makes every set of a node hold many ranges.
void buildTree(PSVResponse &tree, int ranks, int nodes, bool interleaved)
{
    const int phases = std::max(1, int(std::sqrt(double(nodes))));
    const int innerPerPhase = std::max(1, (nodes - 1 - phases + phases - 1) / phases);
    const int ranksPerPhase = std::max(1, (ranks + phases - 1) / phases);
    const int ranksPerInner = std::max(1, ranksPerPhase / innerPerPhase);
    for (int rank = 0; rank < ranks; ++rank) {
        const int phase = interleaved ? rank % phases : rank / ranksPerPhase;
        const int inner = interleaved
                ? (rank / phases) % innerPerPhase
                : std::min(innerPerPhase - 1, (rank % ranksPerPhase) / ranksPerInner);
        auto *stack = new StackResponse;
        stack->addFrame(QString(), new PositionResponse(File, 2 + phases + phase * innerPerPhase
                                                                      + inner,
                                                        QStringLiteral("inner_%1").arg(inner)));
        stack->addFrame(QString(), new PositionResponse(File, 2 + phase,
                                                        QStringLiteral("phase_%1").arg(phase)));
        stack->addFrame(QString(), new PositionResponse(File, 1, QStringLiteral("main")));
        QExplicitlySharedDataPointer<ThreadResponse> thread(new ThreadResponse);
        thread->setStack(stack);
        tree.addThreadResponse(rank, TypesafeIndex<ThreadIndexTag>::ZERO, thread.data(), true,
                               false);
    }
}

int countNodes(const KIVPSVModelItem *root)
{
    int count = 0;
    QVector<const KIVPSVModelItem *> work{root};
    while (!work.isEmpty()) {
        const KIVPSVModelItem *node = work.takeLast();
        ++count;
        for (const KIVPSVModelItem *child : node->kivChildren())
            work.append(child);
    }
    return count - 1;
}

// The peer of addPSVModel: every node below the root, its file compared and
// its ranks united into its line's set.
int peerTree(const KIVPSVModelItem *root, std::vector<CompactSet<int>> &lines)
{
    lines.clear();
    int recorded = 0;
    QVector<const KIVPSVModelItem *> work;
    for (const KIVPSVModelItem *child : root->kivChildren())
        work.append(child);
    while (!work.isEmpty()) {
        const KIVPSVModelItem *node = work.takeLast();
        for (const KIVPSVModelItem *child : node->kivChildren())
            work.append(child);
        const Position &position = node->position();
        if (position.line <= 0 || position.file.toString() != File)
            continue;
        if (int(lines.size()) < position.line)
            lines.resize(size_t(position.line) + 49);
        lines[size_t(position.line - 1)].unite(node->processes());
        ++recorded;
    }
    return recorded;
}

QExplicitlySharedDataPointer<ThreadsResponse> makeThreads(int threads, int frames)
{
    QExplicitlySharedDataPointer<ThreadsResponse> list(new ThreadsResponse);
    QList<ThreadResponse *> made;
    for (int t = 0; t < threads; ++t) {
        auto *stack = new StackResponse;
        // Innermost first: the inner half differs by thread, the outer half
        // is shared.
        for (int f = 0; f < frames; ++f) {
            const bool inner = f < frames / 2;
            const int line = inner ? 1000 + (t % 50) * frames + f : 10 + (frames - f);
            stack->addFrame(QString(), new PositionResponse(File, line,
                                                            QStringLiteral("f%1").arg(line)));
        }
        auto *thread = new ThreadResponse;
        thread->setContent(TypesafeIndex<ThreadDebuggerIdTag>(t + 1),
                           TypesafeIndex<ThreadUniqueIdTag>(100 + t), stack, QString(), false);
        thread->setDisplayId(TypesafeIndex<ThreadDisplayIdTag>(t + 1));
        made.append(thread);
    }
    list->setContent(TypesafeIndex<ThreadIndexTag>::ZERO, made);
    return list;
}

// The peer of addProcess: every frame's file compared, the smallest frame
// per line kept for the process and for each thread.
long peerThreads(const ThreadsResponse &threads, std::vector<int> &process,
                 std::vector<std::vector<int>> &perThread)
{
    process.clear();
    perThread.assign(size_t(threads.getNumThreads()), {});
    long recorded = 0;
    for (int t = 0; t < threads.getNumThreads(); ++t) {
        const StackResponse *stack = threads.getThread(TypesafeIndex<ThreadIndexTag>(t))->getStack();
        std::vector<int> &mine = perThread[size_t(t)];
        for (int f = 0; f < stack->frameCount(); ++f) {
            const PositionResponse *position = stack->frameAt(f);
            if (position->line <= 0 || position->file != File)
                continue;
            const size_t index = size_t(position->line - 1);
            for (std::vector<int> *frames : {&process, &mine}) {
                if (frames->size() <= index)
                    frames->resize(index + 50);
                int &stored = (*frames)[index];
                stored = stored == 0 ? f + 1 : std::min(stored, f + 1);
            }
            ++recorded;
        }
    }
    return recorded;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int ranks = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int nodes = argc > 2 ? std::atoi(argv[2]) : 6000;
    const int threads = argc > 3 ? std::atoi(argv[3]) : 1000;
    const int frames = argc > 4 ? std::atoi(argv[4]) : 100;
    const int runs = argc > 5 ? std::max(1, std::atoi(argv[5])) : 5;

    SessionFixture session(1);
    VProcessGroup group(QStringLiteral("All"), QColor(0, 100, 200));
    group.addProcesses(CompactSet<int>(0));
    group.setCurrentProcessByIndex(0);
    VProcess *process = VProcess::getVProcessByRank(0);

    for (const bool interleaved : {false, true}) {
        PSVResponse tree;
        buildTree(tree, ranks, nodes, interleaved);
        const int built = countNodes(tree.root());
        VLineBuffer buffer(File);
        Best ours, peer;
        std::vector<CompactSet<int>> peerLines;
        int recorded = 0;
        for (int run = 0; run < runs; ++run) {
            buffer.clearProcessGroups();
            PhaseClock clock;
            buffer.addPSVModel(tree.root());
            ours.add(clock);
            PhaseClock peerClock;
            recorded = peerTree(tree.root(), peerLines);
            peer.add(peerClock);
        }
        std::printf("tree of %d nodes over %d ranks%s, %d on lines of the file; main's line "
                    "holds %s\n",
                    built, ranks, interleaved ? " dealt out in turn" : " in blocks", recorded,
                    qPrintable(buffer.renderFrameProcesses(1, true).toString()));
        report(interleaved ? "addPSVModel, interleaved" : "addPSVModel", ours, peer, 50);
    }

    {
        process->updateThreadData(makeThreads(threads, frames).data());
        VLineBuffer buffer(File);
        Best ours, peer;
        std::vector<int> peerProcess;
        std::vector<std::vector<int>> peerPerThread;
        long recorded = 0;
        for (int run = 0; run < runs; ++run) {
            buffer.removeProcess(process);
            PhaseClock clock;
            buffer.addProcess(process);
            ours.add(clock);
            PhaseClock peerClock;
            recorded = peerThreads(*process->peekThreads(), peerProcess, peerPerThread);
            peer.add(peerClock);
        }
        const int *current = buffer.getCurrentThreadFrames(2000);
        std::printf("%d threads of %d frames, %ld frames in the file; the current thread's "
                    "frame at line 1000: %d\n",
                    threads, frames, recorded, current ? current[999] : -1);
        report("addProcess", ours, peer, 50);
    }
    return 0;
}
