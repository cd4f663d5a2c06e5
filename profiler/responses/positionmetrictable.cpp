#include "profiler/responses/positionmetrictable.h"

#include "common/protocol/exception.h"
#include "common/protocol/response.h"
#include "common/utils/suiteenv.h"
#include "platform/kiv-util/internstringcache.h"
#include "profiler/responses/lumresponsenames.h"

#include <QCoreApplication>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

const QString LUM_POSITION_METRIC_TABLE = QStringLiteral("position_metric_table");
const QString LUM_POSITION_METRIC_TABLE_ENTRY = QStringLiteral("position_metric_table_entry");
const QString LUM_POSITION_METRIC_TABLES = QStringLiteral("position_metric_tables");
const QString LUM_POSITION_METRIC_NUM_HITS = QStringLiteral("num_hits");

namespace {

const QString TYPE = QStringLiteral("type");
const QString DISPLAY_NAME = QStringLiteral("display_name");
const QString NAME = QStringLiteral("name");
const QString BRIEF_DESCRIPTION = QStringLiteral("brief_description");
const QString FULL_DESCRIPTION = QStringLiteral("full_description");
const QString NUM_ENTRIES = QStringLiteral("num_entries");
const QString NUM_MERGED = QStringLiteral("num_merged");
const QString LOWEST_RANK = QStringLiteral("lowest_rank");
const QString BUNDLE_NAME = QStringLiteral("bundle_name");
const QString FILE_PATH = QStringLiteral("file");
const QString FUNCTION = QStringLiteral("function");
const QString LINE = QStringLiteral("line");
const QString LIBRARY = QStringLiteral("library");

void unexpected(QString *errorText, const char *context, const QString &found,
                const QString &expected)
{
    if (errorText) {
        *errorText
            = QCoreApplication::translate(context, "Unexpected element %1 in %2, was expecting %3")
                  .arg(found, QLatin1String(context), expected);
    }
}

// Zero statistics stand for one rank each; a merged count beyond the int
// range stands for as many ranks as an int holds, never a negative count.
int rankCount(quint64 numMerged)
{
    return int(qMin<quint64>(numMerged, quint64(INT_MAX)));
}

// A total order on means for the cut: SampleValue compares integers exactly
// and doubles as doubles, which is not a strict weak order at the edges of
// the double range (and NaN or empty values are unordered), and a sort needs
// one. A long double holds every 64-bit integer and double exactly;
// unordered means go last.
struct MeanKey
{
    bool ordered = false;
    long double value = 0;
};

MeanKey meanKey(const SampleValue &mean)
{
    MeanKey key;
    switch (mean.getDataType()) {
    case SampleValue::UInt64:
        key.ordered = true;
        key.value = static_cast<long double>(mean.to_uint64_t());
        break;
    case SampleValue::Int64:
        key.ordered = true;
        key.value = static_cast<long double>(mean.to_int64_t());
        break;
    case SampleValue::Double:
        key.value = static_cast<long double>(mean.to_double());
        key.ordered = !qIsNaN(mean.to_double());
        break;
    default:
        break;
    }
    return key;
}

constexpr int prefetchDistance = 12;

// Every cache line the entry touches: entries of sizes that are not a
// multiple of a line straddle one more line every so often.
template<typename T> void prefetchEntry(const T *entry)
{
    const char *bytes = reinterpret_cast<const char *>(entry);
    for (size_t offset = 0; offset < sizeof(T); offset += 64)
        __builtin_prefetch(bytes + offset);
    if (sizeof(T) % 64 != 0)
        __builtin_prefetch(bytes + sizeof(T) - 1);
}

bool greaterMean(const MeanKey &a, const MeanKey &b)
{
    if (a.ordered != b.ordered)
        return a.ordered;
    return a.ordered && a.value > b.value;
}

// The entries of the count largest keys (keys per entry), in the order
// nth_element leaves them when fed in listing order. The listing jumps
// about the keys: they are loaded ahead.
template<typename Key, typename Greater>
std::vector<int> largestEntries(const std::vector<Key> &keys, const std::vector<int> &listing,
                                int count, Greater greater)
{
    using Entry = std::pair<Key, int>;
    std::vector<Entry> order;
    order.reserve(listing.size());
    for (size_t j = 0; j < listing.size(); ++j) {
        if (j + prefetchDistance < listing.size())
            __builtin_prefetch(&keys[size_t(listing[j + prefetchDistance])]);
        const int i = listing[j];
        order.emplace_back(keys[size_t(i)], i);
    }
    const auto cut = order.begin() + count;
    std::nth_element(order.begin(), cut, order.end(),
                     [&](const Entry &a, const Entry &b) { return greater(a.first, b.first); });
    std::vector<int> entries;
    entries.reserve(size_t(count));
    for (auto it = order.begin(); it != cut; ++it)
        entries.push_back(it->second);
    return entries;
}

} // namespace

