/*
 * Turns a statistics answer into process counts and value ranges into a sparkline, each stored on
 * its own so that one can be set without the other.
 */
#include "variableitemdata.h"

#include "debugger/values/statisticsresponse.h"
#include "debugger/variables/variablesparkline.h"

#include <QtGlobal>

#include <algorithm>
#include <limits>

namespace {

int clampedCount(qint64 count)
{
    // Bounded while still 64 bits wide, so that the narrowing to int cannot wrap.
    return int(qBound<qint64>(0, count, std::numeric_limits<int>::max()));
}

} // namespace

VariableItemData::VariableItemData() = default;

void VariableItemData::setStatistics(const StatisticsResponse *statistics)
{
    if (!statistics) {
        m_equalProcs = 0;
        m_totalProcs = 0;
        return;
    }
    // With 3 equal, 5 counted and 1 error the total is max(3, 4) = 4. With none equal both counts
    // are 0, so allProcsEqual() is true.
    const qint64 equal = statistics->equalBaseLine();
    m_equalProcs = clampedCount(equal);
    // Processes that reported an error have no value to compare, but never
    // count fewer than those that agree.
    m_totalProcs = equal == 0
        ? 0
        : clampedCount(std::max(equal, statistics->count() - statistics->errors()));
}

void VariableItemData::setSparkline(const VariableRanges &ranges)
{
    m_ranges = ranges;
    m_sparkline = m_ranges.hasValues() ? VariableSparkline(m_ranges) : QPixmap();
}

QPixmap VariableItemData::sparklinePixmap() const
{
    return m_sparkline.isNull() ? VariableSparkline() : m_sparkline;
}

QString VariableItemData::rangeLabel() const
{
    if (m_ranges.hasValues() && m_ranges.visiblyDifferentRange())
        return m_ranges.getRangeLabel();
    return QString();
}

void VariableItemData::clearStatistics()
{
    // The fetch state and the across-threads flag are kept.
    m_equalProcs = 0;
    m_totalProcs = 0;
    m_ranges = VariableRanges();
    m_sparkline = QPixmap();
}

void VariableItemData::clearValues()
{
    clearStatistics();
}

void VariableItemData::setLastFetchingMoreExpression(const QString &expression, int stripDepth)
{
    // Stored as a pair, since the depth belongs to this expression's answer.
    m_lastFetchingMoreExpression = expression;
    m_lastFetchingMoreStripDepth = stripDepth;
}
