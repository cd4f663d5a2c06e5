// Every answer the factory makes, written and read again, is the same
// answer: the text written of what was read back is the text first written.
#include "common/protocol/exception.h"
#include "common/protocol/initsucceededresponse.h"
#include "common/protocol/kivsaxhandler.h"
#include "common/protocol/progressresponse.h"
#include "common/protocol/response.h"
#include "common/protocol/responsefactory.h"
#include "common/protocol/successresponse.h"
#include "common/protocol/versionresponse.h"
#include "debugger/responses/breakpointaddedresponse.h"
#include "debugger/responses/debugoutputresponse.h"
#include "debugger/responses/outputresponse.h"
#include "debugger/responses/positionresponse.h"
#include "debugger/responses/rawoutputresponse.h"
#include "debugger/responses/registerresponses.h"
#include "debugger/responses/signalresponse.h"
#include "debugger/responses/tracepointresponse.h"
#include "debugger/responses/watchaddedresponse.h"
#include "testing/canonicalxml.h"

#include <QHash>
#include <QtTest>


#include <functional>
#include <memory>

namespace {

using Filler = std::function<void(Response &)>;

// Adapts a setter for one answer class to the common Filler signature. The cast to T happens when
// the filler runs, and an answer of another class is left as its constructor made it.
template<typename T>
Filler fill(std::function<void(T &)> set)
{
    // The setter is captured by value because the returned filler outlives this call: it stays in
    // the static table.
    return [set](Response &answer) {
        if (auto *typed = dynamic_cast<T *>(&answer))
            set(*typed);
    };
}

// Content for the answers that have setters for it; the others are written
// with what their constructor gives.
const QHash<QString, Filler> &fillers()
{
    // Built once, on the first call, and keyed by the answer's registered name. Most texts carry
    // "<", ">" or "&", so a value that is not escaped on writing, or not unescaped on reading,
    // breaks the round trip.
    static const QHash<QString, Filler> table{
        {QStringLiteral("progress"), fill<ProgressResponse>([](ProgressResponse &p) {
             p.setContent(QStringLiteral("Loading <symbols> & types"), 0.25f);
         })},
        {QStringLiteral("debugger version"), fill<VersionResponse>([](VersionResponse &v) {
             v.setContent(QStringLiteral("gdb <12> & more"), true);
         })},
        {QStringLiteral("success"), fill<SuccessResponse>([](SuccessResponse &r) {
             r.setContent(false, QStringLiteral("no <such> file & folder"));
         })},
        {QStringLiteral("exception"), fill<Exception>([](Exception &e) {
             e.addInfo(5088, QStringLiteral("cannot <preload> & go"));
             e.setTrace(QStringLiteral("trace\nline"));
         })},
        {QStringLiteral("output"), fill<OutputResponse>([](OutputResponse &o) {
             o.setContent(QStringLiteral("rank 0"), QStringLiteral("stdout"), QByteArray("a <b> & c\n"),
                          QStringLiteral("a <b> & c\n"));
         })},
        {QStringLiteral("debug output"), fill<DebugOutputResponse>([](DebugOutputResponse &d) {
             d.setDebugContent(QStringLiteral("info <frame>"), QStringLiteral("x & y"));
         })},
        {QStringLiteral("raw output"), fill<RawOutputResponse>([](RawOutputResponse &r) {
             r.setContent(QByteArray("out <put>"), QByteArray("err & or"));
         })},
        {QStringLiteral("breakpoint added"),
         fill<BreakpointAddedResponse>([](BreakpointAddedResponse &b) {
             // Content comes from three setters here: a breakpoint that succeeded and so has no
             // error text, then a path with a blank in it, then the function.
             b.setContent(12, true, false, QString());
             b.setFilenameAndLine(QStringLiteral("/src/a b.c"), 40);
             b.setFunction(QStringLiteral("main"));
         })},
        {QStringLiteral("watch added"), fill<WatchAddedResponse>([](WatchAddedResponse &w) {
             w.setContent(3, false, true, QStringLiteral("no <room> & no way"));
             w.setPinAddress(QStringLiteral("0x1000"));
             w.setPinType(QStringLiteral("int *"));
         })},
        {QStringLiteral("signal"), fill<SignalResponse>([](SignalResponse &r) {
             r.setContent(QStringLiteral("SIGSEGV <11>"), QStringLiteral("0x4000"));
         })},
        {QStringLiteral("position"), fill<PositionResponse>([](PositionResponse &p) {
             p.setContent(QStringLiteral("/src/a.c"), 7, true, QStringLiteral("solve<int>"),
                          QStringLiteral("a.out"));
         })},
        {QStringLiteral("init succeeded"),
         fill<InitSucceededResponse>([](InitSucceededResponse &i) {
             i.addProcessInfo(QStringLiteral("/job/a.out"), {QStringLiteral("main")}, 4711, 2,
                              QStringLiteral("extra"), QStringLiteral("/job/a.out"));
             i.setNodeOs(QStringLiteral("Linux"));
             i.setArchitecture(QStringLiteral("x86_64"));
             i.setCudaVersion(12);
             i.setDebugInfoAvailable(true);
         })},
        {QStringLiteral("tracepoint"),
         fill<TracepointResponse>([](TracepointResponse &t) { t.setContent(2, 5, nullptr); })},
    };
    return table;
}

// An empty answer of the name, as the factory makes it before reading.
std::unique_ptr<Response> made(const QString &name)
{
    // Names mapped by the streaming handler are made there; the others come from the factory,
    // which gets an empty text and the name alone. Either way the caller owns the result.
    if (KIVSaxHandler::hasMapping(name))
        return std::unique_ptr<Response>(KIVSaxHandler::createResponse(name));
    return std::unique_ptr<Response>(ResponseFactory::getFactory()->createResponse(QString(), name));
}

} // namespace

