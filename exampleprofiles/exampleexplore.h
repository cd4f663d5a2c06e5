#pragma once

// What the example profiles of the explore-view pictures hold beyond their
// stacks: the metrics of the timeline (each profile's catalogue lists them
// in one group with the activity rows, as the installed catalogue does, and
// its samples hold values that change over the run, read off the model of
// the run) and the slow example's launch.

#include "profiler/metrics/metricids.h"
#include "profiler/timelines/graphs/metricviewtablemodel.h"
#include "profiler/timelines/profilerdataselection.h"
#include "exampleprofiles/metricrow.h"
#include "exampleprofiles/exampleslow.h"
#include "exampleprofiles/machinecode.h"
#include "exampleprofiles/exampletimeline.h"
#include "exampleprofiles/profilegenerator.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace ExampleExplore {

// The share of the instruction classes that a modelled rank of the slow
// example executes over a sample, the classes of the mix by their indices.
inline MetricRow instructionShare(const std::shared_ptr<const ExampleTimeline::Run> &run,
                                  const std::shared_ptr<const ExampleSlow::LineMixes> &mixes,
                                  const QString &id, const QString &name, const QVector<int> &classes)
{
    return {id, name, QStringLiteral("%"),
            [run, mixes, classes](int s, int r) {
                const QVector<double> mix = ExampleSlow::mixOfSample(*run, *mixes, s, r);
                double share = 0;
                for (const int k : classes)
                    share += mix.at(k);
                return SampleValue(share);
            },
            QStringLiteral("double")};
}

// The instruction classes of the line metrics with their colours, in the
// order of the slow example's mixes.
inline QList<QPair<QString, QString>> instructionMix()
{
    const char *const colours[]
        = {"#2f7fd0", "#1c4f9c", "#e0902a", "#b8641a", "#4fa34f", "#c04040", "#909090"};
    QList<QPair<QString, QString>> mix;
    for (int k = 0; k < ExampleMachineCode::classes().size(); ++k)
        mix.append({ExampleMachineCode::classes().at(k), QLatin1String(colours[k])});
    return mix;
}

// The rows, and for a run of the slow example (`slow` and the mixes of its
// lines, null for others) the instruction mix of its lines and of each
// sample.
inline void addRowsAndMix(ProfileGenerator::Options &options, const QList<MetricRow> &rows,
                          const std::shared_ptr<const ExampleTimeline::Run> &slow,
                          const std::shared_ptr<const ExampleSlow::LineMixes> &mixes)
{
    for (const MetricRow &row : rows) {
        options.sampleMetrics << row.id;
        options.metricValues.insert(row.id, row.value);
    }
    // The slow example's lines carry the instruction mix of their cores,
    // and each sample the share of each class over the whole program, and
    // of the integer classes, as the sampler records them.
    const QList<QPair<QString, QString>> mix = slow ? instructionMix() : QList<QPair<QString, QString>>();
    QList<MetricRow> classes;
    for (int k = 0; k < mix.size(); ++k)
        classes << instructionShare(slow, mixes, mix.at(k).first, mix.at(k).first, {k});
    if (slow)
        classes << instructionShare(slow, mixes, QStringLiteral("instr_int"), QStringLiteral("CPU integer"),
                                    {2, 3});
    for (const MetricRow &row : qAsConst(classes)) {
        options.sampleMetrics << row.id;
        options.metricValues.insert(row.id, row.value);
    }
    for (const auto &entry : mix)
        options.lineMetrics << entry.first;
    if (slow) {
        // One thread per rank: the main-thread view reads the same mix.
        options.mainThreadLineMetrics = true;
        // The hits on a line counted in the classes of its mix, so that the
        // classes add up to the line's own time.
        const auto hits = std::make_shared<const ExampleSlow::LineClassHits>(
                ExampleSlow::lineClassHits(*slow, *mixes));
        options.lineMetricOfSelfHits = [hits](const QString &id, int sample, int line, quint64) {
            const int k = int(ExampleMachineCode::classes().indexOf(id));
            const auto found = hits->constFind(line);
            if (k < 0 || found == hits->constEnd() || sample >= found->size())
                return qint64(0);
            return qint64(found->at(sample).at(k));
        };
    }
    options.catalogue = [rows, mix, classes](MetricDefinitions &definitions) {
        for (const MetricRow &row : classes) {
            Metric metric(row.id);
            metric.setDisplayName(row.name);
            metric.setUnits(row.units);
            metric.setDataType(row.dataType);
            for (const auto &[id, colour] : mix) {
                if (id != row.id)
                    continue;
                metric.setGraphColour(colour);
                metric.setInstructionsWidgetColour(colour);
            }
            definitions.addDefinition(metric);
        }
        MetricGroup group(DEFAULT_METRIC_GROUP_ID, QStringLiteral("Metrics"));
        group.addMetricId(METRIC_BIGGLYPH_APPLICATION_ACTIVITY);
        group.addMetricId(METRIC_BIGGLYPH_MAIN_THREAD);
        for (int i = 0; i < rows.size(); ++i) {
            const MetricRow &row = rows.at(i);
            Metric metric(row.id);
            metric.setDisplayName(row.name);
            metric.setGraphColour(ProfileGenerator::graphColour(i));
            metric.setUnits(row.units);
            metric.setDisplayUnits(row.units);
            metric.setDataType(row.dataType);
            metric.setEnabled(true);
            definitions.addDefinition(metric);
            group.addMetricId(row.id);
        }
        definitions.addGroup(group);
    };
}

// The rows of a timeline, in one group with the activity rows, as the
// installed catalogue lists them.
inline void addRows(ProfileGenerator::Options &options, const QList<MetricRow> &rows)
{
    addRowsAndMix(options, rows, nullptr, nullptr);
}

// The slow example's rows: its memory, the floating-point classes of its
// mix, scalar and vector, and its time in MPI, with the mix of its lines.
inline void addSlowMetrics(ProfileGenerator::Options &options,
                           const std::shared_ptr<const ExampleTimeline::Run> &run)
{
    const auto mixes = std::make_shared<const ExampleSlow::LineMixes>(ExampleSlow::lineMixes());
    addRowsAndMix(options,
                  {MetricRows::memory(run),
                   instructionShare(run, mixes, METRIC_INSTR_FP, QStringLiteral("CPU floating-point"),
                                    {0, 1}),
                   MetricRows::mpiCallTime(run)},
                  run, mixes);
}

// The slow example's details show the environment it was launched in.
inline void addSlowLaunchEnvironment(ProfilerData &profile)
{
    profile.setLaunchEnvironment({QStringLiteral("HOME=/home/user"),
                                  QStringLiteral("PATH=/home/user/tavrel/bin:/usr/bin:/bin"),
                                  QStringLiteral("SLURM_JOB_ID=41265"),
                                  QStringLiteral("SLURM_NNODES=2"), QStringLiteral("USER=user")});
}

} // namespace ExampleExplore
