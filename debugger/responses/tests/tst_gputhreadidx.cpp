/*
 * Checks the arithmetic, parsing and writing of GPU thread indexes, the ranges built from pairs of
 * them, and the helpers that map progress values and kernel handles. An index holds six
 * coordinates, block before thread, and a second index of the same type supplies the grid sizes
 * that turn it into one linear number. QtTest calls the private slots in turn and fills a test's
 * table from the slot of the same name ending in _data. Three fixed grids, of 256, 4 and 2^42
 * threads, serve as dimensions, so the expected values can be worked out by hand.
 */
#include "common/protocol/command.h"
#include "common/protocol/gputhreadidx.h"
#include "common/protocol/kivsaxhandler.h"
#include "debugger/responses/cudautil.h"
#include "debugger/responses/gputhreadrange.h"
#include "debugger/responses/gputhreadsresponse.h"
#include "debugger/responses/stackresponse.h"
#include "responsetest.h"

#include <QXmlStreamWriter>
#include <QtTest>

#include <limits>

namespace QTest {
// QCOMPARE calls this to print both values when a comparison fails. The text is a heap copy
// because QtTest releases it with delete[]; a pointer into the temporary QString would dangle.
template<> char *toString(const GpuThreadIdx &idx)
{
    return qstrdup(qPrintable(idx.toString()));
}
} // namespace QTest

namespace {

using Idx = GpuThreadIdx;

// 4 x 2 x 1 blocks of 8 x 4 x 1 threads: 8 blocks of 32 threads, 256 in all, with linear indexes 0
// to 255.
const Idx example(4, 2, 1, 8, 4, 1);
// Two blocks of two threads, with linear indexes 0 to 3.
const Idx small(2, 1, 1, 2, 1, 1);
// Past 2^31 threads: 65536 x 65536 blocks of 1024 threads (2^42).
const Idx huge(65536, 65536, 1, 1024, 1, 1);

} // namespace

// QtTest finds the tests through the meta-object, so they must stay private slots, and a table
// slot must keep its test's name plus _data or QFETCH finds no columns.
class TestGpuThreadIdx : public QObject
{
    Q_OBJECT

private slots:
    void nullIndex();
    void text_data();
    void text();
    void linearIndex_data();
    void linearIndex();
    void largeKernelsDoNotOverflow_data();
    void largeKernelsDoNotOverflow();
    void nextThread_data();
    void nextThread();
    void linearise_data();
    void linearise();
    void zeroDimensionsGiveNull();
    void progressToThread_data();
    void progressToThread();
    void fromCommand_data();
    void fromCommand();
    void writeToCommand();
    void streamAttributes_data();
    void streamAttributes();
    void handlerElementNames_data();
    void handlerElementNames();
    void minMaxDifference();
    void rangeContains_data();
    void rangeContains();
    void rangeContainsRange();
    void rangeText();
    void rangeCopiesShareStack();
    void rangeNestedElements();
    void kernelHandles_data();
    void kernelHandles();
    void validIdxForProgress_data();
    void validIdxForProgress();
};

// A default index has -1 in every coordinate except block z, which is 0. An index is valid when no
// coordinate is negative, so all zeros is a real index, the first thread, while a single -1 spoils
// it.
void TestGpuThreadIdx::nullIndex()
{
    const Idx null;
    QCOMPARE(null.toString(), QStringLiteral("<<<(-1,-1,0),(-1,-1,-1)>>>"));
    QVERIFY(!null.isValid());
    QVERIFY(Idx(0, 0, 0, 0, 0, 0).isValid());
    QVERIFY(!Idx(0, 0, 0, 0, 0, -1).isValid());
}

void TestGpuThreadIdx::text_data()
{
    QTest::addColumn<Idx>("idx");
    QTest::addColumn<QString>("text");
    QTest::newRow("example") << Idx(1, 1, 0, 3, 2, 0) << "<<<(1,1,0),(3,2,0)>>>";
    // 5000000000 does not fit in 32 bits, so a coordinate narrowed to int would show here.
    QTest::newRow("64-bit") << Idx(5000000000LL, 0, 0, 1, 0, 0) << "<<<(5000000000,0,0),(1,0,0)>>>";
}