class TestAnswerRoundTrip : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everyAnswer_data();
    void everyAnswer();
};

void TestAnswerRoundTrip::initTestCase()
{
    // The factory knows the debugger's answers only after this call. everyAnswer_data() repeats
    // it, so the rows do not depend on what ran before.
    registerDebuggerResponses();
    // The table below is built from the factory: make sure it holds the
    // protocol's, the debugger's and the values' answers.
    const QStringList names = ResponseFactory::getFactory()->responseNames();
    for (const char *name : {"ack", "success", "stop", "output", "variables", "tracepoint"})
        QVERIFY2(names.contains(QLatin1String(name)), name);
    // A key that matches no registered name would never be looked up, and its answer would be
    // tested without content. This check makes such a key fail by name.
    for (const QString &name : fillers().keys())
        QVERIFY2(names.contains(name), qPrintable(name));
}

void TestAnswerRoundTrip::everyAnswer_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("more");
    registerDebuggerResponses();
    // The rows come from the factory's own list, so a newly registered answer is tested without a
    // change here. Each name gives two rows, for example "stop, last part" and "stop, more to
    // come".
    for (const QString &name : ResponseFactory::responseNames()) {
        QTest::newRow(qPrintable(name + QStringLiteral(", last part"))) << name << false;
        QTest::newRow(qPrintable(name + QStringLiteral(", more to come"))) << name << true;
    }
}

void TestAnswerRoundTrip::everyAnswer()
{
    QFETCH(QString, name);
    QFETCH(bool, more);
    const std::unique_ptr<Response> answer = made(name);
    QVERIFY(answer);
    // For a name without a filler, value() returns an empty std::function, which tests as false,
    // and the answer keeps its constructor's content.
    if (const Filler filler = fillers().value(name))
        filler(*answer);
    // The fields common to all answers are set after the filler, so they hold these values
    // whatever the filler did.
    answer->setCommandName(QStringLiteral("command"));
    answer->setCommandUid(7);
    answer->setTag(3);
    CompactSet<int> ranks;
    // The end of a range is not included: 0 to 3 gives ranks 0, 1 and 2, and 5 to 6 gives rank 5
    // alone. The gap at 3 and 4 makes the set two separate ranges, so a reader that handled just
    // one would be caught.
    ranks.insertRange(Range<int>(0, 3), false);
    ranks.insertRange(Range<int>(5, 6), false);
    answer->setNodeIds(ranks);
    answer->setMore(more);
    answer->setMergeAllRequired(true);
    answer->setTargetPath(QStringLiteral("/target"));
    answer->setTarget(QStringLiteral("node1"));
    answer->setCount(4);

    const QString written = answer->toString();
    // Only the text is passed, not the name, so the factory has to find the right class from what
    // was written.
    const std::unique_ptr<Response> again(ResponseFactory::getFactory()->createResponse(written));
    QVERIFY2(again, qPrintable(written));
    // An answer whose content was refused can still exist as an object marked null, so having a
    // pointer is not enough.
    QVERIFY2(!again->isNull(), qPrintable(written));
    // These two are compared by value because a field lost in both writings would leave the two
    // texts equal. The text comparison after them covers the rest of what is written.
    QCOMPARE(again->hasMore(), more);
    QCOMPARE(again->getNodeIds(), ranks);
    QCOMPARE(canonicalXml(again->toString()), canonicalXml(written));
}

QTEST_GUILESS_MAIN(TestAnswerRoundTrip)
#include "tst_answerroundtrip.moc"
