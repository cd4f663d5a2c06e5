#pragma once

#include "report/model/pmetric.h"
#include "report/model/reportdefinition.h"

#include <QList>

namespace gauge {

// Every metric definition a report's value set holds before any value is
// stored: the definition's metrics, one optional String per advice text of
// the summary entries and subsections, then the built-in metrics.
QList<PMetricDefinition> createMetricValues(const ReportDefinition &definition);

// Why the values of the definition cannot all be kept in the report data,
// empty when they can. The data nests a dotted value path as objects, so no
// path may be a dotted prefix of another (a value at "e" and one at
// "e.advice"), and two things of the report may not share one path.
QString clashingValuePaths(const ReportDefinition &definition);

} // namespace gauge
