#pragma once

#include "common/utils/compactset.h"
#include "common/utils/range.h"

#include <QMap>
#include <QSharedData>
#include <QSharedDataPointer>

#include <iterator>
#include <limits>
#include <map>
#include <type_traits>
#include <vector>

// The shared record of a CompactMap: runs keyed by their first rank.
template<typename V>
struct CompactMapData : public QSharedData
{
    struct Run
    {
        int end;
        V value;
    };
    std::map<int, Run> ranges;
    int hiddenCount = 0;
    quint8 flags = 0;
};

// A value for every member of a set of ranks, stored as half-open runs of
// members that share one value; the map counterpart of CompactSet<int>, with
// the same copy-on-write record, 32-run limit and hidden-member bookkeeping.
// Runs of one value always merge; runs of different values may touch.
template<typename Key, typename V>
class CompactMap
{
    static_assert(std::is_same<Key, int>::value, "CompactMap is keyed by rank");

    using Data = CompactMapData<V>;
    using RunMap = std::map<int, typename Data::Run>;

public:
    enum Flag : quint8 {
        Limited = CompactSet<int>::Limited,
        Truncated = CompactSet<int>::Truncated,
        TotalIsLowerBound = CompactSet<int>::TotalIsLowerBound,
    };
    static constexpr int MaxLimitedRanges = CompactSet<int>::MaxLimitedRanges;

    struct Run
    {
        Range<int> range;
        V value;
    };

    // Walks the stored runs in ascending order.
    class const_iterator
    {
    public:
        using Base = typename RunMap::const_iterator;
        const_iterator() = default;
        explicit const_iterator(Base it) : m_it(it) {}
        Range<int> range() const { return Range<int>(m_it->first, m_it->second.end); }
        const V &value() const { return m_it->second.value; }
        Run operator*() const { return Run{range(), value()}; }
        const_iterator &operator++() { ++m_it; return *this; }
        bool operator==(const const_iterator &o) const { return m_it == o.m_it; }
        bool operator!=(const const_iterator &o) const { return m_it != o.m_it; }
    private:
        Base m_it;
    };

    // Default-constructed maps share one empty record until they first
    // change (copy on write), so a map that stays empty costs no allocation.
    CompactMap() : d(emptyRecord()) {}
    CompactMap(const CompactMap &) = default;
    CompactMap &operator=(const CompactMap &) = default;
    virtual ~CompactMap() = default;

    // Gives every member of the range the value. Returns the change of the
    // sum of the values of members that are only counted (integer values).
    int setRange(const Range<int> &range, const V &value, bool disjoint = false);
    int set(const CompactSet<int> &keys, const V &value, bool disjoint = false);
    int set(const CompactMap &other, bool disjoint = false);
    void setTotalSize(int total, bool truncated, bool lowerBound);
    // Empties the map and leaves limited mode.
    virtual void clear();
    void mapRanks(const QMap<int, int> &oldToNew);

    CompactSet<int> keys() const;
    bool containsRange(const Range<int> &range) const;

    const_iterator begin() const { return const_iterator(d->ranges.cbegin()); }
    const_iterator end() const { return const_iterator(d->ranges.cend()); }
    int rangeCount() const { return int(d->ranges.size()); }
    bool isEmpty() const { return d->ranges.empty(); }
    // One past the last stored member; the smallest int when empty.
    int storedEnd() const
    {
        return d->ranges.empty() ? std::numeric_limits<int>::min()
                                 : std::prev(d->ranges.end())->second.end;
    }
    qint64 storedSize() const;
    int hiddenCount() const { return d->hiddenCount; }
    quint8 flags() const { return d->flags; }
    bool isLimited() const { return d->flags & Limited; }
    bool isTruncated() const { return d->flags & Truncated; }
    bool totalIsLowerBound() const { return d->flags & TotalIsLowerBound; }