void TestGpuThreadIdx::text()
{
    QFETCH(Idx, idx);
    QFETCH(QString, text);
    QCOMPARE(idx.toString(), text);
}

void TestGpuThreadIdx::linearIndex_data()
{
    QTest::addColumn<Idx>("idx");
    QTest::addColumn<Idx>("dims");
    QTest::addColumn<qint64>("index");
    // x runs fastest, then y, then z, and threads run before blocks. Block 1*4+1 = 5 and thread
    // 2*8+3 = 19, with 32 threads a block, give 5*32+19 = 179.
    QTest::newRow("example") << Idx(1, 1, 0, 3, 2, 0) << example << qint64(179);
    QTest::newRow("first") << Idx(0, 0, 0, 0, 0, 0) << example << qint64(0);
    QTest::newRow("last") << Idx(3, 1, 0, 7, 3, 0) << example << qint64(255);
    QTest::newRow("second block") << Idx(1, 0, 0, 0, 0, 0) << example << qint64(32);
    QTest::newRow("small") << Idx(1, 0, 0, 1, 0, 0) << small << qint64(3);
}

// Each row is checked in both directions, so toIndex and fromIndex must stay exact inverses for
// indexes inside the grid.
void TestGpuThreadIdx::linearIndex()
{
    QFETCH(Idx, idx);
    QFETCH(Idx, dims);
    QFETCH(qint64, index);
    QCOMPARE(idx.toIndex(dims), index);
    QCOMPARE(Idx::fromIndex(index, dims), idx);
}

void TestGpuThreadIdx::largeKernelsDoNotOverflow_data()
{
    QTest::addColumn<Idx>("idx");
    QTest::addColumn<qint64>("index");
    // Block 65535*65536+65535 is 2^32-1; times 1024 plus thread 1023 gives 2^42-1.
    QTest::newRow("last thread") << Idx(65535, 65535, 0, 1023, 0, 0) << (qint64(1) << 42) - 1;
    QTest::newRow("block 2^31") << Idx(0, 32768, 0, 0, 0, 0) << (qint64(1) << 41);
    // 32 rows of 65536 blocks are 2^21 blocks, or 2^31 threads, and thread 1 adds one.
    QTest::newRow("just past 2^31") << Idx(0, 32, 0, 1, 0, 0) << (qint64(1) << 31) + 1;
}

// More than 2^31 GPU threads: linear indexes, totals and progress stay exact.
void TestGpuThreadIdx::largeKernelsDoNotOverflow()
{
    QFETCH(Idx, idx);
    QFETCH(qint64, index);
    QCOMPARE(idx.toIndex(huge), index);
    QCOMPARE(Idx::fromIndex(index, huge), idx);
    QCOMPARE(huge.totalThreads(), qint64(1) << 42);
    QVERIFY(GpuThreadRange(Idx(0, 0, 0, 0, 0, 0), Idx(65535, 65535, 0, 1023, 0, 0), 0)
                .contains(idx, huge));
    // 500 thousandths of 2^42 threads is 2^41, which is block 2^31 and so row 32768 of 65536
    // blocks. The product has to be formed in 64 bits before the division.
    QCOMPARE(CudaUtil::progressToThread(500, huge), Idx(0, 32768, 0, 0, 0, 0));
    QCOMPARE(CudaUtil::progressToThread(1000, huge), Idx(0, 0, 1, 0, 0, 0));
    // The way back: thread 2^41 of 2^42 lies halfway along a scale from 0 to 100.
    QCOMPARE(Idx(0, 32768, 0, 0, 0, 0).linearise(huge, 0, 100), 50);
}

