#pragma once

#include "common/utils/range.h"

#include <QMap>
#include <QMetaType>
#include <QSharedDataPointer>
#include <QString>

#include <map>

template<typename T>
class CompactSet;

struct CompactSetData;

// The one set type for ranks, thread indices, device numbers and ports: an
// implicitly shared handle on sorted, disjoint, non-touching half-open ranges.
//
// A limited set keeps at most 32 ranges; when more arrive it becomes truncated:
// the highest ranges are dropped and only counted in hiddenCount(). A third
// flag says the count may be too small.
//
// Serial text form (the "nodes" attribute and every stored rank list):
//   set       := [item ("," item)*] ["," total] | total
//   item      := n | a "-" b               (b >= a, both included)
//   total     := ["..."] "/" [">"] [count] ("..." when truncated, ">" when the
//                                           count is a lower bound; count only
//                                           when truncated)
// e.g. "0-3,5,7-9", "0-3,5,7-9,/" (limited), "0-3,5,7-9,.../>28".
template<>
class CompactSet<int>
{
public:
    enum Flag : quint8 {
        Limited = 1,
        Truncated = 2,
        TotalIsLowerBound = 4,
    };
    static constexpr int MaxLimitedRanges = 32;

    // Walks the stored ranges in ascending order.
    class const_iterator
    {
    public:
        using Base = std::map<int, int>::const_iterator;
        const_iterator() = default;
        explicit const_iterator(Base it) : m_it(it) {}
        Range<int> operator*() const { return Range<int>(m_it->first, m_it->second); }
        const_iterator &operator++() { ++m_it; return *this; }
        const_iterator &operator--() { --m_it; return *this; }
        bool operator==(const const_iterator &o) const { return m_it == o.m_it; }
        bool operator!=(const const_iterator &o) const { return m_it != o.m_it; }
    private:
        Base m_it;
    };

    CompactSet();
    CompactSet(int rank);
    CompactSet(const CompactSet &other);
    CompactSet &operator=(const CompactSet &other);
    ~CompactSet();

    // Changing operations; each detaches first.
    void insertRange(const Range<int> &range, bool disjoint = false);
    void removeRange(const Range<int> &range);
    void clear();
    void unite(const CompactSet &other, bool disjoint = false);
    void mapRanks(const QMap<int, int> &oldToNew);
    // Makes the set limited; with truncated, total is stored plus hidden
    // members. A set of more than MaxLimitedRanges ranges is trimmed.
    void setTotalSize(qint64 total, bool truncated, bool lowerBound);
    bool parseRanges(const QString &text, QString *error = nullptr);
    bool fromString(const QString &text, QString *error = nullptr);

    // Queries over the stored ranges; counted members take no part.
    CompactSet intersected(const CompactSet &other) const;
    CompactSet subtracted(const CompactSet &other) const;
    bool contains(const CompactSet &other) const;
    bool intersects(const CompactSet &other) const;
    bool operator==(const CompactSet &other) const;
    bool operator!=(const CompactSet &other) const { return !(*this == other); }

    QString toPaddedString(int width = 0) const;
    QString toString(bool withTotal = true) const;

    static Range<int> parseRange(const QString &item, bool &ok);
    static Range<int> parseRange(const QStringRef &item, bool &ok);

    // Read access to the record.
    const_iterator begin() const;
    const_iterator end() const;
    int rangeCount() const;
    bool isEmpty() const; // no stored range
    qint64 storedSize() const;
    qint64 totalSize() const; // stored members plus hiddenCount()
    int hiddenCount() const;
    quint8 flags() const;
    bool isLimited() const { return flags() & Limited; }
    bool isTruncated() const { return flags() & Truncated; }
    bool totalIsLowerBound() const { return flags() & TotalIsLowerBound; }

private:
    void uniteImpl(const CompactSet &other, bool disjoint, bool mayRebase);

    QSharedDataPointer<CompactSetData> d;
};

Q_DECLARE_METATYPE(CompactSet<int>)
