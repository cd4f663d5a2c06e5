/*
 * Exports the profile currently chosen in the selection as JSON, either as a QJsonObject tree
 * through exportJson or as text written straight to a byte array through toJson. Both draw on
 * offsets, metricColumns, activityShares and info, so a change to the values there reaches both,
 * while the key names of the samples are spelled out in each. Per-sample lists all have one entry
 * per profile sample, so the same index means the same sample everywhere. Values that cannot
 * become numbers are tallied by data type in an Unsupported passed down the calls and reported at
 * the end. The profile is fetched anew from the selection in each method, so the selection must
 * stay the same during an export.
 */
#include "profiler/analysis/gui/profilerdatajsonexport.h"

#include "profiler/analysis/gui/jsonstreamwriter.h"
#include "profiler/categories/applicationactivitycategoryphylum.h"
#include "profiler/glyphs/timeglyphdelegatehitsaccumulator.h"
#include "profiler/metrics/metricdefinitions.h"
#include "profiler/profile/profilerdata.h"
#include "profiler/responses/profilerplayresponse.h"
#include "profiler/samples/samplevalue.h"
#include "profiler/samples/scalarmetric.h"
#include "profiler/timelines/profilerdataselection.h"

#include <QDateTime>
#include <QJsonValue>

#include <limits>

namespace {

// The whole-run metrics of "info"."metrics".
QStringList globalMetricIds()
{
    return {QLatin1String(METRIC_MEMORY_PER_NODE),   QLatin1String(METRIC_NUM_CORES_PER_NODE),
            QLatin1String(METRIC_NVIDIA_GPUS_COUNT), QLatin1String(METRIC_NVIDIA_TOTAL_MEMORY),
            QLatin1String(METRIC_ROCM_GPUS_COUNT),   QLatin1String(METRIC_ROCM_TOTAL_MEMORY),
            QLatin1String(METRIC_CHARS_WRITTEN),     QLatin1String(METRIC_CHARS_READ),
            QLatin1String(METRIC_NUM_OMP_THREADS)};
}

// Non-finite numbers are passed on as they are; Qt writes them as null when the array is turned
// into JSON text.
QJsonArray toArray(const QVector<double> &values)
{
    QJsonArray result;
    for (double value : values)
        result.append(value);
    return result;
}

} // namespace

// The selection must not be null and has to stay valid for as long as exports are made, since the
// methods use it without a test.
ProfilerDataJsonExport::ProfilerDataJsonExport(const ProfilerDataSelection *selection)
    : mSelection(selection)
{
}

ProfilerDataJsonExport::~ProfilerDataJsonExport() = default;

ProfilerData *ProfilerDataJsonExport::profilerData() const
{
    return mSelection->currentProfilerData();
}

// Converts one value and never fails: a type outside the numeric range is counted and becomes NaN,
// which keeps the columns at full length.
double ProfilerDataJsonExport::toDouble(const SampleValue &value, Unsupported &unsupported)
{
    const int type = value.getDataType();
    // Relies on the order of the SampleValue type constants: whatever lies from UInt64 to Double
    // is taken as a number, so a new constant placed between them would be converted too.
    if (type >= SampleValue::UInt64 && type <= SampleValue::Double)
        return value.to_double();
    // The first value of a type creates its entry at 0 before it is counted.
    ++unsupported[type];
    return std::numeric_limits<double>::quiet_NaN();
}

void ProfilerDataJsonExport::reportUnsupported(const Unsupported &unsupported)
{
    // One message per data type, not per value: 300 values of the same type give a single line
    // with the count 300. An empty tally reports nothing.
    for (auto it = unsupported.constBegin(); it != unsupported.constEnd(); ++it) {
        SampleValue::error(QStringLiteral("unsupported datatype: %1 values of data type %2")
                               .arg(it.value())
                               .arg(it.key())
                               .toUtf8()
                               .constData());
    }
}

// ---- Samples ----

