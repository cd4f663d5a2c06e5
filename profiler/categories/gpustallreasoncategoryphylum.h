#pragma once

#include "profiler/categories/categoryphylum.h"
#include "profiler/samples/gpuprofilerstallreason.h"

#include <QMap>
#include <QVector>

// The phylum of GPU warp states: one category per stall reason the GPU's
// sampling reports, in the profiler's code order, with the orders in which
// glyphs and tool tips list them and the reasons that block a warp. No
// families. One per process.
class GpuStallReasonCategoryPhylum : public CategoryPhylum
{
public:
    // Made on first use, safely against a concurrent first use; lives until
    // exit.
    static GpuStallReasonCategoryPhylum &instance();

    static QVector<CategoryFamilyObject> createFamilyObjects();
    static QVector<CategoryObject> createCategoryObjects();

    // The category of a profiler code; codes without one (invalid_last and
    // anything outside the enumeration) are unknown reasons.
    CategoryRef fromGpuProfilerStallReason(GpuProfilerStallReason::Enum reason) const;
    // The profiler code of a category; unknown for a reference that is not
    // one of this phylum's.
    GpuProfilerStallReason::Enum toGpuProfilerStallReason(CategoryRef category) const;
    // The reasons for which a warp waits on something (not unknown,
    // invalid, selected or dropped).
    const QVector<CategoryRef> &blockingStallReasons() const { return blockingReasons; }

    CategoryRef UNKNOWN_REASON;
    CategoryRef INVALID;
    CategoryRef NONE;
    CategoryRef INST_FETCH;
    CategoryRef EXEC_DEPENDENCY;
    CategoryRef MEMORY_DEPENDENCY;
    CategoryRef TEXTURE;
    CategoryRef SYNC;
    CategoryRef CONSTANT_MEMORY_DEPENDENCY;
    CategoryRef PIPE_BUSY;
    CategoryRef MEMORY_THROTTLE;
    CategoryRef NOT_SELECTED;
    CategoryRef OTHER;
    CategoryRef SLEEPING;
    CategoryRef DROPPED_SAMPLE;

    GpuStallReasonCategoryPhylum();
    ~GpuStallReasonCategoryPhylum() override;

private:
    QVector<CategoryRef> blockingReasons;
    QMap<CategoryRef, GpuProfilerStallReason::Enum> profilerCodes;
    // Indexed by code + 1: codes unknown (-1) to dropped (13).
    CategoryRef byCode[GpuProfilerStallReason::invalid_last + 1];
};
