#pragma once

#include <QAbstractItemModel>
#include <QVector>

// The tree of merged stacks of the parallel stack view. Every index of the
// stack-view mode points at its PSVModelItem (internal pointer). The model
// keeps the width of the widest display text of each column, so that the
// count bars of all rows of a column start at one x position.
class ParallelStackViewModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    using QAbstractItemModel::QAbstractItemModel;

    // In pixels; 80 while no widths are stored (or for a column beyond them).
    int getMaxTextWidthForColumn(int column) const;

protected:
    void setMaxTextWidths(const QVector<int> &widths) { mMaxTextWidths = widths; }

private:
    QVector<int> mMaxTextWidths;
};
