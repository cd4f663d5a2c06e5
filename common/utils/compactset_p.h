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

// Counts are 32-bit; sizes of wide ranges are not. Wrap instead of
// overflowing, as the count only ever describes what fits in a rank set.
inline int addToCount(int count, qint64 amount)
{
    return int(quint32(qint64(count) + amount));
}

} // namespace CompactSetDetail
