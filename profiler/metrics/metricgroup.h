#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

class QXmlStreamReader;
class QXmlStreamWriter;

// A named group of metrics as the views present them.
//
//   metricGroup := <metricGroup id=...> (displayName | description
//                  | <metric ref=.../>)* </metricGroup>
class MetricGroup
{
public:
    explicit MetricGroup(const QString &id = QString(), const QString &displayName = QString(),
                         const QString &description = QString());

    QString getId() const { return m_id; }
    QString getDisplayName() const { return m_displayName; }
    void setDisplayName(const QString &name) { m_displayName = name; }
    QString getDescription() const { return m_description; }
    void setDescription(const QString &description) { m_description = description; }
    QStringList getMetricIds() const { return m_metricIds; }
    // Appends, also an id the group holds already.
    void addMetricId(const QString &id) { m_metricIds.append(id); }

    // Reads the element's children into this group (display texts replace,
    // metric refs append), up to its end.
    bool readValuesFromXml(QXmlStreamReader &reader, QString *error);
    void writeMetricGroupXML(QXmlStreamWriter &writer) const;

    static MetricGroup fromQVariantMap(const QVariantMap &map);
    QVariantMap toQVariantMap() const;

    bool operator==(const MetricGroup &other) const
    {
        return m_id == other.m_id && m_displayName == other.m_displayName
            && m_description == other.m_description && m_metricIds == other.m_metricIds;
    }
    bool operator!=(const MetricGroup &other) const { return !(*this == other); }

private:
    QString m_id;
    QString m_displayName;
    QString m_description;
    QStringList m_metricIds;
};
