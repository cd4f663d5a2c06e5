/*
 * Checks the debugger's thread list answer: reading it from XML and writing it back, keeping the
 * active index right as threads come and go, finding threads by debugger id, and handing out
 * display ids. Tests that need no XML build a list from a compact text through threads() and
 * makeThread(), act on it, and often compare debuggerIds() or displayIds() with an expected
 * string. XML tests parse through fromFactory instead. A method ending in _data supplies rows, and
 * Qt Test runs the method of the same name once per row, so column names and types must match the
 * QFETCH calls. Tests build their own answers and share only the constant twoThreads.
 */
#include "debugger/responses/gputhreadsresponse.h"
#include "debugger/responses/stackresponse.h"
#include "debugger/responses/threadresponse.h"
#include "debugger/responses/threadsresponse.h"
#include "responsetest.h"
#include "stackfixture.h"

#include <QtTest>

using namespace responsetest;

namespace {

using Index = ThreadsResponse::Index;
using DebuggerId = TypesafeIndex<ThreadDebuggerIdTag>;

// One thread per item, "model/debugger[/architecture[/list]]": ids as numbers
// ("-" for none), "list" gives the thread a GPU thread list.
ThreadResponse *makeThread(const QString &item)
{
    // value() gives a null string for a part that is missing, so "1/1" means no architecture and
    // no list. A missing id would turn into 0, not into "none", because toInt() of an empty text
    // is 0; write "-" where a thread has no id.
    const QStringList parts = item.split(QLatin1Char('/'));
    // "-" needs its own case: toInt() would fail on it and return 0, which is a valid id, whereas
    // -1 is what the tests expect an invalid id to hold.
    const auto number
        = [](const QString &text) { return text == QLatin1String("-") ? -1 : text.toInt(); };
    auto *t = new ThreadResponse;
    t->setModelId(TypesafeIndex<ThreadModelIdTag>(number(parts.value(0))));
    // One number serves as both debugger id and unique id, so lists built this way cannot show a
    // mix-up of the two. The null pointer leaves the thread without a stack until a test sets one.
    t->setContent(DebuggerId(number(parts.value(1))),
                  TypesafeIndex<ThreadUniqueIdTag>(number(parts.value(1))), nullptr, QString(),
                  false);
    t->setArchitecture(parts.value(2));
    if (parts.value(3) == QLatin1String("list"))
        t->setGpuThreads(QExplicitlySharedDataPointer<GpuThreadsResponse>(new GpuThreadsResponse));
    // The thread is handed out as a bare pointer with nobody holding a reference yet. Pass it
    // straight to an answer, which then keeps it alive.
    return t;
}

// Items are separated by single blanks and keep their order, so the first item is index 0. The
// caller owns the result, and the tests put it in a QScopedPointer. The active index is passed on
// as given, without a check against the number of items.
ThreadsResponse *threads(const QString &items, int active = 0)
{
    auto *result = new ThreadsResponse;
    // Splitting an empty text still yields one empty item, which makeThread() would turn into a
    // thread with ids 0. The check keeps "" meaning a list without threads.
    if (!items.isEmpty()) {
        for (const QString &item : items.split(QLatin1Char(' ')))
            result->addThread(makeThread(item));
    }
    result->setActive(Index(active));
    return result;
}

// Joins the ids in list order, so one string comparison checks the number of threads, which ones
// they are and their order.
QString debuggerIds(const ThreadsResponse &answer)
{
    QStringList ids;
    for (ThreadResponse *t : answer.threads())
        ids.append(QString::number(t->debuggerId().value()));
    return ids.join(QLatin1Char(' '));
}

// Same form as debuggerIds(). A thread that was given no display id shows up as -1.
QString displayIds(const ThreadsResponse &answer)
{
    QStringList ids;
    for (ThreadResponse *t : answer.threads())
        ids.append(QString::number(t->displayId().value()));
    return ids.join(QLatin1Char(' '));
}

// Must match the output of toString() character for character, since roundTrip() compares the two:
// attribute order, indentation and the final line break count. nestedAnswersThroughTheParser()
// relies on the values. The first thread carries a stack of its own, while the second has one only
// inside its GPU thread list.
const QString twoThreads = QStringLiteral(
    "<response name=\"threads\" uid=\"5\" nodes=\"3\" active=\"ThreadIndex:1\" "
    "hidden_count=\"ThreadIndex:2\">\n"
    "    <response name=\"thread\" gid=\"ThreadDebuggerId:1\" id=\"ThreadUniqueId:1\" "
    "atbreakpoint=\"no\" "
    "is_omp_control=\"no\" is_system=\"no\" architecture=\"x86_64\" modelid=\"ThreadModelId:1\" "
    "displayid=\"ThreadDisplayId:1\">\n"
    "        <response name=\"stack\" frame=\"0\">\n"
    "            <parameter name=\"lines\" type=\"QStringList\">\n"
    "                <item>main (m.c:5)</item>\n"
    "            </parameter>\n"
    "            <response name=\"position\" file=\"m.c\" line=\"5\" is_function=\"1\" "
    "function=\"main\" "
    "object=\"\"/>\n"
    "        </response>\n"
    "    </response>\n"
    "    <response name=\"thread\" gid=\"ThreadDebuggerId:10000\" id=\"ThreadUniqueId:2\" "
    "atbreakpoint=\"yes\" "
    "is_omp_control=\"no\" is_system=\"no\" architecture=\"cuda\" modelid=\"ThreadModelId:-1\" "
    "displayid=\"ThreadDisplayId:2\" extra=\"kernel\">\n"
    "        <gputhreads active=\"1\" cuda_device_number=\"0\">\n"
    "            <current bx=\"0\" by=\"0\" bz=\"0\" tx=\"0\" ty=\"0\" tz=\"0\"/>\n"
    "            <dimensions bx=\"1\" by=\"1\" bz=\"1\" tx=\"2\" ty=\"1\" tz=\"1\"/>\n"
    "            <range threadcount=\"2\">\n"
    "                <low bx=\"0\" by=\"0\" bz=\"0\" tx=\"0\" ty=\"0\" tz=\"0\"/>\n"
    "                <high bx=\"0\" by=\"0\" bz=\"0\" tx=\"1\" ty=\"0\" tz=\"0\"/>\n"
    "                <stack frame=\"0\">\n"
    "                    <parameter name=\"lines\" type=\"QStringList\">\n"
    "                        <item>k (k.cu:2)</item>\n"
    "                    </parameter>\n"
    "                    <response name=\"position\" file=\"k.cu\" line=\"2\" is_function=\"1\" "
    "function=\"k\" object=\"\"/>\n"
    "                </stack>\n"
    "            </range>\n"
    "        </gputhreads>\n"
    "    </response>\n"
    "</response>\n");

} // namespace

