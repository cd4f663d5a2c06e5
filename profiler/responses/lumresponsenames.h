#pragma once

#include "profiler/affinity/threadaffinityresponse.h"
#include "profiler/responses/metricbundle.h"

#include <QString>

// Element names of the profiler back end's answers (namespace
// LUM_NAMESPACE, "lum"), shared with the profiling session driver. The
// namespace and the thread-affinity answer's name live with that answer.
extern const QString RSP_LUM_PLAY;
extern const QString RSP_LUM_PROGRESS;
extern const QString RSP_LUM_SEND_SAMPLES;
extern const QString RSP_LUM_SEND_HISTOGRAMS;
extern const QString RSP_LUM_SEND_EXTERNAL_METRICS;
extern const QString RSP_LUM_SEND_METRIC_ERRORS;
extern const QString RSP_LUM_SAMPLER_INIT;
extern const QString RSP_LUM_SAMPLE_BLOCK;
extern const QString RSP_LUM_HISTOGRAM_BLOCK;
extern const QString RSP_LUM_SEND_POSITION_METRIC_BLOCK;
extern const QString RSP_LUM_SEND_SPE_TABLES;
extern const QString RSP_LUM_SEND_MPI_COMM_MATRIX_DATA;

// The metric-bundle frame that the end-of-run bundles and the position
// metric tables travel and are stored in is named in metricbundle.h, once.
