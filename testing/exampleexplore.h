#pragma once

// What the example profiles of the explore-view pictures hold beyond their
// stacks: the metrics of the timeline (each profile's catalogue lists them
// in one group with the activity rows, as the installed catalogue does, and
// its samples hold values that change over the run) and the environment of
// the launch. The slow example's are read off the model of its run.

#include "profiler/metrics/metricids.h"
#include "profiler/timelines/graphs/metricviewtablemodel.h"
#include "profiler/timelines/profilerdataselection.h"
#include "testing/exampleprograms.h"
#include "testing/exampleslow.h"
#include "testing/exampletimeline.h"
#include "testing/profilegenerator.h"

#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <memory>

namespace ExampleExplore {

// A custom metric of a sampler plug-in, beside the built-in ones.
using ExamplePrograms::customInterrupts;

struct Row
{
    QString id;
    QString name;
    QString units;
    std::function<SampleValue(int sample, int rank)> value;
    // As the catalogue defines the metric.
    QString dataType = QStringLiteral("int64");
};

// The resident memory of each rank of a modelled run.
inline Row rss(const std::shared_ptr<const ExampleTimeline::Run> &run)
{
    return {METRIC_RSS, QStringLiteral("Memory usage"), QStringLiteral("B"),
            [run](int s, int r) { return SampleValue(run->memoryOfSample(s, r)); }};
}

// The seconds each rank's main thread spends in MPI calls over a sample's
// interval, as the model of its run gives them.
inline Row mpiCallTime(const std::shared_ptr<const ExampleTimeline::Run> &run)
{
    return {METRIC_MPI_TIME_IN_CALL, QStringLiteral("Time in MPI calls"), QStringLiteral("s"),
            [run](int s, int r) { return SampleValue(run->mpiSecondsOfSample(s, r)); },
            QStringLiteral("double")};
}

// The share of the instruction classes that a modelled rank of the slow
// example executes over a sample, the classes of the mix by their indices.
inline Row instructionShare(const std::shared_ptr<const ExampleTimeline::Run> &run,
                            const QString &id, const QString &name, const QVector<int> &classes)
{
    return {id, name, QStringLiteral("%"),
            [run, classes](int s, int r) {
                const QVector<double> mix = ExampleSlow::mixOfSample(*run, s, r);
                double share = 0;
                for (const int k : classes)
                    share += mix.at(k);
                return SampleValue(share);
            },
            QStringLiteral("double")};
}

// The rows of the example's run (`run`, as the writer's runOf gives it).
inline QList<Row> rowsOf(const QString &profilePath,
                         const std::shared_ptr<const ExampleTimeline::Run> &run)
{
    if (run && ExampleSlow::isModelled(profilePath))
        return {rss(run),
                // The floating-point classes, scalar and vector.
                instructionShare(run, METRIC_INSTR_FP, QStringLiteral("CPU floating-point"), {0, 1}),
                mpiCallTime(run)};
    // The serial programs' rows follow the models of their runs.
    QList<Row> rows;
    for (const ExamplePrograms::MetricRow &row : ExamplePrograms::rowsOf(profilePath, run))
        rows.append({row.id, row.name, row.units, row.value, row.dataType});
    return rows;
}

// The instruction classes of the line metrics with their colours, in the
// order of the slow example's mixes.
inline QList<QPair<QString, QString>> instructionMix()
{
    static const char *const colours[]
        = {"#2f7fd0", "#1c4f9c", "#e0902a", "#b8641a", "#4fa34f", "#c04040", "#909090"};
    QList<QPair<QString, QString>> mix;
    for (int k = 0; k < ExampleSlow::instructionClasses().size(); ++k)
        mix.append({ExampleSlow::instructionClasses().at(k), QLatin1String(colours[k])});
    return mix;
}

// The examples whose pictures show metrics get them; `sourcePath` is where
// the example's source lies, `model` the model of its run.
inline void prepare(const QString &profilePath, const QString &sourcePath,
                    const std::shared_ptr<const ExampleTimeline::Run> &model,
                    ProfileGenerator::Options &options)
{
    const QList<Row> rows = rowsOf(profilePath, model);
    if (rows.isEmpty())
        return;
    // The sampler records where the program was built: the frames of the
    // example's own source name it by its whole path, as the window opens
    // it, so that its editor is the one the profile's lines belong to.
    const QString source = QFileInfo(sourcePath).fileName();
    const auto wholePath = [source, sourcePath](QString &stack) {
        stack.replace(QLatin1Char('@') + source + QLatin1Char(':'),
                      QLatin1Char('@') + sourcePath + QLatin1Char(':'));
    };
    for (QString &stack : options.stacks)
        wholePath(stack);
    for (QStringList &stacks : options.stacksOfRank)
        for (QString &stack : stacks)
            wholePath(stack);
    wholePath(options.startStack);
    if (options.threadAt) {
        const std::function<QString(const QString &)> inner = options.rewriteStack;
        options.rewriteStack = [inner, wholePath](const QString &stack) {
            QString rewritten = inner ? inner(stack) : stack;
            wholePath(rewritten);
            return rewritten;
        };
    }
    for (const Row &row : rows) {
        options.sampleMetrics << row.id;
        options.metricValues.insert(row.id, row.value);
    }
    // The slow example's lines carry the instruction mix of their cores,
    // and each sample the share of each class over the whole program, and
    // of the integer classes, as the sampler records them.
    const std::shared_ptr<const ExampleTimeline::Run> run
            = ExampleSlow::isModelled(profilePath) ? model : nullptr;
    const QList<QPair<QString, QString>> mix = run ? instructionMix() : QList<QPair<QString, QString>>();
    QList<Row> classes;
    for (int k = 0; k < mix.size(); ++k)
        classes << instructionShare(run, mix.at(k).first, mix.at(k).first, {k});
    if (run)
        classes << instructionShare(run, QStringLiteral("instr_int"), QStringLiteral("CPU integer"), {2, 3});
    for (const Row &row : qAsConst(classes)) {
        options.sampleMetrics << row.id;
        options.metricValues.insert(row.id, row.value);
    }
    for (const auto &entry : mix)
        options.lineMetrics << entry.first;
    options.lineMetricValue = [](int sample, int line) { return qint64(20 + (sample + line) % 7); };
    if (run) {
        // One thread per rank: the main-thread view reads the same mix.
        options.mainThreadLineMetrics = true;
        // The hits on a line counted in the classes of its mix, so that the
        // classes add up to the line's own time.
        const auto hits = std::make_shared<const ExampleSlow::LineClassHits>(
                ExampleSlow::lineClassHits(*run));
        options.lineMetricOfSelfHits = [hits](const QString &id, int sample, int line, quint64) {
            const int k = int(ExampleSlow::instructionClasses().indexOf(id));
            const auto found = hits->constFind(line);
            if (k < 0 || found == hits->constEnd() || sample >= found->size())
                return qint64(0);
            return qint64(found->at(sample).at(k));
        };
    }
    options.catalogue = [rows, mix, classes](MetricDefinitions &definitions) {
        for (const Row &row : classes) {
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
            const Row &row = rows.at(i);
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

// The slow example's details show the environment it was launched in.
inline void addTo(const QString &profilePath, ProfilerData &profile)
{
    if (!profilePath.endsWith(QLatin1String("/examples/slow.lum")))
        return;
    profile.setLaunchEnvironment({QStringLiteral("HOME=/home/user"),
                                  QStringLiteral("PATH=/home/user/tavrel/bin:/usr/bin:/bin"),
                                  QStringLiteral("SLURM_JOB_ID=41265"),
                                  QStringLiteral("SLURM_NNODES=2"), QStringLiteral("USER=user")});
}

} // namespace ExampleExplore
