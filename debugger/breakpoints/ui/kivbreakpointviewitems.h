#pragma once

#include <QTableWidgetItem>

// The cells of a breakpoints view. The table owns them; a row's items are
// replaced, never changed, when its breakpoint changes.

// The hidden cell that ties a row to its breakpoint: a row without one, or
// with the id -1, has no breakpoint.
class HiddenBreakpointIdItem : public QTableWidgetItem
{
public:
    explicit HiddenBreakpointIdItem(int breakpointId)
        : breakpointId(breakpointId)
    {
    }

    int breakpointId;
};

// A read-only text cell.
class UneditableItem : public QTableWidgetItem
{
public:
    UneditableItem(const QString &text, const QString &toolTip);
};

// A centred count. Sorting compares the numbers the texts read as; a text
// that is no number ("Forever", an empty cell) counts as 0.
class NumericTableItem : public QTableWidgetItem
{
public:
    NumericTableItem(const QString &text, bool editable, const QString &toolTip);

    bool operator<(const QTableWidgetItem &other) const override;
};