void TestGpuThreadIdx::nextThread_data()
{
    QTest::addColumn<Idx>("idx");
    QTest::addColumn<Idx>("dims");
    QTest::addColumn<Idx>("next");
    QTest::newRow("in block") << Idx(0, 0, 0, 0, 0, 0) << small << Idx(0, 0, 0, 1, 0, 0);
    QTest::newRow("next block") << Idx(0, 0, 0, 1, 0, 0) << small << Idx(1, 0, 0, 0, 0, 0);
    // Index 3 is the last in this grid. The next one, 4, wraps block x and y to 0 and carries into
    // block z, which is not wrapped, so stepping off the end gives an index outside the grid
    // instead of the first thread again.
    QTest::newRow("past the grid") << Idx(1, 0, 0, 1, 0, 0) << small << Idx(0, 0, 1, 0, 0, 0);
    // Block 3, thread 31 is 3*32+31 = 127; 128 is the first thread of block 4, which starts the
    // second row of blocks.
    QTest::newRow("row") << Idx(3, 0, 0, 7, 3, 0) << example << Idx(0, 1, 0, 0, 0, 0);
}

void TestGpuThreadIdx::nextThread()
{
    QFETCH(Idx, idx);
    QFETCH(Idx, dims);
    QFETCH(Idx, next);
    QCOMPARE(idx.nextThread(dims), next);
}

void TestGpuThreadIdx::linearise_data()
{
    QTest::addColumn<Idx>("idx");
    QTest::addColumn<int>("lo");
    QTest::addColumn<int>("hi");
    QTest::addColumn<int>("position");
    // 179*100/256 is 69.9, and the fraction is dropped.
    QTest::newRow("example") << Idx(1, 1, 0, 3, 2, 0) << 0 << 100 << 69;
    QTest::newRow("first") << Idx(0, 0, 0, 0, 0, 0) << 10 << 20 << 10;
    QTest::newRow("offset") << Idx(1, 1, 0, 3, 2, 0) << 100 << 200 << 169;
    // With hi below lo the position moves down: 100 - 69.92 = 30.08, giving 30. Cutting the offset
    // to -69 before adding it would give 31.
    QTest::newRow("reversed scale") << Idx(1, 1, 0, 3, 2, 0) << 100 << 0 << 30;
}

void TestGpuThreadIdx::linearise()
{
    QFETCH(Idx, idx);
    QFETCH(int, lo);
    QFETCH(int, hi);
    QFETCH(int, position);
    QCOMPARE(idx.linearise(example, lo, hi), position);
}

// Dimensions come from the back end: a zero size must not divide by zero.
void TestGpuThreadIdx::zeroDimensionsGiveNull()
{
    const Idx zero(0, 0, 0, 0, 0, 0);
    QCOMPARE(Idx::fromIndex(5, zero), Idx());
    // With no threads to scale by, the position falls back to the low end of the scale.
    QCOMPARE(Idx(0, 0, 0, 0, 0, 0).linearise(zero, 3, 9), 3);
    QCOMPARE(CudaUtil::progressToThread(500, zero), Idx());
    // Products of these sizes pass the qint64 range and some divisors are negative. The results of
    // the two calls below are not compared; the calls only have to return. A check for zero alone
    // would not do, since the smallest qint64 divided by -1 has no qint64 result and stops the
    // program on some processors.
    const Idx extreme(std::numeric_limits<qint64>::max(), -1, 1, -1,
                      std::numeric_limits<qint64>::min(), 1);
    Idx(1, 1, 1, 1, 1, 1).toIndex(extreme); // wraps, never traps
    Idx::fromIndex(std::numeric_limits<qint64>::min(), extreme);
}

void TestGpuThreadIdx::progressToThread_data()
{
    QTest::addColumn<int>("progress");
    QTest::addColumn<Idx>("idx");
    QTest::newRow("0") << 0 << Idx(0, 0, 0, 0, 0, 0);
    // 500*256/1000 = 128, the first thread of block 4, which is block (0,1,0).
    QTest::newRow("500") << 500 << Idx(0, 1, 0, 0, 0, 0);
    // 999*256/1000 = 255.7, cut to 255, the last thread.
    QTest::newRow("999") << 999 << Idx(3, 1, 0, 7, 3, 0);
    // 256 is one past the last thread and shows as block z 1, just as nextThread steps off the
    // grid.
    QTest::newRow("1000 is one past") << 1000 << Idx(0, 0, 1, 0, 0, 0);
}

