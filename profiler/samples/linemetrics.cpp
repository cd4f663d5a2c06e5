#include "profiler/samples/linemetrics.h"

#include "common/protocol/response.h"
#include "common/utils/position.h"
#include "platform/kiv-util/internstringcache.h"
#include "profiler/samples/lumxmlnames.h"

#include <QDebug>
#include <QVariantMap>
#include <QXmlStreamAttributes>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

namespace {

// Steps over an element that is not ours; false, with the error text, when
// its end cannot be found.
bool skipUnexpected(QXmlStreamReader &reader, QString *error)
{
    const QString name = reader.name().toString();
    qWarning("Skipping unexpected element: %s", qPrintable(name));
    if (Response::readNextEndElement(reader))
        return true;
    if (error)
        *error = QObject::tr("failed to read %1 end element").arg(name);
    return false;
}

// The children ended at broken markup rather than at the end of the element.
bool failedOnMarkup(const QXmlStreamReader &reader, QString *error)
{
    if (!reader.hasError())
        return false;
    if (error)
        *error = reader.errorString();
    return true;
}

template<typename T> QString writtenText(const T &object)
{
    QString text;
    QXmlStreamWriter writer(&text);
    object.writeXml(writer);
    writer.writeEndDocument();
    return text.trimmed();
}

} // namespace

template<typename Visit> void LineMetrics::forEachMetric(Visit visit) const
{
    if (mHasFirst)
        visit(mFirst);
    for (const CompactScalarMetric &metric : mRest)
        visit(metric);
}

const CompactScalarMetric *LineMetrics::find(const QString &name) const
{
    if (!mHasFirst)
        return nullptr;
    if (sameMetricName(mFirst.rawName(), name))
        return &mFirst;
    if (mRest.isEmpty())
        return nullptr;
    const auto it = mRest.constFind(name);
    return it == mRest.cend() ? nullptr : &*it;
}

CompactScalarMetric *LineMetrics::find(const QString &name)
{
    // Detach first, so that the entry found is this object's own.
    if (!mRest.isEmpty())
        mRest.detach();
    return const_cast<CompactScalarMetric *>(qAsConst(*this).find(name));
}

void LineMetrics::put(const CompactScalarMetric &metric)
{
    if (CompactScalarMetric *own = find(metric.rawName())) {
        *own = metric;
    } else if (!mHasFirst) {
        mFirst = metric;
        mHasFirst = true;
    } else if (metric.rawName() < mFirst.rawName()) {
        mRest.insert(mFirst.rawName(), mFirst);
        mFirst = metric;
    } else {
        mRest.insert(metric.rawName(), metric);
    }
}

void LineMetrics::clear()
{
    mHasFirst = false;
    mFirst = CompactScalarMetric();
    mRest.clear();
}

QStringList LineMetrics::metricNames() const
{
    QStringList names;
    names.reserve(metricCount());
    forEachMetric([&names](const CompactScalarMetric &metric) { names.append(metric.rawName()); });
    return names;
}

CompactScalarMetric LineMetrics::metric(const QString &name, const SampleValue &defaultValue) const
{
    const CompactScalarMetric *own = find(name);
    return own ? *own : CompactScalarMetric(name, defaultValue);
}

void LineMetrics::setMetric(const QString &name, const SampleValue &value)
{
    // Most entries are the first of a node read from a file: made in place,
    // without a look-up and a copy of a temporary.
    if (!mHasFirst) {
        mFirst = CompactScalarMetric(name, value);
        mHasFirst = true;
        return;
    }
    if (CompactScalarMetric *own = find(name))
        own->setValue(value);
    else
        put(CompactScalarMetric(name, value));
}

