#include "common/utils/intprocessmap.h"

#include "common/utils/decimaltext.h"

#include <QSharedData>
#include <QVector>

struct IntProcessMapTotals : public QSharedData
{
    // Sum of the values of the members held only in the hidden count.
    int hiddenValueTotal = 0;
};

namespace {

void registerIntProcessMapMetaType()
{
    qRegisterMetaType<IntProcessMap>("IntProcessMap");
}
Q_CONSTRUCTOR_FUNCTION(registerIntProcessMapMetaType)

struct Piece
{
    Range<int> range;
    int value;
};

} // namespace

namespace {

// Shared by default-constructed maps until their hidden total changes.
const QSharedDataPointer<IntProcessMapTotals> &emptyTotals()
{
    static const QSharedDataPointer<IntProcessMapTotals> empty(new IntProcessMapTotals);
    return empty;
}

} // namespace

IntProcessMap::IntProcessMap() : t(emptyTotals()) {}

IntProcessMap::IntProcessMap(const IntProcessMap &other) = default;
IntProcessMap &IntProcessMap::operator=(const IntProcessMap &other) = default;
IntProcessMap::~IntProcessMap() = default;

void IntProcessMap::addToHiddenValueTotal(qint64 amount)
{
    t->hiddenValueTotal = wrap(qint64(t->hiddenValueTotal) + amount);
}

void IntProcessMap::set(int rank, int value, bool disjoint)
{
    // The last int has no half-open run; a set of it is empty.
    if (rank < std::numeric_limits<int>::max())
        set(rank, rank + 1, value, disjoint);
}

void IntProcessMap::set(int first, int end, int value, bool disjoint)
{
    // A map that is not limited only stores runs: there is no hidden count
    // or total to keep, and no set of ranks need be built.
    if (!isLimited() && !isTruncated()) {
        setRange(Range<int>(first, end), value, disjoint);
        return;
    }
    CompactSet<int> ranks;
    ranks.insertRange(Range<int>(first, end));
    set(ranks, value, disjoint);
}

void IntProcessMap::set(const CompactSet<int> &ranks, int value, bool disjoint)
{
    t.detach();
    if (disjoint || (!isTruncated() && ranks.isTruncated()))
        addToHiddenValueTotal(qint64(valueTimes(value, ranks.hiddenCount())));
    addToHiddenValueTotal(CompactMap::set(ranks, value, disjoint));
}

void IntProcessMap::set(const IntProcessMap &other, bool disjoint)
{
    const int otherHidden = other.t->hiddenValueTotal;
    t.detach();
    if (disjoint || (!isTruncated() && other.isTruncated()))
        addToHiddenValueTotal(otherHidden);
    addToHiddenValueTotal(CompactMap::set(other, disjoint));
}

void IntProcessMap::add(int rank, int amount)
{
    const int *current = valueAt(rank);
    set(rank, wrap(qint64(current ? *current : 0) + amount), false);
}

void IntProcessMap::add(int first, int end, int amount)
{
    add(Range<int>(first, end), amount);
}

void IntProcessMap::add(const Range<int> &range, int amount)
{
    if (range.first >= range.end)
        return;
    // Collect the pieces first: setting them changes the runs being walked.
    QVector<Piece> pieces;
    qint64 pos = range.first;
    const qint64 e = range.end;
    auto it = runFrom(range.first);
    for (; it != end() && pos < e; ++it) {
        const Range<int> run = it.range();
        if (run.first > pos) {
            const qint64 gapEnd = qMin<qint64>(run.first, e);
            pieces.append({Range<int>(int(pos), int(gapEnd)), amount});
            pos = gapEnd;
            if (pos >= e)
                break;
        }
        const qint64 partEnd = qMin<qint64>(run.end, e);
        pieces.append({Range<int>(int(pos), int(partEnd)), wrap(qint64(it.value()) + amount)});
        pos = partEnd;
    }
    if (pos < e) {
        // Beyond the last stored run: a truncated map cannot know whether
        // these ranks already hold a value among the counted ones.
        if (isTruncated())
            setFlags(TotalIsLowerBound);
        else
            pieces.append({Range<int>(int(pos), int(e)), amount});
    }
    for (const Piece &piece : qAsConst(pieces))
        set(piece.range.first, piece.range.end, piece.value, false);
}

void IntProcessMap::add(const CompactSet<int> &ranks, int amount)
{
    if (ranks.isEmpty())
        return;
    for (const Range<int> r : ranks)
        add(r, amount);
    t.detach();
    if (!isTruncated() && ranks.isTruncated()) {
        addToHiddenCount(ranks.hiddenCount());
        addToHiddenValueTotal(qint64(valueTimes(amount, ranks.hiddenCount())));
    }
    if (ranks.totalIsLowerBound() || (isTruncated() && ranks.isTruncated()))
        setFlags(TotalIsLowerBound);
    if (ranks.isTruncated())
        setFlags(Limited | Truncated);
}