// Qt Test finds the tests through the meta-object, so a new one has to be a private slot. The
// slots do not depend on each other and can be run singly.
class TestThreadsResponse : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void nestedAnswersThroughTheParser();
    void activeIndex_data();
    void activeIndex();
    void otherElementWarns();
    void addThread();
    void removeThread_data();
    void removeThread();
    void mainThread_data();
    void mainThread();
    void lookupByDebuggerId();
    void debuggerIdList_data();
    void debuggerIdList();
    void allocateDisplayIds_data();
    void allocateDisplayIds();
    void displayIdsSet();
    void gpuAndStackQueries();
    void setCurrentGpuThreadByKernel();
    void setContentReleasesOldThreads();
};

void TestThreadsResponse::roundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("two threads") << twoThreads;
    // An answer without threads is written as one self-closing element, with both indices still
    // present. The next row checks that -1 survives in both places instead of being dropped or
    // turned into 0.
    QTest::newRow("no threads") << QStringLiteral(
        "<response name=\"threads\" active=\"ThreadIndex:0\" hidden_count=\"ThreadIndex:0\"/>\n");
    QTest::newRow("invalid active") << QStringLiteral(
        "<response name=\"threads\" active=\"ThreadIndex:-1\" hidden_count=\"ThreadIndex:-1\"/>\n");
}

