#pragma once

#include "profiler/metrics/metric.h"
#include "profiler/metrics/metricgroup.h"
#include "profiler/metrics/metricsource.h"
#include "profiler/metrics/targetprocessor.h"

#include <QByteArray>
#include <QDataStream>
#include <QMap>
#include <QMetaType>
#include <QSet>
#include <QStringList>
#include <QVariantMap>

#include <cstdint>
#include <vector>

class QXmlStreamReader;
class QXmlStreamWriter;

namespace metricstream {
class Reader;
class Writer;
}

namespace flatbuffers {
class FlatBufferBuilder;
}

// The tables the catalogue added for the sampler, by their builder offsets.
struct MetricDefinitionsFlatBufferOffsets
{
    qint32 lastMetricIndex = -1;
    std::vector<uint32_t> metricOffsets;
    std::vector<uint32_t> sourceOffsets;
};

// The profiler's catalogue of everything it can measure: metric
// definitions, the groups that present them, the sampler libraries that
// produce them, the contents of the metrics' configuration files and the
// architecture the definitions were loaded for. A plain value; every walk
// follows the ids' code-unit order.
//
// Its stream form is its variant map in Qt's stream form (toQVariantMap),
// so that it crosses the portal as the metatype "MetricDefinitions".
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

    // Registers the metatype "MetricDefinitions" with its stream operators
    // (once per process; later calls do nothing).
    static int registerMetaType();

    // Lookups.
    QMap<QString, Metric> getAllMetrics() const { return m_metrics; }
    QMap<QString, MetricGroup> getGroups() const { return m_groups; }
    QMap<QString, MetricSource> getSources() const { return m_sources; }
    QMap<QString, QByteArray> getConfigs() const { return m_configs; }
    // Valid until the catalogue changes; null for an unknown id.
    const Metric *getMetricById(const QString &id) const;
    MetricGroup *getGroupById(const QString &id);
    // The first metric in id order with that index; null when none has it.
    QString getMetricIdByIndex(quint32 index) const;
    QMap<QString, Metric> getMetricsOnTimeDomain() const;
    QMap<QString, Metric> getSingleValueMetrics() const;
    QString getTargetCpuId() const { return m_targetCpuId; }
    void setTargetCpuId(const QString &id) { m_targetCpuId = id; }
    void setArchitectureInfo(const QString &systemArch, TargetProcessor::Enum processorType);
    bool hasArchitectureInfo() const { return !m_systemArch.isEmpty(); }
    QString getSystemArch() const { return m_systemArch; }
    TargetProcessor::Enum getProcessorType() const { return m_processorType; }
    void setIgnoreFiles(const QStringList &files) { m_ignoreFiles = files; }
    bool areMetricsSuccessfullyEnabledDisabled() const { return m_flagsSet; }
    bool isEmpty() const { return m_metrics.isEmpty() && m_groups.isEmpty() && m_sources.isEmpty(); }

    // Changes. Adding a source or group fails (false) for a taken id.
    bool addSource(const MetricSource &source);
    bool addGroup(const MetricGroup &group);
    // Gives the metric the next index and stores it under its id; the index
    // given, negative when none is left.
    int addDefinition(const Metric &metric);
    // Walk the ids in order, stop with false and a message at the first one
    // that is unknown or refuses; empty ids are skipped.
    bool enableMetrics(const QStringList &ids, QString &errorText);
    bool disableMetrics(const QStringList &ids, QString &errorText);
    // Enables, then (when that worked) disables; remembers the result.
    bool setMetricsFlags(const QStringList &enable, const QStringList &disable,
                         QString &errorText);
    // Disables, in id order, every metric the filter rejects, then drops the
    // sources no enabled metric uses. Fails at the first rejected metric
    // that cannot be disabled; those before it stay disabled.
    bool applyFilter(const MetricFilter &filter, QString &errorText);
    // Drops every source that no enabled metric names.
    void removeUnusedSources();
    // Joins relative library and preload paths to the directory: the user's
    // only where the joined path exists, the suite's always.
    void makeUserSharedLibraryPathsAbsolute(const QString &directory);
    void makeZorvaneSharedLibraryPathsAbsolute(const QString &directory);
    static QString makePathAbsoluteIfExists(const QString &directory, const QString &path);
    static QString makePathAbsolute(const QString &directory, const QString &path);

    // The definition file format (root "metricdefinitions").
    bool readXml(QXmlStreamReader &reader, QString *error);
    // 0 refused, 1 version 1.0, 2 version 1.1 (also no version).
    int readXMLVersion(QXmlStreamReader &reader, QString *error);
    bool readXMLMetric(QXmlStreamReader &reader, QString *error);
    bool readXMLGroup(QXmlStreamReader &reader, QString *error);
    bool readXMLSource(QXmlStreamReader &reader, QString *error);
    static QString xmlStreamReaderFileName(const QXmlStreamReader &reader);
    void writeXML(QXmlStreamWriter &writer) const;

    // Loading definition files and the metrics' configuration files. A
    // failing file does not stop a directory; the result is then false.
    bool loadMetricDefinitionsDirectory(const QString &directory, QString *error);
    bool loadXMLfile(const QString &path, QString *error);
    bool metricsFileShouldBeExcluded(const QString &path) const;
    bool loadConfiguration(const Metric &metric, QString *error);
    // Written whole or not at all: false, with the old file left as it was,
    // when it cannot be written.
    bool writeXMLFile(const QString &path) const;

    // The sampler's tables of the collected metrics and their sources, and
    // one file per stored configuration beside the prefix; false when a
    // file could not be written.
    bool writeConfigForSamplerInFile(flatbuffers::FlatBufferBuilder &builder,
                                     MetricDefinitionsFlatBufferOffsets &offsets,
                                     const QString &prefix, bool includeOnePerNodeMetrics,
                                     QStringList &writtenFiles) const;
    // The file a configuration is written to: prefix, ".", the id with
    // every character but ASCII letters, digits, "." and "_" replaced by
    // "_", cut so that the file name stays within 255 characters, ".config".
    static QString samplerConfigFilePath(const QString &prefix, const QString &metricId);

    // Absent or mistyped keys read as empty.
    static MetricDefinitions fromQVariantMap(const QVariantMap &map);
    // The same of a map the caller gives up (it is left spent): the
    // metrics' maps that nothing else holds are freed while being read.
    static MetricDefinitions fromQVariantMap(QVariantMap &&map);
    QVariantMap toQVariantMap() const;

    bool operator==(const MetricDefinitions &other) const;
    bool operator!=(const MetricDefinitions &other) const { return !(*this == other); }

    // The stream form of toQVariantMap, written and read without the map;
    // false for a catalogue whose maps hold other types, or a stream that
    // holds anything else than written here.
    bool writeStream(metricstream::Writer &writer) const;
    static bool readStream(metricstream::Reader &reader, MetricDefinitions &definitions);

