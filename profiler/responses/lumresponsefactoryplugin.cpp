#include "profiler/responses/lumresponsefactoryplugin.h"

#include "common/protocol/response.h"
#include "profiler/affinity/threadaffinityresponse.h"
#include "profiler/responses/histogramblockresponse.h"
#include "profiler/responses/lumresponsenames.h"
#include "profiler/responses/positionmetrictableblockresponse.h"
#include "profiler/responses/profilerplayresponse.h"
#include "profiler/responses/profilerprogressresponse.h"
#include "profiler/responses/sampleblockresponse.h"

#include <QHash>

namespace {

using Constructor = Response *(*)();

// Element name to answer class; each profiler answer class adds its row
// here as it joins the data model.
const QHash<QString, Constructor> &answerClasses()
{
    static const QHash<QString, Constructor> table = {
        {RSP_LUM_PLAY, []() -> Response * { return new ProfilerPlayResponse; }},
        {RSP_LUM_PROGRESS, []() -> Response * { return new ProfilerProgressResponse; }},
        {RSP_LUM_SAMPLER_INIT, []() -> Response * { return new ProfilerSamplerInitResponse; }},
        {RSP_LUM_SAMPLE_BLOCK, []() -> Response * { return new SampleBlockResponse; }},
        {RSP_LUM_HISTOGRAM_BLOCK, []() -> Response * { return new HistogramBlockResponse; }},
        {RSP_LUM_SEND_POSITION_METRIC_BLOCK,
         []() -> Response * { return new PositionMetricTableBlockResponse; }},
        {RSP_LUM_SEND_THREAD_AFFINITY_DATA,
         []() -> Response * { return new ThreadAffinityResponse; }},
    };
    return table;
}

} // namespace

Response *LUMResponseFactoryPlugin::createResponse(const QString &responseName) const
{
    const Constructor make = answerClasses().value(responseName);
    return make ? make() : nullptr;
}

bool LUMResponseFactoryPlugin::handlesResponseNamespace(const QString &responseNamespace) const
{
    return responseNamespace == QLatin1String("lum");
}
