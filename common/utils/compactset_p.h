#pragma once

#include "common/utils/compactset.h"

#include <QSharedData>

#include <map>

// The shared record behind CompactSet<int>: ranges keyed by first, mapped to
// their end. QSharedData supplies the atomic reference count.
struct CompactSetData : public QSharedData
{
    std::map<int, int> ranges;
    int hiddenCount = 0;
    quint8 flags = 0;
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
