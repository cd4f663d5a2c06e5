// Links: strix-profiler-affinity strix-profiler-responses
// Thread-affinity data of a large job: merging the back end's answers of
// every rank (n ranks, four per node, nodes in 50 layouts, each answer
// carrying its node's topology, a 2 x 64-core SMT node) through the
// answers' own merge; writing the merged "taa_data" and reading it back;
// and the five checks over one node of 256 processes of 4 threads. The
// peers: appending the same processes to a hash by node name; a bare
// token pass of the same text; one popcount per thread mask.
//
// Usage: threadaffinity [ranks] [rounds]

#include "benchutil.h"

#include "debugger/values/nodecputopology.h"
#include "profiler/affinity/threadaffinitybindingchecks.h"
#include "profiler/affinity/threadaffinityexemplarview.h"
#include "profiler/affinity/threadaffinityoverlapchecks.h"
#include "profiler/affinity/threadaffinityoversubscription.h"
#include "profiler/affinity/threadaffinityresponse.h"

#include <QCoreApplication>
#include <QHash>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kRanksPerNode = 4;
constexpr int kLayouts = 50;
constexpr int kThreads = 4;

// Two packages of 64 cores of two PUs, OS indexes numbered core-major.
std::unique_ptr<NodeCpuTopology> smtNode()
{
    std::unique_ptr<NodeCpuTopology> root(
            new NodeCpuTopology(-1, 0, 0, 0, 0, QStringLiteral("Machine"), QString(), QString()));
    quint32 core = 0;
    quint32 pu = 0;
    QMap<int, int> mapping;
    for (quint32 p = 0; p < 2; ++p) {
        auto *package = new NodeCpuTopology(0, 1, p, p, 1, QString(), QString(), QString());
        root->addChild(package);
        package->addChild(new NodeCpuTopology(1, 13, p, p, 2, QString(), QString(), QString()));
        for (int c = 0; c < 64; ++c, ++core) {
            auto *object = new NodeCpuTopology(0, 2, core, core, 2, QString(), QString(), QString());
            package->addChild(object);
            for (int t = 0; t < 2; ++t, ++pu) {
                const quint32 os = t * 128 + core;
                object->addChild(new NodeCpuTopology(0, 3, pu, os, 3, QString(), QString(), QString()));
                mapping.insert(int(os), int(pu));
            }
        }
    }
    root->setHwlocMapping(mapping);
    return root;
}

AffinityMask maskOfPus(int first, int count)
{
    AffinityMask mask;
    for (int i = 0; i < count; ++i)
        mask.setBit((first + i) % 256);
    return mask;
}

ThreadAffinityProcessData processOf(int rank, int layout)
{
    const int local = rank % kRanksPerNode;
    ThreadAffinityProcessData process(10000 + rank, rank, QStringLiteral("./solver -n 4096"));
    for (int t = 0; t < kThreads; ++t) {
        process.addThreadData(TypesafeIndex<ThreadUniqueIdTag>(rank * kThreads + t),
                              t == 0 ? TAA::MainThread : TAA::OpenMPThread,
                              maskOfPus(local * 64 + layout + t * 2, 1 + layout % 3), 0);
    }
    return process;
}

