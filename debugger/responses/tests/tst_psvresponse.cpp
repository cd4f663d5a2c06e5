/*
 * Turns frame texts such as "g;f;main" into thread responses, adds them to a PSVResponse and
 * compares the dump of the resulting call tree, in which [3=2] stands for two threads of rank 3.
 * Stacks are given innermost first, but the tree grows from the outermost frame, so threads share
 * nodes from main downwards until their frames differ. Further tests cover merging whole answers
 * and the way through text and back. The last one reads many texts by two routes and demands the
 * same outcome from both, for malformed input too.
 */
#include "common/protocol/protocolconstants.h"
#include "debugger/responses/gputhreadrange.h"
#include "debugger/responses/gputhreadsresponse.h"
#include "debugger/responses/offlinepsvresponse.h"
#include "debugger/responses/psvresponse.h"
#include "debugger/responses/threadresponse.h"
#include "debugger/responses/threadsresponse.h"
#include "psvfixture.h"
#include "responsetest.h"
#include "stackfixture.h"

#include <QtTest>

#include <memory>

using namespace psvfixture;

namespace {

using Index = TypesafeIndex<ThreadIndexTag>;

// A host thread whose stack is given innermost first, as stacks are held.
std::unique_ptr<ThreadResponse> hostThread(const QString &frames)
{
    auto thread = std::make_unique<ThreadResponse>();
    // An empty text stands for a thread without a stack, so setStack is not called at all.
    if (!frames.isEmpty())
        thread->setStack(stackfixture::stack(frames));
    return thread;
}

// A GPU thread with one range per count, each with the stack given.
std::unique_ptr<ThreadResponse> gpuThread(const QList<int> &counts, const QString &frames)
{
    auto thread = std::make_unique<ThreadResponse>();
    thread->setArchitecture(ThreadResponse::ARCHITECTURE_GPU_CUDA);
    QExplicitlySharedDataPointer<GpuThreadsResponse> list(new GpuThreadsResponse);
    for (int n : counts) {
        // The range runs from 0 to n - 1 in the fourth coordinate and holds n threads; 32 gives 0
        // to 31. A count has to be at least 1, or the end would lie before the start.
        GpuThreadRange range(GpuThreadIdx(0, 0, 0, 0, 0, 0), GpuThreadIdx(0, 0, 0, n - 1, 0, 0), n);
        range.setStack(stackfixture::stack(frames));
        list->addThreadRange(range);
    }
    thread->setGpuThreads(list);
    return thread;
}

} // namespace

// The slots run in the order declared here, and the two ending in _data supply the rows for the
// tests they are named after.
class TestPSVResponse : public QObject
{
    Q_OBJECT

private slots:
    void oneThreadMarks();
    void secondThreadSharesFrames();
    void gpuThreadCountsHostOnce();
    void threadWithoutStack();
    void addressesSplitFrames_data();
    void addressesSplitFrames();
    void threadsOfOneRank();
    void mergeAnswers();
    void mergeRefusesOtherAnswers();
    void factoryRoundTrip();
    void plainTextReadsAsTheStreamReaderReadsIt_data();
    void plainTextReadsAsTheStreamReaderReadsIt();
};

// With both flags set, * stands on each frame but not on the root, ! on the innermost frame, and ^
// on all nodes above that one, the root included. The rank also appears in the node ids of the
// answer.
void TestPSVResponse::oneThreadMarks()
{
    PSVResponse answer;
    const auto thread = hostThread(QStringLiteral("g;f;main"));
    answer.addThreadResponse(3, Index(0), thread.get(), true, true);
    QCOMPARE(dump(answer.root()), QStringLiteral("[3=1]^{main[3=1]*^{f[3=1]*^{g[3=1]*!}}}"));
    QCOMPARE(answer.getNodeIds().toString(), QStringLiteral("3"));
}

