#include "profiler/responses/mpicommmatrixdata.h"

#include "common/protocol/response.h"
#include "common/utils/suiteenv.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>
#include <limits>
#include <vector>

namespace {

const QString COMM_MAT_DATA = QStringLiteral("comm_mat_data");
const QString COMM_MAT_ABSOLUTE = QStringLiteral("comm_mat_absolute");
const QString COMM_MAT_UNBUCKETED = QStringLiteral("comm_mat_unbucketed");
const QString LINE = QStringLiteral("line");
const QString BUCKET = QStringLiteral("b");
const QString SOURCE = QStringLiteral("s");
const QString RUN = QStringLiteral("d");

const QString NUM_LINES = QStringLiteral("num_lines");
const QString NUM_BUCKETS = QStringLiteral("nb");
const QString MAX_VALUE = QStringLiteral("max_value");
const QString DISPLAY_NAME = QStringLiteral("display_name");
const QString INTERNAL_NAME = QStringLiteral("internal_name");
const QString SRC = QStringLiteral("src");
const QString VALUE = QStringLiteral("v");
const QString PROCS = QStringLiteral("p");
const QString HAS_DATA = QStringLiteral("has_data");
const QString NUM_RANKS = QStringLiteral("nr");
const QString RANK = QStringLiteral("r");
const QString FIRST = QStringLiteral("s");
const QString END = QStringLiteral("e");

constexpr int defaultNumBuckets = 20;
// Bucket indices are 8 bits wide.
constexpr int largestNumBuckets = 256;
constexpr int failedLine = std::numeric_limits<int>::min();

void unexpectedName(QString *error, const QXmlStreamReader &reader, const QString &expected)
{
    if (error) {
        *error = QStringLiteral("Unexpected name '%1', expected '%2'")
                     .arg(reader.name().toString(), expected);
    }
}

// A bound in double precision to an unsigned 64-bit integer, held inside
// the range so that no cast is undefined.
unsigned long long toBound(double value)
{
    if (!(value > 0))
        return 0;
    if (value >= 18446744073709551616.0)
        return std::numeric_limits<unsigned long long>::max();
    return static_cast<unsigned long long>(value);
}

// The run of table holding key, else the first run after it, searched
// from the run at: every run before it ends at or before key. A few steps
// on, then a lookup, so that a far key costs no more than a lookup.
UnbucketedMpiCommMatrixData::ValueTable::const_iterator
runFrom(const UnbucketedMpiCommMatrixData::ValueTable &table,
        UnbucketedMpiCommMatrixData::ValueTable::const_iterator at, int key)
{
    // A key past every run, as when a node's destinations come after all
    // stored ones, costs no steps.
    if (table.storedEnd() <= key)
        return table.end();
    constexpr int steps = 8;
    for (int i = 0; i < steps; ++i) {
        if (at.range().end > key)
            return at;
        ++at;
    }
    return table.findRun(key);
}

// Fills one source's line with destinations that arrive in ascending
// order: touching destinations of one bucket join before they go into the
// bucket's set, which then takes one step for all of them. A line holding
// a limited set takes each as it comes, since such a set cuts at its limit
// insert by insert.
class LineFiller
{
public:
    LineFiller(QMap<int, MpiCommMatrixLine> &lines, int source)
        : mLines(lines)
        , mSource(source)
    {
        const auto line = lines.constFind(source);
        if (line == lines.cend())
            return;
        for (const CompactSet<int> &set : *line)
            mJoin = mJoin && set.flags() == 0;
    }

    void add(unsigned char bucket, const Range<int> &ranks)
    {
        if (mPending && mBucket == bucket && mRanks.end == ranks.first) {
            mRanks.end = ranks.end;
            return;
        }
        flush();
        mBucket = bucket;
        mRanks = ranks;
        mPending = true;
        if (!mJoin)
            flush();
    }

    void flush()
    {
        if (!mPending)
            return;
        // The line is looked up once, at its first use.
        if (!mLine)
            mLine = &mLines[mSource];
        mLine->addProcsToBucket(mBucket, mRanks);
        mPending = false;
    }

private:
    QMap<int, MpiCommMatrixLine> &mLines;
    int mSource;
    MpiCommMatrixLine *mLine = nullptr;
    bool mJoin = true;
    bool mPending = false;
    unsigned char mBucket = 0;
    Range<int> mRanks;
};

} // namespace

