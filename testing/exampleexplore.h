#pragma once

// What the example profiles of the explore-view pictures hold beyond their
// stacks: the metrics of the timeline (each profile's catalogue lists them
// in one group with the activity rows, as the installed catalogue does, and
// its samples hold values that change over the run) and the environment of
// the launch.

#include "profiler/metrics/metricids.h"
#include "profiler/timelines/graphs/metricviewtablemodel.h"
#include "profiler/timelines/profilerdataselection.h"
#include "testing/profilegenerator.h"

#include <QFileInfo>
#include <QString>
#include <QStringList>

namespace ExampleExplore {

// A custom metric of a sampler plug-in, beside the built-in ones.
inline const QString customInterrupts = QStringLiteral("com.zorvane.metrics.custom1.interrupts");

struct Row
{
    QString id;
    QString name;
    QString units;
    std::function<qint64(int sample, int rank)> value;
};

inline Row rss()
{
    return {METRIC_RSS, QStringLiteral("Memory usage"), QStringLiteral("B"),
            [](int s, int r) { return qint64(180 + 12 * s + 3 * r) << 20; }};
}

inline Row floatingPoint()
{
    return {METRIC_INSTR_FP, QStringLiteral("CPU floating-point"), QStringLiteral("%"),
            [](int s, int r) { return qint64(20 + (s * 7 + r * 3) % 40); }};
}

inline Row mpiCallTime()
{
    return {METRIC_MPI_TIME_IN_CALL, QStringLiteral("Time in MPI calls"), QStringLiteral("s"),
            [](int s, int) { return qint64(s % 3); }};
}

// Bytes a second, rising to the run's middle and falling after it.
inline Row bytesPerSecond(const QString &id, const QString &name)
{
    return {id, name, QStringLiteral("B/s"),
            [](int s, int r) { return qint64(1 + 5 - qAbs(5 - s) + r) << 20; }};
}

inline QList<Row> rowsOf(const QString &profilePath)
{
    if (profilePath.endsWith(QLatin1String("/slow.lum")))
        return {rss(), floatingPoint(), mpiCallTime()};
    if (profilePath.endsWith(QLatin1String("/custom-metrics.lum")))
        return {rss(),
                floatingPoint(),
                {customInterrupts, QStringLiteral("Interrupts"), QString(),
                 [](int s, int r) { return qint64(400 + 90 * (s % 4) + 10 * r); }}};
    if (profilePath.endsWith(QLatin1String("/file-read.lum")))
        return {rss(), floatingPoint(), mpiCallTime(),
                bytesPerSecond(METRIC_BYTES_READ_PER_SEC, QStringLiteral("Disk read transfer"))};
    if (profilePath.endsWith(QLatin1String("/file-write.lum")))
        return {
            rss(), floatingPoint(), mpiCallTime(),
            bytesPerSecond(METRIC_BYTES_WRITTEN_PER_SEC, QStringLiteral("Disk write transfer"))};
    return {};
}

// The instruction classes of the line metrics with their colours.
inline QList<QPair<QString, QString>> instructionMix()
{
    return {{QStringLiteral("instr_scalar_fp"), QStringLiteral("#2f7fd0")},
            {QStringLiteral("instr_vector_fp"), QStringLiteral("#1c4f9c")},
            {QStringLiteral("instr_scalar_int"), QStringLiteral("#e0902a")},
            {QStringLiteral("instr_vector_int"), QStringLiteral("#b8641a")},
            {QStringLiteral("instr_mem"), QStringLiteral("#4fa34f")},
            {QStringLiteral("instr_branch"), QStringLiteral("#c04040")},
            {QStringLiteral("instr_other"), QStringLiteral("#909090")}};
}

// The per cent of sample s of rank r that class k of that many takes; the
// classes of a sample add up to 100.
inline qint64 instructionShare(int k, int classes, int s, int r)
{
    const auto weight = [s, r](int c) { return qint64(5 + (s + 3 * c + r) % 20); };
    qint64 total = 0;
    for (int c = 0; c < classes; ++c)
        total += weight(c);
    if (k < classes - 1)
        return 100 * weight(k) / total;
    qint64 rest = 100;
    for (int c = 0; c < classes - 1; ++c)
        rest -= 100 * weight(c) / total;
    return rest;
}

// The examples whose pictures show metrics get them; `sourcePath` is where
// the example's source lies.
inline void prepare(const QString &profilePath, const QString &sourcePath,
                    ProfileGenerator::Options &options)
{
    const QList<Row> rows = rowsOf(profilePath);
    if (rows.isEmpty())
        return;
    // The sampler records where the program was built: the frames of the
    // example's own source name it by its whole path, as the window opens
    // it, so that its editor is the one the profile's lines belong to.
    const QString source = QFileInfo(sourcePath).fileName();
    const auto wholePath = [&source, &sourcePath](QString &stack) {
        stack.replace(QLatin1Char('@') + source + QLatin1Char(':'),
                      QLatin1Char('@') + sourcePath + QLatin1Char(':'));
    };
    for (QString &stack : options.stacks)
        wholePath(stack);
    wholePath(options.startStack);
    for (const Row &row : rows) {
        options.sampleMetrics << row.id;
        options.metricValues.insert(row.id, row.value);
    }
    // The slow example's lines carry the instruction mix of their cores,
    // and each sample the share of each class over the whole program, as
    // the sampler records them.
    const QList<QPair<QString, QString>> mix = profilePath.endsWith(QLatin1String("/slow.lum"))
        ? instructionMix()
        : QList<QPair<QString, QString>>();
    for (int k = 0; k < mix.size(); ++k) {
        options.lineMetrics << mix.at(k).first;
        options.sampleMetrics << mix.at(k).first;
        options.metricValues.insert(mix.at(k).first, [k, classes = int(mix.size())](int s, int r) {
            return instructionShare(k, classes, s, r);
        });
    }
    options.lineMetricValue = [](int sample, int line) { return qint64(20 + (sample + line) % 7); };
    if (!mix.isEmpty()) {
        // One thread per rank: the main-thread view reads the same mix.
        options.mainThreadLineMetrics = true;
        // Each thread found on a line executes one class there, by sample
        // and line, so that the classes add up to the line's own time.
        options.lineMetricOfSelfHits = [mix](const QString &id, int sample, int line,
                                             quint64 self) {
            return qint64(id == mix.at((sample + line) % mix.size()).first ? self : 0);
        };
    }
    options.catalogue = [rows, mix](MetricDefinitions &definitions) {
        for (const auto &[id, colour] : mix) {
            Metric metric(id);
            metric.setDisplayName(id);
            metric.setUnits(QStringLiteral("%"));
            metric.setDataType(QStringLiteral("int64"));
            metric.setGraphColour(colour);
            metric.setInstructionsWidgetColour(colour);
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
            metric.setDataType(QStringLiteral("int64"));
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
                                  QStringLiteral("OMP_NUM_THREADS=2"),
                                  QStringLiteral("PATH=/home/user/tavrel/bin:/usr/bin:/bin"),
                                  QStringLiteral("SLURM_JOB_ID=41265"),
                                  QStringLiteral("SLURM_NNODES=2"), QStringLiteral("USER=user")});
}

} // namespace ExampleExplore
