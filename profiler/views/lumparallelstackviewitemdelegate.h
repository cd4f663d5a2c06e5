#pragma once

#include <QPointer>
#include <QStyledItemDelegate>

class TimeGlyphDelegate;

// Paints the plain cells of the profiler's call trees: an expanded row leaves
// its figures to its children, a position keeps its line number in view, and
// in the CPU trees function names take the colour of their activity.
class LUMParallelStackViewItemDelegate : public QStyledItemDelegate
{
public:
    enum DelegateMode { Cpu = 0, Gpu = 1, GpuMemoryTransfer = 2 };

    explicit LUMParallelStackViewItemDelegate(DelegateMode mode);

    // Not owned; only switches the colouring of function names on.
    void setTimeGlyphDelegate(TimeGlyphDelegate *delegate);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

    DelegateMode mode() const { return mMode; }
    // Whether a column of an expanded row is painted blank in this mode.
    bool isBlankWhenExpanded(int column) const;
    int positionColumn() const;

private:
    const DelegateMode mMode;
    QPointer<TimeGlyphDelegate> mTimeGlyphDelegate;
};
