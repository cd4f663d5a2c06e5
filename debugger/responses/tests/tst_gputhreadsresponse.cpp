/*
 * Checks how a list of GPU threads is read from XML, written back and searched for the current
 * range. Expected text is compared character by character, so attribute order, element order and
 * indentation all count. Reading goes through a complete thread answer, because the list is a
 * nested element and not a response of its own; writing goes through a small helper that opens the
 * surrounding element first. The search tests build their lists directly, in a grid of two blocks
 * of two threads whose ranges leave linear index 1 uncovered.
 */
#include "debugger/responses/gputhreadsresponse.h"
#include "debugger/responses/positionresponse.h"
#include "debugger/responses/stackresponse.h"
#include "debugger/responses/threadresponse.h"
#include "responsetest.h"
#include "stackfixture.h"

#include <QXmlStreamWriter>
#include <QtTest>

using namespace responsetest;

namespace QTest {
template<> char *toString(const GpuThreadIdx &idx)
{
    return qstrdup(qPrintable(idx.toString()));
}
} // namespace QTest

namespace {

using Idx = GpuThreadIdx;

// The exact output of the stream writer, with its four-space indentation. The numbers agree with
// each other: 2 blocks of 32 threads make 64, and the only range runs from the first thread to
// thread 31 of block 1.
const QString example = QStringLiteral(
    "<gputhreads active=\"1\" cuda_device_number=\"0\">\n"
    "    <current bx=\"0\" by=\"0\" bz=\"0\" tx=\"5\" ty=\"0\" tz=\"0\"/>\n"
    "    <dimensions bx=\"2\" by=\"1\" bz=\"1\" tx=\"32\" ty=\"1\" tz=\"1\"/>\n"
    "    <kernel file=\"saxpy.cu\" line=\"7\" is_function=\"1\" function=\"saxpy\" "
    "object=\"/bin/app\"/>\n"
    "    <range threadcount=\"64\">\n"
    "        <low bx=\"0\" by=\"0\" bz=\"0\" tx=\"0\" ty=\"0\" tz=\"0\"/>\n"
    "        <high bx=\"1\" by=\"0\" bz=\"0\" tx=\"31\" ty=\"0\" tz=\"0\"/>\n"
    "        <stack frame=\"0\">\n"
    "            <parameter name=\"lines\" type=\"QStringList\">\n"
    "                <item>saxpy (saxpy.cu:7) from /bin/app</item>\n"
    "            </parameter>\n"
    "            <response name=\"position\" file=\"saxpy.cu\" line=\"7\" is_function=\"1\" "
    "function=\"saxpy\" object=\"/bin/app\"/>\n"
    "        </stack>\n"
    "    </range>\n"
    "</gputhreads>");

// writeXml adds the attributes of the list as well as its children, so it must be called straight
// after the start element is opened. Trimming removes the line break that auto-formatting can put
// before the first element.
QString written(const GpuThreadsResponse &list)
{
    QString text;
    QXmlStreamWriter writer(&text);
    writer.setAutoFormatting(true);
    writer.writeStartElement(QStringLiteral("gputhreads"));
    list.writeXml(writer);
    writer.writeEndElement();
    return text.trimmed();
}

// The list as the streaming parser reads it inside a thread answer.
GpuThreadsResponse *read(const QString &gputhreads, QScopedPointer<Response> &holder)
{
    // The list is returned as a plain pointer into the thread answer, so the caller has to keep
    // the holder alive for as long as it uses the list.
    ThreadResponse *thread = fromFactory<ThreadResponse>(
        QStringLiteral("<response name=\"thread\" architecture=\"cuda\">%1</response>")
            .arg(gputhreads),
        holder);
    // Null when the text gives no thread answer, which is why callers check the result before
    // using it.
    return thread ? thread->gpuThreads() : nullptr;
}

// Builds in code the list that the example text describes. The caller owns the result. The active
// flag is not set here, as a new list is already active.
GpuThreadsResponse *exampleList()
{
    auto *list = new GpuThreadsResponse;
    list->setDeviceNumber(0);
    list->setCurrent(Idx(0, 0, 0, 5, 0, 0));
    list->setDimensions(Idx(2, 1, 1, 32, 1, 1));
    auto *kernel = new PositionResponse(QStringLiteral("saxpy.cu"), 7, QStringLiteral("saxpy"));
    kernel->object = QStringLiteral("/bin/app");
    list->setKernel(kernel);
    GpuThreadRange range(Idx(0, 0, 0, 0, 0, 0), Idx(1, 0, 0, 31, 0, 0), 64);
    // The range is a local that the list outlives, so the list keeps its own copy. The stack must
    // be set before the range is added, or that copy would lack it.
    range.setStack(stackfixture::stack(QStringLiteral("saxpy saxpy.cu:7|/bin/app")));
    list->addThreadRange(range);
    return list;
}

} // namespace

