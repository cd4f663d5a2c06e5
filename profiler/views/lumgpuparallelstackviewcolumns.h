#pragma once

#include "common/plist/parallelstackviewmodel.h"
#include "debugger/responses/psvmodelitem.h"

#include <QFont>
#include <QString>
#include <QVariant>

class ProjectFilesIndex;

// What the GPU kernel and GPU memory-transfer call trees share: the name,
// source and position columns of their nodes, the ordering that keeps the
// group of insignificant nodes the smallest row, and the headings of their
// tooltips. The node type is a template argument, so one piece of code
// serves both trees; a node of another type compares as no row at all.
namespace LUMGpuColumns {

// The file of the position is set and its line above 0.
bool isPlaced(const PSVModelItem &item);
// The function name is neither empty nor "??".
bool hasKnownFunction(const PSVModelItem &item);
// Named functions first, then placed rows, whatever the direction: -1 when a
// goes first, 1 when b does, 0 when both are alike in this.
int knownThenPlaced(const PSVModelItem &a, const PSVModelItem &b);
// After knownThenPlaced: rows of one file by line, others by file name.
int positionOrder(const PSVModelItem &a, const PSVModelItem &b);
// "file:line" for a placed row, else empty.
QVariant positionCell(const PSVModelItem *item);
// The source column of an ordinary row: its line's text, else what is
// missing; worded in the given translation context.
QVariant sourceCell(const PSVModelItem &item, bool hasSourceLine, const QString &sourceLine,
                    const char *context);
// Tooltip headings: the group of insignificant nodes from its worded text
// (%1 the count, %2 the plural ending from two on, %3 the threshold as a
// percentage); a placed row's display path and line (with an index), else
// the row without debug information, worded in the given context.
QString groupHeading(int children, const QString &text, const QString &pluralEnding);
QString positionHeading(const PSVModelItem &item, ProjectFilesIndex *index, const char *context);
// The editor's font family at the application's size plus one.
QFont sourceFont();

template <typename Node>
const Node *node(const PSVModelItem *item)
{
    return dynamic_cast<const Node *>(item);
}

template <typename Node>
QVariant nameData(const PSVModelItem *item, const PSVModelItem *, const ParallelStackViewModel *)
{
    const Node *n = node<Node>(item);
    return n ? QVariant(n->displayName()) : QVariant();
}

template <typename Node, bool Ascending>
bool nameOrder(const PSVModelItem *a, const PSVModelItem *b)
{
    const Node *x = node<Node>(a), *y = node<Node>(b);
    if (!x || !y)
        return false;
    if (const int order = knownThenPlaced(*x, *y))
        return order < 0;
    const int names = QString::localeAwareCompare(x->displayName(), y->displayName());
    return Ascending ? names < 0 : names > 0;
}

template <typename Node, bool Ascending>
bool sourceOrder(const PSVModelItem *a, const PSVModelItem *b)
{
    const Node *x = node<Node>(a), *y = node<Node>(b);
    if (!x || !y)
        return false;
    const int texts = QString::localeAwareCompare(x->sourceLine(), y->sourceLine());
    return Ascending ? texts < 0 : texts > 0;
}

template <typename Node, bool Ascending>
bool positionOrdering(const PSVModelItem *a, const PSVModelItem *b)
{
    const Node *x = node<Node>(a), *y = node<Node>(b);
    if (!x || !y)
        return false;
    if (const int order = knownThenPlaced(*x, *y))
        return order < 0;
    const int order = positionOrder(*x, *y);
    return Ascending ? order < 0 : order > 0;
}

// A figure column's order: the group of insignificant nodes is the smallest
// value both ways (first ascending, last descending), other rows by the
// figure. A node of another type compares as equal to every row.
template <typename Node, typename Key, Key (*key)(const Node &), bool Ascending>
bool figureOrder(const PSVModelItem *a, const PSVModelItem *b)
{
    const Node *x = node<Node>(a), *y = node<Node>(b);
    if (!x || !y)
        return false;
    const bool groupX = x->isInsignificantGroupItem(), groupY = y->isInsignificantGroupItem();
    if (groupX != groupY)
        return Ascending ? groupX : groupY;
    return Ascending ? double(key(*x)) < double(key(*y)) : double(key(*x)) > double(key(*y));
}

// The same order as a sort key, read once per row: the group ranks below
// every row. A node of another type has none, so its siblings are ordered
// by figureOrder.
template <typename Node, typename Key, Key (*key)(const Node &)>
bool figureKey(const PSVModelItem *item, ParallelStackViewModel::SortKey &sortKey)
{
    const Node *n = node<Node>(item);
    if (!n)
        return false;
    sortKey.rank = n->isInsignificantGroupItem() ? -1 : 0;
    sortKey.value = double(key(*n));
    return true;
}

} // namespace LUMGpuColumns
