#pragma once

#include "profiler/metrics/metricdefinitiondata.h"

#include <QMap>
#include <QString>
#include <QVariantMap>

class QXmlStreamReader;
class QXmlStreamWriter;

namespace metricstream {
class Reader;
class Writer;
}

// The kind of a metric domain: a series of values over the run, or one value.
struct ValidDomainData
{
    qint32 kind = 0; // 0 time series, 1 single value
};

// One measurable quantity of the metric catalogue: where its values come
// from (a source and its functions), how they are typed, how the views show
// them, and whether it is collected in the next run.
class Metric
{
public:
    // The four enabled settings, for catalogues built in code; the setting
    // itself is held as its file text (getEnabledFlag).
    enum EnabledSetting { EnabledAlways, EnabledDefaultYes, EnabledDefaultNo, EnabledNever };

    explicit Metric(const QString &id = QString(), quint32 index = 0);
    virtual ~Metric() = default;
    Metric(const Metric &) = default;
    Metric &operator=(const Metric &) = default;
    Metric(Metric &&) = default;
    Metric &operator=(Metric &&) = default;

    quint32 getIndex() const { return m_index; }
    void setIndex(quint32 index) { m_index = index; }
    quint32 getSignificantFigures() const { return m_significantFigures; }
    void setSignificantFigures(quint32 figures) { m_significantFigures = figures; }
    quint32 getDecimalPlaces() const { return m_decimalPlaces; }
    void setDecimalPlaces(quint32 places) { m_decimalPlaces = places; }
    bool getDivideBySampleTime() const { return m_divideBySampleTime; }
    void setDivideBySampleTime(bool divide) { m_divideBySampleTime = divide; }
    double getDisplayFactor() const { return m_displayFactor; }
    void setDisplayFactor(double factor) { m_displayFactor = factor; }
    QString getId() const { return m_id; }
    QString getType() const { return m_displayType; }
    void setDisplayType(const QString &type) { m_displayType = type; }
    QString getUnits() const { return m_units; }
    void setUnits(const QString &units) { m_units = units; }
    QString getDisplayName() const { return m_displayName; }
    void setDisplayName(const QString &name) { m_displayName = name; }
    QString getDisplayUnits() const { return m_displayUnits; }
    void setDisplayUnits(const QString &units) { m_displayUnits = units; }
    QString getDataType() const { return m_dataType; }
    void setDataType(const QString &type) { m_dataType = type; }
    QString getDescription() const { return m_description; }
    void setDescription(const QString &description) { m_description = description; }
    QString getSourceId() const { return m_sourceId; }
    void setSourceId(const QString &id) { m_sourceId = id; }
    QString getFunctionName() const { return m_functionName; }
    void setFunctionName(const QString &name) { m_functionName = name; }
    QString getInitFunctionName() const { return m_initFunctionName; }
    void setInitFunctionName(const QString &name) { m_initFunctionName = name; }
    // The sampler's backfill mode is 0 for a backfilled metric, 1 otherwise.
    bool getBackfill() const { return m_backfillMode == 0; }
    void setBackfill(bool backfill) { m_backfillMode = backfill ? 0 : 1; }
    QString getGraphColour() const { return m_graphColour; }
    void setGraphColour(const QString &colour) { m_graphColour = colour; }
    QString getDomain() const { return m_domain; }
    QString getInstructionsWidgetColour() const { return m_instructionsWidgetColour; }
    void setInstructionsWidgetColour(const QString &colour) { m_instructionsWidgetColour = colour; }
    QString getCustomData() const { return m_customData; }
    void setCustomData(const QString &data) { m_customData = data; }
    QString getIntegralMetric() const { return m_integralMetric; }
    void setIntegralMetric(const QString &id) { m_integralMetric = id; }
    QString getConfigurationFilenameDefaultValue() const { return m_configFileDefault; }
    void setConfigurationFilenameDefaultValue(const QString &path) { m_configFileDefault = path; }
    QString getConfigurationFilenameEnvironmentVariable() const { return m_configFileVariable; }
    void setConfigurationFilenameEnvironmentVariable(const QString &name)
    {
        m_configFileVariable = name;
    }
    bool getAutoDisplayFactor() const { return m_autoDisplayFactor; }
    void setAutoDisplayFactor(bool automatic) { m_autoDisplayFactor = automatic; }
    bool isSparse() const { return m_sparse; }
    void setSparse(bool sparse) { m_sparse = sparse; }
    bool getBytesInSI() const { return m_bytesInSI; }
    void setBytesInSI(bool si) { m_bytesInSI = si; }
    bool getNormalizePercentagesToCoresPerProcess() const { return m_normalizePercentages; }
    void setNormalizePercentagesToCoresPerProcess(bool normalize)
    {
        m_normalizePercentages = normalize;
    }
    bool getClampPercentages() const { return m_clampPercentages; }
    void setClampPercentages(bool clamp) { m_clampPercentages = clamp; }
    bool isOnePerNode() const { return m_onePerNode; }
    void setOnePerNode(bool onePerNode) { m_onePerNode = onePerNode; }
    bool isAccumulate() const { return m_accumulate; }
    void setAccumulate(bool accumulate) { m_accumulate = accumulate; }
    MetricDefinitionData data() const { return m_data; }
    void setMetricDefinitionData(const MetricDefinitionData &data) { m_data = data; }

