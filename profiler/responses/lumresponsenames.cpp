/*
 * Defines the element names that answers carry and by which LUMResponseFactoryPlugin picks the
 * class to create. They are set up during static initialisation, so static initialisers elsewhere
 * cannot rely on them; the factory copies them on first use.
 */
#include "profiler/responses/lumresponsenames.h"

const QString RSP_LUM_PLAY = QStringLiteral("lum_play_response");
const QString RSP_LUM_PROGRESS = QStringLiteral("lum_progress_response");
const QString RSP_LUM_SEND_SAMPLES = QStringLiteral("lum_send_samples_response");
const QString RSP_LUM_SEND_HISTOGRAMS = QStringLiteral("lum_send_histograms_response");
const QString RSP_LUM_SEND_EXTERNAL_METRICS = QStringLiteral("lum_send_external_metrics_response");
// The text has no "send", unlike the constant's name; both sides must match the text.
const QString RSP_LUM_SEND_METRIC_ERRORS = QStringLiteral("lum_metric_errors_response");
const QString RSP_LUM_SAMPLER_INIT = QStringLiteral("lum_sampler_init");
const QString RSP_LUM_SAMPLE_BLOCK = QStringLiteral("lum_sample_block_response");
const QString RSP_LUM_HISTOGRAM_BLOCK = QStringLiteral("lum_histogram_block_response");
const QString RSP_LUM_SEND_POSITION_METRIC_BLOCK =
        QStringLiteral("lum_send_position_metric_block_response");
const QString RSP_LUM_SEND_SPE_TABLES = QStringLiteral("lum_send_spe_tables_response");
const QString RSP_LUM_SEND_MPI_COMM_MATRIX_DATA =
        QStringLiteral("lum_send_mpi_comm_matrix_data_response");
