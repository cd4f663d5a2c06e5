#include "profiler/responses/lumresponsefactoryplugin.h"

#include "common/protocol/response.h"
#include "profiler/affinity/threadaffinityresponse.h"
#include "profiler/responses/endofrunresponses.h"
#include "profiler/responses/histogramblockresponse.h"
#include "profiler/responses/lumresponsenames.h"
#include "profiler/responses/positionmetrictableblockresponse.h"
#include "profiler/responses/profilerplayresponse.h"
#include "profiler/responses/profilerprogressresponse.h"
#include "profiler/responses/sampleblockresponse.h"
#include "profiler/responses/sendmetricerrorsresponse.h"
#include "profiler/responses/sendmetricscollectedattheendresponse.h"
#include "profiler/responses/sendmpicommmatrixresponse.h"

#include <QHash>

namespace {

using Constructor = Response *(*)();

template<typename T> Response *make()
{
    return new T;
}

// Element name to answer class. The names are distinct, so one look-up
// gives what comparing them in turn would.
const QHash<QString, Constructor> &answerClasses()
{
    static const QHash<QString, Constructor> table = {
        {RSP_LUM_PLAY, &make<ProfilerPlayResponse>},
        {RSP_LUM_PROGRESS, &make<ProfilerProgressResponse>},
        {RSP_LUM_SEND_SAMPLES, &make<SendSamplesResponse>},
        {RSP_LUM_SEND_HISTOGRAMS, &make<SendHistogramsResponse>},
        {RSP_LUM_SEND_EXTERNAL_METRICS, &make<SendMetricsCollectedAtTheEndResponse>},
        {RSP_LUM_SEND_METRIC_ERRORS, &make<SendMetricErrorsResponse>},
        {RSP_LUM_SAMPLER_INIT, &make<ProfilerSamplerInitResponse>},
        {RSP_LUM_SAMPLE_BLOCK, &make<SampleBlockResponse>},
        {RSP_LUM_HISTOGRAM_BLOCK, &make<HistogramBlockResponse>},
        {RSP_LUM_SEND_POSITION_METRIC_BLOCK, &make<PositionMetricTableBlockResponse>},
        {RSP_LUM_SEND_SPE_TABLES, &make<SendSpeTablesResponse>},
        {RSP_LUM_SEND_THREAD_AFFINITY_DATA, &make<ThreadAffinityResponse>},
        {RSP_LUM_SEND_MPI_COMM_MATRIX_DATA, &make<SendMpiCommMatrixResponse>},
    };
    return table;
}

} // namespace

Response *LUMResponseFactoryPlugin::createResponse(const QString &responseName) const
{
    const Constructor construct = answerClasses().value(responseName);
    return construct ? construct() : nullptr;
}

bool LUMResponseFactoryPlugin::handlesResponseNamespace(const QString &responseNamespace) const
{
    return responseNamespace == QLatin1String("lum");
}
