#include "report/render/converttoreport.h"

#include "report/render/yardstick.h"

namespace gauge {

yardstick *convertToReport(const ProfilerData &, const ProfilerData *,
                           const MultiSamplePSVModelRootItem *, const ReportDefinition &,
                           const QString &, QString *)
{
    // The values of a report are computed by the report model, which does
    // not compute them yet: no report is made rather than an empty one.
    return nullptr;
}

} // namespace gauge
