#include "reportresources.h"

#include <QtGlobal>

// Outside any namespace, as Q_INIT_RESOURCE must be.
static bool initReportResources()
{
    Q_INIT_RESOURCE(reportengine);
    Q_INIT_RESOURCE(yardstickreport);
    return true;
}

namespace zorvane {

void registerReportResources()
{
    // A function-local static: registered once, safely from any thread.
    static const bool registered = initReportResources();
    Q_UNUSED(registered);
}

} // namespace zorvane
