#pragma once

#include "profiler/categories/multisamplegpumemorytransferpsvmodelitem.h"

#include <QList>

class Sample;

// The root of a GPU memory-transfer tree merged over a range of samples: the
// range's size and the job's processes give the capacity that scales the
// glyphs and the insignificance threshold.
class MultiSampleGpuMemoryTransferPSVModelRootItem : public MultiSampleGpuMemoryTransferPSVModelItem
{
public:
    // Merges the memory-transfer trees of samples first to last (inclusive),
    // then takes the initial values from the samples before the range. A
    // place outside the list, a null sample or one without a tree adds
    // nothing; a range whose last is below its first has no samples. A
    // cancelled progress object stops between two samples, without the
    // completion call; the caller discards the tree.
    MultiSampleGpuMemoryTransferPSVModelRootItem(int numProcesses, const QList<Sample *> &samples,
                                                 int first, int last,
                                                 MultiSamplePSVModelProgress *progress);
    ~MultiSampleGpuMemoryTransferPSVModelRootItem() override;

    const MultiSampleGpuMemoryTransferPSVModelRootItem *getRoot() const override { return this; }

    int numSamples() const { return mNumSamples; }
    // Never negative.
    int numProcesses() const { return mNumProcesses; }
    // Processes × LUM_GPU_MEM_MAX_TRANSFER_HITS.
    double maximumHitsPerSample() const;
    // maximumHitsPerSample() × numSamples().
    double maximumPotentialGlobalHits() const;

    // Restructures the tree (restructureNodes) with the hit threshold
    // fraction × maximumPotentialGlobalHits().
    void restructure(double fraction, MultiSamplePSVModelProgress *progress);

private:
    // This node and all below it.
    int countNodes() const;

    int mNumSamples = 0;
    int mNumProcesses = 0;
};
