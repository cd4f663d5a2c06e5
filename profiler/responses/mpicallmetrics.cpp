#include "profiler/responses/mpicallmetrics.h"

#include "common/protocol/exception.h"
#include "common/protocol/response.h"

#include <QStringList>
#include <QVarLengthArray>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <utility>

namespace {

const QString NUM_CALLS = QStringLiteral("num_calls");
const QString BYTES_SENT = QStringLiteral("bytes_sent");
const QString BYTES_RECV = QStringLiteral("bytes_recv");
const QString TIME_SECS = QStringLiteral("time_secs");
const QString MSG_SIZE_HIST = QStringLiteral("mpi_msg_size_hist");
const QString CALL_TIME_HIST = QStringLiteral("mpi_call_time_hist");

} // namespace

MpiCallMetric::MpiCallMetric()
    : mSizes(0)
    , mTimes(0)
{
}

MpiCallMetric::MpiCallMetric(int rank, const QString &name, int count)
    : mName(name)
    , mNames{NUM_CALLS, BYTES_SENT, BYTES_RECV, TIME_SECS}
    , mCompact(true)
    , mSizes(rank)
    , mTimes(rank)
{
    for (CompactStatistic &cell : mCells)
        cell = CompactStatistic::zeros(rank, count);
}

MpiCallMetric::MpiCallMetric(int rank, const QString &name, const SampleValue &calls,
                             const SampleValue &bytesSent, const SampleValue &bytesReceived,
                             const SampleValue &seconds,
                             const MPICallHistogram<unsigned long long> &sizes,
                             const MPICallHistogram<double> &times)
    : mName(name)
    , mSizes(rank, MSG_SIZE_HIST, sizes)
    , mTimes(rank, CALL_TIME_HIST, times)
    , mStatistics{ScalarMetric(rank, NUM_CALLS, calls), ScalarMetric(rank, BYTES_SENT, bytesSent),
                  ScalarMetric(rank, BYTES_RECV, bytesReceived),
                  ScalarMetric(rank, TIME_SECS, seconds)}
{
    compactIfFits();
}

ScalarMetric MpiCallMetric::statistic(int which) const
{
    return mCompact ? mCells[which].toMetric(mNames[which]) : mStatistics[which];
}

void MpiCallMetric::makeStatistics()
{
    if (!mCompact)
        return;
    for (int i = 0; i < StatisticCount; ++i)
        mStatistics[i] = mCells[i].toMetric(mNames[i]);
    mCompact = false;
}

void MpiCallMetric::compactIfFits()
{
    CompactStatistic cells[StatisticCount];
    for (int i = 0; i < StatisticCount; ++i) {
        if (!CompactStatistic::fromMetric(mStatistics[i], &cells[i], true))
            return;
    }
    for (int i = 0; i < StatisticCount; ++i) {
        mCells[i] = cells[i];
        // An unnamed statistic's empty name and null name are alike.
        mNames[i] = mStatistics[i].isNamed() ? mStatistics[i].name() : QString();
        mStatistics[i] = ScalarMetric();
    }
    mCompact = true;
}

void MpiCallMetric::merge(const MpiCallMetric &other)
{
    // The names of one job's entries mostly share their text: then there is
    // nothing to take, and the text itself is not read.
    if (!mName.isSharedWith(other.mName) && mName.isEmpty())
        mName = other.mName;
    // As ScalarMetric::merge: statistics of different names do not merge;
    // that case takes the statistics' own merge, which throws.
    bool compact = mCompact && other.mCompact;
    for (int i = 0; compact && i < StatisticCount; ++i)
        compact = mNames[i].isSharedWith(other.mNames[i]) || mNames[i] == other.mNames[i];
    if (compact) {
        for (int i = 0; i < StatisticCount; ++i)
            mCells[i].merge(other.mCells[i]);
    } else {
        makeStatistics();
        for (int i = 0; i < StatisticCount; ++i)
            mStatistics[i].merge(other.statistic(i));
    }
    mSizes.merge(other.mSizes);
    mTimes.merge(other.mTimes);
}

