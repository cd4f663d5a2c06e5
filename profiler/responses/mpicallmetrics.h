#pragma once

#include "profiler/responses/compactstatistic.h"
#include "profiler/responses/metricbundle.h"
#include "profiler/responses/mpicallhistogram.h"
#include "profiler/responses/scalarmetrichistogram.h"
#include "profiler/samples/scalarmetric.h"

#include <QHash>
#include <QSet>
#include <QString>

class QXmlStreamReader;
class QXmlStreamWriter;

// The statistics over ranks of one MPI function (or of "point-to-point" or
// "collective", all calls of that kind): calls, bytes sent and received,
// seconds, and histograms of message sizes and call times.
//
// <metric_bundle_entry type="mpi_call_metric" name="MPI_Send">
//   <metric name="num_calls" .../> <metric name="bytes_sent" .../>
//   <metric name="bytes_recv" .../> <metric name="time_secs" .../>
//   <metric_histogram name="mpi_msg_size_hist" .../>   (both histograms
//   <metric_histogram name="mpi_call_time_hist" .../>   may be absent)
// </metric_bundle_entry>
class MpiCallMetric
{
public:
    MpiCallMetric();
    // Stands for count ranks that made no such call, attributed to rank.
    MpiCallMetric(int rank, const QString &name, int count);
    // One rank's measurement.
    MpiCallMetric(int rank, const QString &name, const SampleValue &calls,
                  const SampleValue &bytesSent, const SampleValue &bytesReceived,
                  const SampleValue &seconds, const MPICallHistogram<unsigned long long> &sizes,
                  const MPICallHistogram<double> &times);

    const QString &name() const { return mName; }
    bool isNull() const { return mName.isEmpty(); }
    ScalarMetric numCalls() const { return statistic(Calls); }
    ScalarMetric numBytesSent() const { return statistic(BytesSent); }
    ScalarMetric numBytesRecv() const { return statistic(BytesReceived); }
    ScalarMetric timeSeconds() const { return statistic(Seconds); }
    const ScalarMetricHistogram<unsigned long long> &messageSizeHistogram() const { return mSizes; }
    const ScalarMetricHistogram<double> &callTimeHistogram() const { return mTimes; }

    void merge(const MpiCallMetric &other);
    // Starts loading what a merge of the other reads here.
    void prefetchMerge(const MpiCallMetric &other) const;

    void writeXml(QXmlStreamWriter &writer) const;
    bool readXml(QXmlStreamReader &reader, QString *error);

private:
    enum Statistic { Calls, BytesSent, BytesReceived, Seconds, StatisticCount };

    ScalarMetric statistic(int which) const;
    // Into mStatistics, which readXml and merges of statistics that do not
    // fit use.
    void makeStatistics();
    void compactIfFits();

    // What a job's merge reads and changes comes first, together, and the
    // statistics it leaves alone last: a merge of a rank's bundle finds the
    // job's entries out of the cache, one line at a time.
    QString mName;
    // The four statistics: with mCompact their names and numbers (a job's
    // merge folds every rank's into them), else in mStatistics.
    QString mNames[StatisticCount];
    CompactStatistic mCells[StatisticCount];
    bool mCompact = false;
    ScalarMetricHistogram<unsigned long long> mSizes;
    ScalarMetricHistogram<double> mTimes;
    ScalarMetric mStatistics[StatisticCount];
};

// The MPI call statistics of a job: one entry per function name, the number
// of ranks merged in and the lowest of them. Only a bundle made for one rank
// takes new calls; after a merge every entry covers every merged rank, the
// ranks of a bundle without the entry as zeros at that bundle's lowest rank.
// It travels in the metric-bundle frame with bundle_name "mpi_call_metrics".
class MpiCallMetrics
{
public:
    MpiCallMetrics() = default;
    explicit MpiCallMetrics(int rank);

    // Throws Exception* 21017 unless this is one rank's bundle; false, with
    // nothing changed, when an entry of that name exists.
    bool addCall(const MpiCallMetric &call);
    // The counters stay.
    void clear() { mEntries.clear(); }
    void merge(const MpiCallMetrics &other);

    QSet<QString> calls() const;
    // A null entry when there is none of that name.
    MpiCallMetric metricsFor(const QString &name) const;
    quint64 numMerged() const { return mNumMerged; }
    int lowestRank() const { return mLowestRank; }

    void writeXml(QXmlStreamWriter &writer) const;
    bool readXml(QXmlStreamReader &reader, QString *error);

private:
    QHash<QString, MpiCallMetric> mEntries;
    quint64 mNumMerged = 0;
    int mLowestRank = -1;
};