void TestThreadsResponse::roundTrip()
{
    QFETCH(QString, text);
    QScopedPointer<Response> holder;
    // holder receives the parsed object and deletes it at the end of the test, so answer is only
    // borrowed and must not outlive it.
    ThreadsResponse *answer = fromFactory<ThreadsResponse>(text, holder);
    QVERIFY(answer);
    QVERIFY(!answer->isNull());
    QCOMPARE(answer->toString(), text);
}

void TestThreadsResponse::nestedAnswersThroughTheParser()
{
    QScopedPointer<Response> holder;
    ThreadsResponse *answer = fromFactory<ThreadsResponse>(twoThreads, holder);
    QVERIFY(answer);
    QCOMPARE(answer->getNumThreads(), 2);
    // active="ThreadIndex:1" picks the second thread, the one with debugger id 10000; the checks
    // on the active thread below follow from that.
    QCOMPARE(answer->getActiveThreadIndex(), Index(1));
    QCOMPARE(answer->hiddenCount(), Index(2));
    QCOMPARE(answer->getCommandUid(), 5);
    ThreadResponse *host = answer->getThread(Index(0));
    // The host thread's stack element is its own, unlike the GPU thread's below.
    QVERIFY(host->ownStack());
    QCOMPARE(host->getStack()->frameAt(0)->function, QStringLiteral("main"));
    ThreadResponse *gpu = answer->getActiveThread();
    QVERIFY(gpu->isGpuThread());
    QVERIFY(gpu->gpuThreads());
    // The cast is needed because QCOMPARE takes two values of the same type.
    QCOMPARE(gpu->gpuThreads()->totalThreads(), qint64(2));
    // The GPU thread has no stack element directly under it, so the frame "k" can only come from
    // the range in its GPU thread list.
    QCOMPARE(gpu->getStack()->frameAt(0)->function, QStringLiteral("k"));
    QCOMPARE(answer->getActiveThreadDebuggerId(), DebuggerId(10000));
    QCOMPARE(gpu->extra(), QStringLiteral("kernel"));
}

// The list in the test holds ids 4 and 6. Text that is not "ThreadIndex:" plus a number gives -1,
// and that includes a plain "1". An index past the list is kept as read, here 2, but leads to no
// thread and so to debugger id -1.
void TestThreadsResponse::activeIndex_data()
{
    QTest::addColumn<QString>("active");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("debuggerId");
    QTest::newRow("0") << "ThreadIndex:0" << 0 << 4;
    QTest::newRow("1") << "ThreadIndex:1" << 1 << 6;
    QTest::newRow("not a number") << "ThreadIndex:x" << -1 << -1;
    QTest::newRow("past the list") << "ThreadIndex:2" << 2 << -1;
    QTest::newRow("plain number") << "1" << -1 << -1;
}

void TestThreadsResponse::activeIndex()
{
    QFETCH(QString, active);
    QFETCH(int, index);
    QFETCH(int, debuggerId);
    QScopedPointer<Response> holder;
    ThreadsResponse *answer = fromFactory<ThreadsResponse>(
        QStringLiteral("<response name=\"threads\" active=\"%1\">"
                       "<response name=\"thread\" gid=\"ThreadDebuggerId:4\"/>"
                       "<response name=\"thread\" gid=\"ThreadDebuggerId:6\"/></response>")
            .arg(active),
        holder);
    QVERIFY(answer);
    QCOMPARE(answer->getActiveThreadIndex().value(), index);
    // The expected id doubles as the flag for whether there is a thread at all: -1 stands for a
    // null active thread.
    QCOMPARE(answer->getActiveThread() != nullptr, debuggerId >= 0);
    QCOMPARE(answer->getActiveThreadDebuggerId().value(), debuggerId);
}

