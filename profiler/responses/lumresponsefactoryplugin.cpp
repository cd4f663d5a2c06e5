#include "profiler/responses/lumresponsefactoryplugin.h"

#include "common/protocol/response.h"
#include "common/protocol/responsefactory.h"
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

#include <cstring>
#include <utility>
#include <vector>

namespace {

using Constructor = Response *(*)();

template<typename T> Response *make()
{
    return new T;
}

// Element name to answer class, looked up by the name's length and then
// compared whole: no hashing of the name, which made up most of the cost of
// an empty answer. The names are distinct, so the first equal one is the
// one a look-up in a table of names would find.
class AnswerClasses
{
public:
    AnswerClasses()
    {
        const std::pair<const QString *, Constructor> classes[] = {
            {&RSP_LUM_PLAY, &make<ProfilerPlayResponse>},
            {&RSP_LUM_PROGRESS, &make<ProfilerProgressResponse>},
            {&RSP_LUM_SEND_SAMPLES, &make<SendSamplesResponse>},
            {&RSP_LUM_SEND_HISTOGRAMS, &make<SendHistogramsResponse>},
            {&RSP_LUM_SEND_EXTERNAL_METRICS, &make<SendMetricsCollectedAtTheEndResponse>},
            {&RSP_LUM_SEND_METRIC_ERRORS, &make<SendMetricErrorsResponse>},
            {&RSP_LUM_SAMPLER_INIT, &make<ProfilerSamplerInitResponse>},
            {&RSP_LUM_SAMPLE_BLOCK, &make<SampleBlockResponse>},
            {&RSP_LUM_HISTOGRAM_BLOCK, &make<HistogramBlockResponse>},
            {&RSP_LUM_SEND_POSITION_METRIC_BLOCK, &make<PositionMetricTableBlockResponse>},
            {&RSP_LUM_SEND_SPE_TABLES, &make<SendSpeTablesResponse>},
            {&RSP_LUM_SEND_THREAD_AFFINITY_DATA, &make<ThreadAffinityResponse>},
            {&RSP_LUM_SEND_MPI_COMM_MATRIX_DATA, &make<SendMpiCommMatrixResponse>},
        };
        for (const auto &answerClass : classes) {
            const int length = answerClass.first->size();
            if (length >= int(mByLength.size()))
                mByLength.resize(size_t(length) + 1);
            mByLength[size_t(length)].push_back({*answerClass.first, answerClass.second});
        }
    }

    Constructor constructorOf(const QString &name) const
    {
        const size_t length = size_t(name.size());
        if (length >= mByLength.size())
            return nullptr;
        const std::vector<Entry> &sameLength = mByLength[length];
        // A caller passing a name constant shares its text: nothing to
        // compare, and no other name of that length is compared first.
        for (const Entry &entry : sameLength) {
            if (entry.name.isSharedWith(name))
                return entry.construct;
        }
        // The lengths are equal: the texts are equal when their code units
        // are, as QString's equality judges them.
        for (const Entry &entry : sameLength) {
            if (std::memcmp(entry.name.constData(), name.constData(), length * sizeof(QChar)) == 0)
                return entry.construct;
        }
        return nullptr;
    }

private:
    struct Entry
    {
        QString name;
        Constructor construct;
    };
    std::vector<std::vector<Entry>> mByLength;
};

const AnswerClasses &answerClasses()
{
    static const AnswerClasses table;
    return table;
}

} // namespace

Response *LUMResponseFactoryPlugin::createResponse(const QString &responseName) const
{
    const Constructor construct = answerClasses().constructorOf(responseName);
    return construct ? construct() : nullptr;
}

bool LUMResponseFactoryPlugin::handlesResponseNamespace(const QString &responseNamespace) const
{
    return responseNamespace == QLatin1String("lum");
}

void LUMResponseFactoryPlugin::registerOnce()
{
    static LUMResponseFactoryPlugin *const plugin = [] {
        auto *made = new LUMResponseFactoryPlugin;
        ResponseFactory::getFactory()->registerPlugin(made);
        return made;
    }();
    Q_UNUSED(plugin)
}
