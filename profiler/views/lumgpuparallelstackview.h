#pragma once

#include "profiler/views/lumgpucalltreeview.h"

class LUMGpuParallelStackViewModel;
class ProfilerDataSelection;

// The "GPU Kernels" call tree: kernels and their lines, opened along the
// lines that hold most of their warp stall samples.
class LUMGpuParallelStackView : public LUMGpuCallTreeView
{
    Q_OBJECT

public:
    LUMGpuParallelStackView(QWidget *parent, ProfilerDataSelection *selection,
                            ProjectFilesIndex *projectFilesIndex,
                            const LUMNomenclature *nomenclature);
    ~LUMGpuParallelStackView() override;

    LUMGpuParallelStackViewModel *model() const { return mModel; }

protected:
    double hotFigure(const PSVModelItem *item) const override;
    bool isGroupNode(const PSVModelItem *item) const override;
    Position positionOfGreatestChild(const PSVModelItem *item) const override;
    bool opensAtTheTop(const PSVModelItem *item) const override;
    bool isKernel(const PSVModelItem *item) const override;

private:
    LUMGpuParallelStackViewModel *mModel;
};
