#pragma once

#include <QString>

class MultiSamplePSVModelRootItem;
class ProfilerData;
class yardstick;

namespace gauge {

class ReportDefinition;

// The summary report of the current profile (beside the baseline, when
// there is one) over the merged call tree, as the definition lays it out:
// a new object the caller owns, or null when no report can be made. The
// text summary goes to `summary` when it is given.
yardstick *convertToReport(const ProfilerData &current, const ProfilerData *baseline,
                           const MultiSamplePSVModelRootItem *tree,
                           const ReportDefinition &definition, const QString &templateName,
                           QString *summary);

} // namespace gauge