    bool isEnabled() const { return m_enabled; }
    // A "never" metric refuses enabling and an "always" one disabling; the
    // caller reads isEnabled() afterwards.
    void setEnabled(bool enabled);
    // The enabled setting's text: "always", "default_yes", "default_no" or
    // "never" (a file may leave a refused text here).
    QString getEnabledFlag() const { return m_enabledSetting; }
    bool isAlwaysEnabled() const;
    bool isDefaultEnabled() const;
    bool isDefaultDisabled() const;
    bool isNeverEnabled() const;
    // Sets the setting with the flag it starts with, as a definition file
    // does: "always" and "default_yes" enabled, the other two disabled.
    void setEnabledSetting(EnabledSetting setting);

    // The configuration file as this process's environment names it: the
    // default value when no variable is named, else the variable's value
    // (empty when it is unset, without falling back to the default).
    QString getConfigurationFilenameUsingLocalEnvironment() const;

    // 1 for "true", 0 for "false", 2 for anything else (with the message
    // in error when given).
    static int stringToBoolean(const QString &value, const QString &name, QString *error);
    static QMap<QString, ValidDomainData> buildValidDomainData();
    bool isValidDomain(const QString &domain, const QMap<QString, ValidDomainData> &table) const;
    // The domain's kind, 1 for a name not in the table; only 0 permits
    // backfilling.
    qint32 isValidBackfillDomain(const QString &domain,
                                 const QMap<QString, ValidDomainData> &table) const;

    // The children of the "metric" element the reader stands on (its id
    // taken by the caller), up to its end.
    bool readValuesFromXml(QXmlStreamReader &reader, QString *error);
    bool readXMLMetricDisplayElements(QXmlStreamReader &reader, QString *error);
    void writeMetricXML(QXmlStreamWriter &writer) const;

    // Absent keys read as 0, false or empty, not as the defaults above.
    static Metric fromQVariantMap(const QVariantMap &map);
    // The same into metric, every field of which is set.
    static void readQVariantMap(const QVariantMap &map, Metric &metric);
    QVariantMap toQVariantMap() const;
    // That map's stream form, written and read without the map; reading
    // fails (false) for a map of any other shape than written here.
    void writeMapStream(metricstream::Writer &writer) const;
    // Asks for the texts the metric holds to be fetched into the cache, so
    // that they have come when a writer walking many metrics reaches it.
    void fetchTexts() const;
    // Sets every field of metric; on failure it is left part read.
    static bool readMapStream(metricstream::Reader &reader, Metric &metric);

    bool operator==(const Metric &other) const;
    bool operator!=(const Metric &other) const { return !(*this == other); }

private:
    struct MapValues;

    bool readMetricChild(QXmlStreamReader &reader, QString *error);
    bool readSourceAttributes(QXmlStreamReader &reader, QString *error);
    bool readConfigFile(QXmlStreamReader &reader, QString *error);

    quint32 m_index = 0;
    quint32 m_significantFigures = 3;
    quint32 m_decimalPlaces = 2;
    bool m_divideBySampleTime = false;
    double m_displayFactor = 1.0;
    QString m_id;
    QString m_displayType;
    QString m_units;
    QString m_displayName;
    QString m_displayUnits;
    QString m_dataType;
    QString m_description;
    QString m_sourceId;
    QString m_functionName;
    QString m_initFunctionName;
    qint32 m_backfillMode = 1;
    QString m_graphColour;
    QString m_domain;
    QString m_instructionsWidgetColour;
    QString m_customData;
    QString m_integralMetric;
    QString m_configFileDefault;
    QString m_configFileVariable;
    bool m_autoDisplayFactor = false;
    bool m_sparse = false;
    bool m_bytesInSI = true;
    bool m_normalizePercentages = false;
    bool m_clampPercentages = true;
    bool m_onePerNode = false;
    bool m_accumulate = false;
    bool m_enabled = true;
    QString m_enabledSetting;
    MetricDefinitionData m_data;
};