PositionMetricTable::PositionMetricTable(int lowestRank, const QString &name,
                                         const QString &displayName,
                                         const QString &briefDescription,
                                         const QString &fullDescription)
    : mDisplayName(displayName)
    , mName(name)
    , mBriefDescription(briefDescription)
    , mFullDescription(fullDescription)
    , mNumMerged(1)
    , mLowestRank(lowestRank)
{
}

void PositionMetricTable::updateCacheAfterChange(bool mayDrop, const SampleValue &newMean)
{
    if (mayDrop || mCachedMaxSampleValue.empty())
        mCachedMaxSampleValue = SampleValue();
    else if (mCachedMaxSampleValue < newMean)
        mCachedMaxSampleValue = newMean;
}

void PositionMetricTable::updateCacheAfterInsert(bool wasEmpty, const SampleValue &mean)
{
    if (wasEmpty)
        mCachedMaxSampleValue = mean;
    else if (!mCachedMaxSampleValue.empty() && mCachedMaxSampleValue < mean)
        mCachedMaxSampleValue = mean;
}

PositionMetricTable::Data::Data(const ScalarMetric &metric, const QString &library)
    : library(library)
{
    setMetric(metric);
}

PositionMetricTable::Data::Data(const Data &other)
    : cell(other.cell)
    , full(other.full ? std::make_unique<ScalarMetric>(*other.full) : nullptr)
    , library(other.library)
{
}

PositionMetricTable::Data &PositionMetricTable::Data::operator=(const Data &other)
{
    if (this != &other) {
        cell = other.cell;
        full = other.full ? std::make_unique<ScalarMetric>(*other.full) : nullptr;
        library = other.library;
    }
    return *this;
}

ScalarMetric PositionMetricTable::Data::metric() const
{
    return full ? *full : cell.toMetric(LUM_POSITION_METRIC_NUM_HITS);
}

SampleValue PositionMetricTable::Data::mean() const
{
    return full ? full->mean() : cell.meanValue();
}

void PositionMetricTable::Data::setMetric(const ScalarMetric &metric)
{
    if (metric.name() == LUM_POSITION_METRIC_NUM_HITS
        && CompactStatistic::fromMetric(metric, &cell, true)) {
        full.reset();
        return;
    }
    full = std::make_unique<ScalarMetric>(metric);
}

void PositionMetricTable::Data::mergeStatistics(const Data &other)
{
    // The compact merge gives what the statistics' merge gives, bit for bit.
    if (!full && !other.full) {
        cell.merge(other.cell);
        return;
    }
    ScalarMetric merged = metric();
    merged.merge(other.metric());
    setMetric(merged);
}

