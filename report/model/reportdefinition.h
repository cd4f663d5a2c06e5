#pragma once

#include "report/model/pmetric.h"

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QVector>

#include <limits>

class QXmlStreamReader;

namespace gauge {

// What a summary report contains: its metrics, the summary section and the
// subsections, with the configuration that names them in the report data.
// A plain copyable value, read from a full report document and extended by
// partial reports (reportdefinitionreader.cpp), or built from metrics.
class ReportDefinition
{
public:
    // ":/yardstick/custom/validation.xsd": naming it switches the namespace
    // check on; the schema itself is not read.
    static const QString DefaultSchemaFilename;
    // What a document without "logo" or "logoLink" shows.
    static const QString DefaultLogo;
    static const QString DefaultLogoLink;
    // The namespace every report definition document declares.
    static const QString NamespaceUri;

    enum ReportInputType { Report = 0, PartialReport = 1 };
    enum XmlNecessityType { Required = 0, Optional = 1, OptionalNonEmpty = 2 };
    // Passed on to validate, which does not look at it.
    enum ValidationErrorMode { ValidationDefault = 0 };
    // Stored by number: only grow.
    enum UnitPrefixType { Si = 0, Iec = 1 };
    enum SampleValueType { SampleValueUnset = 0, SampleValueMin, SampleValueMax, SampleValueMean, SampleValueSum };
    enum AggregationType { AggregationUnset = 0, AggregationMin, AggregationMax, AggregationMean };

    // The JSON id prefixes and whether reserved id prefixes are refused.
    class Config
    {
    public:
        Config();
        static Config withoutPrefixesOrReservedIds();

        QString metricPrefix;
        QString summaryPrefix;
        QString subsectionPrefix;
        bool checkReservedIds = true;

        bool isReserved(const QString &id) const;
        QString metricJsonId(const QString &id) const;
        QString summaryJsonId(const QString &id) const;
        QString subsectionJsonId(const QString &id) const;
    };

    class MetricDef
    {
    public:
        QString id;
        QString displayName;
        QString tooltip;
        QString units;
        QColor colour;
        PMetricType::value_type type = PMetricType::Double;
        DefaultMetricVersion::Enum version = DefaultMetricVersion::None;
        QString breakdownSubsection;
        QString source;
        QString metricRef;
        SampleValueType sampleValue = SampleValueUnset;
        AggregationType aggregation = AggregationUnset;

        // Built-in metrics (a version) keep their bare ids.
        QString jsonId(const Config &config) const;
        // Takes the later definition's non-empty fields; false for another id.
        bool merge(const MetricDef &other);

        bool readXmlReportMetricElement(QXmlStreamReader &reader, const QUrl &url, QString *error,
                                        const QSet<QString> &knownMetricIds);
        bool readXmlSourceDetailsElement(QXmlStreamReader &reader, const QUrl &url, QString *error);
    };

    class SummaryEntryDef
    {
    public:
        QString id;
        QString reportMetric;
        QString chartLabel;
        QString description;
        QString requires;
        int order = 0;
        bool machineReadableOnly = false;
        QString extraReportMetric;

        QString metricJsonId(const Config &config) const { return config.metricJsonId(reportMetric); }
        QString adviceJsonValue(const Config &config) const { return adviceJsonValue(config, id); }
        static QString adviceJsonValue(const Config &config, const QString &entryId);

        bool readXml(QXmlStreamReader &reader, const QUrl &url, QString *error,
                     const QSet<QString> &knownMetricIds);
    };

    class SummaryDef
    {
    public:
        QString heading;
        QString footer;
        QList<SummaryEntryDef> entries;
    };

    class SubsectionEntryDef
    {
    public:
        QString reportMetric;
        QString displayName;
        QColor colour;
        QString requires;
        QString description;
        UnitPrefixType unitPrefix = Si;
        bool machineReadableOnly = false;
        QString extraReportMetric;
        QString group;
        int order = 0;
        double maxBarValue = std::numeric_limits<double>::quiet_NaN();
        bool isSpacer = false;

        bool hasMaxBarValue() const;
        bool readXml(QXmlStreamReader &reader, const QUrl &url, QString *error,
                     const QSet<QString> &knownMetricIds);
    };

    class SubsectionDef
    {
    public:
        QString id;
        QString heading;
        QColor colour;
        QString text;
        QString errorMetric;
        QList<SubsectionEntryDef> entries;
        QString requires;
        int order = 0;
        int maxAdviceStrings = 1;

