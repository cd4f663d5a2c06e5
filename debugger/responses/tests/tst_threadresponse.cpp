/*
 * Checks how a thread answer is written and read as XML, and how it picks the stack to show when
 * the thread stands for a GPU kernel. The reading tests feed text through fromFactory() or call
 * the parser hooks readAttributes() and nestedResponse() directly. The stack tests set up a thread
 * with its own stack plus a GPU thread list from gpuList(), whose single range carries another
 * stack, and compare pointers to see which one is returned. Log messages are captured where a
 * warning is part of the expected behaviour.
 */
#include "debugger/responses/gputhreadsresponse.h"
#include "debugger/responses/positionresponse.h"
#include "debugger/responses/stackresponse.h"
#include "debugger/responses/threadresponse.h"
#include "responsetest.h"
#include "stackfixture.h"

#include <QtTest>

using namespace responsetest;

namespace {

using Idx = GpuThreadIdx;

// Exactly what the writer produces, including attribute order and the final line break, because
// roundTrip() compares whole texts. The "/>" occurs once, which lets rows append an attribute by
// replacing it.
const QString plain = QStringLiteral(
    "<response name=\"thread\" gid=\"ThreadDebuggerId:7\" id=\"ThreadUniqueId:3\" "
    "atbreakpoint=\"yes\" "
    "is_omp_control=\"no\" is_system=\"yes\" architecture=\"x86_64\" modelid=\"ThreadModelId:2\" "
    "displayid=\"ThreadDisplayId:2\"/>\n");

// Leaves out the attributes a test does not name, so a test can look at a few of them in
// isolation.
QString withAttributes(const QString &attributes)
{
    return QStringLiteral("<response name=\"thread\" %1/>").arg(attributes);
}

// A GPU list of one range (linear 0..3 of 2x1x1 blocks of 2x1x1 threads)
// whose stack has one frame.
QExplicitlySharedDataPointer<GpuThreadsResponse> gpuList(bool active, const Idx &current)
{
    // Shared, because the thread and the test both hold the list: getStack() in the tests compares
    // its result with the stack still reachable through it.
    QExplicitlySharedDataPointer<GpuThreadsResponse> list(new GpuThreadsResponse);
    list->setActive(active);
    // Two blocks of two threads make four threads in all. The single range runs from the first to
    // the last of them, hence its count of 4.
    list->setDimensions(Idx(2, 1, 1, 2, 1, 1));
    // The current index is not tied to the range, so tests can pass one outside the dimensions or
    // an unset one.
    list->setCurrent(current);
    GpuThreadRange range(Idx(0, 0, 0, 0, 0, 0), Idx(1, 0, 0, 1, 0, 0), 4);
    // Set before the range is added, so the stack is part of it however the list stores its
    // ranges.
    range.setStack(stackfixture::stack(QStringLiteral("kernel k.cu:3")));
    list->addThreadRange(range);
    return list;
}

} // namespace

// Slots ending in "_data" provide the rows for the test of the same name. The tests share no
// state: each builds its own thread.
class TestThreadResponse : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void writtenByCode();
    void ids_data();
    void ids();
    void flags_data();
    void flags();
    void otherElementsReadNothing();
    void isGpuThread_data();
    void isGpuThread();
    void getStack_data();
    void getStack();
    void nestedAnswers();
    void setCurrentGpuThread();
    void hasDebugInfo();
};