void IntProcessMap::add(const IntProcessMap &otherRef)
{
    // Hold the other record: it may be this very map.
    const IntProcessMap other = otherRef;
    if (other.isEmpty())
        return;
    for (auto it = other.begin(); it != other.end(); ++it)
        add(it.range(), it.value());
    t.detach();
    if (!isTruncated() && other.isTruncated()) {
        addToHiddenCount(other.hiddenCount());
        addToHiddenValueTotal(other.t->hiddenValueTotal);
    }
    if (other.totalIsLowerBound() || (isTruncated() && other.isTruncated()))
        setFlags(TotalIsLowerBound);
    if (other.isTruncated())
        setFlags(Limited | Truncated);
}

void IntProcessMap::setBrief(int processCount, int valueTotal, bool truncated, bool lowerBound)
{
    t->hiddenValueTotal = (valueTotal != NoValueTotal && truncated)
        ? wrap(qint64(valueTotal) - prefixTotal())
        : 0;
    setTotalSize(processCount, truncated, lowerBound);
}

void IntProcessMap::clear()
{
    t->hiddenValueTotal = 0;
    CompactMap::clear();
}

int IntProcessMap::prefixTotal() const
{
    quint64 sum = 0;
    for (auto it = begin(); it != end(); ++it)
        sum += valueTimes(it.value(), it.range().size());
    return wrap(qint64(sum));
}

int IntProcessMap::total() const
{
    return wrap(qint64(prefixTotal()) + t->hiddenValueTotal);
}

int IntProcessMap::max() const
{
    int result = NoValueTotal;
    for (auto it = begin(); it != end(); ++it)
        result = qMax(result, it.value());
    return result;
}

QString IntProcessMap::toString() const
{
    QString text;
    for (auto it = begin(); it != end(); ++it) {
        if (!text.isEmpty())
            text += QLatin1Char(',');
        const Range<int> r = it.range();
        text += QString::number(r.first);
        if (r.end - 1 != r.first)
            text += QLatin1Char('-') + QString::number(r.end - 1);
        text += QLatin1Char('=') + QString::number(it.value());
    }
    if (isLimited()) {
        if (!text.isEmpty())
            text += QLatin1Char(',');
        if (isTruncated())
            text += QLatin1String("...");
        text += QLatin1Char('/');
        if (totalIsLowerBound())
            text += QLatin1Char('>');
        if (isTruncated()) {
            text += QString::number(wrap(storedSize() + hiddenCount()));
            text += QLatin1Char('=') + QString::number(total());
        }
    }
    return text;
}

// Numbers are read without checks, as the peers that write this form do:
// a bad or missing number reads as 0.
IntProcessMap::IntProcessMap(const QString &text) : IntProcessMap(QStringRef(&text)) {}

IntProcessMap::IntProcessMap(const QStringRef &text) : t(emptyTotals())
{
    if (text.isEmpty())
        return;
    // The items between commas, empty ones too, taken in turn.
    for (int start = 0, comma = 0; comma >= 0; start = comma + 1) {
        comma = text.indexOf(QLatin1Char(','), start);
        const QStringRef item = text.mid(start, comma < 0 ? -1 : comma - start);
        const bool truncated = item.startsWith(QLatin1String("..."));
        if (truncated || item.startsWith(QLatin1Char('/'))) {
            int p = truncated ? 4 : 1;
            const bool lowerBound = item.size() > p && item.at(p) == QLatin1Char('>');
            if (lowerBound)
                ++p;
            int count = 0;
            int valueTotal = NoValueTotal;
            const int eq = truncated ? item.indexOf(QLatin1Char('='), p) : -1;
            if (eq >= 0) {
                count = item.mid(p, eq - p).toInt();
                valueTotal = item.mid(eq + 1).toInt();
            }
            setBrief(count, valueTotal, truncated, lowerBound);
            return;
        }
        // Without "=" the whole item is both rank and value.
        const int eq = item.indexOf(QLatin1Char('='));
        const int value = decimaltext::toInt(item.mid(eq + 1));
        const QStringRef ranks = eq < 0 ? item : item.left(eq);
        const int dash = item.indexOf(QLatin1Char('-'), 1);
        qint64 first, last;
        if (eq >= 0 && dash >= 0 && dash < eq) {
            first = decimaltext::toInt(ranks.left(dash));
            last = decimaltext::toInt(ranks.mid(dash + 1));
        } else {
            first = last = decimaltext::toInt(ranks);
        }
        // A half-open end must fit in 32 bits.
        const qint64 end = qMin<qint64>(last + 1, std::numeric_limits<int>::max());
        // Before the brief item the map is not limited: a run is only
        // stored, with no hidden count or total to keep.
        if (first < end)
            setRange(Range<int>(int(first), int(end)), value, true);
    }
}
