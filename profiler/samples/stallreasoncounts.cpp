/*
 * Adds, compares and prints stall counts held in a map from reason to number. Adding and printing
 * go by the entries present, while comparing goes by the reasons, so two sets can print
 * differently and still be equal.
 */
#include "profiler/samples/stallreasoncounts.h"

#include <QDebug>
#include <QStringList>

#include <ostream>

bool StallReasonCounts::isEmpty() const
{
    for (double count : mCounts) {
        if (count != 0.0)
            return false;
    }
    return true;
}

StallReasonCounts &StallReasonCounts::operator+=(const StallReasonCounts &other)
{
    // A reason this side lacks starts from 0.0, as QMap's operator[] inserts it; a zero count in
    // other thus leaves an entry here.
    for (auto it = other.mCounts.cbegin(); it != other.mCounts.cend(); ++it)
        mCounts[it.key()] += it.value();
    return *this;
}

StallReasonCounts &StallReasonCounts::addStalls(StallReasonCounts &to,
                                                const StallReasonCounts &from)
{
    return to += from;
}

bool StallReasonCounts::operator==(const StallReasonCounts &other) const
{
    // Comparing the maps themselves would tell sync=0 from no entry. NaN equals nothing, so a set
    // with a NaN count among these reasons differs even from itself.
    for (int r = GpuProfilerStallReason::unknown; r < GpuProfilerStallReason::invalid_last; ++r) {
        const auto reason = GpuProfilerStallReason::Enum(r);
        if (!(value(reason) == other.value(reason)))
            return false;
    }
    return true;
}

double StallReasonCounts::sum() const
{
    double total = 0.0;
    for (double count : mCounts)
        total += count;
    return total;
}

QString StallReasonCounts::toString() const
{
    QStringList items;
    for (auto it = mCounts.cbegin(); it != mCounts.cend(); ++it) {
        items.append(QStringLiteral("%1=%2").arg(GpuProfilerStallReason::toXmlString(it.key()),
                                                 QString::number(it.value(), 'g', 6)));
    }
    return items.join(QLatin1String(", "));
}

QDebug operator<<(QDebug debug, const StallReasonCounts &counts)
{
    debug.nospace() << "StallReasonCounts(" << counts.toString() << ")";
    return debug.space();
}

std::ostream &operator<<(std::ostream &stream, const StallReasonCounts &counts)
{
    return stream << '{' << counts.toString().toUtf8().constData() << '}';
}