// Feeds the attributes in directly, with the name "thread" where "threads" is wanted. The answer
// must warn once and take nothing, so active stays at 0 although the attributes say 3. The warning
// quotes the element's name, not the value of its name attribute.
void TestThreadsResponse::otherElementWarns()
{
    ThreadsResponse answer;
    QXmlStreamAttributes attributes;
    attributes.append(QStringLiteral("name"), QStringLiteral("thread"));
    attributes.append(QStringLiteral("active"), QStringLiteral("ThreadIndex:3"));
    LogCapture log;
    answer.readAttributes(QStringLiteral("response"), attributes);
    QCOMPARE(log.messages(),
             QStringList {QStringLiteral(
                 "Unrecognised nested response \"response\" given to ThreadsResponse")});
    QCOMPARE(answer.getActiveThreadIndex(), Index(0));
}

// addThread() returns the index of the new thread, which equals the number of threads before the
// call.
void TestThreadsResponse::addThread()
{
    ThreadsResponse answer;
    QCOMPARE(answer.addThread(makeThread(QStringLiteral("1/1"))), Index(0));
    QCOMPARE(answer.addThread(makeThread(QStringLiteral("2/2"))), Index(1));
    QCOMPARE(answer.getNumThreads(), 2);
}

// Index 2 is active, the thread with id 12. Removing index 0 moves that thread to index 1, and the
// active index has to follow it; removing index 3 leaves it alone. The active thread itself cannot
// be removed, and indices outside the list, -1 and 4, change nothing.
void TestThreadsResponse::removeThread_data()
{
    QTest::addColumn<int>("active");
    QTest::addColumn<int>("remove");
    QTest::addColumn<bool>("removed");
    QTest::addColumn<int>("activeAfter");
    QTest::addColumn<QString>("left");
    QTest::newRow("active") << 2 << 2 << false << 2 << "10 11 12 13";
    QTest::newRow("before active") << 2 << 0 << true << 1 << "11 12 13";
    QTest::newRow("after active") << 2 << 3 << true << 2 << "10 11 12";
    QTest::newRow("outside") << 2 << 4 << false << 2 << "10 11 12 13";
    QTest::newRow("negative") << 2 << -1 << false << 2 << "10 11 12 13";
}

void TestThreadsResponse::removeThread()
{
    QFETCH(int, active);
    QFETCH(int, remove);
    QFETCH(bool, removed);
    QFETCH(int, activeAfter);
    QFETCH(QString, left);
    QScopedPointer<ThreadsResponse> answer(threads(QStringLiteral("-/10 -/11 -/12 -/13"), active));
    // A lookup before the removal matters: if the answer remembers positions from here, they are
    // out of date afterwards, and the lookup at the end would show it.
    QCOMPARE(answer->getThreadIndexByDebuggerId(DebuggerId(13)), Index(3));
    QCOMPARE(answer->removeThread(Index(remove)), removed);
    QCOMPARE(answer->getActiveThreadIndex(), Index(activeAfter));
    QCOMPARE(debuggerIds(*answer), left);
    // Lookups follow the list as it is now.
    const int last = left.split(QLatin1Char(' ')).size() - 1;
    // After removing index 0 the list is "11 12 13", so id 13 must now be found at 2 and no longer
    // at 3.
    QCOMPARE(
        answer->getThreadIndexByDebuggerId(DebuggerId(left.split(QLatin1Char(' ')).last().toInt())),
        Index(last));
}

// The position of an invalid id matters. At the front it gives way to the next id, so "-/- -/5"
// gives 5; after a valid id it counts as the smaller one, so "-/5 -/-" gives -1. An empty list
// gives -1 too.
void TestThreadsResponse::mainThread_data()
{
    QTest::addColumn<QString>("threads");
    QTest::addColumn<int>("main");
    QTest::newRow("smallest") << "-/3 -/1 -/2" << 1;
    QTest::newRow("none") << "" << -1;
    QTest::newRow("invalid first") << "-/- -/5" << 5;
    QTest::newRow("invalid later") << "-/5 -/-" << -1;
}

void TestThreadsResponse::mainThread()
{
    QFETCH(QString, threads);
    QFETCH(int, main);
    // The fetched variable hides the helper of the same name, hence the leading "::".
    QScopedPointer<ThreadsResponse> answer(::threads(threads));
    QCOMPARE(answer->getMainThreadDebuggerId().value(), main);
}

