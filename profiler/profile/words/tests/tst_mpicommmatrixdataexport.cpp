/*
 * Pins each text of the matrix export, since programs that read the export depend on the exact
 * characters. One data row pairs a constant with its expected text, and a single test function
 * compares them.
 */
#include "profiler/profile/words/mpicommmatrixdataexport.h"

#include <QtTest>

class TestMpiCommMatrixDataExport : public QObject
{
    Q_OBJECT

private slots:
    void texts_data();
    void texts();
};

void TestMpiCommMatrixDataExport::texts_data()
{
    QTest::addColumn<QString>("constant");
    QTest::addColumn<QString>("text");
    using namespace MpiCommMatrixDataExport;
    // The expected texts are written out again as literals, so an edited constant fails under its
    // own row name. A constant added to the header needs a row here to be covered.
    QTest::newRow("SourceHeader") << SourceHeader << "Rank (src)";
    QTest::newRow("DestHeader") << DestHeader << "Rank (dest)";
    QTest::newRow("BucketSuffix") << BucketSuffix << "(bucket)";
    QTest::newRow("RangeSuffix") << RangeSuffix << "(range)";
    QTest::newRow("HeaderBorder") << HeaderBorder << "-";
    QTest::newRow("EmptySpace") << EmptySpace << " ";
    QTest::newRow("BoundsSeparator") << BoundsSeparator << " - ";
    QTest::newRow("NewLine") << NewLine << "\n";
    QTest::newRow("CommaSeparator") << CommaSeparator << ",";
    QTest::newRow("BucketHeader") << BucketHeader << "Bucket";
    QTest::newRow("LowerBoundSuffix") << LowerBoundSuffix << "(lower bound)";
    QTest::newRow("UpperBoundSuffix") << UpperBoundSuffix << "(upper bound)";
    QTest::newRow("NoDataWarning") << NoDataWarning << "No data to export.";
}

void TestMpiCommMatrixDataExport::texts()
{
    QFETCH(QString, constant);
    QFETCH(QString, text);
    // QString comparison is exact, so case and surrounding spaces count.
    QCOMPARE(constant, text);
}

QTEST_GUILESS_MAIN(TestMpiCommMatrixDataExport)
#include "tst_mpicommmatrixdataexport.moc"
