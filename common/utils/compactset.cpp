#include "common/utils/compactset_p.h"

#include <iterator>
#include <limits>

using CompactSetDetail::addToHiddenCount;
using CompactSetDetail::setHiddenCount;

namespace {

using RangeMap = std::map<int, int>;

// Adds [f, e) to the ranges, merging with every range it overlaps or touches,
// so that stored ranges stay separated by at least one non-member.
void mergeRange(RangeMap &ranges, int f, int e)
{
    // Ranks mostly arrive in ascending order: a range beyond the last one
    // needs no search.
    if (ranges.empty() || std::prev(ranges.end())->second < f) {
        ranges.emplace_hint(ranges.end(), f, e);
        return;
    }
    // Nor does one that starts within or just after the last range.
    const auto last = std::prev(ranges.end());
    if (last->first <= f) {
        if (last->second < e)
            last->second = e;
        return;
    }
    auto it = ranges.upper_bound(f);
    int newFirst = f;
    int newEnd = e;
    if (it != ranges.begin()) {
        auto prev = std::prev(it);
        if (prev->second >= e)
            return; // already covered
        if (prev->second >= f) {
            newFirst = prev->first;
            it = prev;
        }
    }
    while (it != ranges.end() && it->first <= newEnd) {
        if (it->second > newEnd)
            newEnd = it->second;
        it = ranges.erase(it);
    }
    ranges.emplace_hint(it, newFirst, newEnd);
}

// Removes [f, e) from the ranges, cutting or splitting those it overlaps.
void cutRange(RangeMap &ranges, int f, int e)
{
    auto it = ranges.upper_bound(f);
    if (it != ranges.begin() && std::prev(it)->second > f)
        it = std::prev(it);
    while (it != ranges.end() && it->first < e) {
        const int first = it->first;
        const int end = it->second;
        it = ranges.erase(it);
        if (first < f)
            ranges.emplace_hint(it, first, f);
        if (end > e) {
            ranges.emplace_hint(it, e, end);
            break;
        }
    }
}

// A limited set keeps at most MaxLimitedRanges ranges: the ones above are
// dropped and only counted, and the set becomes truncated.
void trimToLimit(CompactSetData &data)
{
    constexpr size_t limit = size_t(CompactSet<int>::MaxLimitedRanges);
    if (!(data.flags & CompactSet<int>::Limited) || data.ranges().size() <= limit)
        return;
    data.flags |= CompactSet<int>::Truncated;
    auto it = data.ranges().begin();
    std::advance(it, limit);
    while (it != data.ranges().end()) {
        addToHiddenCount(data, qint64(it->second) - it->first);
        it = data.ranges().erase(it);
    }
}

// Every set registers once, so sets can travel in queued signals.
void registerCompactSetMetaType()
{
    qRegisterMetaType<CompactSet<int>>("CompactSet<int>");
}
Q_CONSTRUCTOR_FUNCTION(registerCompactSetMetaType)

} // namespace

void CompactSetDetail::setHiddenCount(CompactSetData &data, qint64 count)
{
    constexpr qint64 most = std::numeric_limits<int>::max();
    if (count > most)
        data.flags |= CompactSet<int>::TotalIsLowerBound;
    data.hiddenCount = int(qBound(qint64(0), count, most));
}

namespace {

// Default-constructed sets share one empty record until they first change:
// answers, values and tree nodes make many sets that stay empty, and each
// would otherwise cost an allocation.
const QSharedDataPointer<CompactSetData> &emptyRecord()
{
    static const QSharedDataPointer<CompactSetData> empty(new CompactSetData);
    return empty;
}

} // namespace

CompactSet<int>::CompactSet() : d(emptyRecord()) {}

CompactSet<int>::CompactSet(int rank) : d(new CompactSetData)
{
    if (rank < std::numeric_limits<int>::max())
        d->ranges().emplace(rank, rank + 1);
}

CompactSet<int>::CompactSet(const CompactSet &other) = default;
CompactSet<int> &CompactSet<int>::operator=(const CompactSet &other) = default;
CompactSet<int>::~CompactSet() = default;