void TestThreadsResponse::lookupByDebuggerId()
{
    QScopedPointer<ThreadsResponse> answer(threads(QStringLiteral("-/4 -/7 -/4")));
    // Id 4 occurs at 0 and at 2, and the later position wins.
    QCOMPARE(answer->getThreadIndexByDebuggerId(DebuggerId(4)), Index(2));
    QCOMPARE(answer->getThreadIndexByDebuggerId(DebuggerId(7)), Index(1));
    QCOMPARE(answer->getThreadIndexByDebuggerId(DebuggerId(9)), Index::INVALID);
    answer->addThread(makeThread(QStringLiteral("-/9")));
    // Id 9 was looked up in vain just before, so this also checks that a failed lookup does not
    // stick once the thread is added.
    QCOMPARE(answer->getThreadIndexByDebuggerId(DebuggerId(9)), Index(3));
}

// Ids are sorted before neighbours are joined: 3, 1, 2, 7 becomes "1-3 7". Without threads the
// result is a null string.
void TestThreadsResponse::debuggerIdList_data()
{
    QTest::addColumn<QString>("threads");
    QTest::addColumn<QString>("list");
    QTest::newRow("ranges") << "-/3 -/1 -/2 -/7"
                            << "1-3 7";
    QTest::newRow("one") << "-/5"
                         << "5";
    QTest::newRow("none") << "" << QString();
}

void TestThreadsResponse::debuggerIdList()
{
    QFETCH(QString, threads);
    QFETCH(QString, list);
    QScopedPointer<ThreadsResponse> answer(::threads(threads));
    const QString text = answer->getThreadDebuggerIdListAsString();
    QCOMPARE(text, list);
    // QString treats null and empty as equal, so the comparison above would accept either; this
    // tells them apart.
    QCOMPARE(text.isNull(), list.isNull());
}

// Host threads take their model id first, then a free debugger id, then one past the largest id in
// use. In "numbers past the largest" the second and third thread find 5 taken and get 6 and 7. GPU
// threads with a list come after the host ids, offset by their debugger id from 10000: with 7 as
// the largest host id, 10005 becomes 7 + 1 + 5 = 13.
void TestThreadsResponse::allocateDisplayIds_data()
{
    QTest::addColumn<QString>("threads");
    QTest::addColumn<QString>("ids");
    QTest::newRow("example") << "1/1 2/2 -/5 2/3 -/10001/cuda/list -/10000/cuda/list"
                             << "1 2 5 3 7 6";
    QTest::newRow("model ids only") << "4/1 9/2 3/3"
                                    << "4 9 3";
    QTest::newRow("numbers past the largest") << "5/1 5/- -/5"
                                              << "5 6 7";
    QTest::newRow("gpu thread without a list") << "1/1 -/10000/xe"
                                               << "1 -1";
    QTest::newRow("gpu thread by number") << "1/1 -/-/cuda/list"
                                          << "1 2";
    QTest::newRow("kernel id taken") << "-/1 -/10000/cuda/list -/10000/cuda/list"
                                     << "1 2 3";
    QTest::newRow("kernel from past the host ids") << "-/1 7/7 -/10005/cuda/list"
                                                   << "1 7 13";
    // Model ids go before debugger ids across the whole list: the second thread gets its model id
    // 1, so the first, whose debugger id is also 1, moves on to 2. A list without a GPU
    // architecture does not make it a GPU thread.
    QTest::newRow("list but not a gpu thread") << "-/1 1/-//list"
                                               << "2 1";
    // Nothing fits above the largest int, so the number stays there instead of overflowing, and
    // two threads share it.
    QTest::newRow("largest ids") << "2147483647/1 -/-"
                                 << "2147483647 2147483647";
}

void TestThreadsResponse::allocateDisplayIds()
{
    QFETCH(QString, threads);
    QFETCH(QString, ids);
    QScopedPointer<ThreadsResponse> answer(::threads(threads));
    answer->allocateDisplayIds();
    QCOMPARE(displayIds(*answer), ids);
}

