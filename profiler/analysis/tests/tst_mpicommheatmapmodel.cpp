/*
 * Feeds small hand-written matrices to MpiCommHeatmapModel and checks the cells it makes of them.
 * MpiFixture::matrix takes the metric name, the bucket count and, per source rank, pairs of a
 * bucket and a text of destination ranks. The model puts destinations in rows and sources in
 * columns, and a cell holds the bucket number plus one, which leaves zero to mean that nothing was
 * sent. One test drives the underlying GridHeatmapModel directly, without a matrix.
 */
#include "profiler/analysis/mpicommheatmapmodel.h"
#include "profiler/analysis/tests/mpifixture.h"

#include <QAbstractItemModelTester>
#include <QtTest>

// The heat-map grid of a communication matrix: cells, roles, value texts
// and bad matrices.
class TestMpiCommHeatmapModel : public QObject
{
    Q_OBJECT

private slots:
    void oneBucketReadsOne();
    void emptyCellKeepsRanks();
    void rowIsDestinationColumnIsSource();
    void valueTexts_data();
    void valueTexts();
    void severalBucketsSaturate();
    void ranksOutsideAreSkipped();
    void noBucketsNoRanks();
    void gridWritesOutOfOrder();
    void manyRanksUseWideIndexes();
};

void TestMpiCommHeatmapModel::oneBucketReadsOne()
{
    // The range 0-3 includes both ends, so four sources times four destinations fill all 16 cells,
    // each with bucket 0 + 1 = 1.
    const MpiCommMatrixData data = MpiFixture::matrix(
        MPI_COMM_MATRIX_NUM_CALLS, 1, 10, {{0, {{0, "0-3"}}}, {1, {{0, "0-3"}}}, {2, {{0, "0-3"}}}, {3, {{0, "0-3"}}}});
    MpiCommHeatmapModel model(4, data);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model.rowCount(), 4);
    QCOMPARE(model.columnCount(), 4);
    QCOMPARE(int(model.maxValue()), 1);
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column)
            QCOMPARE(model.index(row, column).data().toInt(), 1);
    }
    QCOMPARE(model.numRanks(), 4);
    QCOMPARE(model.commMatrixData(), data);
}

void TestMpiCommHeatmapModel::emptyCellKeepsRanks()
{
    const MpiCommMatrixData data = MpiFixture::matrix(MPI_COMM_MATRIX_NUM_CALLS, 20, 100, {{1, {{4, "2"}}}});
    MpiCommHeatmapModel model(3, data);
    // Row 0, column 2 is source 2 sending to destination 0, which the matrix does not list. There
    // is no value or tooltip, yet UserRole still gives the source and UserRole + 1 the
    // destination.
    const QModelIndex empty = model.index(0, 2);
    QVERIFY(!empty.data(Qt::DisplayRole).isValid());
    QCOMPARE(empty.data(Qt::UserRole).toInt(), 2);
    QCOMPARE(empty.data(Qt::UserRole + 1).toInt(), 0);
    QVERIFY(!empty.data(Qt::ToolTipRole).isValid());
    QCOMPARE(model.headerData(2, Qt::Horizontal).toInt(), 2);
}

void TestMpiCommHeatmapModel::rowIsDestinationColumnIsSource()
{
    // Source 1 sends to destination 2 in bucket 4.
    const MpiCommMatrixData data = MpiFixture::matrix(MPI_COMM_MATRIX_NUM_CALLS, 20, 100, {{1, {{4, "2"}}}});
    MpiCommHeatmapModel model(3, data);
    // Bucket 4 reads as 4 + 1 = 5. The mirrored cell checked last must be empty, which a swap of
    // row and column would break.
    QCOMPARE(model.index(2, 1).data().toInt(), 5);
    QCOMPARE(model.index(2, 1).data(Qt::UserRole).toInt(), 1);
    QCOMPARE(model.index(2, 1).data(Qt::UserRole + 1).toInt(), 2);
    QVERIFY(!model.index(1, 2).data().isValid());
}

// QtTest runs this before valueTexts and feeds it one row at a time. Units step by 1000, not 1024,
// and scaled values have two decimals. Times are in nanoseconds and turn to seconds before a full
// second is reached: 250,000,000 gives 0.25s.
void TestMpiCommHeatmapModel::valueTexts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<quint64>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("999 bytes") << MPI_COMM_MATRIX_BYTES_TRANSFERRED << quint64(999) << "999B";
    QTest::newRow("12 bytes") << MPI_COMM_MATRIX_BYTES_TRANSFERRED << quint64(12) << "12B";
    QTest::newRow("1500 bytes") << MPI_COMM_MATRIX_BYTES_TRANSFERRED << quint64(1500) << "1.50kB";
    QTest::newRow("megabyte") << MPI_COMM_MATRIX_BYTES_TRANSFERRED << quint64(1000000) << "1.00MB";
    QTest::newRow("one ms") << MPI_COMM_MATRIX_TIME << quint64(1000000) << "1.00ms";
    QTest::newRow("2.5 ms") << MPI_COMM_MATRIX_TIME << quint64(2500000) << "2.50ms";
    QTest::newRow("quarter s") << MPI_COMM_MATRIX_TIME << quint64(250000000) << "0.25s";
    // The unit is chosen before rounding: 999,999 ns still counts as microseconds, and 999.999
    // then rounds to 1000.00.
    QTest::newRow("below ms") << MPI_COMM_MATRIX_TIME << quint64(999999) << QString::fromUtf8("1000.00\u00b5s");
    QTest::newRow("few calls") << MPI_COMM_MATRIX_NUM_CALLS << quint64(5) << "5";
    QTest::newRow("many calls") << MPI_COMM_MATRIX_NUM_CALLS << quint64(1500) << "1.50k";
}