bool PositionMetricTable::mergeIntoEntry(Data &entry, const Data &incoming, const QString &library)
{
    // An empty cache stays empty whatever the means: a merge that dropped
    // it reads no means for the entries after.
    const bool cached = !mCachedMaxSampleValue.empty();
    const bool mayDrop = cached && entry.mean() == mCachedMaxSampleValue
        && incoming.mean() < mCachedMaxSampleValue;
    // Statistics whose histograms cannot merge (different bin counts) come
    // only from a broken answer: the entry stays as it was, as the merge
    // changes nothing when it throws, and no exception escapes into the
    // answer's merge.
    try {
        entry.mergeStatistics(incoming);
    } catch (Exception *e) {
        const std::unique_ptr<Exception> owned(e);
        qWarning("Position metric table %s: %s", qPrintable(mName),
                 qPrintable(owned->getMessages().value(0)));
        return false;
    }
    // The same interned library on both sides, the common case, needs no call.
    if (!library.isEmpty() && !entry.library.isSharedWith(library))
        mergeLibraryFields(entry.library, library);
    if (cached)
        updateCacheAfterChange(mayDrop, entry.mean());
    return true;
}

void PositionMetricTable::insertEntry(const PositionKey &position, Data &&data, quint64 mergeMark)
{
    const bool wasEmpty = mIndex.isEmpty();
    mIndex.insert(position, mergeMark);
    const SampleValue mean = data.mean();
    mData.append(std::move(data));
    updateCacheAfterInsert(wasEmpty, mean);
}

template<typename Visit> void PositionMetricTable::forEachInOrder(Visit visit) const
{
    if (mIndex.isInOrder()) {
        for (int i = 0; i < mIndex.size(); ++i)
            visit(i);
    } else {
        for (const int i : mIndex.order())
            visit(i);
    }
}

bool PositionMetricTable::addPosition(const Position &position, const QString &library,
                                      const ScalarMetric &metric, bool allowRepeat)
{
    if (mLowestRank < 0 || metric.name() != LUM_POSITION_METRIC_NUM_HITS)
        return false;
    const PositionKey key(position);
    const int found = mIndex.find(key);
    if (found >= 0)
        return mergeIntoEntry(mData[found], Data(metric, QString()), library) && allowRepeat;
    insertEntry(key, Data(metric, library));
    return true;
}

bool PositionMetricTable::addPosition(const Position &position, const QString &library, int rank,
                                      const SampleValue &value, bool allowRepeat)
{
    if (mLowestRank < 0)
        return false;
    return addPosition(position, library, ScalarMetric(rank, LUM_POSITION_METRIC_NUM_HITS, value),
                       allowRepeat);
}

bool PositionMetricTable::incrementNumHitsAtPosition(const Position &position,
                                                     const QString &library, int rank,
                                                     const SampleValue &increment)
{
    if (mLowestRank < 0)
        return false;
    const PositionKey key(position);
    const int found = mIndex.find(key);
    if (found >= 0) {
        Data &entry = mData[found];
        ScalarMetric metric = entry.metric();
        if (metric.num() != 1 || !metric.hasExactValue())
            return false;
        mergeLibraryFields(entry.library, library);
        const SampleValue value = increment + metric.mean();
        const bool mayDrop = !mCachedMaxSampleValue.empty()
            && metric.mean() == mCachedMaxSampleValue && value < mCachedMaxSampleValue;
        metric.set(value);
        entry.setMetric(metric);
        updateCacheAfterChange(mayDrop, entry.mean());
        return true;
    }
    insertEntry(key, Data(ScalarMetric(rank, LUM_POSITION_METRIC_NUM_HITS, increment), library));
    return true;
}

void PositionMetricTable::mergeLibraryFields(QString &target, const QString &source)
{
    // The same interned library on both sides is the common case of a merge.
    if (source.isEmpty() || target.isSharedWith(source))
        return;
    if (target.isEmpty())
        target = source;
    else if (!target.contains(source))
        target = QStringLiteral("%1, %2").arg(target, source);
}