void TestGpuThreadIdx::progressToThread()
{
    QFETCH(int, progress);
    QFETCH(Idx, idx);
    QCOMPARE(CudaUtil::progressToThread(progress, example), idx);
}

void TestGpuThreadIdx::fromCommand_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<Idx>("idx");
    QTest::newRow("all six") << QStringList {"bx", "by", "bz", "tx", "ty", "tz"}
                             << Idx(1, 2, 3, 4, 5, 6);
    // tx decides whether the command names a thread at all: without it the result is the null
    // index, whatever else is given. Any other missing coordinate in these rows reads as 0.
    QTest::newRow("no tx") << QStringList {"bx", "by", "bz", "ty", "tz"} << Idx();
    QTest::newRow("no bz") << QStringList {"bx", "by", "tx", "ty", "tz"} << Idx(1, 2, 0, 4, 5, 6);
    QTest::newRow("tx alone") << QStringList {"tx"} << Idx(0, 0, 0, 4, 0, 0);
}

void TestGpuThreadIdx::fromCommand()
{
    QFETCH(QStringList, names);
    QFETCH(Idx, idx);
    const QStringList all {"bx", "by", "bz", "tx", "ty", "tz"};
    Command command(QStringLiteral("set gpu thread"), QStringLiteral("debugger"));
    // The value comes from the position in the full list, not in the row's own list, so tx is 4
    // even when it is the only name given.
    for (const QString &name : names)
        command.addParameter(name, all.indexOf(name) + 1);
    QCOMPARE(Idx::fromCommand(command), idx);
}

void TestGpuThreadIdx::writeToCommand()
{
    Command command(QStringLiteral("set gpu thread"), QStringLiteral("debugger"));
    // The last coordinate needs more than 32 bits. Coordinates go into the command as decimal
    // strings and must read back to the same index.
    const Idx idx(1, 2, 3, 4, 5, 6000000000LL);
    idx.writeAttributes(command);
    QCOMPARE(command.getValue(QStringLiteral("tz")), QVariant(QStringLiteral("6000000000")));
    QCOMPARE(command.getValue(QStringLiteral("bx")), QVariant(QStringLiteral("1")));
    QCOMPARE(Idx::fromCommand(command), idx);
}

void TestGpuThreadIdx::streamAttributes_data()
{
    QTest::addColumn<QString>("element");
    QTest::addColumn<Idx>("idx");
    QTest::newRow("all") << "<low bx=\"1\" by=\"2\" bz=\"3\" tx=\"4\" ty=\"5\" tz=\"6\"/>"
                         << Idx(1, 2, 3, 4, 5, 6);
    // Unlike a default index, an element that was read has 0, not -1, for what is missing or is
    // not a number.
    QTest::newRow("missing and bad are 0") << "<low bx=\"x\" tz=\"6\"/>" << Idx(0, 0, 0, 0, 0, 6);
    QTest::newRow("64-bit")
        << "<low bx=\"4294967296\" by=\"0\" bz=\"0\" tx=\"0\" ty=\"0\" tz=\"0\"/>"
        << Idx(4294967296LL, 0, 0, 0, 0, 0);
}