void CompactSet<int>::insertRange(const Range<int> &range, bool disjoint)
{
    if (range.first >= range.end)
        return;
    CompactSetData *data = d.data(); // detaches
    if (data->flags & Truncated) {
        if (data->ranges().empty()) {
            if (!disjoint) {
                data->flags |= TotalIsLowerBound;
                return;
            }
        } else {
            const auto last = std::prev(data->ranges().end());
            if (last->second < range.first) {
                // Wholly beyond what is stored: only counted.
                if (disjoint)
                    addToHiddenCount(*data, range.size());
                else
                    data->flags |= TotalIsLowerBound;
                return;
            }
            if (range.end > last->second && !disjoint) {
                // The part beyond the last range becomes stored and may
                // already have been among the counted members.
                data->flags |= TotalIsLowerBound;
                addToHiddenCount(*data, qint64(last->second) - range.end);
            }
        }
    }
    mergeRange(data->ranges(), range.first, range.end);
    trimToLimit(*data);
}

void CompactSet<int>::removeRange(const Range<int> &range)
{
    if (range.first >= range.end)
        return;
    CompactSetData *data = d.data(); // detaches
    cutRange(data->ranges(), range.first, range.end);
    // A split can leave one range more than a limited set keeps.
    trimToLimit(*data);
}

void CompactSet<int>::clear()
{
    d->ranges().clear();
}

void CompactSet<int>::unite(const CompactSet &other, bool disjoint)
{
    uniteImpl(other, disjoint, true);
}

void CompactSet<int>::uniteImpl(const CompactSet &otherRef, bool disjoint, bool mayRebase)
{
    if (&otherRef == this)
        return;
    // Hold the other record, so that it stays valid whatever this handle does.
    const CompactSet other = otherRef;
    const CompactSetData &t = *d.constData();
    const CompactSetData &o = *other.d.constData();

    const bool tLimited = t.flags & Limited, oLimited = o.flags & Limited;
    const bool tTrunc = t.flags & Truncated, oTrunc = o.flags & Truncated;
    bool rebase = (oLimited && !tLimited) || (oTrunc && !tTrunc) || (oTrunc && o.ranges().empty());
    if (!rebase && tTrunc && oTrunc && !t.ranges().empty() && !o.ranges().empty())
        rebase = o.ranges().rbegin()->second < t.ranges().rbegin()->second;

    if (rebase && mayRebase) {
        // Of two truncated sets, the one that stores less is the base: what
        // the other holds beyond its last range can only be counted.
        if (t.ranges().empty()) {
            d = other.d;
        } else {
            CompactSet copy = other;
            copy.uniteImpl(*this, disjoint, false);
            d = copy.d;
        }
        return;
    }

    for (auto it = o.ranges().rbegin(); it != o.ranges().rend(); ++it)
        insertRange(Range<int>(it->first, it->second), disjoint);

    CompactSetData *data = d.data();
    const bool nowTrunc = data->flags & Truncated;
    if ((o.flags & TotalIsLowerBound) || (nowTrunc && oTrunc && !disjoint))
        data->flags |= TotalIsLowerBound;
    if (nowTrunc && disjoint)
        addToHiddenCount(*data, o.hiddenCount);
}

void CompactSet<int>::mapRanks(const QMap<int, int> &oldToNew)
{
    // Members that are keys of the map move one by one; the runs between
    // them keep their numbers and move as whole ranges.
    QSharedDataPointer<CompactSetData> result(new CompactSetData);
    RangeMap &out = result->ranges();
    for (const auto &r : d.constData()->ranges()) {
        int pos = r.first;
        for (auto k = oldToNew.lowerBound(r.first); k != oldToNew.end() && k.key() < r.second; ++k) {
            if (pos < k.key())
                mergeRange(out, pos, k.key());
            const int to = k.value();
            if (to < std::numeric_limits<int>::max())
                mergeRange(out, to, to + 1);
            pos = k.key() + 1;
        }
        if (pos < r.second)
            mergeRange(out, pos, r.second);
    }
    d = result;
}

