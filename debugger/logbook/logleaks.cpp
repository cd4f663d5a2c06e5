#include "debugger/logbook/logleaks.h"

namespace {
const QString leaksTag = QStringLiteral("leaks-event");
}

LogLeaks::LogLeaks()
    : LogbookEvent(CompactSet<int>())
{
    mElementName = leaksTag;
}

LogLeaks::LogLeaks(const QList<RankAllocations> &allocations, int totalNumProcs,
                   const QString &csv, int rankLimit, int locationLimit, int traceLimit)
    : LogbookEvent(CompactSet<int>())
    , mAllocations(allocations)
    , mTotalNumProcs(totalNumProcs)
    , mCsv(csv)
    , mRankLimit(rankLimit)
    , mLocationLimit(locationLimit)
    , mTraceLimit(traceLimit)
{
    mElementName = leaksTag;
}