void TestGpuThreadIdx::streamAttributes()
{
    QFETCH(QString, element);
    QFETCH(Idx, idx);
    QXmlStreamReader reader(element);
    // The reader starts before the first element, so it has no attributes to give until it has
    // moved to one.
    reader.readNextStartElement();
    QCOMPARE(Idx::fromAttributes(reader.attributes()), idx);
    QDomDocument doc;
    QVERIFY(doc.setContent(element));
    // The document route must agree with the streaming route on every row, including the missing
    // and malformed values.
    QCOMPARE(Idx::fromDom(doc.documentElement()), idx);

    // Written back in the order bx, by, bz, tx, ty, tz.
    QString text;
    QXmlStreamWriter writer(&text);
    writer.writeStartElement(QStringLiteral("low"));
    idx.writeAttributes(writer);
    writer.writeEndElement();
    QCOMPARE(text,
             QStringLiteral("<low bx=\"%1\" by=\"%2\" bz=\"%3\" tx=\"%4\" ty=\"%5\" tz=\"%6\"/>")
                 .arg(idx.BlockX())
                 .arg(idx.BlockY())
                 .arg(idx.BlockZ())
                 .arg(idx.ThreadX())
                 .arg(idx.ThreadY())
                 .arg(idx.ThreadZ()));
}

void TestGpuThreadIdx::handlerElementNames_data()
{
    QTest::addColumn<QString>("element");
    QTest::addColumn<bool>("read");
    QTest::newRow("current") << "current" << true;
    QTest::newRow("dimensions") << "dimensions" << true;
    QTest::newRow("high") << "high" << true;
    QTest::newRow("low") << "low" << true;
    // An element name the index does not accept: it must stay null and log one warning, although
    // the attributes themselves are usable.
    QTest::newRow("idx") << "idx" << false;
}

void TestGpuThreadIdx::handlerElementNames()
{
    QFETCH(QString, element);
    QFETCH(bool, read);
    QXmlStreamAttributes attributes;
    attributes.append(QStringLiteral("bx"), QStringLiteral("7"));
    Idx idx;
    // Created before readAttributes so that the warning is caught.
    responsetest::LogCapture log;
    idx.readAttributes(element, attributes);
    QCOMPARE(idx, read ? Idx(7, 0, 0, 0, 0, 0) : Idx());
    QCOMPARE(
        log.messages(),
        read ? QStringList()
             : QStringList {
                 QStringLiteral("GpuThreadIdx: Can't read attributes for \"%1\"").arg(element)});
}

// All three operations work on each coordinate by itself, not on linear order, so the maximum may
// mix both operands: block x comes from b, block y from a. Negative values get no special
// treatment: 2 - (-7) = 9.
void TestGpuThreadIdx::minMaxDifference()
{
    const Idx a(1, 5, 0, 3, -1, 2);
    const Idx b(2, 4, 1, 3, 0, -7);
    QCOMPARE(Idx::maximum(a, b), Idx(2, 5, 1, 3, 0, 2));
    QCOMPARE(Idx::minimum(a, b), Idx(1, 4, 0, 3, -1, -7));
    QCOMPARE(a - b, Idx(-1, 1, -1, 0, -1, 9));
    // Adds one to each coordinate, turning the highest index into the sizes of a grid that just
    // holds it.
    QCOMPARE(Idx(1, 1, 0, 3, 2, 0).toDim(), Idx(2, 2, 1, 4, 3, 1));
}

void TestGpuThreadIdx::rangeContains_data()
{
    QTest::addColumn<Idx>("idx");
    QTest::addColumn<bool>("contained");
    // Range from linear index 1 to 3 in small dimensions.
    QTest::newRow("low end") << Idx(0, 0, 0, 1, 0, 0) << true;
    QTest::newRow("high end") << Idx(1, 0, 0, 1, 0, 0) << true;
    QTest::newRow("middle") << Idx(1, 0, 0, 0, 0, 0) << true;
    QTest::newRow("before") << Idx(0, 0, 0, 0, 0, 0) << false;
    // The linear index would be 2-1 = 1, inside the range, so it is the negative coordinate that
    // rules this out.
    QTest::newRow("negative") << Idx(1, 0, 0, -1, 0, 0) << false;
    QTest::newRow("coordinate at its dimension") << Idx(0, 0, 0, 2, 0, 0) << true;
    // The linear index would be 3, also inside the range; the coordinate itself is refused.
    QTest::newRow("coordinate past its dimension") << Idx(0, 0, 0, 3, 0, 0) << false;
}