    // The value held for key; a default value (0) when no run holds it.
    V value(int key) const
    {
        const V *held = valueAt(key);
        return held ? *held : V();
    }
    // Drops the keys of [first, end), cutting back or splitting the runs it
    // overlaps; an empty range changes nothing. Counted (hidden) members of
    // a limited map stay counted.
    void removeRange(const Range<int> &range);
    // The runs of this map cut to the members of keys, each with its value.
    CompactMap restrictedTo(const CompactSet<int> &keys) const;
    // The run holding key, else the first run after it.
    const_iterator findRun(int key) const { return runFrom(key); }
    // removeRange over each of removed, then setRange over each of added.
    // When each list ascends without overlaps and the map is not limited,
    // it takes one walk through the runs: positions come from the walk
    // instead of a search each, and the nodes of removed runs hold added
    // ones instead of being freed and allocated again.
    void removeThenSet(const std::vector<Range<int>> &removed, const std::vector<Run> &added);

protected:
    void addToHiddenCount(qint64 amount) { d->hiddenCount = wrap(qint64(d->hiddenCount) + amount); }
    void setFlags(quint8 flags) { d->flags |= flags; }

    static int wrap(qint64 n) { return int(quint32(quint64(n))); }

    // The run holding key, else the first run after it.
    const_iterator runFrom(int key) const
    {
        auto it = d->ranges.upper_bound(key);
        if (it != d->ranges.begin() && std::prev(it)->second.end > key)
            --it;
        return const_iterator(it);
    }

    // The value held for key, or null when no run holds it.
    const V *valueAt(int key) const
    {
        auto it = d->ranges.upper_bound(key);
        if (it == d->ranges.begin())
            return nullptr;
        --it;
        return key < it->second.end ? &it->second.value : nullptr;
    }

    // The value held for key, to be changed in place (the record is detached
    // first); null when no run holds it. The caller keeps runs of equal value
    // merged: a change must not make a run equal to a neighbour it touches.
    V *changeableValueAt(int key)
    {
        RunMap &runs = d->ranges;
        auto it = runs.upper_bound(key);
        if (it == runs.begin())
            return nullptr;
        --it;
        return key < it->second.end ? &it->second.value : nullptr;
    }

    // size times value, in wrapping arithmetic; 0 for values that do not add.
    static quint64 valueTimes(const V &value, qint64 size)
    {
        if constexpr (std::is_integral<V>::value)
            return quint64(value) * quint64(size);
        else
            return 0;
    }

private:
    void assign(int f, int e, const V &value);
    using Node = typename RunMap::node_type;
    // The first run from at on that ends after key, when every run before
    // at ends at or before key: a few steps on, else a lookup.
    static typename RunMap::iterator runAfter(RunMap &runs, typename RunMap::iterator at, int key);
    // A run stored just before hint, in a spare node when there is one.
    static typename RunMap::iterator putRun(RunMap &runs, typename RunMap::iterator hint, int first,
                                            const typename Data::Run &run, std::vector<Node> &spare);
    // The run at it moved to start at first, in its own node.
    static typename RunMap::iterator moveStart(RunMap &runs, typename RunMap::iterator it, int first);

    static const QSharedDataPointer<Data> &emptyRecord()
    {
        static const QSharedDataPointer<Data> empty(new Data);
        return empty;
    }

    QSharedDataPointer<Data> d;
};

template<typename Key, typename V>
qint64 CompactMap<Key, V>::storedSize() const
{
    qint64 sum = 0;
    for (const auto &r : d->ranges)
        sum += qint64(r.second.end) - r.first;
    return sum;
}

