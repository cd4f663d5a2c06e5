#pragma once

#include "profiler/responses/metricbundle.h"
#include "profiler/samples/scalarmetric.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

class QXmlStreamReader;
class QXmlStreamWriter;

// What one phase of the sampler's own work cost, as statistics over ranks:
// its duration, the resident memory (KiB) of the sampler, the back-end
// debugger and the program at the phase's start with their change during
// it, the system's memory and the number of elements handled.
//
// <metric_bundle_entry type="self_profile_point" name="phase">
//   ten <metric/> elements: duration, rss_self_initial, rss_self_delta,
//   rss_gdb_initial, rss_gdb_delta, rss_target_initial, rss_target_delta,
//   sys_mem_final, sys_mem_used, num_elements
// </metric_bundle_entry>
class SelfProfilePoint
{
public:
    static constexpr int StatisticCount = 10;

    SelfProfilePoint() = default;
    // One rank's point; the values in the order of the element above.
    SelfProfilePoint(int rank, const QString &name, const SampleValue &durationMs,
                     const SampleValue &selfInitialRss, const SampleValue &selfRssDelta,
                     const SampleValue &debuggerInitialRss, const SampleValue &debuggerRssDelta,
                     const SampleValue &targetInitialRss, const SampleValue &targetRssDelta,
                     const SampleValue &sysMemTotal, const SampleValue &sysMemUsed,
                     const SampleValue &numElements);

    const QString &name() const { return mName; }
    bool isNull() const { return mName.isEmpty(); }
    ScalarMetric durationMs() const { return mStatistics[0]; }
    ScalarMetric selfInitialRss() const { return mStatistics[1]; }
    ScalarMetric selfRssDelta() const { return mStatistics[2]; }
    ScalarMetric debuggerInitialRss() const { return mStatistics[3]; }
    ScalarMetric debuggerRssDelta() const { return mStatistics[4]; }
    ScalarMetric targetInitialRss() const { return mStatistics[5]; }
    ScalarMetric targetRssDelta() const { return mStatistics[6]; }
    ScalarMetric sysMemTotal() const { return mStatistics[7]; }
    ScalarMetric sysMemUsed() const { return mStatistics[8]; }
    ScalarMetric numElements() const { return mStatistics[9]; }

    // Lets ScalarMetric::merge's exceptions through.
    void merge(const SelfProfilePoint &other);

    void writeXml(QXmlStreamWriter &writer) const;
    bool readXml(QXmlStreamReader &reader, QString *error);

private:
    QString mName;
    ScalarMetric mStatistics[StatisticCount];
};

// The sampler's self-profile points of a job by name, with the number of
// ranks merged in and the lowest of them. Only a bundle made for one rank
// takes new points; a merge adds no zeros for ranks that lack a point.
// It travels in the metric-bundle frame with bundle_name "self_profile_points".
class SelfProfilePoints
{
public:
    SelfProfilePoints() = default;
    explicit SelfProfilePoints(int rank);

    // Throws Exception* 21023 unless this is one rank's bundle; false, with
    // nothing changed, when a point of that name exists.
    bool addPoint(const SelfProfilePoint &point);
    // Every point in order, also after one was refused; true when all were
    // added.
    bool addPoints(const QList<SelfProfilePoint> &points);
    // The counters stay.
    void clear() { mPoints.clear(); }
    void merge(const SelfProfilePoints &other);

    QSet<QString> points() const;
    // A null point when there is none of that name.
    SelfProfilePoint dataFor(const QString &name) const;
    quint64 numMerged() const { return mNumMerged; }
    int lowestRank() const { return mLowestRank; }

    void writeXml(QXmlStreamWriter &writer) const;
    bool readXml(QXmlStreamReader &reader, QString *error);

private:
    QHash<QString, SelfProfilePoint> mPoints;
    quint64 mNumMerged = 0;
    int mLowestRank = -1;
};