// Both threads start at main, which therefore counts 2, as the root does. Below it they part: f
// and h count one thread each.
void TestPSVResponse::secondThreadSharesFrames()
{
    PSVResponse answer;
    const auto first = hostThread(QStringLiteral("g;f;main"));
    const auto second = hostThread(QStringLiteral("h;main"));
    answer.addThreadResponse(3, Index(0), first.get(), false, false);
    answer.addThreadResponse(3, Index(1), second.get(), false, false);
    QCOMPARE(dump(answer.root()), QStringLiteral("[3=2]{main[3=2]{f[3=1]{g[3=1]},h[3=1]}}"));
}

// The thread has two ranges with the same stack, which add up to 32 + 64 = 96 GPU threads. The
// host thread behind them counts once and not once per range.
void TestPSVResponse::gpuThreadCountsHostOnce()
{
    PSVResponse answer;
    const auto thread = gpuThread({32, 64}, QStringLiteral("d;K"));
    answer.addThreadResponse(0, Index(1), thread.get(), false, true);
    const KIVPSVModelItem *root = answer.root();
    QCOMPARE(root->processToThreadCountMap().toString(), QStringLiteral("0=1"));
    QCOMPARE(root->processToGpuThreadCountMap().toString(), QStringLiteral("0=96"));
    QCOMPARE(dump(root), QStringLiteral("[0=1]{K[0=1]{d[0=1]}}"));
    // The frame asked is d, the inner one; its kernel name is that of the outermost frame, K.
    QCOMPARE(root->kivChildren().first()->kivChildren().first()->getKernelName(),
             QStringLiteral("K"));
}

// A thread without frames still counts at the root. There is no frame to carry a mark, and the
// root gets none either although both flags are set.
void TestPSVResponse::threadWithoutStack()
{
    PSVResponse answer;
    const auto thread = hostThread(QString());
    answer.addThreadResponse(2, Index(0), thread.get(), true, true);
    QCOMPARE(dump(answer.root()), QStringLiteral("[2=1]"));
}

void TestPSVResponse::addressesSplitFrames_data()
{
    QTest::addColumn<bool>("ignoreAddress");
    QTest::addColumn<int>("children");
    QTest::newRow("ignored") << true << 1;
    QTest::newRow("compared") << false << 2;
}

// The two stacks share main and differ in the address of f alone. The flag is set before the
// threads are added, because the frames are matched while they are being added.
void TestPSVResponse::addressesSplitFrames()
{
    QFETCH(bool, ignoreAddress);
    QFETCH(int, children);
    PSVResponse answer;
    answer.setMergeIgnoresAddress(ignoreAddress);
    const auto first = hostThread(QStringLiteral("f a.c:3@10;main"));
    const auto second = hostThread(QStringLiteral("f a.c:3@20;main"));
    answer.addThreadResponse(0, Index(0), first.get(), false, false);
    answer.addThreadResponse(0, Index(1), second.get(), false, false);
    QCOMPARE(answer.root()->firstChild()->childCount(), children);
}

// release() gives up the threads, so the list has to take them over. The rank in the tree comes
// from the node ids set on the list.
void TestPSVResponse::threadsOfOneRank()
{
    ThreadsResponse threads;
    threads.addThread(hostThread(QStringLiteral("a;main")).release());
    threads.addThread(hostThread(QStringLiteral("b;main")).release());
    // Index 1 is the thread in b. So b gets !, the nodes above it get ^, and a stays without a
    // mark.
    threads.setActive(Index(1));
    threads.setNodeIds(responsetest::ranks(5, 8));
    PSVResponse answer;
    answer.addThreadsResponse(&threads, false, true);
    QCOMPARE(dump(answer.root()), QStringLiteral("[5=2]^{main[5=2]^{a[5=1],b[5=1]!}}"));
}

