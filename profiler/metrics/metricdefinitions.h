#pragma once

#include "common/utils/boundedstreamreader.h"

#include <QDataStream>
#include <QMetaType>
#include <QVariantMap>

// The profiler's catalogue of metric definitions, metric groups and metric
// sources. For now it carries its variant-map form unchanged, which is also
// its stream form, so that a catalogue read behind the portal reaches the
// front end intact; an empty map is an empty set.
class MetricDefinitions
{
public:
    MetricDefinitions() = default;

    static MetricDefinitions fromQVariantMap(const QVariantMap &map)
    {
        MetricDefinitions definitions;
        definitions.m_map = map;
        return definitions;
    }
    QVariantMap toQVariantMap() const { return m_map; }
    bool isEmpty() const { return m_map.isEmpty(); }

    bool operator==(const MetricDefinitions &other) const { return m_map == other.m_map; }

private:
    QVariantMap m_map;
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