class TestGpuThreadsResponse : public QObject
{
    Q_OBJECT

private slots:
    void writtenForm();
    void roundTrip_data();
    void roundTrip();
    void currentRangeWrittenFromTwoThreads();
    void attributes_data();
    void attributes();
    void rangeStackHasNoSelectedFrame();
    void rangeWithoutStack();
    void secondKernelReplacesFirst();
    void unknownChildIsSkipped();
    void noDocumentForm();
    void emptyList();
    void containsIdx_data();
    void containsIdx();
    void findCurrentRange_data();
    void findCurrentRange();
    void labelAndHandle();
};

void TestGpuThreadsResponse::writtenForm()
{
    QScopedPointer<GpuThreadsResponse> list(exampleList());
    QCOMPARE(written(*list), example);
    // The total comes from the thread counts of the ranges, here a single range of 64.
    QCOMPARE(list->totalThreads(), qint64(64));
    QVERIFY(list->getResponseName().isEmpty());
}

void TestGpuThreadsResponse::roundTrip_data()
{
    QTest::addColumn<QString>("text");
    QString sleeping = example;
    // replace does nothing when the text is not found, so this must match the example exactly;
    // otherwise the row would just repeat the first one.
    sleeping.replace(QStringLiteral("active=\"1\" cuda_device_number=\"0\""),
                     QStringLiteral("active=\"0\" cuda_device_number=\"3\""));
    QString noKernel = example;
    // Removes the whole line with its indentation and line break, as a blank line left behind
    // would break the comparison.
    noKernel.remove(QRegularExpression(QStringLiteral("    <kernel [^\n]*\n")));
    QString big = example;
    // 2^32 threads, one more than 32 bits can hold. The count is carried through as given and not
    // checked against the low and high ends, which still span 64 threads.
    big.replace(QStringLiteral("threadcount=\"64\""), QStringLiteral("threadcount=\"4294967296\""));
    QTest::newRow("example") << example;
    QTest::newRow("sleeping on device 3") << sleeping;
    QTest::newRow("no kernel") << noKernel;
    QTest::newRow("64-bit count") << big;
    // Null indexes are written too, with their -1 values, so both elements are present even when
    // nothing is selected.
    QTest::newRow("no ranges") << QStringLiteral(
        "<gputhreads active=\"1\" cuda_device_number=\"-1\">\n"
        "    <current bx=\"-1\" by=\"-1\" bz=\"0\" tx=\"-1\" ty=\"-1\" tz=\"-1\"/>\n"
        "    <dimensions bx=\"-1\" by=\"-1\" bz=\"0\" tx=\"-1\" ty=\"-1\" tz=\"-1\"/>\n"
        "</gputhreads>");
}

// Only the text is compared, so a value that is lost on reading shows up as a difference in the
// second writing.
void TestGpuThreadsResponse::roundTrip()
{
    QFETCH(QString, text);
    QScopedPointer<Response> holder;
    GpuThreadsResponse *list = read(text, holder);
    QVERIFY(list);
    QCOMPARE(written(*list), text);
}

