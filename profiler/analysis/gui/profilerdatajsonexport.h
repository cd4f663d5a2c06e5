#pragma once

#include "profiler/analysis/lumdiffdata.h"
#include "profiler/session/lumviewmode.h"

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>
#include <QVector>

class JsonStreamWriter;
class ProfilerData;
class ProfilerDataSelection;
class SampleValue;
class ScalarMetric;

// Ids of whole-run metrics that only the JSON export reads.
inline const char *const METRIC_MEMORY_PER_NODE = "memory_per_node";
inline const char *const METRIC_NVIDIA_GPUS_COUNT = "nvidia_gpus_count";
inline const char *const METRIC_NVIDIA_TOTAL_MEMORY = "nvidia_total_memory";
inline const char *const METRIC_ROCM_GPUS_COUNT = "rocm.gpus_count";
inline const char *const METRIC_ROCM_TOTAL_MEMORY = "rocm.gpu_total_memory";

// The current profile of a selection as one JSON document: the run's facts,
// the start of every sample window, the per-sample statistics of every
// metric sampled over time, nine whole-run metrics and the share of each
// sample that every activity category took, for the main thread, all
// threads and OpenMP. Every array spans all samples, whatever range is
// selected. The selection and its current profile must outlive the calls.
class ProfilerDataJsonExport
{
public:
    explicit ProfilerDataJsonExport(const ProfilerDataSelection *selection);
    ~ProfilerDataJsonExport();

    ProfilerData *profilerData() const;

    // The document, indented as QJsonDocument::toJson writes it; written
    // as it is built, so a document of any size comes out whole.
    QByteArray toJson() const;
    QJsonObject exportJson() const;

    QJsonArray exportOffsets() const;
    QJsonObject exportAllMetrics() const;
    QJsonObject exportMetric(QString id) const;
    QHash<QString, QList<QVariant>> extractThreadActivity(LUMViewMode::Enum view,
                                                          LumDiffProfile profile) const;
    QJsonObject exportThreadActivity(const QHash<QString, QList<QVariant>> &activity) const;
    void exportInfoIfNotNull(const QString &key, const QString &value, QJsonObject &info) const;
    void exportGlobalMetric(const QString &id, QJsonObject &metrics) const;

private:
    // Values without a number type, counted by data type, so that each
    // type is reported once with its count rather than once per value.
    using Unsupported = QMap<int, qint64>;

    struct MetricColumns
    {
        QVector<double> mins;
        QVector<double> maxs;
        QVector<double> means;
        QVector<double> vars;
        QVector<double> sums;
    };

    QVector<double> offsets() const;
    QStringList exportedMetricIds() const;
    MetricColumns metricColumns(const QString &id, Unsupported &unsupported) const;
    QMap<QString, QVector<double>> activityShares(LUMViewMode::Enum view,
                                                  LumDiffProfile profile) const;
    // The views of "samples"."activity" this profile has, by key.
    QMap<QString, LUMViewMode::Enum> activityViews() const;
    QJsonObject info(Unsupported &unsupported) const;
    QJsonValue globalMetric(const QString &id, Unsupported &unsupported) const;
    static QJsonObject metricObject(const MetricColumns &columns);
    static double toDouble(const SampleValue &value, Unsupported &unsupported);
    static void reportUnsupported(const Unsupported &unsupported);

    const ProfilerDataSelection *mSelection;
};
