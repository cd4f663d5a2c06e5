// The profile's read-side queries over large profiles: the line metrics of
// every node of every sample (goal: 1,000 samples of 20,000 nodes under
// 0.5 s) and the series model of one metric (goal: 10,000 samples under
// 20 ms). Each figure is printed beside a plain peer on the same data (a
// hash of lines summing one value per node; a vector of rows with running
// extremes) and the ratio. The series profile comes from the generator the
// profile tests use.
//
// The samples share a few distinct trees, as repeated samples of a run do,
// so that a thousand trees of 20,000 nodes fit in memory; every node of
// every sample is still visited.
//
// Usage: profilequeries [samples] [nodes] [series samples]

// Links: strix-profiler-profile

#include "benchutil.h"
#include "profiler/profile/metricmodel.h"
#include "profiler/profile/profilerdata.h"
#include "profiler/samples/lumpsvmodelitem.h"
#include "profiler/samples/sample.h"
#include "testing/profilegenerator.h"

#include <QCoreApplication>
#include <QHash>

#include <cstdio>
#include <memory>
#include <unordered_map>
#include <vector>

namespace {

const QString METRIC = QStringLiteral("cycles");

// Keeps the peers' results alive past the optimiser.
volatile double sink = 0;

// The plain peer's node: what any line merge must read.
struct PlainNode
{
    const QString *file;
    int line;
    double value;
};

// A tree of the given size: a root, 200 functions below it, the rest spread
// as their callees, each node on a line of its own with one line metric.
std::unique_ptr<Sample> bigSample(int nodes, int variant, const QStringList &files,
                                  std::vector<PlainNode> *plain)
{
    auto sample = std::make_unique<Sample>();
    LUMPSVModelItem *root = sample->psv();
    const int outer = qMin(200, qMax(1, nodes - 1));
    QList<LUMPSVModelItem *> parents;
    int made = 1;
    for (int i = 0; i < outer && made < nodes; ++i, ++made) {
        const QString &file = files.at(i % files.size());
        auto *node = new LUMPSVModelItem(
            root, Position(QStringLiteral("f%1").arg(i), file, 10 + i, -1, 0), QString());
        parents.append(node);
    }
    for (int k = 0; made < nodes; ++k, ++made) {
        LUMPSVModelItem *parent = parents.at(k % parents.size());
        const QString &file = files.at((k + variant) % files.size());
        new LUMPSVModelItem(parent,
                            Position(QStringLiteral("g%1").arg(k), file, 1000 + k % 5000, -1, 0),
                            QString());
    }
    QVector<PSVModelItem *> pending {root};
    while (!pending.isEmpty()) {
        auto *node = static_cast<LUMPSVModelItem *>(pending.takeLast());
        if (node->position().line > 0) {
            LineMetrics metrics;
            metrics.setMetric(METRIC, SampleValue(double(node->position().line % 17)));
            node->mergeActiveCoreLineMetrics(metrics);
            for (int f = 0; f < files.size(); ++f) {
                if (files.at(f) == node->position().file.toString()) {
                    plain->push_back(
                        {&files.at(f), node->position().line, double(node->position().line % 17)});
                    break;
                }
            }
        }
        for (PSVModelItem *child : node->children())
            pending.append(child);
    }
    return sample;
}

struct PairHash
{
    size_t operator()(const std::pair<const QString *, int> &key) const
    {
        return std::hash<const void *>()(key.first) ^ (size_t(key.second) * 0x9e3779b97f4a7c15ULL);
    }
};

void report(const char *what, double ms, double peerMs, const char *goal)
{
    std::printf("%-44s %9.3f ms   peer %9.3f ms   ratio %6.2f   (goal %s)\n", what, ms, peerMs,
                peerMs > 0 ? ms / peerMs : 0.0, goal);
}

void lineMetricsFigures(int samples, int nodes)
{
    QStringList files;
    for (int f = 0; f < 50; ++f)
        files.append(QStringLiteral("/src/project/module%1/file%1.c").arg(f));
    const int distinct = 4;
    std::vector<std::unique_ptr<Sample>> trees;
    std::vector<std::vector<PlainNode>> plain(distinct);
    for (int v = 0; v < distinct; ++v)
        trees.push_back(bigSample(nodes, v, files, &plain[v]));

    ProfilerData profile;
    for (int s = 0; s < samples; ++s)
        profile.addSample(new Sample(*trees.at(s % distinct), false));

    size_t lines = 0;
    const double ms = fastestMs(3, [&] {
        const SampleLineMetrics merged = profile.lineMetrics(0, samples - 1);
        lines = merged.hasMetrics() ? 1 : 0;
    });
    size_t peerLines = 0;
    const double peerMs = fastestMs(3, [&] {
        std::unordered_map<std::pair<const QString *, int>, double, PairHash> merged;
        for (int s = 0; s < samples; ++s) {
            for (const PlainNode &node : plain.at(s % distinct))
                merged[{node.file, node.line}] += node.value;
        }
        peerLines = merged.size();
    });
    char what[128];
    std::snprintf(what, sizeof what, "lineMetrics %d samples x %d nodes", samples, nodes);
    report(what, ms, peerMs, "< 500 ms");
    if (!lines || !peerLines)
        std::printf("  (no lines merged)\n");
}

void metricModelFigures(int samples)
{
    ProfileGenerator::Options options;
    options.samples = samples;
    options.ranks = 4;
    options.sampleMetrics = QStringList {METRIC};
    options.value = [](int s, int r) { return qint64((s + r * 7) % 101); };
    const auto profile = ProfileGenerator::profile(options);
    struct PlainRow
    {
        double min, max, mean;
    };
    std::vector<PlainRow> plain;
    plain.reserve(size_t(samples));
    for (int s = 0; s < samples; ++s) {
        const ScalarMetric &value = profile->getMetricAt(METRIC, s);
        plain.push_back(
            {value.min().to_double(), value.max().to_double(), value.mean().to_double()});
    }

    int rows = 0;
    const double ms = fastestMs(5, [&] {
        std::unique_ptr<MetricModel> model(profile->metricModel(METRIC, nullptr, -1, -1));
        rows = model->rowCount();
    });
    const double peerMs = fastestMs(5, [&] {
        std::vector<PlainRow> copy;
        copy.reserve(plain.size());
        double low = 1e300, high = -1e300, sum = 0;
        for (const PlainRow &row : plain) {
            copy.push_back(row);
            low = std::min(low, row.min);
            high = std::max(high, row.max);
            sum += row.mean;
        }
        sink = high + low + sum + double(copy.size());
    });
    char what[128];
    std::snprintf(what, sizeof what, "metricModel %d samples (%d rows)", samples, rows);
    report(what, ms, peerMs, "< 20 ms");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int samples = argument(argc, argv, 1, 1000);
    const int nodes = argument(argc, argv, 2, 20000);
    const int seriesSamples = argument(argc, argv, 3, 10000);
    lineMetricsFigures(samples, nodes);
    metricModelFigures(seriesSamples);
    return 0;
}
