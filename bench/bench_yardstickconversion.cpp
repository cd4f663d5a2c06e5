// Links: strix-report-render strix-report-model strix-profiler-profile strix-testing
// The conversion of a profile into its summary report with the merged tree
// given, and the report's prepared data, as the profile selection runs them:
// goal 300 ms at 4,096 ranks and 1,000 samples with some 35 per-sample
// metrics. The peer reads every per-sample statistic of every metric once,
// the least any conversion that looks at the series must do.
//
// Usage: yardstickconversion [ranks (4096)] [samples (1000)] [metrics (35)]
//        [report definition file (resources/yardsticks/templates/report-default.xml)]

#include "benchutil.h"

#include "profiler/categories/multisamplepsvmodelrootitem.h"
#include "report/model/defaultmetrics.h"
#include "report/model/reportconversion.h"
#include "report/model/yardstickdefinitionloader.h"
#include "report/render/yardstick.h"
#include "testing/profilegenerator.h"

#include <QCoreApplication>

#include <cstdio>
#include <memory>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int ranks = argument(argc, argv, 1, 4096);
    const int samples = argument(argc, argv, 2, 1000);
    const int metricCount = argument(argc, argv, 3, 35);

    ProfileGenerator::Options options = ProfileGenerator::realisticRun(samples, ranks);
    options.lineMetrics.clear();
    options.sampleMetrics.clear();
    const char *const figures[] = {"instr_fp", "instr_int", "instr_mem", "instr_vector_fp",
                                   "instr_vector_int", "rss", "loadavg", "node_mem_percent",
                                   "mpi_collect_bytes", "mpi_p2p_bytes", "rapl_power",
                                   "rapl_energy", "system_power", "system_energy"};
    for (const char *id : figures)
        options.sampleMetrics << QString::fromLatin1(id);
    for (int i = options.sampleMetrics.size(); i < metricCount; ++i)
        options.sampleMetrics << QStringLiteral("extra_%1").arg(i);
    QElapsedTimer made;
    made.start();
    const auto profile = ProfileGenerator::profile(options);
    std::printf("profile of %d ranks x %d samples, %d metrics made in %.0f ms\n", ranks, samples,
                int(options.sampleMetrics.size()), elapsedMs(made));

    QElapsedTimer treeTimer;
    treeTimer.start();
    const std::unique_ptr<MultiSamplePSVModelRootItem> tree(
        profile->mergedPSVModelWithoutSourceInfo(MergedTreeContext::take(nullptr),
                                                 DataScope::Threads, -1, -1));
    tree->setCoresPerProcess(profile->maxNumCoresPerProcess());
    const double treeMs = elapsedMs(treeTimer);

    const QString file = argc > 4 ? QString::fromLocal8Bit(argv[4])
                                  : QStringLiteral("resources/yardsticks/templates/report-default.xml");
    // A report object registers the report's resources, its schema among them.
    const yardstick resources{gauge::ReportDefinition()};
    QString error;
    const std::unique_ptr<gauge::ReportDefinition> read(gauge::ReportDefinition::createFromFile(
        file, gauge::ReportDefinition::DefaultSchemaFilename, &error,
        gauge::ReportDefinition::ValidationErrorMode(0), gauge::ReportDefinition::Config()));
    if (!read || !error.isEmpty()) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(file), qPrintable(error));
        return 2;
    }
    const gauge::ReportDefinition &definition = *read;
    const double ms = fastestMs(3, [&] {
        std::unique_ptr<yardstick> report(gauge::convertToReport(
            *profile, nullptr, tree.get(), definition, gauge::DefaultMetrics::templateName(),
            nullptr));
        report->prepareCachedInfo();
    });
    double sink = 0;
    const double peerMs = fastestMs(3, [&] {
        for (const QString &id : options.sampleMetrics)
            for (int s = 0; s < profile->numSamples(); ++s)
                sink += profile->getMetricAt(id, s).sum().to_double();
    });
    std::printf("%-58s %9.1f ms   peer %8.1f ms   ratio %6.1f   (goal 300 ms)\n",
                "convertToReport and prepareCachedInfo, tree given", ms, peerMs,
                peerMs > 0 ? ms / peerMs : 0.0);
    std::printf("%-58s %9.1f ms   (goal 2 s)\n", "merged tree built", treeMs);
    return sink == -1 ? 1 : 0;
}
