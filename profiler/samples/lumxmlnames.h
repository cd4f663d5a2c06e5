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
// The sampled memory footprint and floating-point instructions, which the
// views and the user-guide pictures name.
inline const QString METRIC_RSS = QStringLiteral("rss");
inline const QString METRIC_INSTR_FP = QStringLiteral("instr_fp");

// The element and attribute names of a sample, its threads and its one-rank
// statistics, shared by their stream readers and writers and the sample's
// byte reader, which must all spell them alike.
namespace SampleXmlNames {

inline const QString xmlThread = QStringLiteral("thread");
inline const QString xmlType = QStringLiteral("type");
inline const QString xmlTid = QStringLiteral("tid");
inline const QString xmlHost = QStringLiteral("host");
inline const QString xmlPid = QStringLiteral("pid");
inline const QString xmlRank = QStringLiteral("rank");
inline const QString xmlLcores = QStringLiteral("lcores");
inline const QString xmlRcores = QStringLiteral("rcores");
inline const QString xmlCputime = QStringLiteral("cputime");
inline const QString xmlSleep = QStringLiteral("sleep");
inline const QString xmlFootprint = QStringLiteral("footprint");
inline const QString xmlNew = QStringLiteral("new");
inline const QString xmlNumHosts = QStringLiteral("num_hosts");
inline const QString xmlIgnoreSample = QStringLiteral("ignore_sample");
inline const QString xmlName = QStringLiteral("name");
inline const QString xmlNum = QStringLiteral("num");
inline const QString xmlMin = QStringLiteral("min");
inline const QString xmlMax = QStringLiteral("max");
inline const QString xmlMinRank = QStringLiteral("minRank");
inline const QString xmlMaxRank = QStringLiteral("maxRank");
inline const QString xmlSum = QStringLiteral("sum");
inline const QString xmlExact = QStringLiteral("exact");
inline const QString xmlMean = QStringLiteral("mean");
inline const QString xmlVar = QStringLiteral("var");
inline const QString xmlM2 = QStringLiteral("M2");
inline const QString xmlHistogram = QStringLiteral("histogram");

} // namespace SampleXmlNames