// Counts are added per rank: 1 + 2 threads make 0=3, and rank 1 comes in new with 1=1. The same
// thread index in both answers does not matter, as the tree keeps counts and no indexes.
void TestPSVResponse::mergeAnswers()
{
    PSVResponse answer;
    PSVResponse other;
    const auto thread = hostThread(QStringLiteral("f;main"));
    answer.addThreadResponse(0, Index(0), thread.get(), false, false);
    other.addThreadResponse(0, Index(0), thread.get(), false, false);
    other.addThreadResponse(0, Index(1), thread.get(), false, false);
    other.addThreadResponse(1, Index(0), thread.get(), false, false);
    QVERIFY(answer.merge(nullptr, &other));
    QCOMPARE(dump(answer.root()), QStringLiteral("[0=3,1=1]{main[0=3,1=1]{f[0=3,1=1]}}"));
    QCOMPARE(answer.getNodeIds().toString(), QStringLiteral("0-1"));
}

// Neither a null pointer nor a response of another kind can be merged. Besides returning false,
// the call must leave the answer as it was, which the text taken beforehand shows.
void TestPSVResponse::mergeRefusesOtherAnswers()
{
    PSVResponse answer;
    const auto thread = hostThread(QStringLiteral("main"));
    answer.addThreadResponse(0, Index(0), thread.get(), false, false);
    const QString before = answer.toString();
    QVERIFY(!answer.merge(nullptr, nullptr));
    Response stranger(QStringLiteral("stack"));
    QVERIFY(!answer.merge(nullptr, &stranger));
    QCOMPARE(answer.toString(), before);
}

// The thread has files, lines, an address and both marks, and the merge flag is not left at true,
// so that the text carries each of these through the factory and back.
void TestPSVResponse::factoryRoundTrip()
{
    PSVResponse answer;
    const auto thread = hostThread(QStringLiteral("g g.c:4;f;main m.c:9@400"));
    answer.addThreadResponse(3, Index(0), thread.get(), true, true);
    answer.setMergeIgnoresAddress(false);
    const QString text = answer.toString();
    // Declared outside the call so that the response lives as long as back is used.
    QScopedPointer<Response> holder;
    PSVResponse *back = responsetest::fromFactory<PSVResponse>(text, holder);
    QVERIFY(back);
    QVERIFY(!back->isNull());
    QCOMPARE(dump(back->root()), dump(answer.root()));
    QCOMPARE(back->toString(), text);
}

