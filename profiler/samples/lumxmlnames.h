#pragma once

#include <QString>

// Element names of the profiler's XML, shared by its readers and writers in
// responses and profile files.
inline const QString LUM_SCALAR_METRIC = QStringLiteral("metric");
inline const QString LUM_LINE_METRICS = QStringLiteral("line-metrics");
inline const QString LUM_SAMPLE_LINE_METRICS = QStringLiteral("sample-line-metrics");
inline const QString LUM_SAMPLE_HISTOGRAM = QStringLiteral("shist");
inline const QString LUM_METRIC_HISTOGRAM = QStringLiteral("mhist");
inline const QString LUM_FOOTPRINTS_HASH_TABLE = QStringLiteral("footprints_hash_table");
inline const QString LUM_FOOTPRINT_HASH = QStringLiteral("footprint_hash_entry");
inline const QString LUM_FOOTPRINT_LABEL = QStringLiteral("label");
// The function name of a frame whose address was not resolved.
inline const QString LUM_FUNCTION_NAME_FOR_UNKNOWN_FUNCTION = QStringLiteral("<unknown>");
// The name a statistic without a name goes by.
inline const QString LUM_UNNAMED_METRIC = QStringLiteral("---unnamed---");
inline const QString LUM_SAMPLE = QStringLiteral("sample");
inline const QString LUM_GPU_PROFILE = QStringLiteral("gpu-profile");
inline const QString LUM_GPU_MEM_PSV = QStringLiteral("gpu_mem_psv");
inline const QString LUM_LIVE_THREADS = QStringLiteral("live_threads");
inline const QString LUM_UNWIND_ERROR = QStringLiteral("unw_err");
inline const QString LUM_UNWIND_ERROR_CODE = QStringLiteral("code");
inline const QString LUM_UNWIND_ERROR_COUNT = QStringLiteral("count");
// The measured energy that a sample shares among its running threads.
inline const QString METRIC_RAPL_POWER = QStringLiteral("rapl_power");