void TestThreadResponse::roundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("plain") << plain;
    // The new attribute lands last, which is where the writer puts it.
    QTest::newRow("extra") << QString(plain).replace(QStringLiteral("/>"),
                                                     QStringLiteral(" extra=\"LWP 12\"/>"));
    // An empty extra text that was read is written again as an empty attribute. An extra text that
    // is null is left out entirely, as in writtenByCode().
    QTest::newRow("empty extra") << QString(plain).replace(QStringLiteral("/>"),
                                                           QStringLiteral(" extra=\"\"/>"));
    // An unset id is written as -1 behind its kind and must come back as -1, not vanish.
    QTest::newRow("invalid ids") << QStringLiteral(
        "<response name=\"thread\" gid=\"ThreadDebuggerId:-1\" id=\"ThreadUniqueId:-1\" "
        "atbreakpoint=\"no\" is_omp_control=\"yes\" is_system=\"no\" architecture=\"\" "
        "modelid=\"ThreadModelId:-1\" displayid=\"ThreadDisplayId:-1\"/>\n");
    // The uid follows the name directly. The stack holds its lines twice over, as display text and
    // as one position for each frame, and both have to survive in order.
    QTest::newRow("stack") << QStringLiteral(
        "<response name=\"thread\" uid=\"4\" gid=\"ThreadDebuggerId:1\" id=\"ThreadUniqueId:1\" "
        "atbreakpoint=\"no\" is_omp_control=\"no\" is_system=\"no\" architecture=\"x86_64\" "
        "modelid=\"ThreadModelId:1\" displayid=\"ThreadDisplayId:1\">\n"
        "    <response name=\"stack\" frame=\"1\">\n"
        "        <parameter name=\"lines\" type=\"QStringList\">\n"
        "            <item>f (a.c:3)</item>\n"
        "            <item>main (m.c:5)</item>\n"
        "        </parameter>\n"
        "        <response name=\"position\" file=\"a.c\" line=\"3\" is_function=\"1\" "
        "function=\"f\" object=\"\"/>\n"
        "        <response name=\"position\" file=\"m.c\" line=\"5\" is_function=\"1\" "
        "function=\"main\" object=\"\"/>\n"
        "    </response>\n"
        "</response>\n");
    // Inside a range the stack is written as a "stack" element rather than as a response with that
    // name, so the reader has to handle both forms.
    QTest::newRow("gpu threads") << QStringLiteral(
        "<response name=\"thread\" gid=\"ThreadDebuggerId:10001\" id=\"ThreadUniqueId:9\" "
        "atbreakpoint=\"no\" is_omp_control=\"no\" is_system=\"no\" architecture=\"cuda\" "
        "modelid=\"ThreadModelId:-1\" displayid=\"ThreadDisplayId:8\">\n"
        "    <gputhreads active=\"1\" cuda_device_number=\"0\">\n"
        "        <current bx=\"0\" by=\"0\" bz=\"0\" tx=\"1\" ty=\"0\" tz=\"0\"/>\n"
        "        <dimensions bx=\"2\" by=\"1\" bz=\"1\" tx=\"2\" ty=\"1\" tz=\"1\"/>\n"
        "        <range threadcount=\"4\">\n"
        "            <low bx=\"0\" by=\"0\" bz=\"0\" tx=\"0\" ty=\"0\" tz=\"0\"/>\n"
        "            <high bx=\"1\" by=\"0\" bz=\"0\" tx=\"1\" ty=\"0\" tz=\"0\"/>\n"
        "            <stack frame=\"0\">\n"
        "                <parameter name=\"lines\" type=\"QStringList\">\n"
        "                    <item>kernel (k.cu:3)</item>\n"
        "                </parameter>\n"
        "                <response name=\"position\" file=\"k.cu\" line=\"3\" "
        "is_function=\"1\" function=\"kernel\" object=\"\"/>\n"
        "            </stack>\n"
        "        </range>\n"
        "    </gputhreads>\n"
        "</response>\n");
}

void TestThreadResponse::roundTrip()
{
    QFETCH(QString, text);
    QScopedPointer<Response> holder;
    ThreadResponse *thread = fromFactory<ThreadResponse>(text, holder);
    QVERIFY(thread);
    // The pointer check covers the type the factory chose; this one covers whether the answer was
    // actually read.
    QVERIFY(!thread->isNull());
    QCOMPARE(thread->getResponseName(), QStringLiteral("thread"));
    QCOMPARE(thread->toString(), text);
}

void TestThreadResponse::writtenByCode()
{
    ThreadResponse thread;
    // Named, so that the text written reads back as a thread.
    QCOMPARE(thread.getResponseName(), QStringLiteral("thread"));
    // Null is passed for the stack and a null text for extra; the final flag becomes
    // atbreakpoint="yes". The other two flags are left alone and are written as "no".
    thread.setContent(TypesafeIndex<ThreadDebuggerIdTag>(4), TypesafeIndex<ThreadUniqueIdTag>(5),
                      nullptr, QString(), true);
    thread.setArchitecture(QStringLiteral("aarch64"));
    thread.setModelId(TypesafeIndex<ThreadModelIdTag>(6));
    thread.setDisplayId(TypesafeIndex<ThreadDisplayIdTag>(6));
    QCOMPARE(
        thread.toString(),
        QStringLiteral(
            "<response name=\"thread\" gid=\"ThreadDebuggerId:4\" id=\"ThreadUniqueId:5\" "
            "atbreakpoint=\"yes\" is_omp_control=\"no\" is_system=\"no\" architecture=\"aarch64\" "
            "modelid=\"ThreadModelId:6\" displayid=\"ThreadDisplayId:6\"/>\n"));
    // Null rather than just empty, which is why no extra attribute appears in the text above.
    QVERIFY(thread.extra().isNull());
}

