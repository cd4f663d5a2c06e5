#include "common/protocol/protocolconstants.h"
#include "debugger/responses/gputhreadrange.h"
#include "debugger/responses/gputhreadsresponse.h"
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
        GpuThreadRange range(GpuThreadIdx(0, 0, 0, 0, 0, 0), GpuThreadIdx(0, 0, 0, n - 1, 0, 0), n);
        range.setStack(stackfixture::stack(frames));
        list->addThreadRange(range);
    }
    thread->setGpuThreads(list);
    return thread;
}

} // namespace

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
};

void TestPSVResponse::oneThreadMarks()
{
    PSVResponse answer;
    const auto thread = hostThread(QStringLiteral("g;f;main"));
    answer.addThreadResponse(3, Index(0), thread.get(), true, true);
    QCOMPARE(dump(answer.root()), QStringLiteral("[3=1]^{main[3=1]*^{f[3=1]*^{g[3=1]*!}}}"));
    QCOMPARE(answer.getNodeIds().toString(), QStringLiteral("3"));
}

void TestPSVResponse::secondThreadSharesFrames()
{
    PSVResponse answer;
    const auto first = hostThread(QStringLiteral("g;f;main"));
    const auto second = hostThread(QStringLiteral("h;main"));
    answer.addThreadResponse(3, Index(0), first.get(), false, false);
    answer.addThreadResponse(3, Index(1), second.get(), false, false);
    QCOMPARE(dump(answer.root()), QStringLiteral("[3=2]{main[3=2]{f[3=1]{g[3=1]},h[3=1]}}"));
}

void TestPSVResponse::gpuThreadCountsHostOnce()
{
    PSVResponse answer;
    const auto thread = gpuThread({32, 64}, QStringLiteral("d;K"));
    answer.addThreadResponse(0, Index(1), thread.get(), false, true);
    const KIVPSVModelItem *root = answer.root();
    QCOMPARE(root->processToThreadCountMap().toString(), QStringLiteral("0=1"));
    QCOMPARE(root->processToGpuThreadCountMap().toString(), QStringLiteral("0=96"));
    QCOMPARE(dump(root), QStringLiteral("[0=1]{K[0=1]{d[0=1]}}"));
    QCOMPARE(root->kivChildren().first()->kivChildren().first()->getKernelName(),
             QStringLiteral("K"));
}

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

void TestPSVResponse::threadsOfOneRank()
{
    ThreadsResponse threads;
    threads.addThread(hostThread(QStringLiteral("a;main")).release());
    threads.addThread(hostThread(QStringLiteral("b;main")).release());
    threads.setActive(Index(1));
    threads.setNodeIds(responsetest::ranks(5, 8));
    PSVResponse answer;
    answer.addThreadsResponse(&threads, false, true);
    QCOMPARE(dump(answer.root()), QStringLiteral("[5=2]^{main[5=2]^{a[5=1],b[5=1]!}}"));
}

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

void TestPSVResponse::factoryRoundTrip()
{
    PSVResponse answer;
    const auto thread = hostThread(QStringLiteral("g g.c:4;f;main m.c:9@400"));
    answer.addThreadResponse(3, Index(0), thread.get(), true, true);
    answer.setMergeIgnoresAddress(false);
    const QString text = answer.toString();
    QScopedPointer<Response> holder;
    PSVResponse *back = responsetest::fromFactory<PSVResponse>(text, holder);
    QVERIFY(back);
    QVERIFY(!back->isNull());
    QCOMPARE(dump(back->root()), dump(answer.root()));
    QCOMPARE(back->toString(), text);
}

QTEST_MAIN(TestPSVResponse)
#include "tst_psvresponse.moc"
