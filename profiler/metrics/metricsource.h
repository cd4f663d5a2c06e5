#pragma once

#include "profiler/metrics/metricdefinitiondata.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

class QXmlStreamReader;
class QXmlStreamWriter;

// A sampler library of the metric catalogue that produces metric values:
// the library, the libraries to preload into the program for it, its
// start and stop functions and the data item it receives.
//
//   source := <source id=...> (sharedLibrary | preload*
//             | <functions> start stop </functions> | data)* </source>
class MetricSource
{
public:
    explicit MetricSource(const QString &id = QString(), const QString &sharedLibrary = QString());
    virtual ~MetricSource() = default;
    MetricSource(const MetricSource &) = default;
    MetricSource &operator=(const MetricSource &) = default;

    QString getId() const { return m_id; }
    QString getSharedLibrary() const { return m_sharedLibrary; }
    void setSharedLibrary(const QString &library) { m_sharedLibrary = library; }
    QStringList getPreloads() const { return m_preloads; }
    void setPreloads(const QStringList &preloads) { m_preloads = preloads; }
    QString getStartProfilingFunctionName() const { return m_startFunction; }
    void setStartProfilingFunctionName(const QString &name) { m_startFunction = name; }
    QString getStopProfilingFunctionName() const { return m_stopFunction; }
    void setStopProfilingFunctionName(const QString &name) { m_stopFunction = name; }
    MetricDefinitionData data() const { return m_data; }
    void setMetricDefinitionData(const MetricDefinitionData &data) { m_data = data; }

    bool readValuesFromXml(QXmlStreamReader &reader, QString *error);
    void writeMetricSourceXML(QXmlStreamWriter &writer) const;

    // A key that is absent or of another kind reads as empty.
    static MetricSource fromQVariantMap(const QVariantMap &map);
    QVariantMap toQVariantMap() const;

    bool operator==(const MetricSource &other) const
    {
        return m_id == other.m_id && m_sharedLibrary == other.m_sharedLibrary
            && m_preloads == other.m_preloads && m_startFunction == other.m_startFunction
            && m_stopFunction == other.m_stopFunction && m_data == other.m_data;
    }
    bool operator!=(const MetricSource &other) const { return !(*this == other); }

private:
    QString m_id;
    QString m_sharedLibrary;
    QStringList m_preloads;
    QString m_startFunction;
    QString m_stopFunction;
    MetricDefinitionData m_data;
};