void TestMpiCommHeatmapModel::valueTexts()
{
    QFETCH(QString, name);
    QFETCH(quint64, value);
    QFETCH(QString, text);
    // An empty matrix will do, because the text depends on the metric name and the value.
    MpiCommHeatmapModel model(1, MpiFixture::matrix(name, 20, 100, {}));
    QCOMPARE(model.convertToSIUnits(value), text);
}

void TestMpiCommHeatmapModel::severalBucketsSaturate()
{
    // Two buckets of 200 for one pair: 200 + 150 passes a byte.
    const MpiCommMatrixData data
        = MpiFixture::matrix(MPI_COMM_MATRIX_NUM_CALLS, 200, 1000, {{0, {{199, "1"}, {149, "1"}}}});
    // A wrapped sum of 350 - 256 = 94 would lie below the clamp of 200 and pass for a genuine
    // value, so the addition itself has to saturate.
    MpiCommHeatmapModel model(2, data);
    // Reads clamp to the bucket count; the stored sum did not wrap to 94.
    QCOMPARE(model.index(1, 0).data().toInt(), 200);
}

void TestMpiCommHeatmapModel::ranksOutsideAreSkipped()
{
    // With two ranks, sources -1 and 7 are dropped and the destinations 1-9 shrink to 1. What is
    // left is source 0 to destination 1 in bucket 1, read as 2.
    const MpiCommMatrixData data = MpiFixture::matrix(
        MPI_COMM_MATRIX_NUM_CALLS, 20, 100, {{-1, {{0, "0"}}}, {0, {{1, "1-9"}}}, {7, {{0, "0"}}}});
    MpiCommHeatmapModel model(2, data);
    QCOMPARE(model.index(1, 0).data().toInt(), 2);
    int cells = 0;
    model.forEachCell([&](quint32, quint32, unsigned char) { ++cells; });
    QCOMPARE(cells, 1);
}

void TestMpiCommHeatmapModel::noBucketsNoRanks()
{
    MpiCommHeatmapModel none(0, MpiFixture::matrix(MPI_COMM_MATRIX_NUM_CALLS, 20, 100, {{0, {{0, "0"}}}}));
    QAbstractItemModelTester tester(&none, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(none.rowCount(), 0);
    // Bucket 0 does not exist when the bucket count is 0, so the entry leaves no cell and the
    // maximum stays 0.
    MpiCommHeatmapModel noBuckets(2, MpiFixture::matrix(MPI_COMM_MATRIX_NUM_CALLS, 0, 100, {{0, {{0, "1"}}}}));
    QCOMPARE(int(noBuckets.maxValue()), 0);
    QVERIFY(!noBuckets.index(1, 0).data().isValid());
    QCOMPARE(noBuckets.bucketRangeText(0).isNull(), false);
}

void TestMpiCommHeatmapModel::gridWritesOutOfOrder()
{
    GridHeatmapModel<unsigned char> grid(3, 10, 9);
    grid.findOrInsert(0, 5) = 5;
    grid.findOrInsert(0, 2) = 2;
    grid.findOrInsert(0, 3) = 3;
    grid.findOrInsert(0, 4) = 4;
    grid.findOrInsert(0, 9) = 9;
    // The single-argument form takes the linear index row * columns + column, here 2 * 10 + 1 =
    // 21, as valueAt does.
    grid.findOrInsert(quint64(2) * 10 + 1) = 7;
    QCOMPARE(int(grid.value(0, 2)), 2);
    QCOMPARE(int(grid.value(0, 3)), 3);
    QCOMPARE(int(grid.value(0, 4)), 4);
    QCOMPARE(int(grid.value(0, 5)), 5);
    QCOMPARE(int(grid.value(0, 6)), 0);
    QCOMPARE(int(grid.value(0, 9)), 9);
    QCOMPARE(int(grid.valueAt(21)), 7);
    // The walk goes by row and then column, whatever the order of the writes. Column 6 was read
    // above but never written, and it does not turn up.
    QList<int> seen;
    grid.forEachCell([&](quint32 row, quint32 column, unsigned char) { seen.append(int(row * 10 + column)); });
    QCOMPARE(seen, (QList<int> {2, 3, 4, 5, 9, 21}));
}

void TestMpiCommHeatmapModel::manyRanksUseWideIndexes()
{
    // Destination 50,000 of source 49,999: d * N + s passes an int.
    const MpiCommMatrixData data
        = MpiFixture::matrix(MPI_COMM_MATRIX_NUM_CALLS, 20, 100, {{49999, {{3, "50000"}}}});
    // The index is 50000 * 50001 + 49999 = 2,500,099,999, beyond the 2,147,483,647 of a 32-bit
    // int.
    MpiCommHeatmapModel model(50001, data);
    QCOMPARE(model.index(50000, 49999).data().toInt(), 4);
    QVERIFY(!model.index(49999, 50000).data().isValid());
}

QTEST_GUILESS_MAIN(TestMpiCommHeatmapModel)
#include "tst_mpicommheatmapmodel.moc"
