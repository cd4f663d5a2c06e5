#pragma once

#include "profiler/samples/scalarmetric.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QVector>

// The per-core metric values of the samples of each block, kept from the
// sample block of a number until the histogram block of the same number
// builds its histograms from them. One per process, unlocked: both users run
// on the thread that merges the answers.
//
// Block numbers come from the back end's answers, so only the blocks stored
// are held: a large number costs one entry, not filler below it.
class HistogramDataCache
{
public:
    // For every sample of a block, one metric table per core.
    using CoreSampleBlock = QVector<QList<QMap<QString, ScalarMetric>>>;

    static HistogramDataCache &instance();

    // Stores the block under its number, replacing what was there; false,
    // storing nothing, for a negative number.
    bool setCoreSampleBlock(int index, const CoreSampleBlock &block);
    // A copy of the stored block; an empty block for a number never stored.
    CoreSampleBlock getCoreSampleBlock(int index) const;
    bool hasCoreSampleBlock(int index) const { return mBlocks.contains(index); }
    // Releases a block's memory; nothing for a number never stored.
    void clearCoreSampleBlock(int index);
    // The stored block, which leaves the cache: the one who consumes it can
    // let each sample's values go as soon as it is done with them, while
    // they are still in the processor's cache. An empty block for a number
    // never stored.
    CoreSampleBlock takeCoreSampleBlock(int index) { return mBlocks.take(index); }
    void clearCoreSampleBlocks();
    int storedBlockCount() const { return mBlocks.size(); }

private:
    HistogramDataCache() = default;

    QHash<int, CoreSampleBlock> mBlocks;
};