void TestPSVResponse::plainTextReadsAsTheStreamReaderReadsIt_data()
{
    QTest::addColumn<bool>("offline");
    QTest::addColumn<QString>("text");
    // The head has a uid and node ids, which the test compares besides the tree.
    const QString head = QStringLiteral("<response name=\"psv\" uid=\"4\" nodes=\"0-7\" processes=\"0-7=1\">");
    const QString tail = QStringLiteral("</response>");
    const QString tree = QStringLiteral(
            "<node function=\"main\" file=\"/src/m.c\" line=\"9\" processes=\"0-7=1\">"
            "<node function=\"f\" file=\"f.c\" line=\"4\" address=\"4195792\" "
            "merge_ignores_address=\"no\" processes=\"0-3=2,5=1\" currentGroup=\"yes\">"
            "<node function=\"g\" processes=\"0=1\" unexpectedStop=\"yes\"/></node>"
            "<node function=\"f\" file=\"f.c\" line=\"4\" processes=\"6-7=1\" "
            "gpu-thread-counts=\"6=32\"/>"
            "<node function=\"h\" processes=\"0-3=2,.../10=20\"/></node>");
    QTest::newRow("tree") << false << head + tree + tail;
    // Blanks between the elements, around an equals sign and after the answer must not change the
    // tree.
    QTest::newRow("blanks and line ends") << false << head + QStringLiteral(
            "\n  <node function=\"main\">\n    <node function=\"f\" line = \"3\" />\n  </node>\n")
            + tail + QStringLiteral("\n");
    // With single quotes around a value, double quotes may stand inside it and do not end it.
    QTest::newRow("single quotes") << false << QStringLiteral(
            "<response name='psv'><node function='a \"b\"' file='x.c'/></response>");
    QTest::newRow("text in a node") << false << head + QStringLiteral(
            "<node function=\"main\">text<node function=\"f\"/>more</node>") + tail;
    QTest::newRow("empty answer") << false << QStringLiteral("<response name=\"psv\"/>");
    QTest::newRow("bad numbers") << false << head + QStringLiteral(
            "<node function=\"main\" line=\"x\" address=\"0x10\" processes=\"a=b,-\"/>") + tail;
    // Attributes may come in any order, and one that is present but empty has to act the same on
    // both routes.
    QTest::newRow("attributes reversed, empty") << false << head + QStringLiteral(
            "<node unexpectedStop=\"\" currentGroup=\"no\" merge_ignores_address=\"yes\" "
            "gpu-thread-counts=\"\" processes=\"1=1\" address=\"\" line=\"\" file=\"\" "
            "function=\"\"><node address=\"7\" function=\"f\"/></node>") + tail;
    // Several unknown names begin like a known one or are cut short, such as "functions", "fil"
    // and "lines". A comparison of just the first letters would take the wrong value.
    QTest::newRow("unknown attributes between") << false << head + QStringLiteral(
            "<node extra=\"1\" function=\"f\" functions=\"g\" fil=\"x\" file=\"a.c\" "
            "lines=\"5\" line=\"6\" processes=\"2=1\" process=\"3=1\" "
            "currentGroup=\"yes\" unexpectedStop=\"yes\"/>") + tail;
    QTest::newRow("offline attributes reversed") << true << QStringLiteral(
            "<response name=\"offlinepsv\"><node thread=\"2\" processes=\"0=1\" line=\"3\" "
            "function=\"main\"><node processes=\"0=1\" thread=\"\" function=\"f\"/></node>"
            "</response>");
    // Covers empty entries, a trailing comma, a lone comma and an entry without an equals sign.
    // The last value contains "/>", which XML allows inside quotes, so the tag must not be taken
    // to end there.
    QTest::newRow("count texts of every form") << false << head + QStringLiteral(
            "<node function=\"main\" processes=\"1=1,,2=2\"><node function=\"f\" "
            "processes=\"4=2,\" gpu-thread-counts=\"0-3=8,/\"/><node function=\"g\" "
            "processes=\",\" gpu-thread-counts=\"...\"/><node function=\"h\" "
            "processes=\"7\" gpu-thread-counts=\"0=4,.../>9=40\"/></node>") + tail;
    // The same texts return as function and as file, also swapped, and "mai" is the start of
    // "main". A reader that reuses names it has seen must compare them in full.
    QTest::newRow("names repeated") << false << head + QStringLiteral(
            "<node function=\"main\" file=\"/src/m.c\"><node function=\"main\" "
            "file=\"/src/m.c\"><node function=\"/src/m.c\" file=\"main\"/></node>"
            "<node function=\"mai\" file=\"/src/m.c\"/></node>") + tail;
    QTest::newRow("not-ASCII names") << false << head + QStringLiteral(
            "<node function=\"\u00e9t\u00e9\" file=\"\u4e2d.c\"/>") + tail;
    QTest::newRow("offline tree") << true << QStringLiteral(
            "<response name=\"offlinepsv\"><node function=\"main\" thread=\"2\" processes=\"0=1\">"
            "<node function=\"f\" thread=\"3\"/></node></response>");
    // What the plain reader leaves to the stream reader.
    QTest::newRow("other element") << false << head + QStringLiteral(
            "<node function=\"main\"><odd/><node function=\"f\"/></node><node function=\"g\"/>")
            + tail;
    QTest::newRow("offline variables") << true << QStringLiteral(
            "<response name=\"offlinepsv\"><node function=\"main\" thread=\"2\">"
            "<variables nodes=\"1\"><variable><name>a</name><value ranks=\"1\"><scalar>1</scalar>"
            "</value></variable></variables></node></response>");
    // &lt; and &amp; have to be resolved, so the names cannot be taken from the text as they
    // stand.
    QTest::newRow("entity") << false << head + QStringLiteral(
            "<node function=\"operator&lt;\" file=\"a&amp;b.c\"/>") + tail;
    QTest::newRow("character reference") << false << head + QStringLiteral(
            "<node function=\"f&#65;\"/>") + tail;
    QTest::newRow("comment") << false << head + QStringLiteral(
            "<node function=\"main\"><!-- c --><node function=\"f\"/></node>") + tail;
    QTest::newRow("CDATA") << false << head + QStringLiteral(
            "<node function=\"main\"><![CDATA[x]]><node function=\"f\"/></node>") + tail;
    // XML turns a literal tab in an attribute value into a space, so copying the value unchanged
    // would give another name.
    QTest::newRow("tab in attribute") << false << head + QStringLiteral(
            "<node function=\"a\tb\"/>") + tail;
    // The answer is complete before the extra text starts, so both routes must agree on whether
    // that still counts as success.
    QTest::newRow("garbage after the answer") << false << head + tree + tail + QStringLiteral("<x");
    // Malformed.
    QTest::newRow("truncated in a node") << false << head + tree + QStringLiteral(
            "<node function=\"main\"><node function=\"f\"/>");
    QTest::newRow("truncated in a tag") << false << head + tree + QStringLiteral("<node function=\"ma");
    // "nod" is the start of "node", so the end tag has to be compared in full.
    QTest::newRow("wrong end tag") << false << head + QStringLiteral(
            "<node function=\"main\"><node function=\"f\"></nod></node>") + tail;
    // XML forbids the same attribute twice in one tag. The first node is valid and has been read
    // by then.
    QTest::newRow("repeated attribute") << false << head + QStringLiteral(
            "<node function=\"main\"/><node function=\"f\" function=\"g\"/>") + tail;
    QTest::newRow("lone ampersand") << false << head + QStringLiteral(
            "<node function=\"a & b\"/>") + tail;
    // The tree is a good one, but the element around it is not a response.
    QTest::newRow("other root") << false << QStringLiteral("<answer name=\"psv\">") + tree
            + QStringLiteral("</answer>");
}