QVector<double> ProfilerDataJsonExport::offsets() const
{
    const ProfilerData *profile = profilerData();
    const int count = profile->numSamples();
    QVector<double> result;
    result.reserve(count);
    for (int i = 0; i < count; ++i)
        result.append(double(profile->timeAt(i)) / 1000.0);
    return result;
}

QJsonArray ProfilerDataJsonExport::exportOffsets() const
{
    return toArray(offsets());
}

// Lists the time-domain metrics for which the profile has no error. The ids come in the sorted
// order of the map, which toJson needs, as it writes them in the order received.
QStringList ProfilerDataJsonExport::exportedMetricIds() const
{
    const ProfilerData *profile = profilerData();
    const MetricDefinitions definitions = profile->getMetricDefinitions();
    QStringList result;
    const QMap<QString, Metric> onTime = definitions.getMetricsOnTimeDomain();
    for (auto it = onTime.constBegin(); it != onTime.constEnd(); ++it) {
        if (profile->getFirstMetricError(it.key()).isNull())
            result << it.key();
    }
    return result;
}

ProfilerDataJsonExport::MetricColumns
ProfilerDataJsonExport::metricColumns(const QString &id, Unsupported &unsupported) const
{
    // Collects the five statistics in one pass over the samples. Each sample appends exactly one
    // value to each column, also when the metric is missing or its type unsupported, so the
    // columns stay aligned. A sample of an unsupported type can add up to five to the tally.
    const ProfilerData *profile = profilerData();
    const int count = profile->numSamples();
    MetricColumns columns;
    for (QVector<double> *column :
         {&columns.mins, &columns.maxs, &columns.means, &columns.vars, &columns.sums})
        column->reserve(count);
    // A sample without the metric reads as an empty one; the export never
    // adds the entry to the profile.
    static const ScalarMetric absent;
    for (int i = 0; i < count; ++i) {
        const ScalarMetric *found = profile->findMetricAt(id, i);
        const ScalarMetric &metric = found ? *found : absent;
        columns.mins.append(toDouble(metric.min(), unsupported));
        columns.maxs.append(toDouble(metric.max(), unsupported));
        columns.means.append(toDouble(metric.mean(), unsupported));
        columns.vars.append(toDouble(metric.variance(), unsupported));
        columns.sums.append(toDouble(metric.sum(), unsupported));
    }
    return columns;
}

// The order of the inserts does not matter, as QJsonObject sorts its keys. The five names must
// match those that toJson writes by hand.
QJsonObject ProfilerDataJsonExport::metricObject(const MetricColumns &columns)
{
    QJsonObject result;
    result.insert(QStringLiteral("mins"), toArray(columns.mins));
    result.insert(QStringLiteral("maxs"), toArray(columns.maxs));
    result.insert(QStringLiteral("means"), toArray(columns.means));
    result.insert(QStringLiteral("vars"), toArray(columns.vars));
    result.insert(QStringLiteral("sums"), toArray(columns.sums));
    return result;
}

// Takes the id as given, without asking exportedMetricIds. An id found in no sample still yields
// five full-length arrays, filled from the empty metric.
QJsonObject ProfilerDataJsonExport::exportMetric(QString id) const
{
    Unsupported unsupported;
    const QJsonObject result = metricObject(metricColumns(id, unsupported));
    reportUnsupported(unsupported);
    return result;
}

QJsonObject ProfilerDataJsonExport::exportAllMetrics() const
{
    // A single tally for all metrics, so a data type that occurs in several of them is reported
    // once with the combined count.
    Unsupported unsupported;
    QJsonObject result;
    for (const QString &id : exportedMetricIds())
        result.insert(id, metricObject(metricColumns(id, unsupported)));
    reportUnsupported(unsupported);
    return result;
}

// ---- Activity ----

