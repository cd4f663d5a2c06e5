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

public slots:
    void setTimeDisplayMode(TimeDisplayMode::Enum mode) override;

protected:
    double hotFigure(const PSVModelItem *item) const override;
    bool isGroupNode(const PSVModelItem *item) const override;
    Position positionOfGreatestChild(const PSVModelItem *item) const override;
    bool opensAtTheTop(const PSVModelItem *item) const override;
    bool isKernel(const PSVModelItem *item) const override;
    void forwardRelativeSampleCursorTimeMs(qint64 ms) override;
    void forwardLumDiffData(const LumDiffData *data, qint64 startMs, qint64 endMs,
                            double glyphScaling, double gapScaling, double perMs) override;

private:
    LUMGpuParallelStackViewModel *mModel;
};