// Overwrites [f, e) with the value: runs of the same value that overlap or
// touch it merge into one, runs of other values are cut back.
template<typename Key, typename V>
void CompactMap<Key, V>::assign(int f, int e, const V &value)
{
    RunMap &runs = d->ranges;
    int newFirst = f;
    int newEnd = e;

    auto it = runs.lower_bound(f);
    if (it != runs.begin()) {
        auto p = std::prev(it); // the last run that starts before f
        const int pFirst = p->first;
        const int pEnd = p->second.end;
        if (pEnd >= e) {
            if (p->second.value == value)
                return;
            const V pValue = p->second.value;
            p->second.end = f;
            if (pEnd > e)
                runs.emplace_hint(it, e, typename Data::Run{pEnd, pValue});
        } else if (pEnd >= f && p->second.value == value) {
            newFirst = pFirst;
            runs.erase(p);
        } else if (pEnd > f) {
            p->second.end = f;
        }
    }

    // The run holding e, if any.
    auto q = runs.upper_bound(e);
    if (q != runs.begin()) {
        --q;
        if (q->first <= e && e < q->second.end) {
            if (q->second.value == value) {
                newEnd = q->second.end;
                runs.erase(q);
            } else if (q->first < e) {
                typename Data::Run rest = q->second;
                runs.erase(q);
                runs.emplace(e, rest);
            }
        }
    }

    auto from = runs.lower_bound(newFirst);
    while (from != runs.end() && from->second.end <= newEnd && from->first < newEnd)
        from = runs.erase(from);
    runs.emplace_hint(from, newFirst, typename Data::Run{newEnd, value});
}

template<typename Key, typename V>
int CompactMap<Key, V>::setRange(const Range<int> &range, const V &value, bool disjoint)
{
    const int f = range.first;
    const int e = range.end;
    if (f >= e)
        return 0;
    Data *data = d.data(); // detaches
    quint64 result = 0;
    if (data->flags & Truncated) {
        if (data->ranges.empty()) {
            if (!disjoint) {
                data->flags |= TotalIsLowerBound;
                return 0;
            }
        } else {
            const int lastEnd = std::prev(data->ranges.end())->second.end;
            if (lastEnd < f) {
                // Wholly beyond what is stored: only counted.
                if (!disjoint) {
                    data->flags |= TotalIsLowerBound;
                    return 0;
                }
                addToHiddenCount(range.size());
                return wrap(qint64(valueTimes(value, range.size())));
            }
            if (lastEnd < e && !disjoint) {
                addToHiddenCount(qint64(lastEnd) - e);
                data->flags |= TotalIsLowerBound;
                result -= valueTimes(value, qint64(e) - lastEnd);
            }
        }
    }

    assign(f, e, value);

    if ((data->flags & Limited) && data->ranges.size() > size_t(MaxLimitedRanges)) {
        data->flags |= Truncated;
        auto it = data->ranges.begin();
        std::advance(it, MaxLimitedRanges);
        while (it != data->ranges.end()) {
            const qint64 size = qint64(it->second.end) - it->first;
            addToHiddenCount(size);
            result += valueTimes(it->second.value, size);
            it = data->ranges.erase(it);
        }
    }
    return wrap(qint64(result));
}

template<typename Key, typename V>
int CompactMap<Key, V>::set(const CompactSet<int> &keys, const V &value, bool disjoint)
{
    quint64 sum = 0;
    for (const Range<int> r : keys)
        sum += quint64(qint64(setRange(r, value, disjoint)));
    d.detach();
    if (disjoint || (!isTruncated() && keys.isTruncated()))
        addToHiddenCount(keys.hiddenCount());
    if (keys.totalIsLowerBound() || (isTruncated() && keys.isTruncated() && !disjoint))
        d->flags |= TotalIsLowerBound;
    if (keys.isTruncated())
        d->flags |= Limited | Truncated;
    return wrap(qint64(sum));
}

template<typename Key, typename V>
int CompactMap<Key, V>::set(const CompactMap &otherRef, bool disjoint)
{
    // Hold the other record: it may be this very map.
    const CompactMap other = otherRef;
    quint64 sum = 0;
    for (auto it = other.begin(); it != other.end(); ++it)
        sum += quint64(qint64(setRange(it.range(), it.value(), disjoint)));
    d.detach();
    if (disjoint || (!isTruncated() && other.isTruncated()))
        addToHiddenCount(other.hiddenCount());
    if (other.totalIsLowerBound() || (isTruncated() && other.isTruncated() && !disjoint))
        d->flags |= TotalIsLowerBound;
    if (other.isTruncated())
        d->flags |= Limited | Truncated;
    return wrap(qint64(sum));
}