void TestGpuThreadIdx::rangeContains()
{
    QFETCH(Idx, idx);
    QFETCH(bool, contained);
    const GpuThreadRange range(Idx(0, 0, 0, 1, 0, 0), Idx(1, 0, 0, 1, 0, 0), 3);
    QCOMPARE(range.contains(idx, small), contained);
}

void TestGpuThreadIdx::rangeContainsRange()
{
    const GpuThreadRange range(Idx(0, 0, 0, 0, 0, 0), Idx(1, 0, 0, 1, 0, 0), 4);
    QVERIFY(range.contains(range, small));
    QVERIFY(range.contains(GpuThreadRange(Idx(0, 0, 0, 1, 0, 0), Idx(1, 0, 0, 0, 0, 0), 2), small));
    // The high end works out at block 2, linear index 4, past the range's last thread 3. The low
    // end alone lies inside, which is not enough.
    QVERIFY(
        !range.contains(GpuThreadRange(Idx(0, 0, 0, 1, 0, 0), Idx(0, 0, 1, 0, 0, 0), 2), small));
    QVERIFY(!range.contains(GpuThreadRange(), small));
}

void TestGpuThreadIdx::rangeText()
{
    const GpuThreadRange range(7, Idx(0, 0, 0, 0, 0, 0), Idx(1, 0, 0, 1, 0, 0), 4);
    QCOMPARE(range.toString(), QStringLiteral("<<<(0,0,0),(0,0,0)>>> ... <<<(1,0,0),(1,0,0)>>>"));
    QCOMPARE(range.rangeId(), 7);
    QCOMPARE(range.threadCount(), qint64(4));
    // A range without an id reports -1, which the tests for finding the current range use to
    // recognise the default range.
    QCOMPARE(GpuThreadRange().rangeId(), -1);
    QCOMPARE(GpuThreadRange().threadCount(), qint64(0));
    QVERIFY(!GpuThreadRange().stack());
}

void TestGpuThreadIdx::rangeCopiesShareStack()
{
    // The range holds a counted reference to the stack, so the test must not delete it.
    auto *stack = new StackResponse;
    GpuThreadRange a;
    a.setStack(stack);
    {
        const GpuThreadRange b = a;
        QCOMPARE(b.stack(), stack);
        // One reference for each of the two ranges. The inner scope then ends the copy, and the
        // count must fall back to 1, not to 0, as the first range still points at the stack.
        QCOMPARE(int(stack->ref.loadRelaxed()), 2);
    }
    QCOMPARE(int(stack->ref.loadRelaxed()), 1);
}

void TestGpuThreadIdx::rangeNestedElements()
{
    GpuThreadRange range;
    QVERIFY(!range.getNestedStruct(QStringLiteral("kernel")));
    QVERIFY(dynamic_cast<GpuThreadIdx *>(range.getNestedStruct(QStringLiteral("low"))));
    QVERIFY(dynamic_cast<GpuThreadIdx *>(range.getNestedStruct(QStringLiteral("high"))));
    // A second "stack" replaces the first, which goes.
    QVERIFY(dynamic_cast<StackResponse *>(range.getNestedStruct(QStringLiteral("stack"))));
    SaxHandler *second = range.getNestedStruct(QStringLiteral("stack"));
    // Only the second pointer is kept for comparison, as the first stack is gone by now.
    QCOMPARE(static_cast<SaxHandler *>(range.stack()), second);

    QXmlStreamAttributes attributes;
    attributes.append(QStringLiteral("threadcount"), QStringLiteral("5000000000"));
    // Attributes count only under the element name "range"; under another name the thread count
    // keeps its default of 0.
    range.readAttributes(QStringLiteral("other"), attributes);
    QCOMPARE(range.threadCount(), qint64(0));
    range.readAttributes(QStringLiteral("range"), attributes);
    QCOMPARE(range.threadCount(), qint64(5000000000LL));
}