        // The most advice strings a subsection may have: each becomes a
        // value of the report and a line of every output.
        static constexpr int MostAdviceStrings = 100;
        // How many advice strings the report holds for the subsection: its
        // maximum, within 0 and the bound the reader enforces.
        int adviceCount() const { return qBound(0, maxAdviceStrings, MostAdviceStrings); }

        // Takes the later definition's non-empty fields and appends its
        // entries; false for another id.
        bool merge(const SubsectionDef &other);
        QString adviceJsonValue(const Config &config, unsigned number) const
        {
            return adviceJsonValue(config, id, number);
        }
        static QString adviceJsonValue(const Config &config, const QString &subsectionId,
                                       unsigned number);

        bool readXml(QXmlStreamReader &reader, const QUrl &url, QString *error,
                     const QSet<QString> &knownMetricIds, const QSet<QString> &knownSubsectionIds,
                     const ReportDefinition &definition);
    };

    ReportDefinition() = default;

    Config config() const { return m_config; }
    void setConfig(const Config &config) { m_config = config; }
    QString reportName() const { return m_reportName; }
    QUrl sourceDocumentUrl() const { return m_sourceDocumentUrl; }
    QString reportLogo() const { return m_reportLogo; }
    void setReportLogo(const QString &logo) { m_reportLogo = logo; }
    QString reportLogoLink() const { return m_reportLogoLink; }
    void setReportLogoLink(const QString &link) { m_reportLogoLink = link; }

    QList<MetricDef> getMetricDefinitionList() const { return m_metricDefinitionList; }
    void setMetricDefinitionList(const QList<MetricDef> &list);
    MetricDef getMetric(const QString &id) const;
    QSet<QString> metricIds() const;
    // Entries sorted by order (stable).
    SummaryDef getSummaryDefinition() const;
    void setSummaryDefinition(const SummaryDef &summary);
    // Subsections and their entries sorted by order (stable).
    QList<SubsectionDef> getSubsectionList() const;
    void setSubsectionList(const QList<SubsectionDef> &list);
    // Entries in stored order.
    SubsectionDef getSubsection(const QString &id) const;
    // The stored metric id that equals the id or is a dotted prefix of it (or
    // it of that): report data nests dotted ids. Empty when none; with a
    // message string, ids with empty parts are refused through it.
    QString getClashingMetricId(const QString &id, QString *error) const;
    // One line per document read: "<indent><name> (<url>)\n".
    QString listDefinitionFiles(int indent) const;

    static ReportDefinition *createFromMetrics(const QList<MetricDef> &metrics, const QString &name,
                                               const QUrl &url);
    // Adds a generated partial report. It checks only that every value
    // still has a path of its own in the report data; when one would not,
    // the definition stays as it was and the reason goes into *error.
    bool appendSubsection(const QList<MetricDef> &metrics, const SubsectionDef &subsection,
                          const QString &name, QString *error = nullptr);

    static bool summaryEntryOrderingLessThan(const SummaryEntryDef &a, const SummaryEntryDef &b)
    {
        return a.order < b.order;
    }
    static bool subsectionOrderingLessThan(const SubsectionDef &a, const SubsectionDef &b)
    {
        return a.order < b.order;
    }
    static bool subsectionEntryOrderingLessThan(const SubsectionEntryDef &a,
                                                const SubsectionEntryDef &b)
    {
        return a.order < b.order;
    }
    void assertSanity() const;

    // Readers. A message left in *error after a successful read is a warning.
    static ReportDefinition *createFromFile(const QString &path, const QString &schemaFileName,
                                            QString *error, ValidationErrorMode mode,
                                            const Config &config);
    static ReportDefinition *createFromXml(const QByteArray &xml, const QUrl &url,
                                           const QString &schemaFileName, QString *error,
                                           ValidationErrorMode mode, const Config &config);
    // A partial report is taken whole or not at all: a refused one leaves
    // the definition as it was.
    bool appendPartialReportFromFile(const QString &path, const QString &schemaFileName,
                                     QString *error, ValidationErrorMode mode);
    bool appendPartialReportFromXml(const QByteArray &xml, const QUrl &url,
                                    const QString &schemaFileName, QString *error,
                                    ValidationErrorMode mode);
    // True when the text declares the namespace.
    static bool validate(const QByteArray &xml, const QUrl &url, const QString &schemaFileName,
                         QString *error, ValidationErrorMode mode);

