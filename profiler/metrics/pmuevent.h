#pragma once

#include "common/utils/boundedstreamreader.h"

#include <QDataStream>
#include <QString>
#include <QVariantMap>

// One hardware event a CPU offers, as its PMU event table describes it: the
// table's JSON members, kept unchanged. Stream form: the members as a
// QVariantMap.
class PmuEvent
{
public:
    PmuEvent() = default;
    explicit PmuEvent(const QVariantMap &members)
        : m_members(members)
    {
    }

    QVariantMap members() const { return m_members; }
    // "Category", else the category the suite gave it ("Strix/Category").
    QString category() const
    {
        const auto it = m_members.constFind(QStringLiteral("Category"));
        if (it != m_members.constEnd())
            return it.value().toString();
        return m_members.value(QStringLiteral("Strix/Category")).toString();
    }

    bool operator==(const PmuEvent &other) const { return m_members == other.m_members; }

private:
    QVariantMap m_members;
};

inline QDataStream &operator<<(QDataStream &out, const PmuEvent &event)
{
    return out << event.members();
}

inline QDataStream &operator>>(QDataStream &in, PmuEvent &event)
{
    // A probe result can come from a peer: its nesting is bounded.
    QVariantMap members;
    bounded::readVariantMap(in, members);
    event = PmuEvent(members);
    return in;
}
