// Links: strix-debugger-responses
// The response factory and the merging of many ranks' answers: small answer
// texts of both XML styles turned into objects, and one-rank answers of
// "ack", "exception" and "init succeeded" merged into one.
//
// The factory is held to a bare QXmlStreamReader pass over the same texts.
//
// Usage: responses [answers] [merged ranks]

#include "bench/barexmlpass.h"
#include "common/protocol/emptyresponse.h"
#include "common/protocol/exception.h"
#include "common/protocol/initsucceededresponse.h"
#include "common/protocol/responsefactory.h"
#include "debugger/responses/registerresponses.h"

#include <QElapsedTimer>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// One small answer text per rank, cycling through the parser's and the
// built-in table's styles.
QStringList answerTexts(int count)
{
    // The first arg() call fills %1, the uid counted from 1, and the second fills %2, the node
    // counted from 0. Answer 5 takes template 5 % 4 = 1, "success", with uid 6 and node 5.
    const QStringList templates = {
        QStringLiteral("<response name=\"ack\" command=\"step over\" uid=\"%1\" nodes=\"%2\"/>"),
        QStringLiteral("<response name=\"success\" uid=\"%1\" nodes=\"%2\" success=\"yes\"/>"),
        QStringLiteral("<response name=\"exception\" uid=\"%1\" nodes=\"%2\">"
                       "<parameter name=\"messages\" type=\"QStringList\">"
                       "<item index=\"0\" type=\"QString\">no such symbol</item></parameter>"
                       "<parameter name=\"trace\" type=\"QString\">3001</parameter></response>"),
        QStringLiteral("<response name=\"status\" uid=\"%1\" nodes=\"%2\"/>"),
    };
    QStringList texts;
    texts.reserve(count);
    for (int i = 0; i < count; ++i)
        texts.append(templates.at(i % templates.size()).arg(i + 1).arg(i));
    return texts;
}

// Merges every later answer into that of rank 0 and returns the time taken. make(rank) must return
// a new object, which the vector then owns. All answers are made before the timer starts, so only
// the merging is measured.
template<typename Make>
double mergeMs(int ranks, Make make, int *merged)
{
    std::vector<std::unique_ptr<Response>> answers;
    answers.reserve(ranks);
    for (int rank = 0; rank < ranks; ++rank) {
        answers.emplace_back(make(rank));
        answers.back()->setNodeId(rank);
    }
    QElapsedTimer timer;
    timer.start();
    *merged = 1;
    // The count starts at 1 for the first answer itself, so it equals ranks when every merge
    // succeeds: 100,000 ranks take 99,999 calls.
    for (int rank = 1; rank < ranks; ++rank)
        *merged += answers.front()->merge(nullptr, answers[rank].get()) ? 1 : 0;
    // The time is taken before the vector frees the answers, so their destruction is not in it.
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    const int count = argc > 1 ? std::atoi(argv[1]) : 200000;
    const int ranks = argc > 2 ? std::atoi(argv[2]) : 100000;

    const QStringList texts = answerTexts(count);
    registerDebuggerResponses();
    ResponseFactory *factory = ResponseFactory::getFactory();
    int made = 0;
    long long elements = 0;
    const bool factoryMet = compareWithBarePass(
            "factory", 5,
            [&] {
                // Set back at the start of the pass, as is the count in the other one, so that a
                // repeated run does not add to the one before. The exit code compares made with
                // count and relies on this.
                elements = 0;
                for (const QString &text : texts)
                    elements += bareXmlPass(text);
            },
            [&] {
                made = 0;
                for (const QString &text : texts) {
                    // Each response is destroyed before the next is made, so its destruction is
                    // part of the factory's time. A null pointer and a null response both count as
                    // not made.
                    std::unique_ptr<Response> r(factory->createResponse(text));
                    made += r && !r->isNull() ? 1 : 0;
                }
            },
            1.0);
    std::printf("factory: %d of %d answers made, %lld elements in the bare pass%s\n", made, count,
                elements, factoryMet ? "" : " (goal not met)");

    int merged = 0;
    double t = mergeMs(ranks, [](int) { return new EmptyResponse(QStringLiteral("ack")); }, &merged);
    std::printf("merge %d \"ack\": %.1f ms, %d merged (goal: under 200 ms)\n", ranks, t, merged);
    // Code, message and source are the same for all ranks, so these answers differ only in the
    // node id set by mergeMs.
    t = mergeMs(ranks, [](int) {
        auto *e = new Exception(3001, QStringLiteral("no such symbol"));
        e->setSource(QStringLiteral("debugger"));
        return e;
    }, &merged);
    std::printf("merge %d \"exception\": %.1f ms, %d merged (goal: under 200 ms)\n", ranks, t, merged);
    // Here the process details differ by rank, so they cannot collapse into one value. Rank 130
    // adds process "0.130" on "node2", as 130 / 64 is 2, with the number 1130.
    t = mergeMs(ranks, [](int rank) {
        auto *r = new InitSucceededResponse;
        r->addProcessInfo(QStringLiteral("0.%1").arg(rank), {QStringLiteral("node%1").arg(rank / 64)},
                          1000 + rank, rank, QString(), QStringLiteral("/home/u/a.out"));
        r->setExecutable(QStringLiteral("/home/u/a.out"));
        return r;
    }, &merged);
    std::printf("merge %d \"init succeeded\": %.1f ms, %d merged (goal: under 200 ms)\n", ranks, t, merged);
    // Only an answer the factory could not make gives a failing exit code; missed time goals and
    // refused merges are just printed.
    return made == count ? 0 : 1;
}
