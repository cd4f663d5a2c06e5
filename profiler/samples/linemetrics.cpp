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
#include <new>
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

// Names that share their text (interned, or copies) are equal unread; the
// short names of metrics compare inline.
bool sameText(const QString &a, const QString &b)
{
    return a.constData() == b.constData()
           || (a.size() == b.size()
               && std::memcmp(a.constData(), b.constData(), size_t(a.size()) * sizeof(QChar)) == 0);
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
    if (sameText(mFirst.rawName(), name))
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
        && sameText(mFirst.rawName(), other.mFirst.rawName())) {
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

// The merge moves lines as bytes, as realloc does.
static_assert(QTypeInfo<Line>::isRelocatable, "lines move as bytes");

// A pending line, by the addresses of its key and values in its map.
struct Pending
{
    const FileLine *key;
    const LineMetrics *metrics;
};

// A table's lines in key order: its sorted lines and, merged in, its
// pending ones. The pending keys are gathered first, so that the walk
// reads each of the map's scattered nodes once.
class LineCursor
{
public:
    LineCursor(Line *lines, int count, const QMap<FileLine, LineMetrics> &pending)
        : mLines(lines)
        , mLine(lines)
        , mLinesEnd(lines + count)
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
    // The sorted line the cursor stands on, or null for a pending one.
    Line *line() const { return mOnLine ? mLine : nullptr; }

    void next()
    {
        if (mOnLine)
            ++mLine;
        else
            ++mNext;
        settle();
    }

    // For a walk back over the same lines.
    Line *lines() const { return mLines; }
    const Pending *pending() const { return mPending.data(); }
    int pendingCount() const { return int(mPending.size()); }

private:
    void settle()
    {
        const bool line = mLine != mLinesEnd;
        const bool pending = mNext != mPendingEnd;
        mOnLine = line && (!pending || mLine->key.compare(*mNext->key) < 0);
        if (mOnLine) {
            mKey = &mLine->key;
            mMetrics = &mLine->metrics;
        } else if (pending) {
            mKey = mNext->key;
            mMetrics = mNext->metrics;
        } else {
            mKey = nullptr;
        }
    }

    Line *mLines;
    Line *mLine;
    Line *mLinesEnd;
    std::vector<Pending> mPending;
    const Pending *mNext = nullptr;
    const Pending *mPendingEnd = nullptr;
    bool mOnLine = false;
    const FileLine *mKey = nullptr;
    const LineMetrics *mMetrics = nullptr;
};

// What one line of a merge's result is made of, one byte per line.
enum Step : quint8 {
    FromOurs = 1,
    FromTheirs = 2,
    OursPending = 4, // from our pending lines, else from our sorted ones
    TheirsPending = 8,
};

// The second pass of a merge, from the back: our sorted lines move up as
// bytes to their places (each lands at or above where it was, past those
// already moved), the others are copied in. The first pass merged the
// values where our sorted lines meet theirs. Copies of lines take no
// memory but the rare new entry of a line's metrics; should that fail,
// the table would be left half moved, so the program stops instead.
void placeFromBack(Line *lines, int ourLines, const LineCursor &ours, int theirLines,
                   const LineCursor &theirs, const std::vector<quint8> &steps) noexcept
{
    int oursLeft = ourLines;
    int oursPendingLeft = ours.pendingCount();
    int theirsLeft = theirLines;
    int theirsPendingLeft = theirs.pendingCount();
    int to = int(steps.size());
    for (int s = to - 1; s >= 0 && to != oursLeft; --s) {
        const quint8 step = steps[size_t(s)];
        Line *place = lines + --to;
        // Long since read by the first pass: fetched a few lines ahead,
        // the places written and our lines moved arrive while others move.
        if (to >= 16) {
            __builtin_prefetch(place - 16, 1);
            if (oursLeft >= 16)
                __builtin_prefetch(lines + oursLeft - 16, 0);
        }
        const LineMetrics *their = nullptr;
        if (step & FromTheirs) {
            if (step & TheirsPending) {
                const Pending &p = theirs.pending()[--theirsPendingLeft];
                if (!(step & FromOurs))
                    new (place) Line {*p.key, *p.metrics};
                their = p.metrics;
            } else {
                const Line &line = theirs.lines()[--theirsLeft];
                if (!(step & FromOurs))
                    new (place) Line(line);
                their = &line.metrics;
            }
        }
        if (!(step & FromOurs))
            continue;
        if (step & OursPending) {
            const Pending &p = ours.pending()[--oursPendingLeft];
            new (place) Line {*p.key, *p.metrics};
            if (their)
                place->metrics.merge(*their);
        } else if (place != lines + --oursLeft) {
            std::memcpy(static_cast<void *>(place), static_cast<const void *>(lines + oursLeft),
                        sizeof(Line));
        }
    }
}

} // namespace