void TestThreadResponse::ids_data()
{
    QTest::addColumn<QString>("gid");
    QTest::addColumn<int>("value");
    QTest::newRow("good") << "ThreadDebuggerId:7" << 7;
    // The kind in front of the colon is required; a bare number is not taken as an id.
    QTest::newRow("number alone") << "7" << -1;
    QTest::newRow("not a number") << "ThreadDebuggerId:x" << -1;
    QTest::newRow("three parts") << "ThreadDebuggerId:7:8" << -1;
    // The kind must also be the right one. Here the text fits the id attribute instead, which
    // ids() treats as a special case.
    QTest::newRow("other kind") << "ThreadUniqueId:7" << -1;
    QTest::newRow("empty") << "" << -1;
    // Negative numbers are accepted as they are, so -3 is a value that was read, while -1 is also
    // what an unreadable id gives.
    QTest::newRow("negative") << "ThreadDebuggerId:-3" << -3;
    QTest::newRow("leading zeros") << "ThreadDebuggerId:0042" << 42;
    // The largest 32-bit signed value still reads. The next row is one higher, overflows and gives
    // -1 instead of wrapping round.
    QTest::newRow("largest") << "ThreadDebuggerId:2147483647" << 2147483647;
    QTest::newRow("too large") << "ThreadDebuggerId:2147483648" << -1;
    QTest::newRow("no number") << "ThreadDebuggerId:" << -1;
}

void TestThreadResponse::ids()
{
    QFETCH(QString, gid);
    QFETCH(int, value);
    QScopedPointer<Response> holder;
    // One row tests all four ids by swapping the kind in the text: "ThreadDebuggerId:7" becomes
    // "ThreadUniqueId:7" for id, and so on. The swap works on copies, as replace() changes the
    // string it is called on.
    ThreadResponse *thread = fromFactory<ThreadResponse>(
        withAttributes(QStringLiteral("gid=\"%1\" id=\"%2\" modelid=\"%3\" displayid=\"%4\"")
                           .arg(gid, QString(gid).replace("ThreadDebuggerId", "ThreadUniqueId"),
                                QString(gid).replace("ThreadDebuggerId", "ThreadModelId"),
                                QString(gid).replace("ThreadDebuggerId", "ThreadDisplayId"))),
        holder);
    QVERIFY(thread);
    QCOMPARE(thread->debuggerId().value(), value);
    // The same text in the other kinds' words.
    const int other = gid.startsWith(QLatin1String("ThreadUniqueId")) ? -1 : value;
    QCOMPARE(thread->uniqueId().value(),
             gid.startsWith(QLatin1String("ThreadUniqueId")) ? 7 : other);
    QCOMPARE(thread->modelId().value(), other);
    QCOMPARE(thread->displayId().value(), other);
}

void TestThreadResponse::flags_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("flag");
    QTest::newRow("yes") << "yes" << true;
    // Just the exact lower-case "yes" sets a flag; other usual spellings of true read as false
    // without any complaint.
    QTest::newRow("true") << "true" << false;
    QTest::newRow("1") << "1" << false;
    QTest::newRow("YES") << "YES" << false;
    QTest::newRow("no") << "no" << false;
}

void TestThreadResponse::flags()
{
    QFETCH(QString, value);
    QFETCH(bool, flag);
    QScopedPointer<Response> holder;
    // The one placeholder appears three times and arg() fills each of them, so all three flags get
    // the same text.
    ThreadResponse *thread = fromFactory<ThreadResponse>(
        withAttributes(QStringLiteral("atbreakpoint=\"%1\" is_omp_control=\"%1\" is_system=\"%1\"")
                           .arg(value)),
        holder);
    QVERIFY(thread);
    QCOMPARE(thread->atBreakpoint(), flag);
    QCOMPARE(thread->isOmpControl(), flag);
    QCOMPARE(thread->isSystem(), flag);
}