void MpiCommMatrixLine::addProcToBucket(unsigned char bucket, int rank)
{
    if (rank == std::numeric_limits<int>::max())
        return; // no half-open range holds it
    addProcsToBucket(bucket, Range<int>(rank, rank + 1));
}

void MpiCommMatrixLine::addProcsToBucket(unsigned char bucket, const Range<int> &ranks)
{
    if (ranks.first < ranks.end)
        (*this)[bucket].insertRange(ranks);
}

void MpiCommMatrixLine::writeXml(QXmlStreamWriter &writer, int sourceRank) const
{
    writer.writeStartElement(LINE);
    writer.writeAttribute(NUM_BUCKETS, QString::number(size()));
    writer.writeAttribute(SRC, QString::number(sourceRank));
    for (auto it = cbegin(); it != cend(); ++it) {
        writer.writeEmptyElement(BUCKET);
        writer.writeAttribute(VALUE, QString::number(it.key()));
        writer.writeAttribute(PROCS, it.value().toPaddedString(0));
    }
    writer.writeEndElement();
}

int MpiCommMatrixLine::readXml(QXmlStreamReader &reader, QString *error)
{
    if (reader.name() != LINE) {
        unexpectedName(error, reader, LINE);
        return failedLine;
    }
    const QXmlStreamAttributes attributes = reader.attributes();
    const int buckets = attributes.value(NUM_BUCKETS).toInt();
    const int source = attributes.value(SRC).toInt();
    if (buckets < 1)
        return Response::readNextEndElement(reader) ? source : failedLine;
    // The count only bounds the loop: every bucket must be in the text.
    for (int i = 0; i < buckets; ++i) {
        if (!Response::readNextStartElement(reader))
            return failedLine;
        if (reader.name() != BUCKET) {
            unexpectedName(error, reader, BUCKET);
            return failedLine;
        }
        const QXmlStreamAttributes bucket = reader.attributes();
        const auto index = static_cast<unsigned char>(bucket.value(VALUE).toULongLong() & 0xff);
        CompactSet<int> ranks;
        ranks.fromString(bucket.value(PROCS).toString(), error);
        insert(index, ranks);
        if (!Response::readNextEndElement(reader))
            return failedLine;
    }
    return Response::readNextEndElement(reader) ? source : failedLine;
}

UnbucketedMpiCommMatrixData::UnbucketedMpiCommMatrixData(MergeStrategy strategy)
    : mStrategy(strategy)
{
}

void UnbucketedMpiCommMatrixData::addComm(int source, int destination, unsigned long long value)
{
    if (destination == std::numeric_limits<int>::max())
        return; // no half-open range holds it
    mSources[source].setRange(Range<int>(destination, destination + 1), value);
}

// A source without a value is no source, in either direction: it is
// neither written nor kept when read, so that a store reads back as it was
// written (its "s" with no "d" would be no source when read again).
void UnbucketedMpiCommMatrixData::writeXml(QXmlStreamWriter &writer) const
{
    writer.writeStartElement(COMM_MAT_UNBUCKETED);
    int sources = 0;
    for (const ValueTable &table : mSources)
        sources += table.isEmpty() ? 0 : 1;
    writer.writeAttribute(NUM_RANKS, QString::number(sources));
    for (auto source = mSources.cbegin(); source != mSources.cend(); ++source) {
        if (source->isEmpty())
            continue;
        writer.writeStartElement(SOURCE);
        writer.writeAttribute(RANK, QString::number(source.key()));
        writer.writeAttribute(NUM_RANKS, QString::number(source->rangeCount()));
        for (auto run = source->begin(); run != source->end(); ++run) {
            writer.writeEmptyElement(RUN);
            writer.writeAttribute(FIRST, QString::number(run.range().first));
            writer.writeAttribute(END, QString::number(run.range().end));
            writer.writeAttribute(VALUE, QString::number(run.value()));
        }
        writer.writeEndElement();
    }
    writer.writeEndElement();
}

