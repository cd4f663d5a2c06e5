#pragma once

#include "common/utils/boundedstreamreader.h"
#include "profiler/metrics/pmuevent.h"

#include <QDataStream>
#include <QString>
#include <QVector>

// One probed host: the probe file, the host's name, its CPU id and the
// hardware events it offers. Stream form: the three strings, the number of
// events (unsigned 32-bit), then each event.
class PerfProbe
{
public:
    PerfProbe() = default;
    PerfProbe(const QString &path, const QString &hostName, const QString &cpuId,
              const QVector<PmuEvent> &events)
        : m_path(path)
        , m_hostName(hostName)
        , m_cpuId(cpuId)
        , m_events(events)
    {
    }

    QString path() const { return m_path; }
    QString hostName() const { return m_hostName; }
    QString cpuId() const { return m_cpuId; }
    QVector<PmuEvent> events() const { return m_events; }

    bool operator==(const PerfProbe &other) const
    {
        return m_path == other.m_path && m_hostName == other.m_hostName
            && m_cpuId == other.m_cpuId && m_events == other.m_events;
    }

private:
    friend QDataStream &operator>>(QDataStream &in, PerfProbe &probe);

    QString m_path;
    QString m_hostName;
    QString m_cpuId;
    QVector<PmuEvent> m_events;
};

inline QDataStream &operator<<(QDataStream &out, const PerfProbe &probe)
{
    out << probe.path() << probe.hostName() << probe.cpuId();
    const QVector<PmuEvent> events = probe.events();
    out << quint32(events.size());
    for (const PmuEvent &event : events)
        out << event;
    return out;
}

inline QDataStream &operator>>(QDataStream &in, PerfProbe &probe)
{
    PerfProbe read;
    in >> read.m_path >> read.m_hostName >> read.m_cpuId;
    // The count comes from a peer; an event is at least its map's count.
    bounded::readList(in, read.m_events, 4);
    probe = in.status() == QDataStream::Ok ? read : PerfProbe();
    return in;
}
