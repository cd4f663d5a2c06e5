// The selected-line panel as the caret moves through a file of a large call
// tree: each move recomputes the overview, the instruction mix and the
// warp stalls of the line. Beside it the plain way, a walk of the whole
// tree per move that sums the same line's line metrics.
//
// Usage: lineinformation [nodes] [moves]
// Links: strix-profiler-views strix-testing

#include "benchutil.h"

#include "common/config/kivconfig.h"
#include "platform/kiv-util/pathstring.h"
#include "profiler/categories/multisamplepsvmodelrootitem.h"
#include "profiler/profile/profilerdata.h"
#include "profiler/profile/words/lumnomenclature.h"
#include "profiler/samples/linemetrics.h"
#include "profiler/timelines/profilerdataselection.h"
#include "profiler/views/instructionsperlinedatamodel.h"
#include "profiler/views/lineinformationpanel.h"
#include "testing/profilegenerator.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const QString sourceFile = QStringLiteral("/scratch/project/src/solver.c");

// The plain way: every node of the tree looked at for every move.
double walkTree(const PSVModelItem &root, int line)
{
    double sum = 0;
    std::vector<const PSVModelItem *> pending {&root};
    while (!pending.empty()) {
        const auto *node = static_cast<const LUMPSVModelItem *>(pending.back());
        pending.pop_back();
        const Position &position = node->position();
        if (position.line == line && PathString::fileNamesEqual(position.file, sourceFile)) {
            const LineMetrics &metrics = node->activeCoreLineMetrics();
            if (metrics.metricDefined(QStringLiteral("instr_branch")))
                sum += metrics.metric(QStringLiteral("instr_branch"), SampleValue())
                           .value()
                           .to_double();
        }
        for (int i = 0; i < node->childCount(); ++i)
            pending.push_back(node->childAt(i));
    }
    return sum;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int nodes = argc > 1 ? std::atoi(argv[1]) : 200000;
    const int moves = argc > 2 ? std::atoi(argv[2]) : 200;

    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    KIVConfig config(dir.filePath(QStringLiteral("system")), dir.filePath(QStringLiteral("user")));

    // Call paths ten deep, one per thread, their frames on lines of the
    // file and of others, so that the tree holds about `nodes` nodes.
    const int depth = 10;
    const int paths = qMax(1, nodes / (depth - 1));
    ProfileGenerator::Options options;
    options.samples = 1;
    options.ranks = 1;
    options.threadsPerRank = paths;
    options.stacks.clear();
    for (int p = 0; p < paths; ++p) {
        QStringList frames {QStringLiteral("main@%1:1").arg(sourceFile)};
        for (int d = 1; d < depth; ++d) {
            const QString file = d % 3 == 2 ? QStringLiteral("/scratch/project/src/other.c")
                                            : sourceFile;
            frames << QStringLiteral("f%1_%2@%3:%4").arg(p).arg(d).arg(file).arg(
                          (p * depth + d) % 5000 + 2);
        }
        options.stacks << frames.join(QLatin1Char(';'));
    }
    options.lineMetrics = LineInformationPanel::instructionMetricIds();
    options.catalogue = [](MetricDefinitions &definitions) {
        for (const QString &id : LineInformationPanel::instructionMetricIds())
            definitions.addDefinition(Metric(id));
    };
    auto profile = ProfileGenerator::profile(options);
    LUMNomenclature nomenclature;
    ProfilerDataSelection selection(nullptr, nullptr, &nomenclature);
    if (!selection.setProfilerData(profile.get()))
        return 1;
    // Every thread counts, each node of a line with its instruction counts.
    selection.setViewMode(LUMViewMode::Threads);
    int treeNodes = 0;
    {
        LineMetrics counts;
        for (const QString &id : LineInformationPanel::instructionMetricIds())
            counts.setMetric(id, SampleValue(qint64(1000)));
        std::vector<PSVModelItem *> pending {selection.psvModel()};
        while (!pending.empty()) {
            auto *node = static_cast<LUMPSVModelItem *>(pending.back());
            pending.pop_back();
            ++treeNodes;
            if (node->position().line > 0)
                node->mergeActiveCoreLineMetrics(counts);
            for (int i = 0; i < node->childCount(); ++i)
                pending.push_back(node->childAt(i));
        }
    }

    LineInformationPanel panel;
    panel.setProfile(&selection);
    QElapsedTimer timer;
    timer.start();
    panel.setLines(sourceFile, 2, 2);
    const double firstMs = timer.nsecsElapsed() / 1e6;
    std::vector<double> times;
    std::vector<double> plain;
    double checksum = 0;
    for (int i = 0; i < moves; ++i) {
        // The innermost frame of path i, a line of the file.
        const int line = (i * depth + depth - 1) % 5000 + 2;
        timer.restart();
        panel.setLines(sourceFile, line, line);
        times.push_back(timer.nsecsElapsed() / 1e6);
        timer.restart();
        checksum += walkTree(*selection.psvModel(), line);
        plain.push_back(timer.nsecsElapsed() / 1e6);
    }
    const double worst = times.empty() ? 0 : *std::max_element(times.begin(), times.end());
    const double ours = median(times);
    const double peer = median(plain);
    std::printf("tree of %d nodes, %d caret moves (checksum %.0f, %d overview and %d mix rows)\n",
                treeNodes, moves, checksum, panel.overviewModel()->rowCount(),
                panel.instructionsModel()->rowCount());
    std::printf("first move (finds the file's nodes and lines): %.1f ms\n", firstMs);
    std::printf("setLines per move: median %.3f ms, worst %.3f ms; a walk of the whole tree "
                "per move median %.3f ms (ratio %.2f; goal: under 20 ms)\n",
                ours, worst, peer, peer > 0 ? ours / peer : 0.0);
    return 0;
}