void LineMetrics::mergeWith(const LineMetrics &other, CompactScalarMetric::MergeMode mode)
{
    if (!other.mHasFirst)
        return;
    if (!mHasFirst) {
        *this = other;
        return;
    }
    // Most lines on both sides hold the same single metric.
    if (mRest.isEmpty() && other.mRest.isEmpty()
        && sameMetricName(mFirst.rawName(), other.mFirst.rawName())) {
        mFirst.merge(other.mFirst, mode);
        return;
    }
    // Every metric is keyed by its own name, so no merge below throws.
    other.forEachMetric([this, mode](const CompactScalarMetric &theirs) {
        if (CompactScalarMetric *mine = find(theirs.rawName()))
            mine->merge(theirs, mode);
        else
            put(theirs);
    });
}

void LineMetrics::merge(const LineMetrics &other)
{
    mergeWith(other, CompactScalarMetric::Sum);
}

void LineMetrics::max(const LineMetrics &other)
{
    mergeWith(other, CompactScalarMetric::Maximum);
}

QString LineMetrics::toString() const
{
    return writtenText(*this);
}

void LineMetrics::writeXml(QXmlStreamWriter &writer) const
{
    if (!mHasFirst)
        return;
    writer.writeStartElement(LUM_LINE_METRICS);
    writeXmlToElement(writer);
    writer.writeEndElement();
}

void LineMetrics::writeXmlToElement(QXmlStreamWriter &writer) const
{
    forEachMetric([&writer](const CompactScalarMetric &metric) { metric.writeXml(writer); });
}

void LineMetrics::writeAsAttributes(const QString &prefix, QXmlStreamWriter &writer) const
{
    forEachMetric([&](const CompactScalarMetric &metric) {
        if (metric.isDefined())
            writer.writeAttribute(prefix + metric.rawName(), metric.value().toFullString());
    });
}

bool LineMetrics::readXml(QXmlStreamReader &reader, QString *error)
{
    clear();
    while (Response::readNextStartElement(reader)) {
        if (reader.name() != LUM_SCALAR_METRIC) {
            if (!skipUnexpected(reader, error))
                return false;
            continue;
        }
        // Keyed by the name the metric holds ("a b" reads as "a_b"), so that
        // look-ups by that name find it and merges never see two names.
        CompactScalarMetric metric;
        const bool read = metric.readXml(reader, error);
        put(metric);
        if (!read) {
            if (error && error->isNull())
                *error = QObject::tr("failed to read metric element");
            return false;
        }
    }
    return !failedOnMarkup(reader, error);
}

bool LineMetrics::readFromAttributes(const QString &prefix, const QXmlStreamAttributes &attributes,
                                     QString *error)
{
    Q_UNUSED(error)
    clear();
    for (const QXmlStreamAttribute &attribute : attributes) {
        const QStringRef name = attribute.qualifiedName();
        if (!name.startsWith(prefix))
            continue;
        setMetric(InternStringCache::intern(name.mid(prefix.size()).toString()),
                  SampleValue::fromString(attribute.value()));
    }
    return true;
}

SampleLineMetrics::FileLine::FileLine(const Position &position)
    : mFile(position.file)
    , mLine(position.line)
{
}

SampleLineMetrics::FileLine::FileLine(const QString &file, int line)
    : mFile(file)
    , mLine(line)
{
}

QVariant SampleLineMetrics::FileLine::toVariant() const
{
    QVariantMap map;
    map.insert(QStringLiteral("file"), mFile);
    map.insert(QStringLiteral("line"), mLine);
    return map;
}

SampleLineMetrics::FileLine SampleLineMetrics::FileLine::fromVariant(const QVariant &variant)
{
    const QVariantMap map = variant.toMap();
    return FileLine(map.value(QStringLiteral("file")).toString(),
                    map.value(QStringLiteral("line")).toInt());
}

LineMetrics SampleLineMetrics::lineMetricsAt(const FileLine &position) const
{
    const LineMetrics *found = find(position);
    return found ? *found : LineMetrics();
}

CompactScalarMetric SampleLineMetrics::metric(const FileLine &position, const QString &name) const
{
    const LineMetrics *found = find(position);
    return found ? found->metric(name, SampleValue()) : CompactScalarMetric(name, SampleValue());
}

