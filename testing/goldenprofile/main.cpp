// Writes the small saved profile the report tests read as golden input:
//   strix-golden-profile <output.lum>
// Everything in it is fixed (times, hosts, stacks, values), so that running
// it again gives the same profile; scripts/regenerate-golden-profile runs it.

#include "common/portal/portal.h"
#include "debugger/values/nodecputopology.h"
#include "profiler/affinity/threadaffinitydata.h"
#include "profiler/metrics/metricerror.h"
#include "exampleprofiles/cputopologytext.h"
#include "testing/inprocessportal.h"
#include "testing/profilegenerator.h"

#include <QCoreApplication>
#include <QTextStream>

namespace {

// Two ranks on one node, a main thread and a pthread each; the stacks take
// turns over MPI, reads and writes, plain compute, an OpenMP region and a
// Python interpreter, so that every share of the figures is above 0.
ProfileGenerator::Options goldenRun()
{
    ProfileGenerator::Options options;
    options.samples = 12;
    options.ranks = 2;
    options.ranksPerHost = 2;
    options.nodes = 1;
    options.threadsPerRank = 2;
    options.runtimeMs = 12000;
    options.target = QStringLiteral("/work/golden/solver");
    options.stacks = QStringList {
        QStringLiteral("main@/work/golden/main.c:10;MPI_Allreduce!libmpi.so.40"),
        QStringLiteral("main@/work/golden/main.c:12;solve@/work/golden/solve.c:20"),
        QStringLiteral("main@/work/golden/main.c:14;read!libc.so.6"),
        QStringLiteral("main@/work/golden/main.c:16;solve@/work/golden/solve.c:24"),
        QStringLiteral("main@/work/golden/main.c:18;GOMP_parallel!libgomp.so.1;"
                       "solve._omp_fn.0@/work/golden/solve.c:30"),
        QStringLiteral("main@/work/golden/main.c:20;write!libc.so.6"),
        QStringLiteral("main@/work/golden/main.c:22;PyEval_EvalFrameDefault!libpython3.11.so;"
                       "<module>@/work/golden/model.py:1;step@/work/golden/model.py:7"),
        QStringLiteral("main@/work/golden/main.c:24;MPI_Recv!libmpi.so.40"),
    };
    options.specials = {{QStringLiteral("main"), BaseLUMPSVModelItem::Main},
                        {QStringLiteral("<module>"), BaseLUMPSVModelItem::PythonNode},
                        {QStringLiteral("step"), BaseLUMPSVModelItem::PythonNode}};
    options.pythonRootScript = QStringLiteral("run/model.py");
    options.sampleMetrics = QStringList {
        QStringLiteral("rss"), QStringLiteral("node_mem_percent"),
        QStringLiteral("mpi_collect_bytes"), QStringLiteral("mpi_p2p_bytes"),
        QStringLiteral("loadavg"),
    };
    options.metricValues = {
        {QStringLiteral("rss"), [](int s, int r) { return qint64(200 + 10 * s + r) << 20; }},
        {QStringLiteral("node_mem_percent"), [](int s, int) { return qint64(20 + s); }},
        {QStringLiteral("mpi_collect_bytes"), [](int s, int) { return qint64(s + 1) * 1000; }},
        {QStringLiteral("mpi_p2p_bytes"), [](int s, int) { return qint64(s + 1) * 500; }},
        {QStringLiteral("loadavg"), [](int, int) { return qint64(2); }},
    };
    return options;
}

// A figure of the whole run, the same on both ranks.
void addWholeRun(ProfilerData *profile, const QString &id, qint64 value)
{
    ScalarMetric metric(0, id, SampleValue(value));
    metric.merge(ScalarMetric(1, id, SampleValue(value)));
    profile->addMetric(metric);
}

// Rank r's two threads, each bound to a core of its own.
ThreadAffinityData affinity()
{
    ThreadAffinityExemplar exemplar(1, QStringLiteral("node1"));
    for (int r = 0; r < 2; ++r) {
        ThreadAffinityProcessData process(100 + r, r, QStringLiteral("/work/golden/solver"));
        for (int t = 0; t < 2; ++t) {
            AffinityMask mask;
            mask.setBit(r * 2 + t);
            process.addThreadData(ThreadAffinityThreadData(
                TypesafeIndex<ThreadUniqueIdTag>(r * 2 + t + 1),
                t == 0 ? TAA::MainThread : TAA::PThread, mask, 0));
        }
        exemplar.addProcessData(process);
    }
    ThreadAffinityData data;
    for (TAA::Phase phase : {TAA::InitPhase, TAA::FinalizePhase}) {
        ThreadAffinitySnapshot snapshot(phase);
        snapshot.addExemplar(exemplar);
        data.addSnapshotData(snapshot);
    }
    data.addNodeCpuTopologyData(1,
                                cpuTopologyFromText(QStringLiteral("pack:1 core:4 pu:2")).release());
    return data;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    if (app.arguments().size() != 2) {
        err << "usage: strix-golden-profile <output.lum>\n";
        return 2;
    }
    Portal::setLocalPortal(new InProcessPortal);
    const auto profile = ProfileGenerator::profile(goldenRun());
    ProfilerData::MetricErrorTable errors;
    const QString failing = QStringLiteral("instr_fp");
    errors[failing][MetricError::Error][0] = MetricError(
        failing, 1, QStringLiteral("Not supported on this processor."), 0, MetricError::Error);
    profile->setMetricErrors(errors);
    profile->setThreadAffinityData(affinity());
    addWholeRun(profile.get(), QStringLiteral("rchar_total"), 48 << 20);
    addWholeRun(profile.get(), QStringLiteral("wchar_total"), 16 << 20);
    addWholeRun(profile.get(), QStringLiteral("num_cores_per_node"), 8);
    addWholeRun(profile.get(), QStringLiteral("num_physical_cores_per_node"), 4);
    if (!profile->writeToFile(app.arguments().at(1), ProfilerData::WriteSavedProfile)) {
        err << "could not write " << app.arguments().at(1) << "\n";
        return 1;
    }
    return 0;
}