bool UnbucketedMpiCommMatrixData::readXml(QXmlStreamReader &reader, QString *error)
{
    if (reader.name() != COMM_MAT_UNBUCKETED) {
        unexpectedName(error, reader, COMM_MAT_UNBUCKETED);
        return false;
    }
    const int sources = reader.attributes().value(NUM_RANKS).toInt();
    for (int i = 0; i < sources; ++i) {
        if (!Response::readNextStartElement(reader))
            return false;
        if (reader.name() != SOURCE) {
            unexpectedName(error, reader, SOURCE);
            return false;
        }
        const QXmlStreamAttributes attributes = reader.attributes();
        const int rank = attributes.value(RANK).toInt();
        const int runs = attributes.value(NUM_RANKS).toInt();
        for (int j = 0; j < runs; ++j) {
            if (!Response::readNextStartElement(reader))
                return false;
            if (reader.name() != RUN) {
                unexpectedName(error, reader, RUN);
                return false;
            }
            const QXmlStreamAttributes run = reader.attributes();
            // One step for a run of any width; an empty or reversed one
            // sets nothing.
            const Range<int> range(run.value(FIRST).toInt(), run.value(END).toInt());
            if (range.first < range.end)
                mSources[rank].setRange(range, run.value(VALUE).toULongLong());
            if (!Response::readNextEndElement(reader, RUN, error))
                return false;
        }
        if (!Response::readNextEndElement(reader, SOURCE, error))
            return false;
    }
    return Response::readNextEndElement(reader, COMM_MAT_UNBUCKETED, error);
}

MpiCommMatrixData::MpiCommMatrixData(const QString &internalName, const QString &displayName,
                                     unsigned long long maxValue,
                                     std::optional<MergeStrategy> strategy,
                                     const QList<std::tuple<int, int, unsigned long long>> &values)
    : mInternalName(internalName)
    , mDisplayName(displayName)
    , mMaxValue(maxValue)
{
    // More buckets than the views have colours (or none) would be drawn
    // wrongly or divide by zero.
    const long long buckets = suiteEnvInt("MPI_MATRIX_NUM_BUCKETS", (long long)defaultNumBuckets);
    mNumBuckets = (buckets >= 1 && buckets <= MPI_COMM_MATRIX_MAX_BUCKETS) ? int(buckets)
                                                                           : defaultNumBuckets;
    if (strategy)
        mUnbucketed.emplace(*strategy);
    for (const auto &value : values)
        addComm(std::get<0>(value), std::get<1>(value), std::get<2>(value));
}

QString MpiCommMatrixData::xmlName()
{
    return COMM_MAT_DATA;
}

double MpiCommMatrixData::bucketWidth() const
{
    // In double precision: a maximum of 2^64 - 1 plus one must not wrap.
    return (double(mMaxValue) + 1.0) / double(mNumBuckets);
}

unsigned char MpiCommMatrixData::bucketValue(unsigned long long value) const
{
    const double q = std::floor(double(value) / bucketWidth());
    // Held inside the int range before the conversion; no buckets at all
    // (a quotient of NaN or infinity) gives bucket 0.
    int index = 0;
    if (q >= double(std::numeric_limits<int>::max()))
        index = std::numeric_limits<int>::max();
    else if (q > 0)
        index = int(q);
    return static_cast<unsigned char>(index & 0xff);
}

unsigned long long MpiCommMatrixData::bucketLowerBound(unsigned char bucket) const
{
    return toBound(std::ceil(bucketWidth() * bucket));
}

unsigned long long MpiCommMatrixData::bucketUpperBound(unsigned char bucket) const
{
    const double width = bucketWidth();
    return qMax(toBound(std::ceil(width * (bucket + 1)) - 1), toBound(std::ceil(width * bucket)));
}

bool MpiCommMatrixData::bucketFor(unsigned long long value, unsigned char *bucket) const
{
    if (value > mMaxValue || mNumBuckets < 1 || mNumBuckets > largestNumBuckets)
        return false;
    const double q = std::floor(double(value) / bucketWidth());
    // Rounding near the largest maxima can give the bucket past the last.
    *bucket = static_cast<unsigned char>(q >= double(mNumBuckets - 1) ? mNumBuckets - 1 : int(q));
    return true;
}