template<typename Key, typename V>
void CompactMap<Key, V>::setTotalSize(int total, bool truncated, bool lowerBound)
{
    Data *data = d.data();
    data->hiddenCount = (total > 0 && truncated) ? wrap(qint64(total) - storedSize()) : 0;
    data->flags = quint8(Limited | (truncated ? Truncated : 0) | (lowerBound ? TotalIsLowerBound : 0));
}

template<typename Key, typename V>
void CompactMap<Key, V>::clear()
{
    Data *data = d.data();
    data->ranges.clear();
    data->hiddenCount = 0;
    data->flags = 0;
}

template<typename Key, typename V>
void CompactMap<Key, V>::mapRanks(const QMap<int, int> &oldToNew)
{
    // Members that are keys of the table move one by one, in ascending order
    // so that of two ranks mapped onto one the later value stays; the runs
    // between them keep their numbers and move whole.
    CompactMap result;
    for (auto it = begin(); it != end(); ++it) {
        const Range<int> r = it.range();
        const V &value = it.value();
        int pos = r.first;
        for (auto k = oldToNew.lowerBound(r.first); k != oldToNew.end() && k.key() < r.end; ++k) {
            if (pos < k.key())
                result.setRange(Range<int>(pos, k.key()), value, false);
            if (k.value() < std::numeric_limits<int>::max())
                result.setRange(Range<int>(k.value(), k.value() + 1), value, false);
            pos = k.key() + 1;
        }
        if (pos < r.end)
            result.setRange(Range<int>(pos, r.end), value, false);
    }
    d = result.d;
}

template<typename Key, typename V>
CompactSet<int> CompactMap<Key, V>::keys() const
{
    CompactSet<int> set;
    for (auto it = begin(); it != end(); ++it)
        set.insertRange(it.range(), false);
    if (isLimited())
        set.setTotalSize(wrap(storedSize() + d->hiddenCount), isTruncated(), totalIsLowerBound());
    return set;
}

// Touching runs of different values count as contiguous.
template<typename Key, typename V>
bool CompactMap<Key, V>::containsRange(const Range<int> &range) const
{
    if (range.first >= range.end)
        return true;
    const RunMap &runs = d->ranges;
    auto it = runs.upper_bound(range.first);
    if (it != runs.begin() && std::prev(it)->second.end > range.first)
        --it;
    qint64 pos = range.first;
    for (; it != runs.end() && pos < range.end; ++it) {
        if (it->first > pos)
            return false;
        pos = it->second.end;
    }
    return pos >= range.end;
}

template<typename Key, typename V>
void CompactMap<Key, V>::removeRange(const Range<int> &range)
{
    const int f = range.first;
    const int e = range.end;
    if (f >= e)
        return;
    RunMap &runs = d->ranges; // detaches
    auto it = runs.lower_bound(f);
    if (it != runs.begin()) {
        auto p = std::prev(it); // starts before f
        const int pEnd = p->second.end;
        if (pEnd > f) {
            p->second.end = f;
            if (pEnd > e) {
                runs.emplace_hint(it, e, typename Data::Run{pEnd, p->second.value});
                return;
            }
        }
    }
    while (it != runs.end() && it->first < e) {
        if (it->second.end > e) {
            typename Data::Run rest = it->second;
            runs.erase(it);
            runs.emplace(e, rest);
            return;
        }
        it = runs.erase(it);
    }
}

template<typename Key, typename V>
CompactMap<Key, V> CompactMap<Key, V>::restrictedTo(const CompactSet<int> &keys) const
{
    CompactMap result;
    for (const Range<int> k : keys) {
        for (auto run = runFrom(k.first); run != end() && run.range().first < k.end; ++run) {
            const Range<int> r = run.range();
            const Range<int> cut(qMax(r.first, k.first), qMin(r.end, k.end));
            if (cut.first < cut.end)
                result.setRange(cut, run.value());
        }
    }
    return result;
}