std::vector<std::unique_ptr<ThreadAffinityResponse>> rankAnswers(int ranks)
{
    const std::unique_ptr<NodeCpuTopology> topology = smtNode();
    std::vector<std::unique_ptr<ThreadAffinityResponse>> answers;
    for (int rank = 0; rank < ranks; ++rank) {
        const int node = rank / kRanksPerNode;
        ThreadAffinityExemplar exemplar(1, QStringLiteral("node%1").arg(node, 4, 10, QLatin1Char('0')));
        exemplar.addProcessData(processOf(rank, node % kLayouts));
        ThreadAffinitySnapshot snapshot(TAA::InitPhase);
        snapshot.addExemplar(exemplar);
        ThreadAffinityData data;
        data.addSnapshotData(snapshot);
        data.addNodeCpuTopologyData(1, topology->clone().release());
        answers.emplace_back(new ThreadAffinityResponse(data));
        answers.back()->setNodeId(rank);
    }
    return answers;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int ranks = argument(argc, argv, 1, 4096);
    const int rounds = argument(argc, argv, 2, 3);

    // As the response layer merges: the answers of one host first, then
    // the hosts' answers into the first host's, so that alike nodes fold.
    double mergeMs = 0;
    double peerMergeMs = 0;
    std::unique_ptr<ThreadAffinityResponse> merged;
    for (int round = 0; round < rounds; ++round) {
        auto answers = rankAnswers(ranks);
        PhaseClock clock;
        for (size_t first = 0; first < answers.size(); first += kRanksPerNode) {
            for (size_t i = first + 1; i < std::min(answers.size(), first + kRanksPerNode); ++i)
                answers[first]->merge(nullptr, answers[i].get());
            if (first > 0)
                answers[0]->merge(nullptr, answers[first].get());
        }
        const double ms = clock.wallMs();
        mergeMs = round == 0 ? ms : std::min(mergeMs, ms);
        merged = std::move(answers[0]);

        auto peerAnswers = rankAnswers(ranks);
        PhaseClock peerClock;
        QHash<QString, QVector<ThreadAffinityProcessData>> byNode;
        for (const auto &answer : peerAnswers) {
            for (const ThreadAffinityExemplar &e : answer->data().snapshots().first().exemplars())
                byNode[e.nodeName()] += e.processes();
        }
        const double peerMs = peerClock.wallMs();
        peerMergeMs = round == 0 ? peerMs : std::min(peerMergeMs, peerMs);
    }
    std::printf("%d answers merged into %d exemplars\n", ranks,
                int(merged->data().snapshots().first().exemplars().size()));
    std::printf("%-40s wall %8.1f ms\n", "merge", mergeMs);
    std::printf("%-40s wall %8.1f ms  ratio %.1f\n", "peer: processes by node name", peerMergeMs,
                mergeMs / std::max(peerMergeMs, 0.001));

    // The same answers merged in rank order, as they come when every rank
    // answers alone: a node's ranks arrive between other nodes'.
    auto inRankOrder = rankAnswers(ranks);
    best("merge in rank order (once)", 1, [&] {
        for (size_t i = 1; i < inRankOrder.size(); ++i)
            inRankOrder[0]->merge(nullptr, inRankOrder[i].get());
    });

    for (const ThreadAffinityData *data : {&merged->data(), &inRankOrder[0]->data()}) {
        std::printf("-- %d exemplars\n", int(data->snapshots().first().exemplars().size()));
        QString text;
        best("write taa_data", rounds, [&] {
            text.clear();
            QXmlStreamWriter writer(&text);
            data->writeXml(writer);
        });
        best("read taa_data", rounds, [&] {
            QXmlStreamReader reader(text);
            reader.readNextStartElement();
            ThreadAffinityData read;
            QString error;
            if (!read.readXml(reader, &error))
                std::printf("read failed: %s\n", qPrintable(error));
        });
        best("peer: token pass of the same text", rounds, [&] {
            QXmlStreamReader reader(text);
            int attributes = 0;
            while (!reader.atEnd()) {
                if (reader.readNext() == QXmlStreamReader::StartElement)
                    attributes += reader.attributes().size();
            }
            if (attributes < 0)
                std::printf("?\n");
        });
        std::printf("taa_data of %lld characters\n", qlonglong(text.size()));
    }

    // One node of 256 processes of 4 threads; every thread on one PU, so
    // each PU carries four threads.
    ThreadAffinityData node;
    node.addNodeCpuTopologyData(1, smtNode().release());
    ThreadAffinityExemplar exemplar(1, QStringLiteral("node0000"));
    for (int p = 0; p < 256; ++p) {
        ThreadAffinityProcessData process(20000 + p, p, QStringLiteral("./solver"));
        for (int t = 0; t < kThreads; ++t) {
            process.addThreadData(TypesafeIndex<ThreadUniqueIdTag>(p * kThreads + t),
                                  t == 0 ? TAA::MainThread : TAA::OpenMPThread,
                                  maskOfPus(p + t * 64, t == 3 ? 256 : 1), 0);
        }
        exemplar.addProcessData(process);
    }
    int comments = 0;
    best("five checks, 256 x 4 threads", rounds, [&] {
        const ThreadAffinityExemplarView view(exemplar, node, DefaultThreadAffinityThreadFilter(), false);
        comments = 0;
        comments += ThreadAffinityNoBindingsSet().review(view, node).size();
        comments += ThreadAffinityOverlappingProcessMasks().review(view, node).size();
        comments += ThreadAffinityOverlappingThreadMasks().review(view, node).size();
        comments += ThreadAffinityOversubscription().review(view, node).size();
        comments += ThreadAffinityBoundToLogicalCores().review(view, node).size();
    });
    best("peer: one popcount per thread", rounds, [&] {
        int bits = 0;
        for (const ThreadAffinityProcessData &process : exemplar.processes()) {
            for (const ThreadAffinityThreadData &thread : process.threadData())
                bits += thread.affinityMask().count();
        }
        if (bits < 0)
            std::printf("?\n");
    });
    std::printf("%d comments\n", comments);
    return 0;
}
