#pragma once

#include "debugger/values/variableranges.h"
// The model keeps both records of a row; one include gives both.
#include "debugger/variables/variablepersistentitemdata.h"

#include <QPixmap>
#include <QString>

class StatisticsResponse;

// What a variable model learns about one variable of an answer besides its
// values: how many processes agree on the value, the value's spread across
// them with its sparkline, and the state of the request for more of its
// children. Kept with the variable until the next population.
class VariableItemData
{
public:
    VariableItemData();

    // Equal counts the processes whose value equals the baseline; the
    // total is the larger of that and the values counted without errors,
    // or 0 when no process is equal. A null answer counts nothing.
    void setStatistics(const StatisticsResponse *statistics);
    int equalProcs() const { return m_equalProcs; }
    int totalProcs() const { return m_totalProcs; }
    // Also true when nothing was counted.
    bool allProcsEqual() const { return m_equalProcs == m_totalProcs; }

    void setStatisticsAcrossThreads(bool acrossThreads)
    {
        m_statisticsAcrossThreads = acrossThreads;
    }
    bool statisticsAcrossThreads() const { return m_statisticsAcrossThreads; }

    // Copies the ranges; the sparkline is drawn from them when a bucket
    // holds a number, else it is empty.
    void setSparkline(const VariableRanges &ranges);
    VariableRanges sparklineRanges() const { return m_ranges; }
    // An empty (transparent) sparkline until one was drawn.
    QPixmap sparklinePixmap() const;
    // Null until one was drawn.
    const QPixmap &drawnSparkline() const { return m_sparkline; }
    // "from <lowest> to <highest>" when the ranges hold numbers and the two
    // labels differ; null otherwise.
    QString rangeLabel() const;

    // Counts, ranges and sparkline back to empty.
    void clearStatistics();
    void clearValues();

    void setFetchingMore(bool fetching) { m_fetchingMore = fetching; }
    bool fetchingMore() const { return m_fetchingMore; }
    // The last fetch-more request, so that the same one is not sent twice.
    void setLastFetchingMoreExpression(const QString &expression, int stripDepth);
    QString lastFetchingMoreExpression() const { return m_lastFetchingMoreExpression; }
    int lastFetchingMoreStripDepth() const { return m_lastFetchingMoreStripDepth; }

private:
    int m_equalProcs = 0;
    int m_totalProcs = 0;
    VariableRanges m_ranges;
    // Null while empty, so that plain item data draws no picture.
    QPixmap m_sparkline;
    bool m_statisticsAcrossThreads = false;
    bool m_fetchingMore = false;
    QString m_lastFetchingMoreExpression;
    int m_lastFetchingMoreStripDepth = -1;
};