template<typename Key, typename V>
typename CompactMap<Key, V>::RunMap::iterator
CompactMap<Key, V>::runAfter(RunMap &runs, typename RunMap::iterator at, int key)
{
    // A key past every run, as for runs added at the end, costs no steps.
    if (runs.empty() || std::prev(runs.end())->second.end <= key)
        return runs.end();
    constexpr int steps = 8;
    for (int i = 0; i < steps; ++i) {
        if (at->second.end > key)
            return at;
        ++at;
    }
    auto it = runs.upper_bound(key);
    if (it != runs.begin() && std::prev(it)->second.end > key)
        --it;
    return it;
}

template<typename Key, typename V>
typename CompactMap<Key, V>::RunMap::iterator
CompactMap<Key, V>::putRun(RunMap &runs, typename RunMap::iterator hint, int first,
                           const typename Data::Run &run, std::vector<Node> &spare)
{
    if (spare.empty())
        return runs.emplace_hint(hint, first, run);
    Node node = std::move(spare.back());
    spare.pop_back();
    node.key() = first;
    node.mapped() = run;
    return runs.insert(hint, std::move(node));
}

template<typename Key, typename V>
typename CompactMap<Key, V>::RunMap::iterator
CompactMap<Key, V>::moveStart(RunMap &runs, typename RunMap::iterator it, int first)
{
    const auto next = std::next(it);
    Node node = runs.extract(it);
    node.key() = first;
    return runs.insert(next, std::move(node));
}

template<typename Key, typename V>
void CompactMap<Key, V>::removeThenSet(const std::vector<Range<int>> &removed,
                                       const std::vector<Run> &added)
{
    if (removed.empty() && added.empty())
        return;
    bool walk = d->flags == 0;
    for (size_t i = 0; walk && i < removed.size(); ++i) {
        walk = removed[i].first < removed[i].end
            && (i == 0 || removed[i - 1].end <= removed[i].first);
    }
    for (size_t i = 0; walk && i < added.size(); ++i) {
        const Range<int> &r = added[i].range;
        walk = r.first < r.end && (i == 0 || added[i - 1].range.end <= r.first);
    }
    if (!walk) {
        for (const Range<int> &range : removed)
            removeRange(range);
        for (const Run &run : added)
            setRange(run.range, run.value);
        return;
    }

    RunMap &runs = d->ranges; // detaches
    // Its room stays over calls; its nodes are freed at the end of each.
    thread_local std::vector<Node> spare;
    // Every run before it ends at or before the next range's start.
    auto it = runs.begin();
    for (const Range<int> &r : removed) {
        it = runAfter(runs, it, r.first);
        if (it != runs.end() && it->first < r.first) {
            const int end = it->second.end;
            it->second.end = r.first;
            if (end > r.end) {
                it = putRun(runs, std::next(it), r.end, typename Data::Run{end, it->second.value},
                            spare);
                continue;
            }
            ++it;
        }
        while (it != runs.end() && it->first < r.end) {
            if (it->second.end > r.end) {
                it = moveStart(runs, it, r.end);
                break;
            }
            const auto next = std::next(it);
            spare.push_back(runs.extract(it));
            it = next;
        }
    }

    it = runs.begin();
    for (const Run &run : added) {
        const int f = run.range.first;
        const int e = run.range.end;
        it = runAfter(runs, it, f);
        if (it != runs.end() && it->first < e) {
            // Stored runs overlap it: the general step, then the run now
            // holding f, before which every run ends at or before f.
            assign(f, e, run.value);
            it = std::prev(runs.upper_bound(f));
            continue;
        }
        // A gap between the run before it (ending at or before f) and it
        // (starting at or after e): equal touching neighbours join.
        const auto before = it == runs.begin() ? runs.end() : std::prev(it);
        const bool joinBefore =
            before != runs.end() && before->second.end == f && before->second.value == run.value;
        const bool joinAfter = it != runs.end() && it->first == e && it->second.value == run.value;
        if (joinBefore && joinAfter) {
            before->second.end = it->second.end;
            spare.push_back(runs.extract(it));
            it = before;
        } else if (joinBefore) {
            before->second.end = e;
            it = before;
        } else if (joinAfter) {
            it = moveStart(runs, it, f);
        } else {
            it = putRun(runs, it, f, typename Data::Run{e, run.value}, spare);
        }
    }
    spare.clear();
}