private:
    struct FileRead;
    struct SharedReads;

    bool keepGroup(const QString &id) const;
    bool readDocument(QXmlStreamReader &reader, const QString &path, QString *error);
    static void readAlone(FileRead &read, const QString &arch, TargetProcessor::Enum processor);
    // Moves in the metrics, groups and sources of a catalogue read from one
    // file alone; false, with nothing changed, when one of its ids is taken
    // or its metrics' indexes would not fit.
    bool takeIn(MetricDefinitions &part);

    QSet<QString> m_loadedFiles;
    QMap<QString, Metric> m_metrics;
    QMap<QString, MetricGroup> m_groups;
    QMap<QString, MetricSource> m_sources;
    QMap<QString, QByteArray> m_configs;
    quint32 m_indexForNewMetric = 0;
    bool m_flagsSet = false;
    QString m_systemArch;
    TargetProcessor::Enum m_processorType = TargetProcessor::Unknown;
    QString m_targetCpuId;
    QStringList m_ignoreFiles;
};

// The variant map in Qt's stream form; reading replaces the whole catalogue
// (an empty one when the stream breaks).
QDataStream &operator<<(QDataStream &out, const MetricDefinitions &definitions);
QDataStream &operator>>(QDataStream &in, MetricDefinitions &definitions);

Q_DECLARE_METATYPE(MetricDefinitions)
