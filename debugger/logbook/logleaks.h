#pragma once

#include "debugger/values/rankallocations.h"

#include <QList>
#include <QMetaType>
#include <QString>

// A leak report of the whole job for the logbook: per rank, the memory it
// still holds by location and call path, the job's process count (the
// reports scale their charts by it), the same report as CSV text, and the
// limits on ranks, locations and call paths it was asked with. It concerns
// no ranks of its own.
class LogLeaks
{
public:
    LogLeaks() = default;
    LogLeaks(const QList<RankAllocations> &allocations, int totalNumProcs, const QString &csv,
             int rankLimit, int locationLimit, int traceLimit);

    const QList<RankAllocations> &getAllocationList() const { return mAllocations; }
    int totalNumProcs() const { return mTotalNumProcs; }
    const QString &getCsv() const { return mCsv; }
    int rankLimit() const { return mRankLimit; }
    int locationLimit() const { return mLocationLimit; }
    int traceLimit() const { return mTraceLimit; }

    // Hands the report to the logbook and, through it, to every offline log.
    void log() const;

private:
    QList<RankAllocations> mAllocations;
    int mTotalNumProcs = 0;
    QString mCsv;
    int mRankLimit = 0;
    int mLocationLimit = 0;
    int mTraceLimit = 0;
};

Q_DECLARE_METATYPE(LogLeaks)