void MpiCommMatrixData::addBucketedRange(int source, const Range<int> &destinations,
                                         unsigned long long value)
{
    unsigned char bucket = 0;
    if (bucketFor(value, &bucket))
        mLines[source].addProcsToBucket(bucket, destinations);
}

void MpiCommMatrixData::addComm(int source, int destination, unsigned long long value)
{
    if (mUnbucketed)
        mUnbucketed->addComm(source, destination, value);
    else
        addBucketedComm(source, destination, value);
}

void MpiCommMatrixData::addBucketedComm(int source, int destination, unsigned long long value)
{
    if (destination == std::numeric_limits<int>::max())
        return; // no half-open range holds it
    addBucketedRange(source, Range<int>(destination, destination + 1), value);
}

void MpiCommMatrixData::merge(const MpiCommMatrixData &otherRef)
{
    if (&otherRef == this) {
        const MpiCommMatrixData copy = otherRef;
        merge(copy);
        return;
    }
    const MpiCommMatrixData &other = otherRef;
    if (mDisplayName.isEmpty())
        mDisplayName = other.mDisplayName;
    if (mInternalName.isEmpty())
        mInternalName = other.mInternalName;
    if (mNumBuckets == 0)
        mNumBuckets = other.mNumBuckets;
    if (mMaxValue == 0)
        mMaxValue = other.mMaxValue;
    if (other.mUnbucketed && !mUnbucketed)
        mUnbucketed.emplace(MergeStrategy::Maximum);

    for (auto line = other.mLines.cbegin(); line != other.mLines.cend(); ++line)
        mLines.insert(line.key(), line.value());
    if (!other.mUnbucketed)
        return;

    using ValueTable = UnbucketedMpiCommMatrixData::ValueTable;
    QMap<int, ValueTable> &mine = mUnbucketed->mSources;
    const bool keepLarger = mUnbucketed->mStrategy == MergeStrategy::Maximum;
    const QMap<int, ValueTable> &theirsBySource = other.mUnbucketed->mSources;
    // Kept over sources and merges: growing them anew for each node's
    // matrix costs more than the merge of its small tables.
    thread_local std::vector<Range<int>> common;
    // Stretches of destinations that only the other matrix holds.
    thread_local std::vector<ValueTable::Run> otherOnly;
    for (auto source = theirsBySource.cbegin(); source != theirsBySource.cend(); ++source) {
        auto found = mine.find(source.key());
        if (found == mine.end()) {
            mine.insert(source.key(), source.value());
            continue;
        }
        ValueTable &ours = *found;
        const ValueTable &theirs = source.value();

        // Both tables are runs of one value. Each run of the other table
        // meets the runs of ours it overlaps. Both are walked in ascending
        // order: the run of ours a run of theirs starts in is a few steps on
        // from the last one met, else found by lookup, so a node's table of
        // a few destinations costs a few steps against a full one, and a
        // run over millions of ranks costs one.
        common.clear();
        otherOnly.clear();
        LineFiller line(mLines, source.key());
        // Every run of ours before a ends at or before the start of the
        // next run of theirs.
        auto a = ours.begin();
        for (auto b = theirs.begin(); b != theirs.end(); ++b) {
            const Range<int> rb = b.range();
            a = runFrom(ours, a, rb.first);
            int cursor = rb.first;
            auto last = ours.end();
            for (; a != ours.end() && a.range().first < rb.end; ++a) {
                const Range<int> ra = a.range();
                const Range<int> both(qMax(ra.first, rb.first), qMin(ra.end, rb.end));
                if (both.first > cursor)
                    otherOnly.push_back({Range<int>(cursor, both.first), b.value()});
                const unsigned long long combined
                    = keepLarger ? qMax(a.value(), b.value()) : a.value();
                unsigned char bucket = 0;
                if (bucketFor(combined, &bucket))
                    line.add(bucket, both);
                // Touching stretches are removed in one step.
                if (!common.empty() && common.back().end == both.first)
                    common.back().end = both.end;
                else
                    common.push_back(both);
                cursor = both.end;
                last = a;
            }
            // A run of ours reaching past this run of theirs may hold the
            // start of the next.
            if (last != ours.end() && last.range().end > rb.end)
                a = last;
            if (cursor < rb.end)
                otherOnly.push_back({Range<int>(cursor, rb.end), b.value()});
        }
        line.flush();
        ours.removeThenSet(common, otherOnly);
        if (ours.isEmpty())
            mine.erase(found);
    }
}

