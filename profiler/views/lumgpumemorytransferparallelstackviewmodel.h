#pragma once

#include "profiler/views/lumgpucalltreemodel.h"

// The item model of the GPU memory transfers call tree: the call sites of
// transfers between host and GPU memory, with their activity over time, the
// bytes moved, the time spent and the number of calls, and per-call figures
// in the tooltip.
class LUMGpuMemoryTransferParallelStackViewModel : public LUMGpuCallTreeModel
{
    Q_OBJECT

public:
    static const int TIMEGLYPH_COLUMN = 1;
    static const int BYTES_COLUMN = 2;
    static const int TIME_COLUMN = 3;
    static const int TRANSFERS_COLUMN = 4;
    static const int SOURCE_LINE_COLUMN = 5;
    static const int POSITION_COLUMN = 6;

    LUMGpuMemoryTransferParallelStackViewModel(ProfilerDataSelection *selection,
                                               ProjectFilesIndex *projectFilesIndex,
                                               QObject *parent = nullptr);
    ~LUMGpuMemoryTransferParallelStackViewModel() override;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    int visualIndexOfFunctionColumn() const override { return 4; }
    QString stringAt(const QModelIndex &index) const override;
    int positionColumnIndex() const override { return POSITION_COLUMN; }

protected:
    QString getToolTipText(const QModelIndex &index, const PSVModelItem *item) const override;
    QVariant getFont(const QModelIndex &index, const PSVModelItem *item) const override;
    QVariant getDecoration(const QModelIndex &index, const PSVModelItem *item) const override;
};