QMap<QString, QVector<double>> ProfilerDataJsonExport::activityShares(LUMViewMode::Enum view,
                                                                      LumDiffProfile profile) const
{
    // Computes, for each category, the share of the possible hits in each sample. The lists run
    // parallel to the categories while they are filled and are keyed by label only at the end.
    const CpuTimeGlyphData glyph = mSelection->getTimeGlyphData(view, profile);
    const ApplicationActivityCategoryPhylum &phylum = ApplicationActivityCategoryPhylum::instance();
    QVector<CategoryRef> categories = phylum.toolTipOrder();
    // The removed categories have no key at all in the main thread view, instead of a list of
    // zeros.
    if (view == LUMViewMode::MainThreadOnly) {
        // Categories that never run on the main thread.
        for (const CategoryRef &never : {phylum.PTHREAD_COMPUTE, phylum.MPI_WORKER,
                                         phylum.MPI_MONITOR, phylum.OMP_MONITOR})
            categories.removeAll(never);
    }
    const int count = profilerData()->numSamples();
    QVector<QVector<double>> lists(categories.size());
    for (QVector<double> &list : lists)
        list.reserve(count);

    // One walk over the glyph's records for all samples: each sample gets a
    // fresh accumulator, as a lone populate would give it.
    const float capacity = glyph.numSamples() <= 0
        ? 0.0f
        : 1.0f / float(glyph.numSamples()) * float(glyph.maximumPotentialHits);
    const auto columns = glyph.columns();
    // Both cursors live outside the loop so that the position reached carries over to the next
    // sample. Only one of them is used, depending on the form in which the glyph holds its data.
    TimeGlyphColumns::Cursor columnCursor;
    TimeGlyphDelegateHitsAccumulator::RunCursor runCursor;
    // The glyph may have fewer samples than the profile. With 1000 in the profile and 800 in the
    // glyph, the last 200 are not read from it, yet still get an entry in each list.
    const int covered = qMin(count, glyph.numSamples());
    for (int i = 0; i < count; ++i) {
        TimeGlyphDelegateHitsAccumulator accumulator;
        if (i < covered) {
            // The column form is preferred when the glyph has it. The range i to i covers a single
            // sample in both calls.
            if (columns)
                accumulator.populateRange(*columns, columnCursor, i, i);
            else
                accumulator.populateRange(glyph.samples, runCursor, i, i);
        }
        // The capacity is the potential of one sample: 64000 potential hits over 1000 samples give
        // 64, so 16 hits make a share of 0.25. Past the end of the glyph it is 0, and the division
        // then gives no finite number.
        const float potential = i < covered ? capacity : 0.0f;
        for (int c = 0; c < categories.size(); ++c) {
            const float share = accumulator.allAccumulatedHitsFromCategory(categories.at(c))
                / potential;
            lists[c].append(double(share));
        }
    }
    QMap<QString, QVector<double>> result;
    for (int c = 0; c < categories.size(); ++c)
        result.insert(categories.at(c).jsonTextLabel(), lists.at(c));
    return result;
}

QHash<QString, QList<QVariant>>
ProfilerDataJsonExport::extractThreadActivity(LUMViewMode::Enum view, LumDiffProfile profile) const
{
    // Boxes the shares of one view into variants, the form that exportThreadActivity takes. toJson
    // skips this detour and writes the lists of activityShares directly.
    QHash<QString, QList<QVariant>> result;
    const QMap<QString, QVector<double>> shares = activityShares(view, profile);
    for (auto it = shares.constBegin(); it != shares.constEnd(); ++it) {
        QList<QVariant> &list = result[it.key()];
        list.reserve(it->size());
        for (double share : it.value())
            list.append(share);
    }
    return result;
}

// The hash has no fixed order, but QJsonObject sorts its keys, so the result does not depend on
// it.
QJsonObject
ProfilerDataJsonExport::exportThreadActivity(const QHash<QString, QList<QVariant>> &activity) const
{
    QJsonObject result;
    for (auto it = activity.constBegin(); it != activity.constEnd(); ++it) {
        QJsonArray array;
        for (const QVariant &share : it.value())
            array.append(share.toDouble());
        result.insert(it.key(), array);
    }
    return result;
}

