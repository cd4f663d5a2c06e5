#pragma once

#include "profiler/views/lumgpucalltreemodel.h"

#include <QPixmap>

// The item model of the GPU kernels call tree: the program, its kernels and
// the lines in which warps were sampled, with a glyph of their warp stalls,
// the shares of samples selected for issue and blocked, and the source line
// and position of each row.
class LUMGpuParallelStackViewModel : public LUMGpuCallTreeModel
{
    Q_OBJECT

public:
    static const int TIME_COLUMN = 1;
    static const int COMPUTE_COLUMN = 2;
    static const int BLOCKED_COLUMN = 3;
    static const int SOURCE_LINE_COLUMN = 4;
    static const int POSITION_COLUMN = 5;

    LUMGpuParallelStackViewModel(ProfilerDataSelection *selection,
                                 ProjectFilesIndex *projectFilesIndex, QObject *parent = nullptr);
    ~LUMGpuParallelStackViewModel() override;

    int visualIndexOfFunctionColumn() const override { return 3; }
    QString stringAt(const QModelIndex &index) const override;
    int positionColumnIndex() const override { return POSITION_COLUMN; }
    QPixmap cudaKernelIcon() const { return mCudaKernelIcon; }

protected:
    QString getToolTipText(const QModelIndex &index, const PSVModelItem *item) const override;
    QVariant getFont(const QModelIndex &index, const PSVModelItem *item) const override;
    QVariant getDecoration(const QModelIndex &index, const PSVModelItem *item) const override;

private:
    QPixmap mProgramIcon;
    QPixmap mCudaKernelIcon;
};
