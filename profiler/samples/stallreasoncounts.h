#pragma once

#include "profiler/samples/gpuprofilerstallreason.h"

#include <QMap>
#include <QString>

#include <iosfwd>

class QDebug;

// How many stalls a GPU call-tree node or time slice recorded per reason.
// An entry may hold 0.0: it is listed, printed and carried over by +=, and
// otherwise counts as missing.
class StallReasonCounts
{
public:
    using const_iterator = QMap<GpuProfilerStallReason::Enum, double>::const_iterator;

    StallReasonCounts() = default;

    // No count differs from 0.0 (a NaN count does).
    bool isEmpty() const;
    double value(GpuProfilerStallReason::Enum reason) const { return mCounts.value(reason, 0.0); }
    void set(GpuProfilerStallReason::Enum reason, double count) { mCounts[reason] = count; }
    void inc(GpuProfilerStallReason::Enum reason, double count) { mCounts[reason] += count; }
    void clear() { mCounts.clear(); }
    StallReasonCounts &operator+=(const StallReasonCounts &other);
    static StallReasonCounts &addStalls(StallReasonCounts &to, const StallReasonCounts &from);
    // Every reason from unknown to dropped compared by value: a missing
    // entry equals 0.0, invalid_last is not compared.
    bool operator==(const StallReasonCounts &other) const;
    bool operator!=(const StallReasonCounts &other) const { return !(*this == other); }
    double sum() const;
    // Entries, zero counts included.
    int numRecordedStalls() const { return mCounts.size(); }
    const_iterator constBegin() const { return mCounts.constBegin(); }
    const_iterator constEnd() const { return mCounts.constEnd(); }
    // "sync=3, other=1.5": reasons in their order, counts with 6 digits.
    QString toString() const;

private:
    QMap<GpuProfilerStallReason::Enum, double> mCounts;
};

QDebug operator<<(QDebug debug, const StallReasonCounts &counts);
std::ostream &operator<<(std::ostream &stream, const StallReasonCounts &counts);
