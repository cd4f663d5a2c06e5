#pragma once

#include <QString>

namespace gauge {

class ReportDefinition;

// Rewrites every "${name}" of a definition's free text into template text:
// a built-in name, "*metricId" (the value scaled with its units) or a metric
// id. Everything else stays as written. An invalid placeholder is dropped;
// with an error output it stops the rewrite, the output names it and the
// result is empty.
QString replacePlaceholders(const ReportDefinition &definition, const QString &text,
                            QString *error);

} // namespace gauge