// A single selected thread is not written as a current range; two or more
// are, and the count is not read back.
void TestGpuThreadsResponse::currentRangeWrittenFromTwoThreads()
{
    QScopedPointer<GpuThreadsResponse> list(exampleList());
    // Low and high are the same thread and the count is 1, so the current element already says
    // everything.
    list->setCurrentRange(GpuThreadRange(Idx(0, 0, 0, 1, 0, 0), Idx(0, 0, 0, 1, 0, 0), 1));
    QVERIFY(!written(*list).contains(QStringLiteral("current_range")));

    list->setCurrentRange(GpuThreadRange(Idx(0, 0, 0, 1, 0, 0), Idx(0, 0, 0, 2, 0, 0), 2));
    const QString text = written(*list);
    // Fixes the place of the element as well, just before the dimensions. Unlike the ranges in the
    // list, it has no stack element.
    QVERIFY(text.contains(
        QStringLiteral("    <current_range threadcount=\"2\">\n"
                       "        <low bx=\"0\" by=\"0\" bz=\"0\" tx=\"1\" ty=\"0\" tz=\"0\"/>\n"
                       "        <high bx=\"0\" by=\"0\" bz=\"0\" tx=\"2\" ty=\"0\" tz=\"0\"/>\n"
                       "    </current_range>\n"
                       "    <dimensions")));

    QScopedPointer<Response> holder;
    GpuThreadsResponse *back = read(text, holder);
    QVERIFY(back);
    QCOMPARE(back->currentRange().low(), Idx(0, 0, 0, 1, 0, 0));
    QCOMPARE(back->currentRange().high(), Idx(0, 0, 0, 2, 0, 0));
    // Reading restores the two ends but leaves the count at 0. As that is below two, writing the
    // list again drops the element, so a current range does not survive a second round trip.
    QCOMPARE(back->currentRange().threadCount(), qint64(0));
    QVERIFY(!written(*back).contains(QStringLiteral("current_range")));
}

void TestGpuThreadsResponse::attributes_data()
{
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<bool>("active");
    QTest::addColumn<int>("device");
    // An element without attributes gives an inactive list on device 0, which differs from the
    // defaults of a newly built list checked at the end of the test.
    QTest::newRow("none") << "" << false << 0;
    QTest::newRow("active 1") << "active=\"1\" cuda_device_number=\"2\"" << true << 2;
    // Any number other than 0 counts as active, while text that is not a number, as in the last
    // row, counts as 0.
    QTest::newRow("active 7") << "active=\"7\"" << true << 0;
    QTest::newRow("active 0") << "active=\"0\" cuda_device_number=\"1\"" << false << 1;
    QTest::newRow("active yes") << "active=\"yes\"" << false << 0;
}

void TestGpuThreadsResponse::attributes()
{
    QFETCH(QString, attributes);
    QFETCH(bool, active);
    QFETCH(int, device);
    QScopedPointer<Response> holder;
    GpuThreadsResponse *list = read(QStringLiteral("<gputhreads %1/>").arg(attributes), holder);
    QVERIFY(list);
    QCOMPARE(list->isActive(), active);
    QCOMPARE(list->getFocussedDeviceNumber(), device);

    // Only the "gputhreads" element is read.
    GpuThreadsResponse other;
    QXmlStreamAttributes a;
    a.append(QStringLiteral("active"), QStringLiteral("0"));
    other.readAttributes(QStringLiteral("range"), a);
    // The attribute said 0, so an active list shows that it was ignored under the name "range".
    // The device number likewise keeps its initial -1.
    QVERIFY(other.isActive());
    QCOMPARE(other.getFocussedDeviceNumber(), -1);
}

void TestGpuThreadsResponse::rangeStackHasNoSelectedFrame()
{
    QString text = example;
    text.replace(QStringLiteral("<stack frame=\"0\">"), QStringLiteral("<stack frame=\"3\">"));
    QScopedPointer<Response> holder;
    GpuThreadsResponse *list = read(text, holder);
    QVERIFY(list);
    QCOMPARE(list->ranges().size(), 1);
    StackResponse *stack = list->ranges().at(0).stack();
    QVERIFY(stack);
    // The text says frame 3, but the stack of a range reports 0: the attribute is not taken over
    // here. The frames and the lines are read as usual.
    QCOMPARE(stack->frame(), 0);
    QCOMPARE(stack->frameCount(), 1);
    QCOMPARE(stack->frameAt(0)->function, QStringLiteral("saxpy"));
    QCOMPARE(stack->lines(), QStringList {QStringLiteral("saxpy (saxpy.cu:7) from /bin/app")});
}

