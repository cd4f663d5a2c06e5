#pragma once

#include "common/utils/boundedstreamreader.h"
#include "profiler/metrics/metric.h"
#include "profiler/metrics/metricsource.h"

#include <QDataStream>
#include <QMap>
#include <QMetaType>
#include <QSet>
#include <QVariantMap>

class QXmlStreamReader;

// The profiler's catalogue of metric definitions, metric groups and metric
// sources. A catalogue read behind the portal carries its variant-map form
// unchanged, which is also its stream form, so that it reaches the front end
// intact; an empty map is an empty set. A catalogue loaded from metric
// definition files holds its metrics by id; of the files only the metrics'
// ids, texts and enabled settings are read so far, the rest is skipped.
class MetricDefinitions
{
public:
    MetricDefinitions() = default;

    // Decides which metrics a run keeps: true keeps the metric.
    class MetricFilter
    {
    public:
        virtual ~MetricFilter() = default;
        virtual bool operator()(const Metric &metric) const = 0;
    };
    class MetricFilterAcceptAll : public MetricFilter
    {
    public:
        bool operator()(const Metric &) const override { return true; }
    };
    // Keeps the metrics of coreMetrics() only (exact, case-sensitive ids).
    class MetricFilterCoreOnly : public MetricFilter
    {
    public:
        bool operator()(const Metric &metric) const override;
    };
    // The ids of the metrics every platform measures.
    static const QSet<QString> &coreMetrics();

    // Disables, in id order, every metric the filter rejects. Fails at the
    // first rejected metric that cannot be disabled (set to "always"), with
    // the reason in the error text; those disabled before it stay disabled.
    bool applyFilter(const MetricFilter &filter, QString &errorText);

    // Loads every "*.xml" file of the directory, in the order of their names
    // ignoring case; a file whose name was loaded before (from any
    // directory) is skipped, so the first directory loaded wins. A failing
    // file does not stop the others: the result is false and the error text
    // (when given) holds the message of the failure.
    bool loadMetricDefinitionsDirectory(const QString &directory, QString *error);
    bool loadXMLfile(const QString &path, QString *error);
    // Reads the root element the reader stands on, up to its end.
    bool readXml(QXmlStreamReader &reader, QString *error);

    // Every metric, ordered by id.
    QMap<QString, Metric> getAllMetrics() const { return m_metrics; }
    // Every metric source, ordered by id. Only a catalogue that crossed the
    // portal (its variant-map form) carries sources so far; an entry is
    // keyed by the catalogue's key, as the map holds it.
    QMap<QString, MetricSource> getSources() const
    {
        QMap<QString, MetricSource> sources;
        const QVariantMap map = m_map.value(QStringLiteral("sources")).toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            sources.insert(it.key(), MetricSource::fromQVariantMap(it.value().toMap()));
        return sources;
    }
    // Adds the metric with the next index; the index given, or -1 when the id
    // is already taken.
    qint64 addDefinition(const Metric &metric);

    static MetricDefinitions fromQVariantMap(const QVariantMap &map)
    {
        MetricDefinitions definitions;
        definitions.m_map = map;
        return definitions;
    }
    QVariantMap toQVariantMap() const { return m_map; }
    bool isEmpty() const { return m_map.isEmpty() && m_metrics.isEmpty(); }

    bool operator==(const MetricDefinitions &other) const
    {
        return m_map == other.m_map && m_metrics == other.m_metrics;
    }

private:
    bool readXMLMetric(QXmlStreamReader &reader, QString *error);
    bool readXMLMetricDisplay(QXmlStreamReader &reader, Metric &metric);

    QVariantMap m_map;
    QMap<QString, Metric> m_metrics;
    QSet<QString> m_loadedFiles;
    quint32 m_indexForNewMetric = 0;
};

// The variant map in Qt's stream form; reading replaces the whole catalogue.
inline QDataStream &operator<<(QDataStream &out, const MetricDefinitions &definitions)
{
    return out << definitions.toQVariantMap();
}

inline QDataStream &operator>>(QDataStream &in, MetricDefinitions &definitions)
{
    // A catalogue can come from a peer: its nesting is bounded.
    QVariantMap map;
    bounded::readVariantMap(in, map);
    definitions = MetricDefinitions::fromQVariantMap(map);
    return in;
}

Q_DECLARE_METATYPE(MetricDefinitions)
