// The thread-affinity data of a run ("taa_data"), which every rank's
// profiler back end sends and profiles keep. What reads is written again;
// the written text reads back to data that writes the same text. The data
// is merged with itself and folded, as the answers of many ranks are, and
// every exemplar node is reviewed by the affinity checks, whose comments
// are made.
//
// Input: the "taa_data" element as UTF-8. The same text inside a
// "lum_send_thread_affinity_data_response" answer goes through the
// response factory.

#include "fuzzsupport.h"

#include "common/protocol/response.h"
#include "common/protocol/responsefactory.h"
#include "profiler/affinity/threadaffinitycomment.h"
#include "profiler/affinity/threadaffinitydata.h"
#include "profiler/affinity/threadaffinityexemplaranalyser.h"
#include "profiler/affinity/threadaffinityexemplarview.h"
#include "profiler/affinity/threadaffinityresponse.h"
#include "profiler/responses/lumresponsefactoryplugin.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <memory>

namespace {

QString written(const ThreadAffinityData &data)
{
    QString text;
    QXmlStreamWriter writer(&text);
    data.writeXml(writer);
    return text;
}

bool read(const QString &text, ThreadAffinityData &data)
{
    QXmlStreamReader reader(text);
    reader.readNextStartElement();
    QString error;
    return data.readXml(reader, &error);
}

void review(const ThreadAffinityData &data)
{
    static const ThreadAffinityExemplarAnalyser analyser;
    const DefaultThreadAffinityThreadFilter filter;
    for (const ThreadAffinitySnapshot &snapshot : data.snapshots()) {
        for (const ThreadAffinityExemplar &exemplar : snapshot.exemplars()) {
            for (const bool logical : {true, false}) {
                const ThreadAffinityExemplarView view(exemplar, data, filter, logical);
                view.proportionLogicalCoresThatAreBound();
                view.meanThreadsBoundPerUsedLogicalCore();
                view.meanNumLogicalCoresUsableByEachThread();
                for (const ThreadAffinityCommentPtr &comment : analyser.review(view, data)) {
                    comment->comment();
                    comment->friendlyComment();
                    comment->nodesComment();
                    comment->categoryComment();
                }
            }
        }
    }
}

std::unique_ptr<Response> answer(const QString &text)
{
    static const bool registered = [] {
        static LUMResponseFactoryPlugin plugin;
        ResponseFactory::getFactory()->registerPlugin(&plugin);
        return true;
    }();
    Q_UNUSED(registered)
    return std::unique_ptr<Response>(ResponseFactory::getFactory()->createResponse(
        QStringLiteral("<response name=\"lum_send_thread_affinity_data_response\" rns=\"lum\">")
        + text + QStringLiteral("</response>")));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));

    ThreadAffinityData affinity;
    const bool ok = read(text, affinity);
    affinity.launcherSubmissionScriptEnvVars();
    affinity.launcherOmpEnvVars();
    affinity.launcherOtherEnvVars();
    if (ok) {
        const QString first = written(affinity);
        ThreadAffinityData again;
        fuzz::check(read(first, again), "written affinity data reads back", first);
        const QString second = written(again);
        fuzz::check(second == first, "read affinity data writes the same text", first, second);

        review(affinity);
        ThreadAffinityData merged = affinity;
        merged.merge(again);
        written(merged);
        ThreadAffinityData gathered = affinity;
        gathered.gatherNodes(again);
        const ThreadAffinityData folded = gathered.foldedNodes();
        review(folded);
        ThreadAffinityData mapped = affinity;
        mapped.updateThreadAffintyThreadMapping();
        review(mapped);
    }

    // The answer of two ranks.
    std::unique_ptr<Response> first = answer(text);
    std::unique_ptr<Response> second = answer(text);
    if (!first || !second || first->isNull())
        return 0;
    first->toString();
    if (first->merge(nullptr, second.get())) {
        if (const auto *typed = dynamic_cast<const ThreadAffinityResponse *>(first.get()))
            review(typed->data());
        first->toString();
    }
    return 0;
}
