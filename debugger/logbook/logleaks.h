#pragma once

#include "debugger/logbook/logbookevent.h"
#include "debugger/values/rankallocations.h"

#include <QList>
#include <QMetaType>
#include <QString>

// A leak report of the whole job: per rank, the memory it still holds by
// location and call path, the job's process count (the reports scale their
// charts by it), the same report as CSV text, and the limits on ranks,
// locations and call paths it was asked with. It concerns no ranks.
class LogLeaks : public LogbookEvent
{
public:
    // Nothing held; the counts and limits are 0 until the file reader fills
    // them.
    LogLeaks();
    LogLeaks(const QList<RankAllocations> &allocations, int totalNumProcs, const QString &csv,
             int rankLimit, int locationLimit, int traceLimit);

    const QList<RankAllocations> &getAllocationList() const { return mAllocations; }
    int totalNumProcs() const { return mTotalNumProcs; }
    const QString &getCsv() const { return mCsv; }
    int rankLimit() const { return mRankLimit; }
    int locationLimit() const { return mLocationLimit; }
    int traceLimit() const { return mTraceLimit; }

    //   <rank-limit> <location-limit> <trace-limit> <csv-text>, then per rank
    //   <rank-allocations><rank/><totals><size/><count/></totals><others>..
    //     <function-allocations><size/><count/><function/>
    //       <backtrace-allocations><size/><count/><backtrace><line/>..
    // The process count is not written. A record holding a number that does
    // not parse is dropped; the records after it are still read.
    void writeXmlElements(QXmlStreamWriter &writer) const override;
    bool readXmlElement(const QString &name, QXmlStreamReader &reader) override;

    LogbookEvent *clone() const override { return new LogLeaks(*this); }
    void accept(Visitor *visitor) const override { visitor->visit(this); }

private:
    QList<RankAllocations> mAllocations;
    int mTotalNumProcs = 0;
    QString mCsv;
    int mRankLimit = 0;
    int mLocationLimit = 0;
    int mTraceLimit = 0;
};

Q_DECLARE_METATYPE(LogLeaks)
