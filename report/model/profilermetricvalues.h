#pragma once

#include "report/model/reportdefinition.h"

#include <QString>
#include <QVector>

class ProfilerData;
class ScalarMetric;

namespace gauge {

// The value a sample's statistics over the processes contribute; NaN for
// an unset kind.
double sampleValueOf(const ScalarMetric &statistics, ReportDefinition::SampleValueType type);

// A report metric computed from a sampled profiler metric: its value (NaN
// when the metric was not collected or has an error) and the warning the
// report keeps under the metric's id, empty for none.
struct ProfilerMetricValue
{
    QString id;
    double value = 0;
    QString warning;
};

// Every definition metric whose source is "metric", in the definition's
// order.
QVector<ProfilerMetricValue> profilerMetricValues(const ReportDefinition &definition,
                                                  const ProfilerData &profile);

} // namespace gauge
