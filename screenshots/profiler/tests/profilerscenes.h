#pragma once

// The profiler's explore-view scenes and the pictures each writes.

#include "screenshots/debugger/tests/scenerun.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace profilerscenes {

// Each explore-view scene with the pictures it writes, in the order of the
// script's slots: the slow example's views, main window and program
// details, the time menu, the OpenMP, functions, library and custom-metric
// views, the MPI call statistics and processes-and-cores dialogs, the CUDA,
// ROCm, SPE and Caliper pictures, the Python profile and the file metrics.
inline const QList<QPair<QString, QStringList>> &explorePictures()
{
    static const QList<QPair<QString, QStringList>> pictures {
        {"pythonProfilingExplore", {"lum_python_profiling_explore.png"}},
        {"sourceCode", {"lum_sourcecode_viewer.png"}},
        {"projectFiles", {"lum_project_files.png"}},
        {"metrics", {"lum_metrics_view.png"}},
        {"lineMetrics", {"lum_line_metrics.png"}},
        {"regionOfTime", {"lum_region_of_time.png"}},
        {"mainWindow", {"lum_main_window.png"}},
        {"programDetails",
         {"program_details_environment.png", "program_details_metadata.png",
          "program_details_report.png"}},
        {"timeDisplayMenu", {"time_display_menu.png"}},
        {"openMpRegions", {"lum_openmp_regions_view.png"}},
        {"lumFunctionsView", {"lum_functions_view.png"}},
        {"lumMpiCallStatisticsDialog",
         {"lum_mpi_call_statistics_histogram.png", "lum_mpi_call_statistics_stats.png",
          "lum_mpi_call_statistics_table.png"}},
        {"processesAndCoresDialog", {"lum_processes_and_cores.png"}},
        {"gpuCudaLineMetrics", {"lum_gpu_line_metrics.png"}},
        {"gpuCudaSourceCode", {"lum_gpu_source_code.png"}},
        {"gpuCudaRunDialog", {"lum_gpu_run_dialog.png"}},
        {"gpuCudaKernelsView", {"lum_gpu_kernels.png"}},
        {"gpuCudaKernelsViewNoAnalysis", {"lum_gpu_kernels_no_analysis.png"}},
        {"gpuCudaMemoryTransfersMetrics", {"lum_gpu_memory_transfer_metrics.png"}},
        {"gpuCudaMemoryTransfersCallsites", {"lum_gpu_memory_transfer_callsites.png"}},
        {"gpuWarpStallReasons", {"lum_gpu_warp_stalls.png"}},
        {"gpuRocmKernelsView", {"lum_gpu_rocm_kernels.png"}},
        {"gpuRocmMetricsView", {"lum_gpu_rocm_metrics.png"}},
        {"gpuRocmProfiling", {"lum_gpu_rocm_profiling.png"}},
        {"gpuSourceCode", {"lum_gpu_waiting_source_code.png"}},
        {"speTablesFlatView", {"lum_spe_tables_flat_view.png"}},
        {"speTablesTreeView", {"lum_spe_tables_tree_view.png"}},
        {"speSourceCodeGlyphs", {"lum_spe_sourcecode_glyphs.png"}},
        {"speRunDialog", {"lum_spe_run_dialog.png"}},
        {"speWarningMessages", {"lum_spe_warning_messages.png"}},
        {"spePopUpWarningMessage", {"lum_spe_popup_warning.png"}},
        {"caliperSelectedRegions", {"lum_caliper_selected_regions_chart.png"}},
        {"caliperRegionsTab", {"lum_caliper_regions_tab.png"}},
        {"caliperAllRegionsView", {"lum_caliper_all_regions_view.png"}},
        {"threadModeSelector", {"lum_thread_mode_selector.png"}},
        {"lumLibraryTab", {"lum_library_tab.png"}},
        {"customMetrics", {"custom-metrics-scaled.png"}},
        {"fileReadMetrics", {"lum_file_read_metrics.png"}},
        {"fileWriteMetrics", {"lum_file_write_metrics.png"}}};
    return pictures;
}

// The explore-view scenes' names in that order.
inline const QStringList &exploreScenes()
{
    static const QStringList names = [] {
        QStringList all;
        for (const auto &scene : explorePictures())
            all << scene.first;
        return all;
    }();
    return names;
}

// The scene runner's watch until a picture is written, under the name the
// profiler's scene tests use.
using scenerun::untilWritten;

} // namespace profilerscenes