void PositionMetricTable::addTable(const PositionMetricTable &other, bool zeroFill)
{
    if (other.mLowestRank < 0 || other.mNumMerged == 0 || other.mName.isEmpty())
        return;
    if (&other == this) {
        const PositionMetricTable copy(other);
        addTable(copy, zeroFill);
        return;
    }
    if (mName.isEmpty()) {
        mName = other.mName;
        mDisplayName = other.mDisplayName;
        mBriefDescription = other.mBriefDescription;
        mFullDescription = other.mFullDescription;
    }
    if (mLowestRank < 0) {
        if (mIndex.isEmpty()) {
            mIndex = other.mIndex;
            mData = other.mData;
            mCachedMaxSampleValue = other.mCachedMaxSampleValue;
        } else {
            // The other's entries replace those of their positions here.
            other.forEachInOrder([&](int j) {
                const Data &incoming = other.mData.at(j);
                const int found = mIndex.find(other.mIndex, j);
                if (found >= 0) {
                    mData[found] = incoming;
                    mIndex.setMark(found, other.mIndex.mark(j));
                } else {
                    mIndex.insert(other.mIndex.key(j), other.mIndex.mark(j));
                    mData.append(incoming);
                }
            });
            mCachedMaxSampleValue = SampleValue();
        }
        mMergeGeneration = qMax(mMergeGeneration, other.mMergeGeneration);
    } else {
        // Every entry the other table meets, or adds, is marked with this
        // merge's number; the unmarked ones are the positions of this table
        // that the other lacks. They gain zeros for the other's ranks after
        // the other's entries are in, which gives what filling them first
        // would (the two sets of entries are apart), without looking each
        // up in the other table.
        const quint64 generation = ++mMergeGeneration;
        Data zeros;
        if (zeroFill) {
            ScalarMetric metric;
            metric.initMultipleZeroValues(mLowestRank, LUM_POSITION_METRIC_NUM_HITS,
                                          rankCount(mNumMerged));
            zeros.setMetric(metric);
        }
        if (zeroFill && mCachedMaxSampleValue.empty() && !mIndex.isEmpty()) {
            mergeZeroFilledInOwnOrder(other, generation, zeros);
        } else {
            mergeInOtherOrder(other, zeroFill, generation, zeros);
        }
    }
    if (mLowestRank < 0 || mLowestRank >= other.mLowestRank)
        mLowestRank = other.mLowestRank;
    mNumMerged += other.mNumMerged;
}

void PositionMetricTable::mergeInOtherOrder(const PositionMetricTable &other, bool zeroFill,
                                            quint64 generation, const Data &zeros)
{
    const int entriesBefore = mIndex.size();
    // The other's entries may lie in the order they were added, not in
    // its listing's: their loads are started a few entries ahead.
    const std::vector<int> listing = other.mIndex.order();
    const int count = int(listing.size());
    const Data *otherData = other.mData.constData();
    for (int k = 0; k < count; ++k) {
        if (k + prefetchDistance < count) {
            const int ahead = listing[size_t(k + prefetchDistance)];
            prefetchEntry(otherData + ahead);
            prefetchEntry(&other.mIndex.key(ahead));
            mIndex.prefetchBucket(other.mIndex, ahead);
        }
        if (k + prefetchDistance / 2 < count) {
            const int first
                = mIndex.firstInBucket(other.mIndex, listing[size_t(k + prefetchDistance / 2)]);
            if (first >= 0) {
                mIndex.prefetchLink(first);
                prefetchEntry(mData.constData() + first);
                prefetchEntry(&mIndex.key(first));
            }
        }
        const int j = listing[size_t(k)];
        const Data &incoming = otherData[j];
        const PositionKey &key = other.mIndex.key(j);
        const int found = mIndex.find(other.mIndex, j);
        if (found >= 0) {
            mergeIntoEntry(mData[found], incoming, incoming.library);
            mIndex.setMark(found, generation);
        } else {
            Data added = incoming;
            // Zeros carry no histogram and the name is the same: this
            // merge cannot fail.
            if (zeroFill)
                added.mergeStatistics(zeros);
            insertEntry(key, std::move(added), generation);
        }
    }
    if (mIndex.size() != entriesBefore)
        packInIndexOrder();
    if (zeroFill) {
        ScalarMetric metric;
        metric.initMultipleZeroValues(other.mLowestRank, LUM_POSITION_METRIC_NUM_HITS,
                                      rankCount(other.mNumMerged));
        Data otherZeros;
        otherZeros.setMetric(metric);
        forEachInOrder([&](int i) {
            if (mIndex.mark(i) != generation)
                mergeIntoEntry(mData[i], otherZeros, QString());
        });
    }
}

