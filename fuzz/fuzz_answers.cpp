// Every answer a back end may send, through the response factory: the
// answers of the streaming parser and of the registered table (debugger,
// values and memory answers) and the profiler's "lum" answers, each read by
// its own reader. What is read is
// written back and read again (an answer that was read writes a text that
// reads back to an answer writing the same), merged with a second answer, and has ranks
// cancelled, as the session does with the answers of many ranks. A sample
// block read by its byte route reads the same by the stream route alone.
//
// Input: the text of an answer; a zero byte, when there is one, separates
// it from a second answer to merge into the first (else the first merges a
// second reading of itself).

#include "fuzzsupport.h"

#include "common/protocol/exception.h"
#include "common/protocol/response.h"
#include "common/protocol/responsefactory.h"
#include "common/protocol/simpleresponse.h"
#include "debugger/responses/registerresponses.h"
#include "profiler/responses/lumresponsefactoryplugin.h"
#include "profiler/responses/sampleblockresponse.h"
#include "profiler/samples/histogramdatacache.h"
#include "testing/canonicalxml.h"

#include <QDomDocument>

#include <cstring>
#include <memory>

namespace {

std::unique_ptr<Response> read(const QString &text)
{
    registerDebuggerResponses();
    static const bool profilerAnswers = [] {
        static LUMResponseFactoryPlugin plugin;
        ResponseFactory::getFactory()->registerPlugin(&plugin);
        return true;
    }();
    Q_UNUSED(profilerAnswers)
    return std::unique_ptr<Response>(ResponseFactory::getFactory()->createResponse(text));
}

// The routing look at the envelope, which comes before any parsing.
void route(const QString &text)
{
    const SimpleResponse envelope(text);
    envelope.getResponseName();
    envelope.getResponseNamespace();
    envelope.getTargetPath();
    envelope.getSourceNodes();
    envelope.getSourcePaths();
    envelope.getTarget();
    envelope.getCommandUid();
    envelope.isDebug();
    envelope.isMergable();
    envelope.hasMore();
    envelope.isMergeAllRequired();
    envelope.isSpontaneous();
}

// Writes the answer in both styles; the text is read again.
void writeBack(const Response &answer)
{
    const QString text = answer.toString();
    std::unique_ptr<QDomDocument> doc(answer.toDoc());
    if (doc)
        doc->toString();
    std::unique_ptr<Response> again = read(text);
    if (again)
        again->toString();
    if (answer.isNull())
        return;
    fuzz::check(again && !again->isNull(), "a written answer reads back", text);
    fuzz::check(canonicalXml(again->toString()) == canonicalXml(text),
                "a written answer reads back to the same answer", text, again->toString());
}

// The sample block's byte route against the stream route alone.
void compareSampleBlockRoutes(const QString &text, const Response &answer)
{
    if (!dynamic_cast<const SampleBlockResponse *>(&answer))
        return;
    SampleBlockResponse stream;
    const bool streamRead = stream.Response::fromString(text);
    SampleBlockResponse either;
    const bool eitherRead = either.fromString(text);
    fuzz::check(streamRead == eitherRead && stream.isNull() == either.isNull(),
                "a sample block reads alike by either route", text);
    fuzz::check(stream.toString() == either.toString(),
                "a sample block reads to the same answer by either route", stream.toString(),
                either.toString());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const char *bytes = reinterpret_cast<const char *>(data);
    const char *zero = static_cast<const char *>(memchr(bytes, 0, size));
    const int firstSize = zero ? int(zero - bytes) : int(size);
    const QString first = QString::fromUtf8(bytes, firstSize);
    const QString second = zero ? QString::fromUtf8(zero + 1, int(size) - firstSize - 1) : first;
    // A sample block's merge leaves its cores' values for the histogram
    // block of the same number; each input starts without those of the
    // inputs before it, so that what it finds it finds again on its own.
    HistogramDataCache::instance().clearCoreSampleBlocks();

    route(first);
    std::unique_ptr<Response> answer = read(first);
    if (!answer)
        return 0;
    compareSampleBlockRoutes(first, *answer);
    writeBack(*answer);
    answer->getSourcePaths();

    std::unique_ptr<Response> other = read(second);
    if (!other)
        return 0;
    answer->isMergable();
    // Merges refuse what does not fit by throwing, as the session expects
    // (a profiler sample with threads of two hosts, say).
    try {
        if (answer->merge(nullptr, other.get()))
            writeBack(*answer);
        answer->cancel(other->getNodeIds());
        answer->mergeAllRequiredResponsesOnHost(QStringLiteral("node1"));
    } catch (Exception *refused) {
        delete refused;
    }
    writeBack(*answer);
    return 0;
}
