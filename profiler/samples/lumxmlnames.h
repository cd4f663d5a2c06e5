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