void SampleLineMetrics::setMetric(const FileLine &position, const QString &name,
                                  const SampleValue &value)
{
    slot(position).setMetric(name, value);
    foldPendingIfLarge();
}

void SampleLineMetrics::mergeMetrics(const FileLine &position, const LineMetrics &lineMetrics)
{
    slot(position).merge(lineMetrics);
    foldPendingIfLarge();
}

void SampleLineMetrics::merge(const SampleLineMetrics &other)
{
    if (&other == this) {
        // The walk below moves lines out of this table.
        const SampleLineMetrics same = other;
        merge(same);
        return;
    }
    if (!other.hasMetrics())
        return;
    if (!hasMetrics()) {
        mLines = other.mLines;
        mPending = other.mPending;
        return;
    }
    const int theirCount = other.mLines.size() + other.mPending.size();
    // A few keys are looked up; many are merged in one walk of both orders.
    if (theirCount < 16 || theirCount * 16 < mLines.size() + mPending.size()) {
        other.forEachLine([this](const FileLine &key, const LineMetrics &metrics) {
            slot(key).merge(metrics);
        });
        foldPendingIfLarge();
        return;
    }
    mergeWalk(&other);
}

namespace {

using Line = SampleLineMetrics::Line;
using FileLine = SampleLineMetrics::FileLine;

// Lines move as bytes, as realloc does.
static_assert(QTypeInfo<Line>::isRelocatable, "lines move as bytes");

// Batches of lines out of key order a table holds before it moves its lines
// back into it: a walk in key order reads each batch as one stream, and the
// processor follows a few streams at once, not many.
const int MAX_RUNS = 8;

// A pending line, by the addresses of its key and values in its map.
struct Pending
{
    const FileLine *key;
    const LineMetrics *metrics;
};

// A table's lines in key order: its lines by their order and, merged in,
// its pending ones. The pending keys are gathered first, so that the walk
// reads each of the map's scattered nodes once.
class LineCursor
{
public:
    LineCursor(const Line *lines, const quint32 *order, int count,
               const QMap<FileLine, LineMetrics> &pending)
        : mLines(lines)
        , mOrder(order)
        , mCount(count)
    {
        mPending.reserve(size_t(pending.size()));
        for (auto it = pending.cbegin(); it != pending.cend(); ++it)
            mPending.push_back({&it.key(), &it.value()});
        mNext = mPending.data();
        mPendingEnd = mNext + mPending.size();
        settle();
    }

    bool atEnd() const { return mKey == nullptr; }
    const FileLine &key() const { return *mKey; }
    const LineMetrics &metrics() const { return *mMetrics; }
    // The index of the line the cursor stands on, or -1 for a pending one.
    int index() const { return mOnLine ? mIndex : -1; }

    void next()
    {
        if (mOnLine)
            ++mPlace;
        else
            ++mNext;
        settle();
    }

private:
    void settle()
    {
        const bool line = mPlace != mCount;
        const bool pending = mNext != mPendingEnd;
        const Line *at = nullptr;
        if (line) {
            mIndex = mOrder ? int(mOrder[mPlace]) : mPlace;
            at = mLines + mIndex;
        }
        mOnLine = line && (!pending || at->key.compare(*mNext->key) < 0);
        if (mOnLine) {
            mKey = &at->key;
            mMetrics = &at->metrics;
        } else if (pending) {
            mKey = mNext->key;
            mMetrics = mNext->metrics;
        } else {
            mKey = nullptr;
        }
    }

