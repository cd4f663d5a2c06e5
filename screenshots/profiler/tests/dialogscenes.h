/*
 * Pairs each dialog scene's name with the file name of the picture it writes, in one fixed table,
 * and derives the plain list of scene names from that table. The names are read from the table in
 * a single pass, so both have the same length and order: the name at an index of the list belongs
 * to the pair at the same index of the table. A scene is therefore added, renamed or moved in the
 * table alone, and the list follows. Both are built when first asked for and handed out by const
 * reference from then on.
 */
#pragma once

// The profiler's dialog scenes (the start of a session, settings, the live
// run, compiler remarks, the thread-affinity advisor, the comparison and
// the communication matrix) and the pictures each writes.

#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

namespace profilerscenes {

// Each dialog scene with the one picture it writes, in the order of the
// script's slots, which a run of "all" takes them in.
inline const QVector<QPair<QString, QString>> &dialogScenePictures()
{
    // A vector of pairs rather than a map, because the order of the entries carries meaning: a
    // QMap would sort them by name, and a run of "all" would lose its order. In each pair the
    // scene comes first and its picture second; both are plain strings, so swapping them would
    // still compile. The file name can't be worked out from the scene's name: selectAll writes
    // lum_select_all_button.png, and the two mmult scenes write names without the lum_ prefix. The
    // file names carry no folder. Nothing here rejects a scene entered twice; it would appear
    // twice in the list of names too.
    static const QVector<QPair<QString, QString>> scenes {
            {"welcomePage", "lum_welcome.png"},
            {"configureCpuMetricsDialog", "lum_configure_perf_metrics_dialog.png"},
            {"runDialog", "lum_run_dialog.png"},
            {"pythonRunDialog", "lum_python_profiling_run_dialog.png"},
            {"runningPage", "lum_running_window.png"},
            {"singleProcRunDialog", "lum_single_process_run_dialog.png"},
            {"sendingInput", "lum_send_standard_input.png"},
            {"customMPIScripts", "lum_custom_mpi_scripts.png"},
            {"substituteMPICommands", "lum_use_substitute_mpi_commands.png"},
            {"standardOutputAndError", "lum_standard_input_output.png"},
            {"lumBriskLaunch", "lum_brisk_launch_run_dialog.png"},
            {"workedExample_mmult_lum_line_breakdown_without_opt",
             "mmult_lum_line_breakdown_without_opt.png"},
            {"workedExample_mmult_lum_line_breakdown_with_opt",
             "mmult_lum_line_breakdown_with_opt.png"},
            {"compilerRemarksMenu", "lum_compiler_remarks_menu.png"},
            {"compilerRemarkAnnotations", "lum_compiler_remark_annotations.png"},
            {"compilerRemarkTooltip", "lum_compiler_remark_tooltip.png"},
            {"editBuildDirectories", "lum_edit_build_directories.png"},
            {"workedExample_vectorization_without_opt1", "lum_vectorization_without_opt1.png"},
            {"workedExample_vectorization_without_opt2", "lum_vectorization_without_opt2.png"},
            {"workedExample_vectorization_without_opt3", "lum_vectorization_without_opt3.png"},
            {"workedExample_vectorization_with_opt1", "lum_vectorization_with_opt1.png"},
            {"workedExample_vectorization_with_opt2", "lum_vectorization_with_opt2.png"},
            {"workedExample_vectorization_with_opt3", "lum_vectorization_with_opt3.png"},
            {"threadAffinityAdvisorOptions", "lum_thread_affinity_advisor_options.png"},
            {"threadAffinityAdvisorDialog", "lum_thread_affinity_advisor.png"},
            {"threadAffinityAdvisorSnapshotSlider",
             "lum_thread_affinity_advisor_snapshot_slider.png"},
            {"threadAffinityAdvisorEnvVars", "lum_thread_affinity_advisor_env_vars.png"},
            {"threadAffinityAdvisorNodeViewer", "lum_thread_affinity_advisor_node_viewer.png"},
            {"threadAffinityAdvisorProcessesThreads",
             "lum_thread_affinity_advisor_processes_threads.png"},
            {"threadAffinityAdvisorCommentary", "lum_thread_affinity_advisor_commentary.png"},
            {"workedExample_threadAffinityErrorIcon", "lum_thread_affinity_example_error_icon.png"},
            {"workedExample_threadAffinityTopologyOverlapping",
             "lum_thread_affinity_example_topology_overlapping.png"},
            {"workedExample_threadAffinityCommentaryOverlapping",
             "lum_thread_affinity_example_commentary_overlapping.png"},
            {"workedExample_threadAffinityThreadsOverlapping",
             "lum_thread_affinity_example_threads_overlapping.png"},
            {"workedExample_threadAffinityTopologyOverlappingHighlighted",
             "lum_thread_affinity_example_topology_overlapping_highlighted.png"},
            {"workedExample_threadAffinityTopologyBound",
             "lum_thread_affinity_example_topology_bound.png"},
            {"workedExample_threadAffinityThreadsBound",
             "lum_thread_affinity_example_threads_bound.png"},
            {"workedExample_threadAffinitySuccessIcon",
             "lum_thread_affinity_example_success_icon.png"},
            {"workedExample_threadAffinityThreadsUniqueBound",
             "lum_thread_affinity_example_threads_unique_bound.png"},
            {"compareprofilesDialog", "lum_compare_profiles_dialog.png"},
            {"lumDiffMainWindow", "lum_compare_profiles_main_window.png"},
            {"lumDiffMetricsView", "lum_compare_profiles_metrics_view.png"},
            {"lumDiffAlignmentPoints", "lum_compare_profiles_alignment_points.png"},
            {"lumDiffDeleteAllButton", "lum_compare_profiles_deleteall.png"},
            {"lumDiffUndoButton", "lum_compare_profiles_undo.png"},
            {"lumDiffRedoButton", "lum_compare_profiles_redo.png"},
            {"metricHeightIcon", "lum_change_metric_height.png"},
            {"lumDiffSourceCode", "lum_compare_profiles_sourcecode_viewer.png"},
            {"lumDiffPSV", "lum_compare_profiles_psv.png"},
            {"selectAll", "lum_select_all_button.png"},
            {"changeMetricsButton", "lum_change_metrics_button.png"},
            {"autoVerticalZoom", "lum_auto_vertical_zoom_button.png"},
            {"ncclAllMetrics", "lum_gpu_nccl_metrics.png"},
            {"commMatrixDialog", "lum_mpi_comm_matrix_dialog.png"},
            {"commMatrixDialogZoom", "lum_mpi_comm_matrix_dialog_zoom.png"},
            {"commMatrixDialogTimeSelection", "lum_mpi_comm_matrix_dialog_selection.png"},
            {"commMatrixRunDialog", "lum_mpi_comm_matrix_run_dialog.png"},
            {"commMatrixRunDialogAuto", "lum_mpi_comm_matrix_run_dialog_auto.png"},
            {"commMatrixRunDialogManual", "lum_mpi_comm_matrix_run_dialog_manual.png"},
            {"commMatrixIcon", "lum_mpi_comm_matrix_icon.png"},
            {"commMatrixBaselineExampleCallStats",
             "lum_mpi_comm_matrix_fire_baseline_callstats.png"},
            {"commMatrixDialogBaselineTimeExample", "lum_mpi_comm_matrix_fire_baseline_time.png"},
            {"commMatrixDialogBaselineVolumeExample",
             "lum_mpi_comm_matrix_fire_baseline_volume.png"},
            {"commMatrixDialogIOTimeExample", "lum_mpi_comm_matrix_fire_io_time.png"},
            {"commMatrixDialogIOVolumeExample", "lum_mpi_comm_matrix_fire_io_volume.png"},
            {"commMatrixDialogBalancedTimeExample", "lum_mpi_comm_matrix_fire_balanced_time.png"},
            {"commMatrixBaselineExamplePSV", "lum_mpi_comm_matrix_fire_baseline_psv.png"}};
    // The table is a function's static, so the reference stays good until the program's statics
    // are destroyed, and being const it keeps iterators into it valid.
    return scenes;
}

// The dialog scenes' names in that order.
inline const QStringList &dialogScenes()
{
    // The lambda is called on the spot, which lets the list be filled in a loop and still be
    // const. It runs once, on the first call, and builds the table then if nothing has asked for
    // it before.
    static const QStringList names = [] {
        QStringList all;
        // Takes the scene's name and leaves the picture's: the first pair, welcomePage with
        // lum_welcome.png, gives welcomePage at index 0, and configureCpuMetricsDialog follows at
        // index 1. The strings are held by the list itself, which doesn't point into the table.
        for (const auto &scene : dialogScenePictures())
            all << scene.first;
        return all;
    }();
    // Later calls come straight here without walking the table again. A caller that wants to
    // filter or reorder the names has to take a copy.
    return names;
}

} // namespace profilerscenes
