#pragma once

#include "profiler/responses/mpicallmetrics.h"
#include "profiler/responses/mpicommmatrixdata.h"

#include <QMap>
#include <QString>
#include <QVector>
#include <QXmlStreamReader>

// Small MPI call statistics and communication matrices for the analysis
// tests, made the way the sampler and the profile file make them.
namespace MpiFixture {

// One rank's call of a function: its counts, seconds and histograms.
struct Call
{
    quint64 calls = 1;
    quint64 bytesSent = 0;
    quint64 bytesReceived = 0;
    double seconds = 0;
    // Per-bin call counts; empty for no histogram.
    QVector<quint64> sizeBins;
    QVector<quint64> timeBins;
};

// Limits 1, 2, 4 ... bytes and 1 us, 2 us ... for bins - 1 limits.
inline MPICallHistogram<unsigned long long> sizeHistogram(const QVector<quint64> &bins)
{
    QVector<unsigned long long> limits;
    QVector<unsigned long long> totals;
    for (int i = 0; i + 1 < bins.size(); ++i)
        limits.append(1ull << i);
    for (int i = 0; i < bins.size(); ++i)
        totals.append(bins.at(i));
    return MPICallHistogram<unsigned long long>(limits, bins, totals);
}

inline MPICallHistogram<double> timeHistogram(const QVector<quint64> &bins)
{
    QVector<double> limits;
    QVector<double> totals;
    for (int i = 0; i + 1 < bins.size(); ++i)
        limits.append(1e-6 * double(1 << i));
    for (int i = 0; i < bins.size(); ++i)
        totals.append(1e-6 * double(bins.at(i)));
    return MPICallHistogram<double>(limits, bins, totals);
}

// The job's statistics: per rank, per function name, that rank's call.
inline MpiCallMetrics metrics(const QVector<QMap<QString, Call>> &ranks)
{
    MpiCallMetrics job;
    for (int rank = 0; rank < ranks.size(); ++rank) {
        MpiCallMetrics bundle(rank);
        const QMap<QString, Call> &calls = ranks.at(rank);
        for (auto it = calls.cbegin(); it != calls.cend(); ++it) {
            const Call &c = it.value();
            bundle.addCall(MpiCallMetric(rank, it.key(), SampleValue(qulonglong(c.calls)),
                                         SampleValue(qulonglong(c.bytesSent)),
                                         SampleValue(qulonglong(c.bytesReceived)),
                                         SampleValue(c.seconds), sizeHistogram(c.sizeBins),
                                         timeHistogram(c.timeBins)));
        }
        job.merge(bundle);
    }
    return job;
}

// One call in ranks' bundles alike.
inline MpiCallMetrics sameOnRanks(int count, const QMap<QString, Call> &calls)
{
    return metrics(QVector<QMap<QString, Call>>(count, calls));
}

// A matrix as the profile file holds it: per source rank, per bucket, the
// destination ranks as rank-set text ("0-3,7").
inline MpiCommMatrixData matrix(const QString &internalName, int buckets, quint64 maxValue,
                                const QMap<int, QMap<int, QString>> &lines,
                                const QString &displayName = QStringLiteral("Matrix"))
{
    QString text;
    QXmlStreamWriter writer(&text);
    writer.writeStartElement(QStringLiteral("comm_mat_data"));
    writer.writeAttribute(QStringLiteral("num_lines"), QString::number(lines.size()));
    writer.writeAttribute(QStringLiteral("nb"), QString::number(buckets));
    writer.writeAttribute(QStringLiteral("max_value"), QString::number(maxValue));
    writer.writeAttribute(QStringLiteral("display_name"), displayName);
    writer.writeAttribute(QStringLiteral("internal_name"), internalName);
    for (auto line = lines.cbegin(); line != lines.cend(); ++line) {
        writer.writeStartElement(QStringLiteral("line"));
        writer.writeAttribute(QStringLiteral("nb"), QString::number(line->size()));
        writer.writeAttribute(QStringLiteral("src"), QString::number(line.key()));
        for (auto bucket = line->cbegin(); bucket != line->cend(); ++bucket) {
            writer.writeStartElement(QStringLiteral("b"));
            writer.writeAttribute(QStringLiteral("v"), QString::number(bucket.key()));
            writer.writeAttribute(QStringLiteral("p"), bucket.value());
            writer.writeEndElement();
        }
        writer.writeEndElement();
    }
    writer.writeStartElement(QStringLiteral("comm_mat_absolute"));
    writer.writeAttribute(QStringLiteral("has_data"), QStringLiteral("0"));
    writer.writeEndElement();
    writer.writeEndElement();
    QXmlStreamReader reader(text);
    reader.readNextStartElement();
    MpiCommMatrixData data;
    QString error;
    data.readXml(reader, &error);
    return data;
}

} // namespace MpiFixture
