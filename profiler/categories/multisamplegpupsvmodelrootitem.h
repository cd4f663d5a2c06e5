#pragma once

#include "profiler/categories/multisamplegpupsvmodelitem.h"

#include <QList>

class Sample;

// The root of the GPU kernel tree merged over a range of samples: the top
// node, and what the whole tree shares: the numbers of samples and
// processes (the capacity of every glyph) and whether the kernels ran under
// CUDA. Built, restructured and given its source lines by one thread, then
// only read.
class MultiSampleGpuPSVModelRootItem : public MultiSampleGpuPSVModelItem
{
public:
    // Merges the GPU trees of samples first to last (both included) of the
    // list. A range whose first is above its last holds no samples; places
    // outside the list and null entries merge nothing. Stops between
    // samples when the progress is cancelled, without reporting the stage
    // complete: the caller then discards the root. A sample without a GPU
    // tree throws Exception* (Sample::gpuPsv), and the part-built tree is
    // freed on the way out.
    MultiSampleGpuPSVModelRootItem(int numProcesses, bool cuda, const QList<Sample *> &samples,
                                   int first, int last, MultiSamplePSVModelProgress *progress);
    ~MultiSampleGpuPSVModelRootItem() override;

    MultiSampleGpuPSVModelRootItem *getRoot() override { return this; }
    using MultiSampleGpuPSVModelItem::getRoot;

    int numSamples() const { return sampleCount; }
    int numProcesses() const { return processCount; }
    bool isCuda() const { return cuda; }
    // Processes times samples, in full range.
    double maximumPotentialGlobalHits() const;
    // Restructures the tree with the threshold of that fraction of its
    // capacity.
    void restructure(double insignificantFraction, MultiSamplePSVModelProgress *progress);

private:
    qint32 sampleCount = 0;
    qint32 processCount = 0;
    bool cuda = true;
};
