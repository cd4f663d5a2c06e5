/*
 * Keeps named cost points for one rank, each a fixed row of ten statistics, and merges the bundles
 * of several ranks into one. A point fills its row by index, so the name table, the constructor's
 * values and the getters all depend on one order. A bundle starts with one rank, takes points by
 * name, and then grows only through merging or reading. Its rank count and lowest rank are kept
 * apart from the points and decide whether new points are accepted and how a merge proceeds.
 */
#include "profiler/responses/selfprofilepoints.h"

#include "common/protocol/exception.h"
#include "common/protocol/response.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

// The index is the contract: entry 7 names the value that sysMemTotal() returns, though it goes
// out as "sys_mem_final". A reordering here must be repeated in the constructor and the getters.
const QString statisticNames[SelfProfilePoint::StatisticCount] = {
    QStringLiteral("duration"),         QStringLiteral("rss_self_initial"),
    QStringLiteral("rss_self_delta"),   QStringLiteral("rss_gdb_initial"),
    QStringLiteral("rss_gdb_delta"),    QStringLiteral("rss_target_initial"),
    QStringLiteral("rss_target_delta"), QStringLiteral("sys_mem_final"),
    QStringLiteral("sys_mem_used"),     QStringLiteral("num_elements"),
};

} // namespace

SelfProfilePoint::SelfProfilePoint(
    int rank, const QString &name, const SampleValue &durationMs, const SampleValue &selfInitialRss,
    const SampleValue &selfRssDelta, const SampleValue &debuggerInitialRss,
    const SampleValue &debuggerRssDelta, const SampleValue &targetInitialRss,
    const SampleValue &targetRssDelta, const SampleValue &sysMemTotal,
    const SampleValue &sysMemUsed, const SampleValue &numElements)
    : mName(name)
{
    // Pointers spare copies of the ten values. Position i must match statisticNames[i], as the
    // loop below pairs them by index alone.
    const SampleValue *const values[StatisticCount] = {
        &durationMs,       &selfInitialRss, &selfRssDelta, &debuggerInitialRss, &debuggerRssDelta,
        &targetInitialRss, &targetRssDelta, &sysMemTotal,  &sysMemUsed,         &numElements,
    };
    for (int i = 0; i < StatisticCount; ++i)
        mStatistics[i].init(rank, statisticNames[i], *values[i]);
}

void SelfProfilePoint::merge(const SelfProfilePoint &other)
{
    // A default-made point takes over the other's name; a named one keeps its own.
    if (mName.isEmpty())
        mName = other.mName;
    // An exception from statistic i leaves those before it already merged, so a caller that needs
    // all or nothing has to merge into a copy.
    for (int i = 0; i < StatisticCount; ++i)
        mStatistics[i].merge(other.mStatistics[i]);
}

void SelfProfilePoint::writeXml(QXmlStreamWriter &writer) const
{
    MetricBundleFrame::writeEntryStart(writer, LUM_SELF_PROFILE_POINT, mName);
    for (const ScalarMetric &statistic : mStatistics)
        statistic.writeXml(writer);
    writer.writeEndElement();
}

bool SelfProfilePoint::readXml(QXmlStreamReader &reader, QString *error)
{
    if (!MetricBundleFrame::readEntryStart(reader, LUM_SELF_PROFILE_POINT, "self-profile datapoint",
                                           &mName, error)) {
        return false;
    }
    // A failing statistic fails the point without a text of its own.
    for (ScalarMetric &statistic : mStatistics) {
        Response::readNextStartElement(reader);
        if (!statistic.readXml(reader, nullptr))
            return false;
    }
    return Response::readNextEndElement(reader, LUM_EXTERNAL_METRIC_BUNDLE_ENTRY, error);
}

SelfProfilePoints::SelfProfilePoints(int rank)
    : mNumMerged(1)
    , mLowestRank(rank)
{
}

bool SelfProfilePoints::addPoint(const SelfProfilePoint &point)
{
    // A default-made bundle has rank -1 and count 0 and is refused; so is one that has merged a
    // second rank, with count 2. clear() leaves both counters, so a one-rank bundle can be
    // refilled after it.
    if (mLowestRank < 0 || mNumMerged != 1) {
        throw new Exception(
            21023,
            QStringLiteral("Invalid state in which to add an self-profile datapoint: "
                           "mLowestRank=%1 mNumMerged=%2")
                .arg(mLowestRank)
                .arg(mNumMerged));
    }
    if (mPoints.contains(point.name()))
        return false;
    mPoints.insert(point.name(), point);
    return true;
}

bool SelfProfilePoints::addPoints(const QList<SelfProfilePoint> &points)
{
    bool all = true;
    // addPoint() stands left of the && so that it still runs once all is false; swapped, the first
    // duplicate would stop the later points from being added.
    for (const SelfProfilePoint &point : points)
        all = addPoint(point) && all;
    return all;
}

void SelfProfilePoints::merge(const SelfProfilePoints &other)
{
    // A bundle without a rank adds neither points nor to the count.
    if (other.mLowestRank < 0 || other.mNumMerged == 0)
        return;
    // Without a rank of its own, this bundle takes the other's points as they are. This test needs
    // mLowestRank as it was before the merge, so the counters change last.
    if (mLowestRank < 0) {
        for (auto it = other.mPoints.cbegin(); it != other.mPoints.cend(); ++it)
            mPoints.insert(it.key(), it.value());
    } else {
        for (auto it = other.mPoints.cbegin(); it != other.mPoints.cend(); ++it) {
            auto mine = mPoints.find(it.key());
            if (mine == mPoints.end())
                mPoints.insert(it.key(), it.value());
            else
                mine->merge(it.value());
        }
    }
    // A plain minimum would keep the -1 that marks no rank: -1 with 4 must give 4, while 2 with 4
    // gives 2.
    mLowestRank = mLowestRank < 0 ? other.mLowestRank : qMin(mLowestRank, other.mLowestRank);
    mNumMerged += other.mNumMerged;
}

QSet<QString> SelfProfilePoints::points() const
{
    QSet<QString> names;
    names.reserve(mPoints.size());
    for (auto it = mPoints.cbegin(); it != mPoints.cend(); ++it)
        names.insert(it.key());
    return names;
}

SelfProfilePoint SelfProfilePoints::dataFor(const QString &name) const
{
    return mPoints.value(name);
}

void SelfProfilePoints::writeXml(QXmlStreamWriter &writer) const
{
    MetricBundleFrame::Header header;
    header.numMerged = mNumMerged;
    header.lowestRank = mLowestRank;
    header.numEntries = mPoints.size();
    MetricBundleFrame::writeStart(writer, LUM_SELF_PROFILE_POINTS, header);
    for (const SelfProfilePoint &point : mPoints)
        point.writeXml(writer);
    writer.writeEndElement();
}

bool SelfProfilePoints::readXml(QXmlStreamReader &reader, QString *error)
{
    MetricBundleFrame::Header header;
    if (!MetricBundleFrame::readStart(reader, LUM_SELF_PROFILE_POINTS, header, error))
        return false;
    // The counters are set before the entries are read, so a failure further down leaves them
    // changed, with the points read so far.
    mNumMerged = header.numMerged;
    mLowestRank = header.lowestRank;
    mPoints.clear();
    for (int i = 0; i < header.numEntries; ++i) {
        Response::readNextStartElement(reader);
        SelfProfilePoint point;
        if (!point.readXml(reader, error))
            return false;
        mPoints.insert(point.name(), point);
    }
    return Response::readNextEndElement(reader, LUM_EXTERNAL_METRIC_BUNDLE, error);
}