void MpiCallMetric::prefetchMerge(const MpiCallMetric &other) const
{
    const char *cells = reinterpret_cast<const char *>(mCells);
    for (size_t offset = 0; offset < sizeof mCells; offset += 64)
        __builtin_prefetch(cells + offset, 1);
    // The other's statistics have left the cache too while its bundle was
    // made.
    const char *theirs = reinterpret_cast<const char *>(other.mCells);
    for (size_t offset = 0; offset < sizeof other.mCells; offset += 64)
        __builtin_prefetch(theirs + offset);
    __builtin_prefetch(&mSizes);
    __builtin_prefetch(&mTimes);
    mSizes.prefetchMerge(other.mSizes);
    mTimes.prefetchMerge(other.mTimes);
}

void MpiCallMetric::writeXml(QXmlStreamWriter &writer) const
{
    MetricBundleFrame::writeEntryStart(writer, LUM_MPI_CALL_METRIC, mName);
    for (int i = 0; i < StatisticCount; ++i)
        statistic(i).writeXml(writer);
    mSizes.writeXml(writer);
    mTimes.writeXml(writer);
    writer.writeEndElement();
}

bool MpiCallMetric::readXml(QXmlStreamReader &reader, QString *error)
{
    makeStatistics();
    if (!MetricBundleFrame::readEntryStart(reader, LUM_MPI_CALL_METRIC, "MPI call metric", &mName,
                                           error)) {
        return false;
    }
    // A statistic missing leaves the reader on the entry's end, where the
    // statistic's reader reports it; only the first one says so.
    for (ScalarMetric &statistic : mStatistics) {
        Response::readNextStartElement(reader);
        if (!statistic.readXml(reader, &statistic == &mStatistics[Calls] ? error : nullptr))
            return false;
    }
    if (Response::readNextStartElement(reader)) {
        if (!mSizes.readXml(reader, error))
            return false;
        Response::readNextStartElement(reader);
        if (!mTimes.readXml(reader, error))
            return false;
    }
    const bool read = (reader.isEndElement() && reader.name() == LUM_EXTERNAL_METRIC_BUNDLE_ENTRY)
        || Response::readNextEndElement(reader, LUM_EXTERNAL_METRIC_BUNDLE_ENTRY, error);
    if (read)
        compactIfFits();
    return read;
}

MpiCallMetrics::MpiCallMetrics(int rank)
    : mNumMerged(1)
    , mLowestRank(rank)
{
}

bool MpiCallMetrics::addCall(const MpiCallMetric &call)
{
    if (mLowestRank < 0 || mNumMerged != 1) {
        throw new Exception(21017,
                            QStringLiteral("Invalid state in which to add an MPI call metric: "
                                           "mLowestRank=%1 mNumMerged=%2")
                                .arg(mLowestRank)
                                .arg(mNumMerged));
    }
    if (mEntries.contains(call.name()))
        return false;
    mEntries.insert(call.name(), call);
    return true;
}