    const Line *mLines;
    const quint32 *mOrder;
    int mCount;
    int mPlace = 0;
    int mIndex = 0;
    std::vector<Pending> mPending;
    const Pending *mNext = nullptr;
    const Pending *mPendingEnd = nullptr;
    bool mOnLine = false;
    const FileLine *mKey = nullptr;
    const LineMetrics *mMetrics = nullptr;
};

// The lines a merge has built past the table's end, destroyed again should
// the merge fail before it keeps them.
struct AddedLines
{
    Line *lines;
    int from;
    int to;
    ~AddedLines() { std::destroy(lines + from, lines + to); }
};

// Large blocks of lines come fresh from the system, and the first write to
// each of their pages costs a fault: on a busy machine the faults of the
// lines a merge adds cost as much as the merge. The largest block freed is
// kept for the next table that needs about as much room.
class SpareLines
{
public:
    // Kept for the program's life, so that tables freed at its end still
    // find it.
    static SpareLines &instance()
    {
        static SpareLines *const spare = new SpareLines;
        return *spare;
    }

    // A block of room for at least wanted lines and its room, or null when
    // none is kept that fits without holding much more than asked.
    Line *take(int wanted, int *room)
    {
        if (!isLarge(wanted))
            return nullptr;
        std::lock_guard<std::mutex> lock(mMutex);
        if (!mBlock || mRoom < wanted || mRoom / 4 > wanted)
            return nullptr;
        *room = mRoom;
        mRoom = 0;
        return std::exchange(mBlock, nullptr);
    }

    // Keeps a freed block when it is larger than the one kept, and frees
    // the other.
    void give(Line *block, int room)
    {
        if (isLarge(room)) {
            std::lock_guard<std::mutex> lock(mMutex);
            if (mRoom < room) {
                std::swap(block, mBlock);
                std::swap(room, mRoom);
            }
        }
        std::free(block);
    }

private:
    // Smaller blocks come from the allocator's own free memory.
    static bool isLarge(int lines) { return qint64(lines) * qint64(sizeof(Line)) >= (4 << 20); }

    std::mutex mMutex;
    Line *mBlock = nullptr;
    int mRoom = 0;
};

// Room for at least capacity lines, as raw memory.
Line *allocateLines(int capacity, int *room)
{
    if (Line *spare = SpareLines::instance().take(capacity, room))
        return spare;
    *room = capacity;
    if (capacity == 0)
        return nullptr;
    Line *lines = static_cast<Line *>(std::malloc(size_t(capacity) * sizeof(Line)));
    if (!lines)
        throw std::bad_alloc();
    return lines;
}

} // namespace

SampleLineMetrics::LineArray::Data::~Data()
{
    std::destroy(lines, lines + size);
    if (lines)
        SpareLines::instance().give(lines, capacity);
}

SampleLineMetrics::Line *SampleLineMetrics::LineArray::reserve(int capacity)
{
    const auto grown = [](int held, int wanted) {
        // A half more each time, so that lines added one by one move
        // rarely; room past the lines is not touched, so costs no memory
        // in a large block.
        const qint64 more = qMax<qint64>(8, qint64(held) + held / 2);
        return int(qBound<qint64>(wanted, more, std::numeric_limits<int>::max()));
    };
    if (isDetached() && d) {
        if (capacity > d->capacity) {
            const int room = grown(d->capacity, capacity);
            void *moved = std::realloc(static_cast<void *>(d->lines), size_t(room) * sizeof(Line));
            if (!moved)
                throw std::bad_alloc();
            d->lines = static_cast<Line *>(moved);
            d->capacity = room;
        }
        return d->lines;
    }
    // None yet, or shared: a block of our own, the shared lines copied in
    // key order.
    std::unique_ptr<Data> own(new Data);
    const int count = size();
    own->lines = allocateLines(qMax(capacity, count), &own->capacity);
    for (int place = 0; place < count; ++place) {
        new (own->lines + place) Line((*this)[place]);
        own->size = place + 1;
    }
    d = own.release();
    return d->lines;
}

void SampleLineMetrics::LineArray::setLines(int size, std::vector<quint32> &&order)
{
    if (size > d->size && !order.empty())
        ++d->runs;
    else if (order.empty())
        d->runs = 0;
    d->size = size;
    d->order = std::move(order);
}

