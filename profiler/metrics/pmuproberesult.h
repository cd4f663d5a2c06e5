#pragma once

#include "common/utils/boundedstreamreader.h"
#include "profiler/metrics/perfprobe.h"

#include <QDataStream>
#include <QList>
#include <QMetaType>
#include <QString>

// The hardware-counter probes found for known hosts, and an error text.
// Stream form: the list of probes (unsigned 32-bit count, then each probe),
// then the error text.
class PmuProbeResult
{
public:
    PmuProbeResult() = default;
    PmuProbeResult(const QList<PerfProbe> &probes, const QString &error)
        : m_probes(probes)
        , m_error(error)
    {
    }

    QList<PerfProbe> probes() const { return m_probes; }
    QString error() const { return m_error; }

    // The probe read from that file, or an empty probe.
    PerfProbe getProbeWithFileName(const QString &path) const
    {
        for (const PerfProbe &probe : m_probes) {
            if (probe.path() == path)
                return probe;
        }
        return PerfProbe();
    }

    bool operator==(const PmuProbeResult &other) const
    {
        return m_probes == other.m_probes && m_error == other.m_error;
    }

private:
    QList<PerfProbe> m_probes;
    QString m_error;
};

inline QDataStream &operator<<(QDataStream &out, const PmuProbeResult &result)
{
    const QList<PerfProbe> probes = result.probes();
    out << quint32(probes.size());
    for (const PerfProbe &probe : probes)
        out << probe;
    return out << result.error();
}

inline QDataStream &operator>>(QDataStream &in, PmuProbeResult &result)
{
    // The count comes from a peer; a probe is at least its three strings'
    // lengths and its count of events.
    QList<PerfProbe> probes;
    bounded::readList(in, probes, 16);
    QString error;
    in >> error;
    result = in.status() == QDataStream::Ok ? PmuProbeResult(probes, error) : PmuProbeResult();
    return in;
}

Q_DECLARE_METATYPE(PmuProbeResult)
