/*
 * Fixes the spelling of names in the profile XML, so that code writing the file and code reading
 * it use the same strings. The values are part of the file format: a changed value no longer
 * matches files already written. Being inline variables, the constants are one object each across
 * the program, however many sources include them.
 */
#pragma once

#include "profiler/metrics/metricerror.h"
#include "profiler/responses/metricbundle.h"

#include <QString>

// Element and attribute names of the profile file shared by its writer and
// reader. LUM_EXTERNAL_METRIC_BUNDLE and LUM_MPI_CALL_METRICS are the metric
// bundle's (profiler/responses/metricbundle.h), LUM_METRIC_ERROR the metric
// error's own.
inline const QString PROFILERDATA_ALLSAMPLES = QStringLiteral("allsamples");
inline const QString LUM_SAMPLE = QStringLiteral("sample");
// The value is not always the constant's name in lower case: this one is plain "metric", and
// LUM_GPU_PROFILE has a hyphen.
inline const QString LUM_SCALAR_METRIC = QStringLiteral("metric");
inline const QString LUM_SPE_POSITION_METRIC_TABLES = QStringLiteral("spe_position_metric_tables");
inline const QString LUM_FOOTPRINTS_HASH_TABLE = QStringLiteral("footprints_hash_table");
inline const QString LUM_BUILD_INFO = QStringLiteral("lum_build_info");
inline const QString LUM_ARCHITECTURE_INFO = QStringLiteral("architecture_info");
inline const QString LUM_OMP_NUM_THREADS = QStringLiteral("omp_num_threads");
inline const QString LUM_OMP_NUM_THREADS_DISTINCT_VALUES = QStringLiteral("distinct_values");
inline const QString LUM_OMP_NUM_THREADS_VALUE = QStringLiteral("omp_num_threads_value");
inline const QString LUM_OMP_METADATA = QStringLiteral("omp_metadata");
inline const QString LUM_OMP_HAS_REGIONS = QStringLiteral("has_regions");
inline const QString LUM_PROLOGUE = QStringLiteral("prologue");
inline const QString LUM_GPU_PROFILE = QStringLiteral("gpu-profile");
inline const QString LUM_COMPILER_REMARKS = QStringLiteral("compiler_remarks");
inline const QString LUM_MPI_COMMS_MATRIX_DATA = QStringLiteral("mpi_comms_matrix_data");