// Without a cached maximum no mean is read, and the order in which entries
// merge is free; only the entries the other adds must come in its listing's
// order. This table's entries are walked as they lie, one after the other,
// and each is looked up in the other: met, it merges the
// other's entry, else the other's zeros. The other's entries that none met
// are added after, with this table's zeros, as the general walk adds them.
void PositionMetricTable::mergeZeroFilledInOwnOrder(const PositionMetricTable &other,
                                                    quint64 generation, const Data &zeros)
{
    ScalarMetric metric;
    metric.initMultipleZeroValues(other.mLowestRank, LUM_POSITION_METRIC_NUM_HITS,
                                  rankCount(other.mNumMerged));
    Data otherZeros;
    otherZeros.setMetric(metric);

    const PositionIndex &theirs = other.mIndex;
    const Data *otherData = other.mData.constData();
    const int count = mIndex.size();
    const int otherCount = theirs.size();
    std::vector<char> met(size_t(otherCount), 0);
    int metCount = 0;
    Data *data = mData.data();
    for (int i = 0; i < count; ++i) {
        if (i + prefetchDistance < count) {
            theirs.prefetchBucket(mIndex, i + prefetchDistance);
            prefetchEntry(data + i + prefetchDistance);
        }
        if (i + prefetchDistance / 2 < count) {
            const int first = theirs.firstInBucket(mIndex, i + prefetchDistance / 2);
            if (first >= 0) {
                theirs.prefetchLink(first);
                prefetchEntry(otherData + first);
                prefetchEntry(&theirs.key(first));
            }
        }
        const int found = theirs.find(mIndex, i);
        if (found >= 0) {
            met[size_t(found)] = 1;
            ++metCount;
            const Data &incoming = otherData[found];
            mergeIntoEntry(data[i], incoming, incoming.library);
        } else {
            mergeIntoEntry(data[i], otherZeros, QString());
        }
    }
    if (metCount == otherCount)
        return;
    for (const int j : theirs.order()) {
        if (met[size_t(j)])
            continue;
        Data added = otherData[j];
        // Zeros carry no histogram and the name is the same: this merge
        // cannot fail.
        added.mergeStatistics(zeros);
        insertEntry(theirs.key(j), std::move(added), generation);
    }
    packInIndexOrder();
}

void PositionMetricTable::packInIndexOrder()
{
    if (mIndex.isInOrder())
        return;
    const std::vector<int> listing = mIndex.putInOrder();
    QVector<Data> packed;
    packed.reserve(mData.size());
    for (const int old : listing)
        packed.append(std::move(mData[old]));
    mData = std::move(packed);
}

void PositionMetricTable::truncate(int count)
{
    // No caller passes a negative count; one is refused rather than read as 0.
    if (count < 0 || mIndex.size() <= count)
        return;
    // The entries the cut keeps, in the order nth_element leaves them (the
    // order they are inserted in, which decides the kept listing), fed in
    // listing order: any key ordering the means alike keeps the same ones.
    const std::vector<int> listing = mIndex.order();
    std::vector<int> keptEntries;
    std::vector<quint64> keys;
    if (integerMeanKeys(&keys)) {
        keptEntries = largestEntries(keys, listing, count,
                                     [](quint64 a, quint64 b) { return a > b; });
    } else {
        std::vector<MeanKey> means;
        means.reserve(size_t(mData.size()));
        for (const Data &data : std::as_const(mData))
            means.push_back(meanKey(data.mean()));
        keptEntries = largestEntries(means, listing, count, greaterMean);
    }
    PositionIndex kept;
    kept.reserve(count);
    QVector<Data> keptData;
    keptData.reserve(count);
    for (const int i : keptEntries) {
        kept.insert(mIndex.key(i), mIndex.mark(i));
        keptData.append(mData.at(i));
    }
    mIndex = kept;
    mData = keptData;
}

