#include "debugger/logbook/logleaks.h"

#include "debugger/logbook/logmessage.h"

LogLeaks::LogLeaks(const QList<RankAllocations> &allocations, int totalNumProcs,
                   const QString &csv, int rankLimit, int locationLimit, int traceLimit)
    : mAllocations(allocations)
    , mTotalNumProcs(totalNumProcs)
    , mCsv(csv)
    , mRankLimit(rankLimit)
    , mLocationLimit(locationLimit)
    , mTraceLimit(traceLimit)
{
}

void LogLeaks::log() const
{
    emit Logbook::instance()->leaksLogged(*this);
}