void TestGpuThreadsResponse::rangeWithoutStack()
{
    GpuThreadsResponse list;
    // No stack is set, so this range holds a null one.
    list.addThreadRange(GpuThreadRange(Idx(0, 0, 0, 0, 0, 0), Idx(0, 0, 0, 1, 0, 0), 2));
    const QString text = written(list);
    QVERIFY(text.contains(QStringLiteral("<stack frame=\"0\">")));
    QScopedPointer<Response> holder;
    GpuThreadsResponse *back = read(text, holder);
    QVERIFY(back);
    // The writer puts out an empty stack element for a missing stack, so reading gives a stack
    // object with no frames instead of null. Both forms write the same text, which keeps the round
    // trip stable.
    QVERIFY(back->ranges().at(0).stack());
    QCOMPARE(back->ranges().at(0).stack()->frameCount(), 0);
    QCOMPARE(written(*back), text);
}

void TestGpuThreadsResponse::secondKernelReplacesFirst()
{
    QScopedPointer<Response> holder;
    GpuThreadsResponse *list
        = read(QStringLiteral("<gputhreads active=\"1\">"
                              "<kernel function=\"first\"/><kernel function=\"second\"/>"
                              "</gputhreads>"),
               holder);
    QVERIFY(list);
    QVERIFY(list->kernel());
    // A list holds one kernel position, and the later element wins.
    QCOMPARE(list->kernel()->function, QStringLiteral("second"));
}

void TestGpuThreadsResponse::unknownChildIsSkipped()
{
    // Has to exist before the text is read, as the warning is logged during parsing.
    LogCapture log;
    QScopedPointer<Response> holder;
    GpuThreadsResponse *list
        = read(QStringLiteral("<gputhreads active=\"1\"><idx bx=\"1\"><range/></idx>"
                              "<range threadcount=\"3\"/></gputhreads>"),
               holder);
    QVERIFY(list);
    // The unknown element holds a range of its own. It must be skipped together with its contents,
    // or the list would have two ranges.
    QCOMPARE(list->ranges().size(), 1);
    QCOMPARE(list->totalThreads(), qint64(3));
    QVERIFY(log.messages()
                .join(QLatin1Char('\n'))
                .contains(QStringLiteral("Unrecognised entity \"idx\"")));
}

void TestGpuThreadsResponse::noDocumentForm()
{
    GpuThreadsResponse list;
    QDomDocument doc;
    // The example parses as a document, so the refusals below come from the list and not from bad
    // input.
    QVERIFY(doc.setContent(example));
    QVERIFY(!list.readData(doc.documentElement()));
    QVERIFY(!list.toDoc());
}

void TestGpuThreadsResponse::emptyList()
{
    GpuThreadsResponse list;
    QCOMPARE(list.totalThreads(), qint64(0));
    // The result is a range by value, so "nothing found" is a default range with null ends, count
    // 0 and no stack, not a null pointer.
    const GpuThreadRange range = list.findCurrentRange();
    QVERIFY(!range.low().isValid());
    QVERIFY(!range.high().isValid());
    QCOMPARE(range.threadCount(), qint64(0));
    QVERIFY(!range.stack());
    list.setDimensions(Idx(2, 1, 1, 2, 1, 1));
    // The index is valid in this grid; it is refused because the list has no ranges.
    QVERIFY(!list.containsIdx(Idx(0, 0, 0, 0, 0, 0)));
}

void TestGpuThreadsResponse::containsIdx_data()
{
    QTest::addColumn<Idx>("dims");
    QTest::addColumn<Idx>("idx");
    QTest::addColumn<bool>("contained");
    const Idx dims(2, 1, 1, 2, 1, 1);
    // Ranges: linear 0..0 and 2..3.
    QTest::newRow("first range") << dims << Idx(0, 0, 0, 0, 0, 0) << true;
    // Linear index 1 lies between the two ranges. A test against the lowest and highest thread of
    // the whole list would wrongly accept it.
    QTest::newRow("gap") << dims << Idx(0, 0, 0, 1, 0, 0) << false;
    QTest::newRow("second range") << dims << Idx(1, 0, 0, 1, 0, 0) << true;
    QTest::newRow("negative index") << dims << Idx(1, 0, 0, -1, 0, 0) << false;
    // All-zero coordinates have linear index 0 in any grid, and the first range covers 0, so the
    // refusal here is due to the negative dimension.
    QTest::newRow("negative dimension") << Idx(2, 1, 1, 2, 1, -1) << Idx(0, 0, 0, 0, 0, 0) << false;
}

