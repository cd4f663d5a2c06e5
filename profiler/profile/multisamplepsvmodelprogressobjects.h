#pragma once

#include "profiler/categories/multisamplepsvmodelprogress.h"

class ProgressObject;

// The four ProgressObjects that the model-preparation progress display
// shows for one tree build, made as children of the build's progress so
// that they die with it, in the order add samples, restructure, GPU
// samples, GPU memory-transfer samples. Each follows its stage's signals;
// when the build runs on another thread those arrive as queued calls, so
// the objects are only ever touched on the thread they live on.
class MultiSamplePSVModelProgressObjects
{
public:
    explicit MultiSamplePSVModelProgressObjects(MultiSamplePSVModelProgress *progress);

    ProgressObject *addSamplesProgress() const { return mObjects[0]; }
    ProgressObject *restructureProgress() const { return mObjects[1]; }
    ProgressObject *addGpuSamplesProgress() const { return mObjects[2]; }
    ProgressObject *addGpuMemoryTransferSamplesProgress() const { return mObjects[3]; }
    ProgressObject *progressFor(MultiSamplePSVModelProgress::Stage stage) const
    {
        return mObjects[stage];
    }

private:
    // Owned by the build's progress (Qt parent).
    ProgressObject *mObjects[MultiSamplePSVModelProgress::stageCount];
};