// Maps each JSON key to the view it is computed from. The main thread view is there for every
// profile; a single-threaded one without OpenMP gets no other. Sorted, the keys run main_thread,
// openmp, pthreads.
QMap<QString, LUMViewMode::Enum> ProfilerDataJsonExport::activityViews() const
{
    QMap<QString, LUMViewMode::Enum> result;
    if (profilerData()->hasMultipleThreads())
        result.insert(QStringLiteral("pthreads"), LUMViewMode::Threads);
    if (mSelection->hasOmpInAnySample())
        result.insert(QStringLiteral("openmp"), LUMViewMode::OpenMP);
    result.insert(QStringLiteral("main_thread"), LUMViewMode::MainThreadOnly);
    return result;
}

// ---- Info ----

void ProfilerDataJsonExport::exportInfoIfNotNull(const QString &key, const QString &value,
                                                 QJsonObject &info) const
{
    // The key is written in either case; an empty value turns into an explicit null, so readers
    // can count on the key being there.
    info.insert(key, value.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(value));
}

QJsonValue ProfilerDataJsonExport::globalMetric(const QString &id, Unsupported &unsupported) const
{
    const ProfilerData *profile = profilerData();
    // Asked before metric() is called, so a metric that the profile lacks becomes null and not an
    // object of empty statistics.
    if (!profile->hasMetric(id))
        return QJsonValue(QJsonValue::Null);
    const ScalarMetric &metric = profile->metric(id);
    QJsonObject result;
    result.insert(QStringLiteral("max"), toDouble(metric.max(), unsupported));
    result.insert(QStringLiteral("mean"), toDouble(metric.mean(), unsupported));
    result.insert(QStringLiteral("min"), toDouble(metric.min(), unsupported));
    result.insert(QStringLiteral("sum"), toDouble(metric.sum(), unsupported));
    result.insert(QStringLiteral("var"), toDouble(metric.variance(), unsupported));
    return result;
}

// Reports with a tally of its own at each call. info goes through globalMetric instead, to keep
// its counts in the tally of the whole export.
void ProfilerDataJsonExport::exportGlobalMetric(const QString &id, QJsonObject &metrics) const
{
    Unsupported unsupported;
    metrics.insert(id, globalMetric(id, unsupported));
    reportUnsupported(unsupported);
}

// Missing data is shown in three ways that readers must tell apart: the command line, the machine
// and absent metrics become null, an invalid start time becomes an empty string, and empty notes
// leave out their key.
QJsonObject ProfilerDataJsonExport::info(Unsupported &unsupported) const
{
    const ProfilerData *profile = profilerData();
    QJsonObject result;
    exportInfoIfNotNull(QStringLiteral("command_line"), profile->getCommandLine(), result);
    exportInfoIfNotNull(QStringLiteral("machine"), profile->getHostname(), result);
    result.insert(QStringLiteral("number_of_nodes"), profile->numNodes());
    result.insert(QStringLiteral("number_of_processes"), profile->numTargetProcs());
    result.insert(QStringLiteral("profiled_ranks"), profile->getProfiledRanks());
    const QDateTime start = profile->jobStartTime();
    result.insert(QStringLiteral("start_time"),
                  start.isValid() ? start.toString(Qt::ISODate) : QString());
    result.insert(QStringLiteral("runtime"), double(profile->getSampledRuntimeMs()));
    result.insert(QStringLiteral("create_version"), profile->getCreateVersion());
    if (!profile->getNotes().isEmpty())
        result.insert(QStringLiteral("notes"), profile->getNotes());
    QJsonObject metrics;
    for (const QString &id : globalMetricIds())
        metrics.insert(id, globalMetric(id, unsupported));
    result.insert(QStringLiteral("metrics"), metrics);
    return result;
}