void SampleLineMetrics::LineArray::append(Line &&line)
{
    Line *lines = reserve(size() + 1);
    new (lines + d->size) Line(std::move(line));
    // Past every key: at the end of the key order, and of the lines.
    if (!d->order.empty())
        d->order.push_back(quint32(d->size));
    ++d->size;
}

void SampleLineMetrics::LineArray::compact()
{
    if (!d || d->order.empty())
        return;
    if (!isDetached()) {
        // The copy is made in key order.
        reserve(0);
        return;
    }
    int room = 0;
    Line *sorted = allocateLines(d->capacity, &room);
    for (int place = 0; place < d->size; ++place)
        std::memcpy(static_cast<void *>(sorted + place),
                    static_cast<const void *>(d->lines + d->order[size_t(place)]), sizeof(Line));
    SpareLines::instance().give(d->lines, d->capacity);
    d->lines = sorted;
    d->capacity = room;
    d->order = std::vector<quint32>();
    d->runs = 0;
}

void SampleLineMetrics::mergeWalk(const SampleLineMetrics *other)
{
    static const QMap<FileLine, LineMetrics> noPending;
    const LineArray noLines;
    const LineArray &theirLines = other ? other->mLines : noLines;
    const QMap<FileLine, LineMetrics> &theirPending = other ? other->mPending : noPending;
    const int ourCount = mLines.size();
    const qint64 most = qint64(ourCount) + mPending.size() + theirLines.size() + theirPending.size();
    // Indexes and sizes are ints.
    if (most > INT_MAX)
        throw std::bad_alloc();

    if (mLines.runs() >= MAX_RUNS)
        mLines.compact();
    // Room for every line we might add: the walk then allocates nothing
    // but the rare new entry of a line's metrics.
    Line *lines = mLines.reserve(int(most));
    const quint32 *ourOrder = mLines.order();
    LineCursor ours(lines, ourOrder, ourCount, mPending);
    LineCursor theirs(theirLines.lines(), theirLines.order(), theirLines.size(), theirPending);
    std::vector<quint32> order;
    order.reserve(size_t(most));
    // The order stays the one the lines lie in while each goes where it is.
    bool inPlace = true;
    AddedLines added {lines, ourCount, ourCount};
    const auto place = [&](int index) {
        inPlace = inPlace && size_t(index) == order.size();
        order.push_back(quint32(index));
    };
    const auto add = [&](const LineCursor &cursor) -> LineMetrics & {
        Line *line = new (lines + added.to) Line {cursor.key(), cursor.metrics()};
        place(added.to++);
        return line->metrics;
    };
    // Every metric of a line is keyed by its own name, so no merge below
    // throws.
    while (!ours.atEnd() && !theirs.atEnd()) {
        const int side = ours.key().compare(theirs.key());
        if (side < 0) {
            if (ours.index() >= 0)
                place(ours.index());
            else
                add(ours);
            ours.next();
        } else if (side > 0) {
            add(theirs);
            theirs.next();
        } else {
            if (ours.index() >= 0) {
                lines[ours.index()].metrics.merge(theirs.metrics());
                place(ours.index());
            } else {
                add(ours).merge(theirs.metrics());
            }
            ours.next();
            theirs.next();
        }
    }
    for (; !ours.atEnd(); ours.next()) {
        if (ours.index() >= 0)
            place(ours.index());
        else
            add(ours);
    }
    for (; !theirs.atEnd(); theirs.next())
        add(theirs);

    const int count = added.to;
    added.to = added.from; // kept
    if (inPlace)
        order.clear();
    mLines.setLines(count, std::move(order));
    mPending.clear();
}