// Means of one type, the case of every table (a rank's hold its values'
// type, merged ones doubles), map to 64 bits that order as greaterMean
// orders them: the long double of the general key is then not needed,
// and the entries to pick from take a third of the room.
bool PositionMetricTable::integerMeanKeys(std::vector<quint64> *keys) const
{
    constexpr quint64 signBit = quint64(1) << 63;
    keys->resize(size_t(mData.size()));
    int type = SampleValue::Empty;
    for (int i = 0; i < mData.size(); ++i) {
        const SampleValue mean = mData.at(i).mean();
        if (i == 0)
            type = mean.getDataType();
        else if (mean.getDataType() != type)
            return false;
        quint64 key;
        switch (type) {
        case SampleValue::UInt64:
            key = mean.to_uint64_t();
            break;
        case SampleValue::Int64:
            key = quint64(mean.to_int64_t()) ^ signBit;
            break;
        case SampleValue::Double: {
            const double value = mean.to_double();
            // NaN below every number, as unordered means go last; both
            // zeros alike, as they compare equal.
            if (qIsNaN(value)) {
                key = 0;
            } else {
                std::memcpy(&key, &value, sizeof key);
                key = value == 0 ? signBit : (key & signBit) ? ~key : key | signBit;
            }
            break;
        }
        default:
            return false;
        }
        (*keys)[size_t(i)] = key;
    }
    return true;
}

ScalarMetric PositionMetricTable::metricFor(const Position &position) const
{
    const int found = mIndex.find(PositionKey(position));
    return found < 0 ? ScalarMetric() : mData.at(found).metric();
}

QString PositionMetricTable::libraryFor(const Position &position) const
{
    const int found = mIndex.find(PositionKey(position));
    return found < 0 ? QString() : mData.at(found).library;
}

SampleValue PositionMetricTable::maxSampleValue() const
{
    if (mIndex.isEmpty())
        return SampleValue();
    if (!mCachedMaxSampleValue.empty())
        return mCachedMaxSampleValue;
    // In listing order: of equal means of different types the first counts.
    SampleValue candidate;
    bool first = true;
    forEachInOrder([&](int i) {
        const SampleValue mean = mData.at(i).mean();
        if (first || candidate < mean)
            candidate = mean;
        first = false;
    });
    mCachedMaxSampleValue = candidate;
    return candidate;
}

QSet<Position> PositionMetricTable::positions() const
{
    QSet<Position> keys;
    keys.reserve(mIndex.size());
    for (int i = 0; i < mIndex.size(); ++i)
        keys.insert(mIndex.key(i).position);
    return keys;
}

void PositionMetricTable::writeXml(QXmlStreamWriter &writer) const
{
    writer.writeStartElement(LUM_EXTERNAL_METRIC_BUNDLE);
    writer.writeAttribute(TYPE, LUM_POSITION_METRIC_TABLE);
    writer.writeAttribute(DISPLAY_NAME, mDisplayName);
    writer.writeAttribute(NAME, mName);
    writer.writeAttribute(BRIEF_DESCRIPTION, mBriefDescription);
    writer.writeAttribute(FULL_DESCRIPTION, mFullDescription);
    writer.writeAttribute(NUM_ENTRIES, QString::number(mIndex.size()));
    writer.writeAttribute(NUM_MERGED, QString::number(qulonglong(mNumMerged)));
    writer.writeAttribute(LOWEST_RANK, QString::number(mLowestRank));
    writeXmlEntries(writer);
    writer.writeEndElement();
}