void TestThreadResponse::otherElementsReadNothing()
{
    ThreadResponse thread;
    QXmlStreamAttributes attributes;
    attributes.append(QStringLiteral("name"), QStringLiteral("threads"));
    attributes.append(QStringLiteral("gid"), QStringLiteral("ThreadDebuggerId:7"));
    attributes.append(QStringLiteral("architecture"), QStringLiteral("cuda"));
    // The element is right, but the name belongs to another answer, so neither the id nor the
    // architecture may be taken over.
    thread.readAttributes(QStringLiteral("response"), attributes);
    QCOMPARE(thread.debuggerId().value(), -1);
    QVERIFY(thread.architecture().isEmpty());
    // The name is the first attribute appended, so index 0 replaces it and leaves the others in
    // place.
    attributes[0] = QXmlStreamAttribute(QStringLiteral("name"), QStringLiteral("thread"));
    // Now the name fits but the element does not. Reading happens when both match, as the last
    // call shows.
    thread.readAttributes(QStringLiteral("stack"), attributes);
    QCOMPARE(thread.debuggerId().value(), -1);
    thread.readAttributes(QStringLiteral("response"), attributes);
    QCOMPARE(thread.debuggerId().value(), 7);
}

void TestThreadResponse::isGpuThread_data()
{
    QTest::addColumn<QString>("architecture");
    QTest::addColumn<bool>("gpu");
    QTest::newRow("cuda") << "cuda" << true;
    QTest::newRow("rocm") << "rocm" << true;
    QTest::newRow("xe") << "xe" << true;
    // The comparison is case-sensitive, so the architecture has to be spelled in lower case.
    QTest::newRow("CUDA") << "CUDA" << false;
    QTest::newRow("x86_64") << "x86_64" << false;
    QTest::newRow("empty") << "" << false;
}

void TestThreadResponse::isGpuThread()
{
    QFETCH(QString, architecture);
    QFETCH(bool, gpu);
    ThreadResponse thread;
    thread.setArchitecture(architecture);
    QCOMPARE(thread.isGpuThread(), gpu);
}

void TestThreadResponse::getStack_data()
{
    QTest::addColumn<int>("gpu"); // 0 none, 1 active, 2 sleeping
    QTest::addColumn<Idx>("current");
    QTest::addColumn<QString>("stack"); // "own", "range" or "none"
    QTest::addColumn<bool>("warned");
    // The thread is a cuda one in all rows, so the architecture alone does not hide its own stack.
    // The presence of a GPU list does.
    QTest::newRow("no gpu threads") << 0 << Idx() << "own" << false;
    // The current index lies inside the range, yet no stack is returned: an inactive list is
    // decided on first and gives no warning.
    QTest::newRow("sleeping kernel") << 2 << Idx(0, 0, 0, 1, 0, 0) << "none" << false;
    QTest::newRow("current in a range") << 1 << Idx(0, 0, 0, 1, 0, 0) << "range" << false;
    // Block z is 1 while the dimensions allow just 0 there, so the range does not contain this
    // index.
    QTest::newRow("current in no range") << 1 << Idx(0, 0, 1, 0, 0, 0) << "none" << true;
    // An index that was not set is handled like one outside the ranges: no stack, and the same
    // warning.
    QTest::newRow("no current") << 1 << Idx() << "none" << true;
}

void TestThreadResponse::getStack()
{
    QFETCH(int, gpu);
    QFETCH(Idx, current);
    QFETCH(QString, stack);
    QFETCH(bool, warned);
    ThreadResponse thread;
    thread.setArchitecture(QStringLiteral("cuda"));
    StackResponse *own = stackfixture::stack(QStringLiteral("own o.c:1"));
    thread.setStack(own);
    QExplicitlySharedDataPointer<GpuThreadsResponse> list;
    // 0 leaves the thread without a list, 1 makes the list active, and 2 makes one that is not
    // active.
    if (gpu) {
        list = gpuList(gpu == 1, current);
        thread.setGpuThreads(list);
    }
    // Started after the setup, so the messages compared below come from getStack() alone.
    LogCapture log;
    StackResponse *got = thread.getStack();
    if (stack == QLatin1String("own"))
        QCOMPARE(got, own);
    else if (stack == QLatin1String("range"))
        QCOMPARE(got, list->ranges().at(0).stack());
    else
        QVERIFY(!got);
    QCOMPARE(log.messages(),
             warned ? QStringList {QStringLiteral("Couldn't find current range when getting stack")}
                    : QStringList());
    // The thread's own stack remains reachable through ownStack() in all rows, also when
    // getStack() returns none.
    QCOMPARE(thread.ownStack(), own);
}

