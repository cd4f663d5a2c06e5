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

// The resident memory of a run whose program holds `mib` MiB, its code
// and libraries with it, once the first `filling` samples of its start
// have filled it; it allocates nothing after that.
inline Row rss(qint64 mib, int filling = 0)
{
    return {METRIC_RSS, QStringLiteral("Memory usage"), QStringLiteral("B"),
            [mib, filling](int s, int r) {
                const qint64 kib = s < filling ? mib * 1024 * (s + 1) / filling : mib * 1024;
                return (kib + 64 * ((s + r) % 3) + 256 * r) << 10;
            }};
}

inline Row floatingPoint()
{
    return {METRIC_INSTR_FP, QStringLiteral("CPU floating-point"), QStringLiteral("%"),
            [](int s, int r) { return qint64(20 + (s * 7 + r * 3) % 40); }};
}

inline Row mpiCallTime(bool mpi = true)
{
    return {METRIC_MPI_TIME_IN_CALL, QStringLiteral("Time in MPI calls"), QStringLiteral("s"),
            [mpi](int s, int) { return mpi ? qint64(s % 3) : qint64(0); }};
}

// The slow example's array: 16 million doubles beside some 24 MiB of its
// program and MPI library, filled in the run's first samples.
constexpr qint64 slowMiB = 128 + 24;
constexpr int slowFillingSamples = 6;

// Bytes a second, rising to the run's middle and falling after it.
inline Row bytesPerSecond(const QString &id, const QString &name)
{
    return {id, name, QStringLiteral("B/s"),
            [](int s, int r) { return qint64(1 + 5 - qAbs(5 - s) + r) << 20; }};
}

inline QList<Row> rowsOf(const QString &profilePath)
{
    if (profilePath.endsWith(QLatin1String("/slow.lum")))
        return {rss(slowMiB, slowFillingSamples), floatingPoint(), mpiCallTime()};
    // The serial programs call no MPI and hold little: the counters, or
    // the two blocks of the I/O example.
    if (profilePath.endsWith(QLatin1String("/custom-metrics.lum")))
        return {rss(3),
                floatingPoint(),
                {customInterrupts, QStringLiteral("Interrupts"), QString(),
                 [](int s, int r) { return qint64(400 + 90 * (s % 4) + 10 * r); }}};
    if (profilePath.endsWith(QLatin1String("/file-read.lum")))
        return {rss(6), floatingPoint(), mpiCallTime(false),
                bytesPerSecond(METRIC_BYTES_READ_PER_SEC, QStringLiteral("Disk read transfer"))};
    if (profilePath.endsWith(QLatin1String("/file-write.lum")))
        return {
            rss(6), floatingPoint(), mpiCallTime(false),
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

// The per cent of each class of instructionMix() that a thread runs on a
// line of the slow example: nearly every load of the stride loop's line 87
// misses the cache, line 12 divides and stores as it fills the array, and
// the scaling of line 91 runs on vectors; its other lines a plain mix.
inline QVector<int> slowLineMix(int line)
{
    switch (line) {
    case 87:
        return {20, 0, 15, 0, 55, 7, 3};
    case 12:
        return {35, 0, 12, 0, 45, 5, 3};
    case 91:
        return {0, 60, 8, 0, 25, 5, 2};
    default:
        return {20, 5, 30, 0, 25, 15, 5};
    }
}

// The class that the threads on a line of the slow example run in sample s:
// over the run each class takes its share of the line's samples.
inline int slowClassAt(int sample, int line)
{
    const QVector<int> mix = slowLineMix(line);
    int point = (sample * 37 + line * 11) % 100;
    for (int k = 0; k < mix.size(); ++k) {
        if (point < mix.at(k))
            return k;
        point -= mix.at(k);
    }
    return int(mix.size()) - 1;
}

// The share of class k over the whole slow program in sample s of rank r:
// the stride loop's mix, the fill's while it runs, a little apart from
// sample to sample; the classes add up to 100.
inline qint64 slowProgramShare(int k, int s, int r)
{
    const QVector<int> mix = slowLineMix(s < slowFillingSamples ? 12 : 87);
    const int wobble = (s + r) % 5 - 2;
    if (k == 0)
        return mix.at(0) + wobble;
    if (k == 4)
        return mix.at(4) - wobble;
    return mix.at(k);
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
    for (QStringList &stacks : options.stacksOfRank)
        for (QString &stack : stacks)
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
        options.metricValues.insert(mix.at(k).first,
                                    [k](int s, int r) { return slowProgramShare(k, s, r); });
    }
    options.lineMetricValue = [](int sample, int line) { return qint64(20 + (sample + line) % 7); };
    if (!mix.isEmpty()) {
        // One thread per rank: the main-thread view reads the same mix.
        options.mainThreadLineMetrics = true;
        // The threads found on a line execute one class in a sample, the
        // line's mix over the run, so that the classes add up to the line's
        // own time.
        options.lineMetricOfSelfHits = [mix](const QString &id, int sample, int line,
                                             quint64 self) {
            return qint64(id == mix.at(slowClassAt(sample, line)).first ? self : 0);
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
                                  QStringLiteral("PATH=/home/user/tavrel/bin:/usr/bin:/bin"),
                                  QStringLiteral("SLURM_JOB_ID=41265"),
                                  QStringLiteral("SLURM_NNODES=2"), QStringLiteral("USER=user")});
}

} // namespace ExampleExplore
