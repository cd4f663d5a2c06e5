/*
 * Keeps sample blocks in a hash by block number; a stored block holds its memory until it is
 * replaced, taken or cleared.
 */
#include "profiler/samples/histogramdatacache.h"

HistogramDataCache &HistogramDataCache::instance()
{
    // Never destroyed: answers may still be merged while statics go.
    static HistogramDataCache *const cache = new HistogramDataCache;
    return *cache;
}

bool HistogramDataCache::setCoreSampleBlock(int index, const CoreSampleBlock &block)
{
    if (index < 0)
        return false;
    mBlocks.insert(index, block);
    return true;
}

HistogramDataCache::CoreSampleBlock HistogramDataCache::getCoreSampleBlock(int index) const
{
    // Looking up an absent number inserts nothing, so storedBlockCount stays the same.
    return mBlocks.value(index);
}

void HistogramDataCache::clearCoreSampleBlock(int index)
{
    mBlocks.remove(index);
}

void HistogramDataCache::clearCoreSampleBlocks()
{
    mBlocks.clear();
    mBlocks.squeeze();
}