void TestThreadResponse::nestedAnswers()
{
    LogCapture log;
    QScopedPointer<Response> holder;
    // A position has no place directly below a thread, so it is reported and passed over. The
    // stack and the GPU list after it must still be read.
    ThreadResponse *thread = fromFactory<ThreadResponse>(
        QStringLiteral("<response name=\"thread\" gid=\"ThreadDebuggerId:2\">"
                       "<response name=\"position\" function=\"f\" file=\"a.c\" line=\"1\"/>"
                       "<response name=\"stack\" frame=\"0\"/>"
                       "<gputhreads active=\"0\"/>"
                       "</response>"),
        holder);
    QVERIFY(thread);
    QCOMPARE(log.messages(),
             QStringList {QStringLiteral(
                 "Unrecognised nested response \"position\" given to ThreadResponse")});
    QVERIFY(thread->ownStack());
    QVERIFY(thread->gpuThreads());
    QVERIFY(!thread->gpuThreads()->isActive());
    // The nested answers have attributes of their own, which must not disturb those read from the
    // outer thread.
    QCOMPARE(thread->debuggerId().value(), 2);

    // A nested answer of the name "stack" that is no stack is left alone.
    ThreadResponse direct;
    PositionResponse position;
    // The position is announced under the name "stack". The thread has to look at the answer's
    // real type, since treating it as a stack by name would be an invalid cast.
    direct.nestedResponse(QStringLiteral("stack"), &position);
    QVERIFY(!direct.ownStack());
}

void TestThreadResponse::setCurrentGpuThread()
{
    ThreadResponse thread;
    thread.setArchitecture(QStringLiteral("cuda"));
    // The list starts at the first thread, so moving to the last one below is a visible change.
    thread.setGpuThreads(gpuList(true, Idx(0, 0, 0, 0, 0, 0)));
    const Idx idx(1, 0, 0, 1, 0, 0);
    thread.setCurrentGpuThread(idx);
    GpuThreadsResponse *list = thread.gpuThreads();
    QCOMPARE(list->current().toString(), idx.toString());
    // The current range shrinks to the chosen thread: low and high are the same index and the
    // count is 1. It matches no listed range, hence id -1 and no stack.
    QCOMPARE(list->currentRange().low().toString(), idx.toString());
    QCOMPARE(list->currentRange().high().toString(), idx.toString());
    QCOMPARE(list->currentRange().threadCount(), qint64(1));
    QCOMPARE(list->currentRange().rangeId(), -1);
    QVERIFY(!list->currentRange().stack());
    // The stack is still found, because the new index is the upper end of the listed range and
    // getStack() searches those ranges instead of the current one.
    QCOMPARE(thread.getStack(), list->ranges().at(0).stack());

    ThreadResponse host; // without GPU threads: nothing to change
    host.setCurrentGpuThread(idx);
    // Setting the index must not create a list either, as its mere presence would change what
    // getStack() returns.
    QVERIFY(!host.gpuThreads());
}

void TestThreadResponse::hasDebugInfo()
{
    ThreadResponse thread;
    // No stack at all counts as no debug information, rather than being an error.
    QVERIFY(!thread.hasDebugInfo());
    // A frame with a function but no source location is not enough; the next stack adds "a.c:2" to
    // the same function and turns the answer to true.
    thread.setStack(stackfixture::stack(QStringLiteral("f")));
    QVERIFY(!thread.hasDebugInfo());
    thread.setStack(stackfixture::stack(QStringLiteral("f a.c:2")));
    QVERIFY(thread.hasDebugInfo());
}

// Like any Q_OBJECT class declared in a source file, the test class needs its moc output included
// below, named after this file.
QTEST_GUILESS_MAIN(TestThreadResponse)
#include "tst_threadresponse.moc"