template<typename Visit> void SampleLineMetrics::forEachLine(Visit visit) const
{
    int a = 0;
    const int aEnd = mLines.size();
    auto b = mPending.cbegin();
    const auto bEnd = mPending.cend();
    // The keys of both are distinct.
    while (a != aEnd || b != bEnd) {
        if (b == bEnd || (a != aEnd && mLines[a].key.compare(b.key()) < 0)) {
            visit(mLines[a].key, mLines[a].metrics);
            ++a;
        } else {
            visit(b.key(), b.value());
            ++b;
        }
    }
}

namespace {

// The first place in key order whose key is not below the position.
template<typename Lines> int lowerBound(const Lines &lines, const FileLine &position)
{
    int low = 0;
    int high = lines.size();
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (lines[middle].key.compare(position) < 0)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

} // namespace

const LineMetrics *SampleLineMetrics::find(const FileLine &position) const
{
    const int at = lowerBound(mLines, position);
    if (at != mLines.size() && mLines[at].key == position)
        return &mLines[at].metrics;
    const auto pending = mPending.constFind(position);
    return pending == mPending.cend() ? nullptr : &*pending;
}

LineMetrics &SampleLineMetrics::slot(const FileLine &position)
{
    // Lines read or built in key order go straight to the end.
    if ((mLines.isEmpty() || mLines.last().key.compare(position) < 0)
        && (mPending.isEmpty() || mPending.lastKey().compare(position) < 0)) {
        mLines.append(Line {position, LineMetrics()});
        return mLines.at(mLines.size() - 1).metrics;
    }
    const int at = lowerBound(mLines, position);
    if (at != mLines.size() && mLines[at].key == position)
        return mLines.at(at).metrics;
    return mPending[position];
}

void SampleLineMetrics::foldPendingIfLarge()
{
    // A fixed share of the lines between folds keeps each key's share of
    // the folds constant; a small one keeps the map's scattered nodes, which
    // every walk in key order visits, few.
    if (mPending.size() >= qMax(64, mLines.size() / 16))
        foldPending();
}

void SampleLineMetrics::foldPending()
{
    if (!mPending.isEmpty())
        mergeWalk(nullptr);
}

QString SampleLineMetrics::toString() const
{
    return writtenText(*this);
}

void SampleLineMetrics::writeXml(QXmlStreamWriter &writer) const
{
    writer.writeStartElement(LUM_SAMPLE_LINE_METRICS);
    forEachLine([&writer](const FileLine &key, const LineMetrics &metrics) {
        writer.writeStartElement(LUM_LINE_METRICS);
        writer.writeAttribute(QStringLiteral("file"), key.file());
        writer.writeAttribute(QStringLiteral("line"), QString::number(key.line()));
        metrics.writeXmlToElement(writer);
        writer.writeEndElement();
    });
    writer.writeEndElement();
}

bool SampleLineMetrics::readXml(QXmlStreamReader &reader, QString *error)
{
    mLines.clear();
    mPending.clear();
    while (Response::readNextStartElement(reader)) {
        if (reader.name() != LUM_LINE_METRICS) {
            if (!skipUnexpected(reader, error))
                return false;
            continue;
        }
        const QXmlStreamAttributes attributes = reader.attributes();
        const FileLine key(
            InternStringCache::intern(attributes.value(QStringLiteral("file")).toString()),
            attributes.value(QStringLiteral("line")).toInt(nullptr, 10));
        const bool read = slot(key).readXml(reader, error);
        foldPendingIfLarge();
        if (!read) {
            if (error && error->isEmpty())
                *error = QObject::tr("failed to read line-metrics element");
            return false;
        }
    }
    return !failedOnMarkup(reader, error);
}

uint qHash(const SampleLineMetrics::FileLine &key, uint seed)
{
    // Fixed hash values: the file with seed 0, whatever the table's seed.
    Q_UNUSED(seed)
    return qHash(key.file(), 0) ^ uint(key.line());
}

QDebug operator<<(QDebug debug, const SampleLineMetrics::FileLine &key)
{
    return debug << QStringLiteral("%1:%2").arg(key.file()).arg(key.line());
}
