/*
 * Checks how a run of consecutive row-major positions, given by its first and last position, is
 * split into boxes of start and count. The helpers turn the boxes back into flat offsets, so the
 * union can be compared with a plain range of numbers whatever boxes were chosen. Length and boxes
 * come from two separate functions, and the tests hold them to the same answer, including zero for
 * input that selects nothing.
 */
#include "debugger/arrays/mdahyperslab.h"

#include <QSet>
#include <QtTest>

// The selection of one HDF5 run: the union of its boxes is exactly the
// row-major positions from its start through its end.
class TestMDAHyperslab : public QObject
{
    Q_OBJECT
private slots:
    void boxesOfARunAcrossThreeRows();
    void unionIsExactlyTheRun_data();
    void unionIsExactlyTheRun();
    void positionsOutsideOrReversedSelectNothing_data();
    void positionsOutsideOrReversedSelectNothing();
};

namespace {

using Index = QVector<quint64>;

// Folds the subscripts from the slowest dimension to the fastest. With extents {3, 10}, position
// {2, 1} gives 0 * 3 + 2 = 2 and then 2 * 10 + 1 = 21. Position and extents must have the same
// rank.
quint64 offsetOf(const Index &position, const Index &extents)
{
    quint64 offset = 0;
    for (int i = 0; i < position.size(); ++i)
        offset = offset * extents[i] + position[i];
    return offset;
}

// Every position each box holds, as row-major offsets; a position held
// twice fails the test.
QSet<quint64> selected(const QVector<MDAHyperslabBox> &boxes, const Index &extents)
{
    QSet<quint64> offsets;
    for (const MDAHyperslabBox &box : boxes) {
        Index position = box.start;
        const int rank = extents.size();
        // A count of zero in some dimension makes the total zero. The loop below is then skipped,
        // so its remainders never divide by zero.
        quint64 total = 1;
        for (quint64 count : box.count)
            total *= count;
        for (quint64 n = 0; n < total; ++n) {
            // Splits n into one digit per dimension, the last one varying fastest. For the box {1,
            // 0} with counts {1, 10}, n = 7 gives column 0 + 7 % 10 = 7 and row 1 + 0 % 1 = 1,
            // which is offset 17.
            quint64 rest = n;
            for (int i = rank - 1; i >= 0; --i) {
                position[i] = box.start[i] + rest % box.count[i];
                rest /= box.count[i];
            }
            const quint64 offset = offsetOf(position, extents);
            // Each run compared with this result has at least one element, so the empty set
            // returned for an overlap cannot match it.
            if (offsets.contains(offset))
                return {};
            offsets.insert(offset);
        }
    }
    return offsets;
}

} // namespace

void TestMDAHyperslab::boxesOfARunAcrossThreeRows()
{
    // In a table of three rows by ten, the run goes from offset 8 to offset 21, both included,
    // which makes 14 positions: 10 + 1 + 1 + 1 + 1 over the five boxes.
    const Index extents{3, 10};
    const QVector<MDAHyperslabBox> boxes = mdaRowMajorRunBoxes({0, 8}, {2, 1}, extents);
    const QVector<MDAHyperslabBox> expected{
        {{1, 0}, {1, 10}}, // middle: the whole row between
        {{0, 9}, {1, 1}},  // head: the rest of S's row
        {{2, 0}, {1, 1}},  // tail: T's row before T
        {{0, 8}, {1, 1}},  // S
        {{2, 1}, {1, 1}},  // T
    };
    // Compares the order of the boxes as well as their content, so a change in the order fails
    // here although the union stays the same.
    QCOMPARE(boxes, expected);
    QCOMPARE(selected(boxes, extents).size(), 14);
    QCOMPARE(mdaRowMajorRunLength({0, 8}, {2, 1}, extents), 14ull);
}

void TestMDAHyperslab::unionIsExactlyTheRun_data()
{
    QTest::addColumn<Index>("s");
    QTest::addColumn<Index>("t");
    QTest::addColumn<Index>("extents");
    // Start and end coincide, so the element must be selected once and not once for each end.
    QTest::newRow("one element") << Index{1, 2} << Index{1, 2} << Index{3, 4};
    QTest::newRow("within a row") << Index{1, 0} << Index{1, 3} << Index{3, 4};
    QTest::newRow("whole table") << Index{0, 0} << Index{2, 3} << Index{3, 4};
    // Offsets 3 and 4: the run crosses a row boundary with no whole row between, no rest of the
    // first row and nothing before the end in the second.
    QTest::newRow("neighbouring rows") << Index{0, 3} << Index{1, 0} << Index{3, 4};
    QTest::newRow("one dimension") << Index{2} << Index{7} << Index{9};
    QTest::newRow("three dimensions") << Index{0, 1, 2} << Index{3, 0, 1} << Index{4, 3, 5};
    QTest::newRow("three dimensions, same plane") << Index{1, 0, 4} << Index{1, 2, 0}
                                                  << Index{4, 3, 5};
    // Offsets 11 to 25, so 15 positions, with a change in the slowest dimension.
    QTest::newRow("four dimensions") << Index{0, 2, 1, 1} << Index{2, 0, 0, 1}
                                     << Index{3, 3, 2, 2};
}

void TestMDAHyperslab::unionIsExactlyTheRun()
{
    QFETCH(Index, s);
    QFETCH(Index, t);
    QFETCH(Index, extents);
    const QSet<quint64> offsets = selected(mdaRowMajorRunBoxes(s, t, extents), extents);
    QSet<quint64> expected;
    // The end position belongs to the run, hence the inclusive comparison.
    for (quint64 offset = offsetOf(s, extents); offset <= offsetOf(t, extents); ++offset)
        expected.insert(offset);
    QCOMPARE(offsets, expected);
    QCOMPARE(mdaRowMajorRunLength(s, t, extents), quint64(expected.size()));
}

void TestMDAHyperslab::positionsOutsideOrReversedSelectNothing_data()
{
    QTest::addColumn<Index>("s");
    QTest::addColumn<Index>("t");
    QTest::addColumn<Index>("extents");
    // Start is offset 8 and end is offset 7, one position too early.
    QTest::newRow("reversed") << Index{2, 0} << Index{1, 3} << Index{3, 4};
    // Column 4 does not exist in a row of four. Its flat offset would be 4, which is a valid
    // element of the next row, so each subscript has to be checked against its own extent.
    QTest::newRow("end outside") << Index{0, 0} << Index{0, 4} << Index{3, 4};
    QTest::newRow("start outside") << Index{3, 0} << Index{3, 1} << Index{3, 4};
    QTest::newRow("wrong rank") << Index{0} << Index{1, 1} << Index{3, 4};
    // Without dimensions there is no position to select, so the result is empty rather than one
    // scalar element.
    QTest::newRow("no dimension") << Index{} << Index{} << Index{};
}

void TestMDAHyperslab::positionsOutsideOrReversedSelectNothing()
{
    QFETCH(Index, s);
    QFETCH(Index, t);
    QFETCH(Index, extents);
    QVERIFY(mdaRowMajorRunBoxes(s, t, extents).isEmpty());
    QCOMPARE(mdaRowMajorRunLength(s, t, extents), 0ull);
}

QTEST_APPLESS_MAIN(TestMDAHyperslab)
#include "tst_mdahyperslab.moc"