void TestGpuThreadIdx::kernelHandles_data()
{
    QTest::addColumn<bool>("toGid");
    QTest::addColumn<int>("in");
    QTest::addColumn<int>("out");
    QTest::addColumn<QString>("warning");
    // A kernel handle becomes a thread gid by adding 10000, and the reverse takes it off again. A
    // value out of range comes back unchanged with a warning.
    QTest::newRow("handle 0") << true << 0 << 10000 << QString();
    QTest::newRow("handle 10000") << true << 10000 << 20000 << QString();
    // 10000 is still accepted as a handle and 10001 is not, so the two rows fix the upper limit.
    QTest::newRow("handle 10001") << true << 10001 << 10001 << "Invalid kernel id: 10001";
    QTest::newRow("gid 10000") << false << 10000 << 0 << QString();
    QTest::newRow("gid 9999") << false << 9999 << 9999 << "Invalid thread gid: 9999";
    // Taking 10000 from the smallest int would overflow, so the range check has to come before the
    // subtraction.
    QTest::newRow("smallest gid")
        << false << std::numeric_limits<int>::min() << std::numeric_limits<int>::min()
        << QStringLiteral("Invalid thread gid: %1").arg(std::numeric_limits<int>::min());
}

void TestGpuThreadIdx::kernelHandles()
{
    QFETCH(bool, toGid);
    QFETCH(int, in);
    QFETCH(int, out);
    QFETCH(QString, warning);
    responsetest::LogCapture log;
    const int result = toGid
        ? CudaUtil::kernelHandleToThreadGid(TypesafeIndex<KernelHandleTag>(in)).value()
        : CudaUtil::threadGidToKernelHandle(TypesafeIndex<ThreadDebuggerIdTag>(in)).value();
    QCOMPARE(result, out);
    QCOMPARE(log.messages(), warning.isEmpty() ? QStringList() : QStringList {warning});
}

void TestGpuThreadIdx::validIdxForProgress_data()
{
    // Ranges as pairs of linear indexes (low, high) in the example dimensions
    // (256 threads); the progress window runs from p*256/1000 to
    // (p+1)*256/1000.
    QTest::addColumn<QVector<qint64>>("ranges");
    QTest::addColumn<int>("progress");
    QTest::addColumn<Idx>("idx");
    const QVector<qint64> two {10, 20, 200, 210};
    // 50*256/1000 = 12.8 and 51*256/1000 = 13.06 give the window 12 to 13. Its low end lies in 10
    // to 20 and is taken first.
    QTest::newRow("low end in a range") << two << 50 << Idx::fromIndex(12, example);
    // The window is 9 to 10: 9 is outside both ranges, so the high end is used.
    QTest::newRow("high end in a range") << two << 39 << Idx::fromIndex(10, example);
    QTest::newRow("second range") << two << 800 << Idx::fromIndex(204, example);
    // Both ends of the window are 128, far from either range, so the result is null.
    QTest::newRow("nothing near") << two << 500 << Idx();
    QTest::newRow("no ranges") << QVector<qint64>() << 50 << Idx();
    // Neither end of the window lies in a range written high end first, but
    // its ends lie in the window.
    QTest::newRow("range low in the window")
        << QVector<qint64> {13, 11} << 50 << Idx::fromIndex(13, example);
    QTest::newRow("range high in the window")
        << QVector<qint64> {14, 12} << 50 << Idx::fromIndex(12, example);
}

void TestGpuThreadIdx::validIdxForProgress()
{
    QFETCH(QVector<qint64>, ranges);
    QFETCH(int, progress);
    QFETCH(Idx, idx);
    GpuThreadsResponse threads;
    // Takes the numbers two at a time; an empty list adds no range. The thread count is left at 0
    // because the lookup goes by the ends of the ranges.
    for (int i = 0; i + 1 < ranges.size(); i += 2) {
        threads.addThreadRange(GpuThreadRange(Idx::fromIndex(ranges.at(i), example),
                                              Idx::fromIndex(ranges.at(i + 1), example), 0));
    }
    QCOMPARE(CudaUtil::validIdxForProgress(progress, example, threads), idx);
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestGpuThreadIdx)
#include "tst_gputhreadidx.moc"