// The plain form is read without the general parser, anything else by the
// stream reader; a declaration in front makes any text go the second way.
void TestPSVResponse::plainTextReadsAsTheStreamReaderReadsIt()
{
    QFETCH(bool, offline);
    QFETCH(QString, text);
    // Both are of the same type, so a difference can come from the reading route alone.
    std::unique_ptr<PSVResponseBase> plain;
    std::unique_ptr<PSVResponseBase> stream;
    if (offline) {
        plain = std::make_unique<OfflinePSVResponse>();
        stream = std::make_unique<OfflinePSVResponse>();
    } else {
        plain = std::make_unique<PSVResponse>();
        stream = std::make_unique<PSVResponse>();
    }
    const bool plainOk = plain->fromString(text);
    // An XML declaration has to be the very first thing in a text, so it goes in front of the
    // whole row.
    const bool streamOk = stream->fromString(QStringLiteral("<?xml version=\"1.0\"?>") + text);
    // What counts is agreement, not success: for malformed text both may fail. The comparisons
    // below are made in that case too, so the state after a failure has to be the same as well.
    QCOMPARE(plainOk, streamOk);
    QCOMPARE(plain->isNull(), stream->isNull());
    QCOMPARE(dump(plain->root()), dump(stream->root()));
    QCOMPARE(plain->toString(), stream->toString());
    QCOMPARE(plain->getNodeIds().toString(), stream->getNodeIds().toString());
    QCOMPARE(plain->getCommandUid(), stream->getCommandUid());
}

// Creates a core application object without any GUI, so no display is needed.
QTEST_GUILESS_MAIN(TestPSVResponse)
#include "tst_psvresponse.moc"
