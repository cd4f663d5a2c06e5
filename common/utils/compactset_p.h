#pragma once

#include "common/utils/compactset.h"

#include <QSharedData>

#include <atomic>
#include <map>

// The shared record behind CompactSet<int>: ranges keyed by first, mapped to
// their end. QSharedData supplies the atomic reference count.
struct CompactSetData : public QSharedData
{
    CompactSetData() = default;
    CompactSetData(const CompactSetData &other)
        : QSharedData(other)
        , hiddenCount(other.hiddenCount)
        , flags(other.flags)
        , m_ranges(other.m_ranges)
        , m_storedSize(other.m_storedSize.load(std::memory_order_relaxed))
    {
    }
    CompactSetData &operator=(const CompactSetData &) = delete;

    // Write access forgets the remembered size, so no change can leave it stale.
    const std::map<int, int> &ranges() const { return m_ranges; }
    std::map<int, int> &ranges()
    {
        m_storedSize.store(-1, std::memory_order_relaxed);
        return m_ranges;
    }
    qint64 storedSize() const
    {
        qint64 size = m_storedSize.load(std::memory_order_relaxed);
        if (size < 0) {
            size = 0;
            for (const auto &r : m_ranges)
                size += qint64(r.second) - r.first;
            m_storedSize.store(size, std::memory_order_relaxed);
        }
        return size;
    }

    int hiddenCount = 0;
    quint8 flags = 0;

private:
    std::map<int, int> m_ranges;
    // Worked out on first need (-1 until then): texts of large sets ask for
    // their total far more often than the sets change. Handles on several
    // threads may share one record, hence atomic.
    mutable std::atomic<qint64> m_storedSize {-1};
};

namespace CompactSetDetail {

// The hidden count is 32-bit and never negative, while sizes of wide ranges
// and totals read from text are 64-bit. Sets the count to `count` held
// within [0, INT_MAX]; a count cut at the top leaves the total a lower bound.
void setHiddenCount(CompactSetData &data, qint64 count);

inline void addToHiddenCount(CompactSetData &data, qint64 amount)
{
    setHiddenCount(data, qint64(data.hiddenCount) + amount);
}

} // namespace CompactSetDetail