void TestThreadsResponse::displayIdsSet()
{
    QScopedPointer<ThreadsResponse> answer(threads(QStringLiteral("1/1 2/2 -/10000/xe")));
    answer->allocateDisplayIds();
    // The GPU thread without a list keeps -1, and that value is in the set along with 1 and 2.
    QCOMPARE(answer->displayIds().toPaddedString(0), QStringLiteral("-1,1-2"));
    CompactSet<int> minusOne;
    // The end of the range is exclusive, so this holds -1 alone. If it held 0 as well, the check
    // below would fail, as 0 is not among the display ids.
    minusOne.insertRange(Range<int>(-1, 0));
    QVERIFY(answer->displayIds().contains(minusOne));
}

// One thread out of two is enough for either query to be true.
void TestThreadsResponse::gpuAndStackQueries()
{
    QScopedPointer<ThreadsResponse> answer(threads(QStringLiteral("-/1 -/2")));
    QVERIFY(!answer->hasGpuThreads());
    QVERIFY(!answer->hasStacks());
    answer->getThread(Index(1))->setStack(stackfixture::stack(QStringLiteral("f")));
    QVERIFY(answer->hasStacks());
    // Any thread with a list counts, whatever its architecture.
    answer->getThread(Index(0))->setGpuThreads(
        QExplicitlySharedDataPointer<GpuThreadsResponse>(new GpuThreadsResponse));
    QVERIFY(answer->hasGpuThreads());
}

// Threads 2 and 3 share kernel handle 1, and only the first of them may take the new current
// thread. Handle 5 belongs to none, so the second call must leave the earlier choice in place.
void TestThreadsResponse::setCurrentGpuThreadByKernel()
{
    QScopedPointer<ThreadsResponse> answer(
        threads(QStringLiteral("-/1 -/10000/cuda/list -/10001/cuda/list -/10002/cuda/list")));
    answer->getThread(Index(1))->gpuThreads()->setKernelHandle(0);
    answer->getThread(Index(2))->gpuThreads()->setKernelHandle(1);
    answer->getThread(Index(3))->gpuThreads()->setKernelHandle(1);
    const GpuThreadIdx idx(0, 0, 0, 3, 0, 0);
    answer->backendOnly_setCurrentGpuThread(TypesafeIndex<KernelHandleTag>(1), idx);
    QCOMPARE(answer->getThread(Index(2))->gpuThreads()->current().toString(), idx.toString());
    QVERIFY(!answer->getThread(Index(1))->gpuThreads()->current().isValid());
    QVERIFY(!answer->getThread(Index(3))->gpuThreads()->current().isValid());
    answer->backendOnly_setCurrentGpuThread(TypesafeIndex<KernelHandleTag>(5),
                                            GpuThreadIdx(1, 1, 1, 1, 1, 1));
    QCOMPARE(answer->getThread(Index(2))->gpuThreads()->current().toString(), idx.toString());
}

void TestThreadsResponse::setContentReleasesOldThreads()
{
    QScopedPointer<ThreadsResponse> answer(threads(QStringLiteral("-/1 -/2")));
    // This extra reference keeps the old thread alive past setContent(), so that its count can
    // still be read.
    QExplicitlySharedDataPointer<ThreadResponse> kept(answer->getThread(Index(0)));
    answer->setContent(Index(1),
                       {makeThread(QStringLiteral("-/5")), makeThread(QStringLiteral("-/6"))});
    QCOMPARE(debuggerIds(*answer), QStringLiteral("5 6"));
    QCOMPARE(answer->getActiveThreadIndex(), Index(1));
    // Only the reference held here is left, which shows that the answer let go of its own.
    QCOMPARE(int(kept->ref.loadRelaxed()), 1);
    // Lookups must follow the replaced list.
    QCOMPARE(answer->getThreadIndexByDebuggerId(DebuggerId(6)), Index(1));
}

// Runs without a GUI application object, so no display is needed. The moc output is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestThreadsResponse)
#include "tst_threadsresponse.moc"