// ---- The document ----

QJsonObject ProfilerDataJsonExport::exportJson() const
{
    Unsupported unsupported;
    QJsonObject samples;
    samples.insert(QStringLiteral("count"), profilerData()->numSamples());
    samples.insert(QStringLiteral("window_start_offsets"), exportOffsets());
    QJsonObject metrics;
    for (const QString &id : exportedMetricIds())
        metrics.insert(id, metricObject(metricColumns(id, unsupported)));
    samples.insert(QStringLiteral("metrics"), metrics);
    QJsonObject activity;
    const QMap<QString, LUMViewMode::Enum> views = activityViews();
    // Only the current profile of a comparison is exported, as in toJson.
    for (auto it = views.constBegin(); it != views.constEnd(); ++it) {
        activity.insert(it.key(),
                        exportThreadActivity(extractThreadActivity(it.value(),
                                                                   LumDiffProfile::Current)));
    }
    samples.insert(QStringLiteral("activity"), activity);

    QJsonObject result;
    result.insert(QStringLiteral("samples"), samples);
    result.insert(QStringLiteral("info"), info(unsupported));
    reportUnsupported(unsupported);
    return result;
}

QByteArray ProfilerDataJsonExport::toJson() const
{
    // The same members as exportJson, written key by key in Qt's order.
    Unsupported unsupported;
    QByteArray out;
    // The writer fills out through the pointer, so out has to outlive it and is returned only
    // after finish().
    JsonStreamWriter writer(&out);
    writer.beginObject();
    // QJsonObject sorts its keys, so info precedes samples here, and inside samples the order is
    // activity, count, metrics, window_start_offsets. A new key has to go to its sorted place to
    // keep both exports alike.
    writer.key(QStringLiteral("info"));
    // This part is small, so it is built as a tree by the shared method and written in one go.
    writer.writeObject(info(unsupported));

    writer.key(QStringLiteral("samples"));
    writer.beginObject();
    writer.key(QStringLiteral("activity"));
    writer.beginObject();
    const QMap<QString, LUMViewMode::Enum> views = activityViews();
    for (auto it = views.constBegin(); it != views.constEnd(); ++it) {
        writer.key(it.key());
        writer.beginObject();
        // The shares of one view are released before the next view is computed.
        const QMap<QString, QVector<double>> shares
            = activityShares(it.value(), LumDiffProfile::Current);
        for (auto share = shares.constBegin(); share != shares.constEnd(); ++share) {
            writer.key(share.key());
            writer.writeDoubles(share.value());
        }
        writer.endObject();
    }
    writer.endObject();
    writer.key(QStringLiteral("count"));
    writer.writeInteger(profilerData()->numSamples());
    writer.key(QStringLiteral("metrics"));
    writer.beginObject();
    for (const QString &id : exportedMetricIds()) {
        // The columns of only one metric are held at a time, whereas exportJson keeps all of them
        // in its tree.
        const MetricColumns columns = metricColumns(id, unsupported);
        writer.key(id);
        writer.beginObject();
        // Written by hand in sorted order: maxs, means, mins, sums, vars.
        writer.key(QStringLiteral("maxs"));
        writer.writeDoubles(columns.maxs);
        writer.key(QStringLiteral("means"));
        writer.writeDoubles(columns.means);
        writer.key(QStringLiteral("mins"));
        writer.writeDoubles(columns.mins);
        writer.key(QStringLiteral("sums"));
        writer.writeDoubles(columns.sums);
        writer.key(QStringLiteral("vars"));
        writer.writeDoubles(columns.vars);
        writer.endObject();
    }
    writer.endObject();
    writer.key(QStringLiteral("window_start_offsets"));
    writer.writeDoubles(offsets());
    writer.endObject();

    writer.endObject();
    writer.finish();
    // info and all metrics have been written by now, so each unsupported type is reported once for
    // the document.
    reportUnsupported(unsupported);
    return out;
}