void MpiCommMatrixData::forceAllValuesBucketed()
{
    if (!mUnbucketed)
        return;
    if (!mUnbucketed->empty())
        mPartialValues = true;
    const QMap<int, UnbucketedMpiCommMatrixData::ValueTable> &sources = mUnbucketed->mSources;
    for (auto source = sources.cbegin(); source != sources.cend(); ++source) {
        LineFiller line(mLines, source.key());
        for (auto run = source->begin(); run != source->end(); ++run) {
            unsigned char bucket = 0;
            if (bucketFor(run.value(), &bucket))
                line.add(bucket, run.range());
        }
        line.flush();
    }
    mUnbucketed->clear();
}

void MpiCommMatrixData::writeXml(QXmlStreamWriter &writer) const
{
    writer.writeStartElement(COMM_MAT_DATA);
    writer.writeAttribute(NUM_LINES, QString::number(mLines.size()));
    writer.writeAttribute(NUM_BUCKETS, QString::number(mNumBuckets));
    writer.writeAttribute(MAX_VALUE, QString::number(mMaxValue));
    writer.writeAttribute(DISPLAY_NAME, mDisplayName);
    writer.writeAttribute(INTERNAL_NAME, mInternalName);
    for (auto line = mLines.cbegin(); line != mLines.cend(); ++line)
        line->writeXml(writer, line.key());
    writer.writeStartElement(COMM_MAT_ABSOLUTE);
    writer.writeAttribute(HAS_DATA, mUnbucketed ? QStringLiteral("1") : QStringLiteral("0"));
    if (mUnbucketed)
        mUnbucketed->writeXml(writer);
    writer.writeEndElement();
    writer.writeEndElement();
}

bool MpiCommMatrixData::readXml(QXmlStreamReader &reader, QString *error)
{
    if (reader.name() != COMM_MAT_DATA) {
        unexpectedName(error, reader, COMM_MAT_DATA);
        return false;
    }
    const QXmlStreamAttributes attributes = reader.attributes();
    mInternalName = attributes.value(INTERNAL_NAME).toString();
    mDisplayName = attributes.value(DISPLAY_NAME).toString();
    mMaxValue = attributes.value(MAX_VALUE).toULongLong();
    mNumBuckets = attributes.value(NUM_BUCKETS).toInt();
    const int lines = attributes.value(NUM_LINES).toInt();

    for (int i = 0; i < lines; ++i) {
        if (!Response::readNextStartElement(reader))
            return false;
        MpiCommMatrixLine line;
        const int source = line.readXml(reader, error);
        if (source == failedLine) {
            if (error && error->isEmpty())
                *error = QStringLiteral("Failed to parse MpiCommMatrixLine");
            return false;
        }
        mLines.insert(source, line);
    }

    if (!Response::readNextStartElement(reader))
        return false;
    if (reader.name() != COMM_MAT_ABSOLUTE) {
        unexpectedName(error, reader, COMM_MAT_ABSOLUTE);
        return false;
    }
    if (reader.attributes().value(HAS_DATA).toInt() != 0) {
        if (!Response::readNextStartElement(reader))
            return false;
        mUnbucketed.emplace(MergeStrategy::Maximum);
        if (!mUnbucketed->readXml(reader, error))
            return false;
    }
    return Response::readNextEndElement(reader, COMM_MAT_ABSOLUTE, error)
        && Response::readNextEndElement(reader);
}

bool MpiCommMatrixData::operator==(const MpiCommMatrixData &other) const
{
    return mDisplayName == other.mDisplayName && mInternalName == other.mInternalName
        && mNumBuckets == other.mNumBuckets && mMaxValue == other.mMaxValue
        && mLines == other.mLines;
}