void PositionMetricTable::writeXmlEntries(QXmlStreamWriter &writer) const
{
    forEachInOrder([&](int i) {
        const Position &position = mIndex.key(i).position;
        const Data &data = mData.at(i);
        writer.writeStartElement(LUM_EXTERNAL_METRIC_BUNDLE_ENTRY);
        writer.writeAttribute(TYPE, LUM_POSITION_METRIC_TABLE_ENTRY);
        if (!position.file.isEmpty())
            writer.writeAttribute(FILE_PATH, position.file.toString());
        if (!position.function.isEmpty())
            writer.writeAttribute(FUNCTION, position.function);
        if (position.line > 0)
            writer.writeAttribute(LINE, QString::number(position.line));
        if (!data.library.isEmpty())
            writer.writeAttribute(LIBRARY, data.library);
        data.metric().writeXml(writer);
        writer.writeEndElement();
    });
}

bool PositionMetricTable::readXml(QXmlStreamReader &reader, QString *errorText)
{
    if (reader.name() != LUM_EXTERNAL_METRIC_BUNDLE) {
        unexpected(errorText, "PositionMetricTable", reader.name().toString(),
                   LUM_EXTERNAL_METRIC_BUNDLE);
        return false;
    }
    const QXmlStreamAttributes attributes = reader.attributes();
    const QString type = attributes.value(TYPE).toString();
    if (type != LUM_POSITION_METRIC_TABLE) {
        unexpected(errorText, "PositionMetricTable", type, LUM_POSITION_METRIC_TABLE);
        return false;
    }
    mDisplayName = attributes.value(DISPLAY_NAME).toString();
    mName = attributes.value(NAME).toString();
    mBriefDescription = attributes.value(BRIEF_DESCRIPTION).toString();
    mFullDescription = attributes.value(FULL_DESCRIPTION).toString();
    const int numEntries = attributes.value(NUM_ENTRIES).toInt();
    mNumMerged = attributes.value(NUM_MERGED).toULongLong();
    mLowestRank = attributes.value(LOWEST_RANK).toInt();
    mIndex.clear();
    mData.clear();
    mCachedMaxSampleValue = SampleValue();
    if (!readXmlEntries(reader, errorText, numEntries))
        return false;
    return Response::readNextEndElement(reader, LUM_EXTERNAL_METRIC_BUNDLE, errorText);
}

// Entries are read as they come, never sized by the count the text gives:
// a count beyond the entries fails at the first missing one.
bool PositionMetricTable::readXmlEntries(QXmlStreamReader &reader, QString *errorText, int count)
{
    InternStringCache interned;
    for (int i = 0; i < count; ++i) {
        Response::readNextStartElement(reader);
        if (reader.name() != LUM_EXTERNAL_METRIC_BUNDLE_ENTRY) {
            unexpected(errorText, "PositionMetricTable", reader.name().toString(),
                       LUM_EXTERNAL_METRIC_BUNDLE_ENTRY);
            return false;
        }
        const QXmlStreamAttributes attributes = reader.attributes();
        const QString type = attributes.value(TYPE).toString();
        if (type != LUM_POSITION_METRIC_TABLE_ENTRY) {
            unexpected(errorText, "PositionMetricTable", type, LUM_POSITION_METRIC_TABLE_ENTRY);
            return false;
        }
        Position position;
        const QStringRef file = attributes.value(FILE_PATH);
        if (!file.isEmpty())
            position.file = PathString(InternStringCache::intern(file.toString()));
        const QStringRef function = attributes.value(FUNCTION);
        if (!function.isEmpty())
            position.function = InternStringCache::intern(function.toString());
        const QStringRef line = attributes.value(LINE);
        if (!line.isEmpty())
            position.line = line.toInt();
        const QString library = InternStringCache::intern(attributes.value(LIBRARY).toString());

        Response::readNextStartElement(reader);
        ScalarMetric metric;
        if (!metric.readXml(reader, errorText))
            return false;
        addPosition(position, library, metric, true);
        if (!Response::readNextEndElement(reader, LUM_EXTERNAL_METRIC_BUNDLE_ENTRY, nullptr)) {
            if (errorText) {
                *errorText = QCoreApplication::translate(
                                 "PositionMetricTable",
                                 "Unexpected end element for %1 in PositionMetricTable")
                                 .arg(LUM_EXTERNAL_METRIC_BUNDLE_ENTRY);
            }
            return false;
        }
    }
    return true;
}

