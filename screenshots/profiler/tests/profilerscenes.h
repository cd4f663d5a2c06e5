#pragma once

// The profiler's scenes as whole runs of them take them, in the order of the
// script's slots.

#include <QStringList>

namespace profilerscenes {

// The explore-view scenes: the slow example's views, main window and program
// details, the time menu, the OpenMP, functions, library and custom-metric
// views, the MPI call statistics and processes-and-cores dialogs, the CUDA,
// ROCm, SPE and Caliper pictures, the Python profile and the file metrics.
inline const QStringList &exploreScenes()
{
    static const QStringList scenes {"pythonProfilingExplore",
                                     "sourceCode",
                                     "projectFiles",
                                     "metrics",
                                     "lineMetrics",
                                     "regionOfTime",
                                     "mainWindow",
                                     "programDetails",
                                     "timeDisplayMenu",
                                     "openMpRegions",
                                     "lumFunctionsView",
                                     "lumMpiCallStatisticsDialog",
                                     "processesAndCoresDialog",
                                     "gpuCudaLineMetrics",
                                     "gpuCudaSourceCode",
                                     "gpuCudaRunDialog",
                                     "gpuCudaKernelsView",
                                     "gpuCudaKernelsViewNoAnalysis",
                                     "gpuCudaMemoryTransfersMetrics",
                                     "gpuCudaMemoryTransfersCallsites",
                                     "gpuWarpStallReasons",
                                     "gpuRocmKernelsView",
                                     "gpuRocmMetricsView",
                                     "gpuRocmProfiling",
                                     "gpuSourceCode",
                                     "speTablesFlatView",
                                     "speTablesTreeView",
                                     "speSourceCodeGlyphs",
                                     "speRunDialog",
                                     "speWarningMessages",
                                     "spePopUpWarningMessage",
                                     "caliperSelectedRegions",
                                     "caliperRegionsTab",
                                     "caliperAllRegionsView",
                                     "threadModeSelector",
                                     "lumLibraryTab",
                                     "customMetrics",
                                     "fileReadMetrics",
                                     "fileWriteMetrics"};
    return scenes;
}

} // namespace profilerscenes