SampleLineMetrics::LineArray::Data::~Data()
{
    std::destroy(lines, lines + size);
    std::free(lines);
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
    // None yet, or shared: a block of our own, the shared lines copied.
    std::unique_ptr<Data> own(new Data);
    const int count = size();
    own->capacity = qMax(capacity, count);
    if (own->capacity > 0) {
        own->lines = static_cast<Line *>(std::malloc(size_t(own->capacity) * sizeof(Line)));
        if (!own->lines)
            throw std::bad_alloc();
    }
    std::uninitialized_copy(begin(), end(), own->lines);
    own->size = count;
    d = own.release();
    return d->lines;
}

void SampleLineMetrics::LineArray::append(Line &&line)
{
    Line *lines = reserve(size() + 1);
    new (lines + d->size) Line(std::move(line));
    ++d->size;
}

void SampleLineMetrics::mergeWalk(const SampleLineMetrics *other)
{
    static const QMap<FileLine, LineMetrics> noPending;
    const LineArray noLines;
    const LineArray &theirLines = other ? other->mLines : noLines;
    const QMap<FileLine, LineMetrics> &theirPending = other ? other->mPending : noPending;
    const int ourLines = mLines.size();
    const qint64 most = qint64(ourLines) + mPending.size() + theirLines.size() + theirPending.size();

    // First pass, forwards: where each line of the result comes from. Where
    // our sorted lines meet theirs they take their values now, so they are
    // our own (shared lines are copied, with room for all).
    Line *lines = mLines.reserve(mLines.isDetached() ? 0 : int(qMin<qint64>(most, INT_MAX)));
    LineCursor ours(lines, ourLines, mPending);
    LineCursor theirs(const_cast<Line *>(theirLines.begin()), theirLines.size(), theirPending);
    std::vector<quint8> steps;
    steps.reserve(size_t(most));
    const auto from = [](const LineCursor &cursor, quint8 side, quint8 pending) {
        return quint8(cursor.line() ? side : side | pending);
    };
    while (!ours.atEnd() && !theirs.atEnd()) {
        const int order = ours.key().compare(theirs.key());
        if (order < 0) {
            steps.push_back(from(ours, FromOurs, OursPending));
            ours.next();
        } else if (order > 0) {
            steps.push_back(from(theirs, FromTheirs, TheirsPending));
            theirs.next();
        } else {
            // Every metric of a line is keyed by its own name, so this
            // never throws.
            if (Line *line = ours.line())
                line->metrics.merge(theirs.metrics());
            steps.push_back(from(ours, FromOurs, OursPending) | from(theirs, FromTheirs, TheirsPending));
            ours.next();
            theirs.next();
        }
    }
    for (; !ours.atEnd(); ours.next())
        steps.push_back(from(ours, FromOurs, OursPending));
    for (; !theirs.atEnd(); theirs.next())
        steps.push_back(from(theirs, FromTheirs, TheirsPending));

    // Second pass, backwards, in the grown array.
    const int count = int(steps.size());
    lines = mLines.reserve(count);
    placeFromBack(lines, ourLines, ours, theirLines.size(), theirs, steps);
    mLines.setSize(count);
    mPending.clear();
}

template<typename Visit> void SampleLineMetrics::forEachLine(Visit visit) const
{
    const Line *a = mLines.begin();
    const Line *const aEnd = mLines.end();
    auto b = mPending.cbegin();
    const auto bEnd = mPending.cend();
    // The keys of both are distinct.
    while (a != aEnd || b != bEnd) {
        if (b == bEnd || (a != aEnd && a->key.compare(b.key()) < 0)) {
            visit(a->key, a->metrics);
            ++a;
        } else {
            visit(b.key(), b.value());
            ++b;
        }
    }
}

const LineMetrics *SampleLineMetrics::find(const FileLine &position) const
{
    const Line *it = std::lower_bound(
        mLines.begin(), mLines.end(), position,
        [](const Line &line, const FileLine &key) { return line.key.compare(key) < 0; });
    if (it != mLines.end() && it->key == position)
        return &it->metrics;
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
    const Line *it = std::lower_bound(
        mLines.begin(), mLines.end(), position,
        [](const Line &line, const FileLine &key) { return line.key.compare(key) < 0; });
    if (it != mLines.end() && it->key == position)
        return mLines.at(int(it - mLines.begin())).metrics;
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