PositionMetricTables::PositionMetricTables(const QString &bundleName)
    : mBundleName(bundleName.isEmpty() ? LUM_POSITION_METRIC_TABLES : bundleName)
{
}

bool PositionMetricTables::addTable(const PositionMetricTable &table)
{
    if (mTables.contains(table.name()))
        return false;
    mTables.insert(table.name(), table);
    return true;
}

bool PositionMetricTables::addTableWithTruncation(PositionMetricTable &table, int defaultCount)
{
    if (mTables.contains(table.name()))
        return false;
    const int count = suiteEnvInt("TRUNCATE_SPE_TABLES", defaultCount);
    table.truncate(count > 0 ? count : 1);
    return addTable(table);
}

void PositionMetricTables::appendTable(const PositionMetricTable &table)
{
    const auto found = mTables.find(table.name());
    if (found == mTables.end())
        addTable(table);
    else
        found->addTable(table, false);
}

PositionMetricTable PositionMetricTables::table(const QString &name) const
{
    return mTables.value(name);
}

QSet<QString> PositionMetricTables::tableNames() const
{
    QSet<QString> names;
    for (auto it = mTables.cbegin(); it != mTables.cend(); ++it)
        names.insert(it.key());
    return names;
}

QStringList PositionMetricTables::sortedTableNames() const
{
    QStringList names = mTables.keys();
    std::sort(names.begin(), names.end());
    return names;
}

int PositionMetricTables::indexOf(const QString &name) const
{
    if (mTables.size() == 1)
        return 0;
    if (mTables.isEmpty())
        return -1;
    return sortedTableNames().indexOf(name);
}

int PositionMetricTables::numLines() const
{
    int lines = 0;
    for (const PositionMetricTable &table : mTables)
        lines += table.numEntries();
    return lines;
}

void PositionMetricTables::writeXml(QXmlStreamWriter &writer) const
{
    writer.writeStartElement(LUM_EXTERNAL_METRIC_BUNDLE);
    writer.writeAttribute(BUNDLE_NAME, mBundleName);
    writer.writeAttribute(NUM_ENTRIES, QString::number(mTables.size()));
    for (const PositionMetricTable &table : mTables)
        table.writeXml(writer);
    writer.writeEndElement();
}

bool PositionMetricTables::readXml(QXmlStreamReader &reader, QString *errorText)
{
    if (reader.name() != LUM_EXTERNAL_METRIC_BUNDLE) {
        unexpected(errorText, "PositionMetricTables", reader.name().toString(),
                   LUM_EXTERNAL_METRIC_BUNDLE);
        return false;
    }
    const QString bundleName = reader.attributes().value(BUNDLE_NAME).toString();
    if (bundleName != mBundleName) {
        unexpected(errorText, "PositionMetricTables", bundleName, mBundleName);
        return false;
    }
    const int numEntries = reader.attributes().value(NUM_ENTRIES).toInt();
    mTables.clear();
    for (int i = 0; i < numEntries; ++i) {
        PositionMetricTable table;
        reader.readNextStartElement();
        if (!table.readXml(reader, errorText))
            return false;
        mTables.insert(table.name(), table);
    }
    return Response::readNextEndElement(reader, LUM_EXTERNAL_METRIC_BUNDLE, errorText);
}