void MpiCallMetrics::merge(const MpiCallMetrics &other)
{
    if (other.mLowestRank < 0 || other.mNumMerged == 0)
        return;

    // Bundles of one job mostly hold the same functions, and hash tables of
    // the same names built alike list them in the same order (a bundle
    // lacking a few lists the rest in that order too). While the other's
    // entries come in the order of ours, each of ours is met by its own or
    // by none: the pairs are found in one walk, without a look-up, and no
    // entry of the other needs zeros here.
    if (mLowestRank >= 0 && other.mEntries.size() <= mEntries.size()) {
        using Pair = std::pair<QHash<QString, MpiCallMetric>::iterator, const MpiCallMetric *>;
        QVarLengthArray<Pair, 64> pairs;
        auto theirs = other.mEntries.cbegin();
        for (auto it = mEntries.begin(); it != mEntries.end(); ++it) {
            // Names of one job's bundles are mostly the same interned text.
            if (theirs != other.mEntries.cend()
                && (it.key().isSharedWith(theirs.key()) || it.key() == theirs.key())) {
                pairs.append({it, &theirs.value()});
                ++theirs;
            } else {
                pairs.append({it, nullptr});
            }
        }
        if (theirs == other.mEntries.cend()) {
            // A job's bundle has left the cache by the next rank's merge:
            // the statistics the next entry's merge changes are loaded
            // while this one's merge runs.
            constexpr int ahead = 2;
            const auto prefetch = [&](int i) {
                if (pairs[i].second)
                    pairs[i].first->prefetchMerge(*pairs[i].second);
            };
            for (int i = 0; i < ahead && i < pairs.size(); ++i)
                prefetch(i);
            const int zeros = MetricBundleFrame::zeroCount(other.mNumMerged);
            for (int i = 0; i < pairs.size(); ++i) {
                if (i + ahead < pairs.size())
                    prefetch(i + ahead);
                MpiCallMetric &mine = *pairs[i].first;
                if (pairs[i].second)
                    mine.merge(*pairs[i].second);
                else
                    mine.merge(MpiCallMetric(other.mLowestRank, pairs[i].first.key(), zeros));
            }
            mLowestRank = qMin(mLowestRank, other.mLowestRank);
            mNumMerged += other.mNumMerged;
            return;
        }
    }

    // Ranks of a bundle without an entry count in it as zeros at that
    // bundle's lowest rank.
    for (auto it = mEntries.begin(); it != mEntries.end(); ++it) {
        if (!other.mEntries.contains(it.key())) {
            it->merge(MpiCallMetric(other.mLowestRank, it.key(),
                                    MetricBundleFrame::zeroCount(other.mNumMerged)));
        }
    }
    if (mLowestRank < 0) {
        for (auto it = other.mEntries.cbegin(); it != other.mEntries.cend(); ++it)
            mEntries.insert(it.key(), it.value());
    } else {
        const int zeros = MetricBundleFrame::zeroCount(mNumMerged);
        for (auto it = other.mEntries.cbegin(); it != other.mEntries.cend(); ++it) {
            auto mine = mEntries.find(it.key());
            if (mine == mEntries.end())
                mine = mEntries.insert(it.key(), MpiCallMetric(mLowestRank, it.key(), zeros));
            mine->merge(it.value());
        }
    }

    mLowestRank = mLowestRank < 0 ? other.mLowestRank : qMin(mLowestRank, other.mLowestRank);
    mNumMerged += other.mNumMerged;
}

QSet<QString> MpiCallMetrics::calls() const
{
    QSet<QString> names;
    names.reserve(mEntries.size());
    for (auto it = mEntries.cbegin(); it != mEntries.cend(); ++it)
        names.insert(it.key());
    return names;
}

MpiCallMetric MpiCallMetrics::metricsFor(const QString &name) const
{
    return mEntries.value(name);
}

void MpiCallMetrics::writeXml(QXmlStreamWriter &writer) const
{
    MetricBundleFrame::Header header;
    header.numMerged = mNumMerged;
    header.lowestRank = mLowestRank;
    header.numEntries = mEntries.size();
    MetricBundleFrame::writeStart(writer, LUM_MPI_CALL_METRICS, header);
    // By function name, so that a profile written again is the same file.
    QStringList names = mEntries.keys();
    names.sort();
    for (const QString &name : qAsConst(names))
        mEntries.constFind(name)->writeXml(writer);
    writer.writeEndElement();
}

bool MpiCallMetrics::readXml(QXmlStreamReader &reader, QString *error)
{
    MetricBundleFrame::Header header;
    if (!MetricBundleFrame::readStart(reader, LUM_MPI_CALL_METRICS, header, error))
        return false;
    mNumMerged = header.numMerged;
    mLowestRank = header.lowestRank;
    mEntries.clear();
    // The count bounds the loop only: every entry must be in the text.
    for (int i = 0; i < header.numEntries; ++i) {
        Response::readNextStartElement(reader);
        MpiCallMetric entry;
        if (!entry.readXml(reader, error))
            return false;
        mEntries.insert(entry.name(), entry);
    }
    return Response::readNextEndElement(reader, LUM_EXTERNAL_METRIC_BUNDLE, error);
}
