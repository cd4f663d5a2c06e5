// The profiler back end's answers (namespace "lum") through the response
// factory, as the profiler session reads every rank's answer. What is read
// is written back and read again: the written text reads back to an answer
// writing the same. The answer is merged with a second reading of itself,
// as those of two ranks are, has ranks cancelled, and the merged answer
// also writes a text that reads back to the same.
//
// Input: a whole answer when it starts with "<"; else a first line naming
// the answer and, after a blank, attributes of its start tag, then its
// body:
//   lum_send_samples_response mergeAllRequired="yes"
//   <body ...>

#include "fuzzsupport.h"

#include "common/protocol/exception.h"
#include "common/protocol/response.h"
#include "common/protocol/responsefactory.h"
#include "profiler/responses/lumresponsefactoryplugin.h"
#include "testing/canonicalxml.h"

#include <memory>

namespace {

std::unique_ptr<Response> read(const QString &text)
{
    static const bool registered = [] {
        static LUMResponseFactoryPlugin plugin;
        ResponseFactory::getFactory()->registerPlugin(&plugin);
        return true;
    }();
    Q_UNUSED(registered)
    return std::unique_ptr<Response>(ResponseFactory::getFactory()->createResponse(text));
}

QString answerText(const QString &input)
{
    if (input.startsWith(QLatin1Char('<')))
        return input;
    const int end = input.indexOf(QLatin1Char('\n'));
    const QString head = end < 0 ? input : input.left(end);
    const QString body = end < 0 ? QString() : input.mid(end + 1);
    const int blank = head.indexOf(QLatin1Char(' '));
    const QString name = blank < 0 ? head : head.left(blank);
    const QString attributes = blank < 0 ? QString() : head.mid(blank);
    return QStringLiteral("<response name=\"%1\" rns=\"lum\"%2>%3</response>")
        .arg(name, attributes, body);
}

// The written text reads back to an answer that writes the same.
void writeBack(const Response &answer, const char *property)
{
    const QString text = answer.toString();
    if (answer.isNull())
        return;
    std::unique_ptr<Response> again = read(text);
    fuzz::check(again && !again->isNull(), "a written answer reads back", text);
    const QString rewritten = again->toString();
    fuzz::check(canonicalXml(rewritten) == canonicalXml(text), property, text, rewritten);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text
        = answerText(QString::fromUtf8(reinterpret_cast<const char *>(data), int(size)));
    std::unique_ptr<Response> answer = read(text);
    if (!answer)
        return 0;
    answer->getResponseName();
    answer->getSourcePaths();
    answer->isMergeAllRequired();
    writeBack(*answer, "a written answer reads back to the same answer");

    std::unique_ptr<Response> other = read(text);
    if (!other || answer->isNull())
        return 0;
    // Merges refuse what does not fit by throwing, as the session expects.
    try {
        if (answer->merge(nullptr, other.get()))
            writeBack(*answer, "a merged answer reads back to the same answer");
        answer->cancel(other->getNodeIds());
        writeBack(*answer, "an answer with ranks cancelled reads back to the same answer");
    } catch (Exception *refused) {
        delete refused;
    }
    return 0;
}