void CompactSet<int>::setTotalSize(qint64 total, bool truncated, bool lowerBound)
{
    CompactSetData *data = d.data();
    data->flags = quint8(Limited | (truncated ? Truncated : 0) | (lowerBound ? TotalIsLowerBound : 0));
    setHiddenCount(*data, (total > 0 && truncated) ? total - data->storedSize() : 0);
    // Now limited: ranges beyond the limit are counted, not kept.
    trimToLimit(*data);
}

CompactSet<int> CompactSet<int>::intersected(const CompactSet &other) const
{
    CompactSet result;
    RangeMap &out = result.d->ranges();
    const RangeMap &mine = d->ranges();
    for (const auto &r : other.d->ranges()) {
        auto it = mine.upper_bound(r.first);
        if (it != mine.begin())
            --it;
        for (; it != mine.end() && it->first < r.second; ++it) {
            const int f = qMax(it->first, r.first);
            const int e = qMin(it->second, r.second);
            if (f < e)
                out.emplace_hint(out.end(), f, e);
        }
    }
    return result;
}

CompactSet<int> CompactSet<int>::subtracted(const CompactSet &other) const
{
    if (other.d->ranges().empty())
        return *this;
    // One sweep over both sorted lists, appending at the end: no copy of
    // this set's ranges and no look-up per range of the other.
    CompactSet result;
    result.d->hiddenCount = d->hiddenCount;
    result.d->flags = d->flags;
    RangeMap &out = result.d->ranges();
    const RangeMap &theirs = other.d->ranges();
    auto cut = theirs.begin();
    for (const auto &r : d->ranges()) {
        int from = r.first;
        while (cut != theirs.end() && cut->second <= from)
            ++cut;
        for (; cut != theirs.end() && cut->first < r.second; ++cut) {
            if (cut->first > from)
                out.emplace_hint(out.end(), from, cut->first);
            from = qMax(from, cut->second);
            // A cut reaching past this range may still cover the next one.
            if (cut->second >= r.second)
                break;
        }
        if (from < r.second)
            out.emplace_hint(out.end(), from, r.second);
    }
    // Cutting ranges apart can make more of them than a limited set keeps.
    trimToLimit(*result.d);
    return result;
}

bool CompactSet<int>::contains(const CompactSet &other) const
{
    const RangeMap &mine = d->ranges();
    for (const auto &r : other.d->ranges()) {
        auto it = mine.upper_bound(r.first);
        if (it == mine.begin())
            return false;
        if (std::prev(it)->second < r.second)
            return false;
    }
    return true;
}

bool CompactSet<int>::intersects(const CompactSet &other) const
{
    const RangeMap &mine = d->ranges();
    for (const auto &r : other.d->ranges()) {
        auto it = mine.upper_bound(r.first);
        if (it != mine.begin() && std::prev(it)->second > r.first)
            return true;
        if (it != mine.end() && it->first < r.second)
            return true;
    }
    return false;
}

bool CompactSet<int>::operator==(const CompactSet &other) const
{
    return d.constData() == other.d.constData() || d->ranges() == other.d->ranges();
}

CompactSet<int>::const_iterator CompactSet<int>::begin() const
{
    return const_iterator(d->ranges().cbegin());
}

CompactSet<int>::const_iterator CompactSet<int>::end() const
{
    return const_iterator(d->ranges().cend());
}

int CompactSet<int>::rangeCount() const
{
    return int(d->ranges().size());
}

bool CompactSet<int>::isEmpty() const
{
    return d->ranges().empty();
}

qint64 CompactSet<int>::storedSize() const
{
    return d->storedSize();
}

qint64 CompactSet<int>::totalSize() const
{
    return storedSize() + d->hiddenCount;
}

int CompactSet<int>::hiddenCount() const
{
    return d->hiddenCount;
}

quint8 CompactSet<int>::flags() const
{
    return d->flags;
}