void TestGpuThreadsResponse::containsIdx()
{
    QFETCH(Idx, dims);
    QFETCH(Idx, idx);
    QFETCH(bool, contained);
    GpuThreadsResponse list;
    list.setDimensions(dims);
    list.addThreadRange(GpuThreadRange(Idx(0, 0, 0, 0, 0, 0), Idx(0, 0, 0, 0, 0, 0), 1));
    list.addThreadRange(GpuThreadRange(Idx(1, 0, 0, 0, 0, 0), Idx(1, 0, 0, 1, 0, 0), 2));
    QCOMPARE(list.containsIdx(idx), contained);
    // A range of one thread must get the same answer as the thread itself.
    QCOMPARE(list.containsRange(GpuThreadRange(idx, idx, 1)), contained);
}

void TestGpuThreadsResponse::findCurrentRange_data()
{
    QTest::addColumn<Idx>("current");
    QTest::addColumn<Idx>("low");
    QTest::addColumn<Idx>("high");
    QTest::addColumn<int>("found"); // range id, -1 for the default range
    const Idx null;
    // Linear index 2 is the low end of the range with id 2. The current range is set as well, but
    // its null ends count as no selection.
    QTest::newRow("current in the second") << Idx(1, 0, 0, 0, 0, 0) << null << null << 2;
    QTest::newRow("current in none") << Idx(0, 0, 0, 1, 0, 0) << null << null << -1;
    QTest::newRow("current range in the first")
        << null << Idx(0, 0, 0, 0, 0, 0) << Idx(0, 0, 0, 0, 0, 0) << 1;
    // Linear 0 to 3: each end lies in a listed range, but not in the same one, and thread 1 in
    // between is not covered. A match needs a single range that holds the whole selection.
    QTest::newRow("current range across both")
        << null << Idx(0, 0, 0, 0, 0, 0) << Idx(1, 0, 0, 1, 0, 0) << -1;
    QTest::newRow("neither") << null << null << null << -1;
}

void TestGpuThreadsResponse::findCurrentRange()
{
    QFETCH(Idx, current);
    QFETCH(Idx, low);
    QFETCH(Idx, high);
    QFETCH(int, found);
    GpuThreadsResponse list;
    list.setDimensions(Idx(2, 1, 1, 2, 1, 1));
    // The ids 1 and 2 let the test tell which range was found, since the result is a copy and
    // cannot be compared by address.
    GpuThreadRange first(1, Idx(0, 0, 0, 0, 0, 0), Idx(0, 0, 0, 0, 0, 0), 1);
    first.setStack(new StackResponse);
    list.addThreadRange(first);
    list.addThreadRange(GpuThreadRange(2, Idx(1, 0, 0, 0, 0, 0), Idx(1, 0, 0, 1, 0, 0), 2));
    list.setCurrent(current);
    list.setCurrentRange(GpuThreadRange(low, high, 0));
    const GpuThreadRange range = list.findCurrentRange();
    QCOMPARE(range.rangeId(), found);
    // Only the first range was given a stack, so only there does the pointer show that the copy
    // shares it.
    if (found == 1)
        QCOMPARE(range.stack(), first.stack()); // a copy that shares the stack
}

void TestGpuThreadsResponse::labelAndHandle()
{
    GpuThreadsResponse list(QStringLiteral("kernel 3"));
    QCOMPARE(list.label(), QStringLiteral("kernel 3"));
    // -1 stands for no kernel handle until one is set.
    QCOMPARE(list.kernelHandle(), -1);
    list.setKernelHandle(3);
    QCOMPARE(list.kernelHandle(), 3);
    // The label is not part of the XML, so it cannot come back from a written list.
    QVERIFY(!written(list).contains(QStringLiteral("kernel 3")));
}

// Runs without a display. The moc include after it supplies the meta-object code for the class
// defined above.
QTEST_GUILESS_MAIN(TestGpuThreadsResponse)
#include "tst_gputhreadsresponse.moc"
