#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

// What a leak report holds of one rank: the memory it still has allocated,
// by allocating function and, within each, by call path. Plain values, so
// that the logbook and its reports copy them freely.

// One call path of a location: bytes, allocations, the frames as the back
// end gave them.
struct BacktraceAllocations
{
    quint64 size = 0;
    quint64 count = 0;
    QStringList backtrace;
};

// One allocating location of a rank, with its call paths in the back end's
// order.
struct FunctionAllocations
{
    quint64 size = 0;
    quint64 count = 0;
    QString function;
    QVector<BacktraceAllocations> backtraces;
};

// A size in bytes and the number of allocations that make it up.
struct AllocationTotal
{
    quint64 size = 0;
    quint64 count = 0;
};

// One rank: its totals, what is not listed under any location ("others"),
// and the listed locations in order.
struct RankAllocations
{
    int rank = 0;
    AllocationTotal totals;
    AllocationTotal others;
    QVector<FunctionAllocations> functions;
};
