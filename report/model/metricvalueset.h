#pragma once

#include "report/model/pmetric.h"
#include "report/model/reportdefinition.h"

#include <QList>

namespace gauge {

// Every metric definition a report's value set holds before any value is
// stored: the definition's metrics, one optional String per advice text of
// the summary entries and subsections, then the built-in metrics.
QList<PMetricDefinition> createMetricValues(const ReportDefinition &definition);

} // namespace gauge
