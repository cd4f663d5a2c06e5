#pragma once

#include "profiler/views/lumgpucalltreeview.h"

class LUMGpuMemoryTransferParallelStackViewModel;
class ProfilerDataSelection;

// The "GPU Memory Transfers" call tree: the call sites of transfers between
// host and GPU memory, opened along the calls that hold most of their
// transfer samples.
class LUMGpuMemoryTransferParallelStackView : public LUMGpuCallTreeView
{
    Q_OBJECT

public:
    LUMGpuMemoryTransferParallelStackView(QWidget *parent, ProfilerDataSelection *selection,
                                          ProjectFilesIndex *projectFilesIndex,
                                          const LUMNomenclature *nomenclature);
    ~LUMGpuMemoryTransferParallelStackView() override;

    LUMGpuMemoryTransferParallelStackViewModel *model() const { return mModel; }

protected:
    double hotFigure(const PSVModelItem *item) const override;
    bool isGroupNode(const PSVModelItem *item) const override;
    Position positionOfGreatestChild(const PSVModelItem *item) const override;
    bool opensAtTheTop(const PSVModelItem *item) const override;

private:
    LUMGpuMemoryTransferParallelStackViewModel *mModel;
};
