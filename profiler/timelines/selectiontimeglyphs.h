#pragma once

#include "profiler/categories/cputimeglyphdata.h"
#include "profiler/categories/datascope.h"
#include "profiler/categories/gpumemorytransfertimeglyphdata.h"
#include "profiler/categories/gputimeglyphdata.h"
#include "profiler/glyphs/regionstimeglyphdata.h"

// The activity glyphs of one profile over one range, as the metric graphs
// draw them: CPU and regions glyphs for each data scope (all threads,
// OpenMP, main thread), and the GPU kernel and memory-transfer glyphs.
// Default-made, all eight are empty.
struct SelectionTimeGlyphs
{
    CpuTimeGlyphData cpu[3];
    GpuTimeGlyphData gpu;
    GpuMemoryTransferTimeGlyphData gpuMemoryTransfer;
    RegionsTimeGlyphData regions[3];

    // Scopes outside the three count as all threads.
    const CpuTimeGlyphData &cpuFor(DataScope::Enum scope) const { return cpu[index(scope)]; }
    const RegionsTimeGlyphData &regionsFor(DataScope::Enum scope) const
    {
        return regions[index(scope)];
    }

private:
    static int index(DataScope::Enum scope)
    {
        return scope == DataScope::OpenMP || scope == DataScope::MainThreadOnly ? int(scope) : 0;
    }
};