    static void writeError(QString *error, const QXmlStreamReader &reader, const QUrl &url,
                           const QString &message);
    static void writeWarning(QString *error, const QXmlStreamReader &reader, const QUrl &url,
                             const QString &message);

    static bool readStringAttribute(const QString &name, XmlNecessityType necessity,
                                    QXmlStreamReader &reader, const QUrl &url, QString &out,
                                    QString *error);
    static bool readRequiresAttribute(const QString &name, XmlNecessityType necessity,
                                      QXmlStreamReader &reader, const QUrl &url, QString &out,
                                      QString *error, const QSet<QString> &knownMetricIds);
    static bool readColourAttribute(const QString &name, XmlNecessityType necessity,
                                    QXmlStreamReader &reader, const QUrl &url, QColor &out,
                                    QString *error);
    static bool readMetricTypeAttribute(const QString &name, XmlNecessityType necessity,
                                        QXmlStreamReader &reader, const QUrl &url,
                                        PMetricType::value_type &out, QString &text,
                                        QString *error);
    static bool readMetricVersionAttribute(const QString &name, XmlNecessityType necessity,
                                           QXmlStreamReader &reader, const QUrl &url,
                                           DefaultMetricVersion::Enum &out, QString *error);
    static bool readUnitPrefixAttribute(const QString &name, XmlNecessityType necessity,
                                        QXmlStreamReader &reader, const QUrl &url,
                                        UnitPrefixType &out, QString *error);
    static bool readSampleValueAttribute(const QString &name, XmlNecessityType necessity,
                                         QXmlStreamReader &reader, const QUrl &url,
                                         SampleValueType &out, QString *error);
    static bool readAggregationAttribute(const QString &name, XmlNecessityType necessity,
                                         QXmlStreamReader &reader, const QUrl &url,
                                         AggregationType &out, QString *error);
    static bool readIntAttribute(const QString &name, XmlNecessityType necessity,
                                 QXmlStreamReader &reader, const QUrl &url, int &out,
                                 QString *error);
    static bool readDoubleAttribute(const QString &name, XmlNecessityType necessity,
                                    QXmlStreamReader &reader, const QUrl &url, double &out,
                                    QString *error);
    static bool readBoolAttribute(const QString &name, bool defaultValue, QXmlStreamReader &reader,
                                  const QUrl &url, bool &out, QString *error);

private:
    bool readXml(QXmlStreamReader &reader, const QUrl &url, ReportInputType type, QString *error);
    bool readXmlReportMetricsElement(QXmlStreamReader &reader, const QUrl &url, QString *error);
    bool readXmlSummaryElement(QXmlStreamReader &reader, const QUrl &url, ReportInputType type,
                               QString *error);
    bool readXmlSubsectionsElement(QXmlStreamReader &reader, const QUrl &url, QString *error);
    // Refuses a definition whose values would not all fit the report data.
    bool checkValuePaths(const QXmlStreamReader &reader, const QUrl &url, QString *error) const;
    // readXml and then the parser's own verdict on what was read.
    bool readDocument(const QByteArray &xml, const QUrl &url, ReportInputType type, QString *error);

    Config m_config;
    QString m_reportName;
    QString m_reportLogo;
    QString m_reportLogoLink;
    QUrl m_sourceDocumentUrl;
    QList<MetricDef> m_metricDefinitionList;
    SummaryDef m_summaryDefinition;
    QList<SubsectionDef> m_subsectionList;
    QMap<QString, QUrl> m_partialReports;
    // Indexes of the metric list, so that lookups and the clash test do not
    // walk (and split) every stored id for each new one.
    QSet<QString> m_metricIdSet;
    QHash<QString, int> m_firstMetricWithId;
    // The dotted prefixes of every id up to IndexedParts parts, the whole id
    // included when it is no longer; ids of more parts are also listed
    // apart and compared as texts, so that an id of a million dots costs a
    // pass over it, not a million copies.
    QHash<QString, int> m_firstMetricWithPrefix;
    QVector<int> m_longMetricIds;
    int m_firstMetricWithEmptyPart = -1;
    void rebuildMetricIndex();
    void appendMetric(const MetricDef &metric);
    void indexMetric(int index);
};

} // namespace gauge
