/*
 * Checks what the MPI call views show: a table with one row for each call name, the proxy that
 * sorts it, and a histogram model for the message sizes or times of one call. The tests build
 * metrics for a few ranks with MpiFixture, hand them to a model and compare texts, headers, row
 * counts and sort order. The table takes its metrics in the constructor, while the histogram
 * starts empty and is filled through setDataSource. Values are combined across the ranks into
 * minimum, mean and maximum, so equal ranks make the expected numbers easy to follow.
 */
#include "profiler/analysis/lummpicallmetricsmodel.h"
#include "profiler/analysis/tests/mpifixture.h"

#include <QAbstractItemModelTester>
#include <QtTest>

#include <cmath>
#include <limits>

using MpiFixture::Call;

// The call table, its sorting and the histogram bins of one call.
class TestMpiCallMetricsModel : public QObject
{
    Q_OBJECT

private slots:
    void tableRowsAndHeaders();
    void valueTexts_data();
    void valueTexts();
    void nameSortsByCodeUnit();
    void countsSortByValue();
    void equalTimesInNameOrder();
    void displayedBins_data();
    void displayedBins();
    void binHeaders();
    void binToolTips();
    void limitOutsideHistogramHasNoLabel();
    void modeSwitchRecomputes();
    void emptyMetricHasNoRows();
    void notANumberShowsNothing();
};

namespace {

// Fills only the size histogram; the other fields of the call keep their defaults.
Call withSizes(const QVector<quint64> &bins)
{
    Call call;
    call.sizeBins = bins;
    return call;
}

// Puts a count of 4 into one bin and 0 into the others. A bin of -1 leaves them all at 0; any
// other bin must be below the number of bins, as it is used as an index unchecked.
QVector<quint64> onlyBin(int bin, int bins)
{
    QVector<quint64> counts(bins, 0);
    if (bin >= 0)
        counts[bin] = 4;
    return counts;
}

// Looks a call up by its shown name, so the tests need not rely on the row order of the unsorted
// model. Gives -1 when no row has the name.
int rowOf(const QAbstractItemModel &model, const QString &name)
{
    for (int row = 0; row < model.rowCount(); ++row) {
        if (model.index(row, 0).data().toString() == name)
            return row;
    }
    return -1;
}

} // namespace

void TestMpiCallMetricsModel::tableRowsAndHeaders()
{
    // In a Call the first value is the number of calls, the second the bytes sent and the fourth
    // the time in seconds. The last two are the histogram bins.
    const MpiCallMetrics metrics = MpiFixture::sameOnRanks(
        2, {{QStringLiteral("MPI_Send"), Call {3, 24, 0, 0.5, {}, {}}},
            {QStringLiteral("collective"), Call {1, 0, 0, 0.1, {}, {}}}});
    LUMMpiCallMetricsModel model(metrics);
    // The tester checks the general rules of Qt item models, now and on each later change signal,
    // and reports a violation as a test failure.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.columnCount(), 5);
    const QStringList headers {"Call name", "#Calls", "Time in calls", "Bytes sent", "Bytes received"};
    for (int column = 0; column < 5; ++column)
        QCOMPARE(model.headerData(column, Qt::Horizontal).toString(), headers.at(column));
    QVERIFY(!model.headerData(0, Qt::Vertical).isValid());
    QVERIFY(!model.headerData(5, Qt::Horizontal).isValid());
    const int collective = rowOf(model, QStringLiteral("collective"));
    // With -1 the index would be invalid and its data empty, so the font checks below would fail
    // without a clear reason.
    QVERIFY(collective >= 0);
    const QFont font = model.index(collective, 0).data(Qt::FontRole).value<QFont>();
    QVERIFY(font.italic());
    QCOMPARE(font.weight(), 75);
    // Only the row that sums up a category gets a font of its own; an ordinary call leaves the
    // choice to the view.
    QVERIFY(!model.index(rowOf(model, QStringLiteral("MPI_Send")), 0).data(Qt::FontRole).isValid());
    // Each of the two ranks sends 24 bytes and the cell shows 24, so it is the mean across ranks
    // and not the sum of 48.
    QCOMPARE(model.index(rowOf(model, QStringLiteral("MPI_Send")), 3).data().toString(),
             QStringLiteral("24 B"));
}

void TestMpiCallMetricsModel::valueTexts_data()
{
    QTest::addColumn<SampleValue>("value");
    // The display type is stored as an int and cast back in the test.
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    QTest::newRow("quarter call") << SampleValue(0.25) << int(LUMMpiCallMetricsModel::Count) << "0.25";
    QTest::newRow("half call") << SampleValue(0.5) << int(LUMMpiCallMetricsModel::Count) << "0.50";
    QTest::newRow("seconds") << SampleValue(2.5) << int(LUMMpiCallMetricsModel::Time) << "2.50s";
    // Times below a second move to a smaller unit: 0.0153 s * 1000 = 15.30 ms.
    QTest::newRow("milliseconds") << SampleValue(0.0153) << int(LUMMpiCallMetricsModel::Time)
                                  << "15.30ms";
    // Byte units step by 1000 and not by 1024: 1500 / 1000 = 1.50 kB.
    QTest::newRow("bytes") << SampleValue(qulonglong(1500)) << int(LUMMpiCallMetricsModel::Bytes)
                           << "1.50 kB";
    QTest::newRow("empty") << SampleValue() << int(LUMMpiCallMetricsModel::Count) << "";
}

void TestMpiCallMetricsModel::valueTexts()
{
    QFETCH(SampleValue, value);
    QFETCH(int, type);
    QFETCH(QString, text);
    const auto displayType = LUMMpiCallMetricsModel::DisplayType(type);
    QCOMPARE(LUMMpiCallMetricsModel::valueToString(value, displayType), text);
}

void TestMpiCallMetricsModel::nameSortsByCodeUnit()
{
    const MpiCallMetrics metrics = MpiFixture::sameOnRanks(
        1, {{QStringLiteral("collective"), Call {}}, {QStringLiteral("point-to-point"), Call {}},
            {QStringLiteral("MPI_Wait"), Call {}}});
    LUMMpiCallMetricsModel model(metrics);
    LumMpiCallMetricsProxy proxy;
    proxy.setSourceModel(&model);
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
    proxy.sort(0, Qt::AscendingOrder);
    // Upper case letters have smaller code units than lower case ones, so M (77) comes before c
    // (99) and p (112). An order that ignores case would put "collective" first.
    QCOMPARE(proxy.index(0, 0).data().toString(), QStringLiteral("MPI_Wait"));
    QCOMPARE(proxy.index(1, 0).data().toString(), QStringLiteral("collective"));
    QCOMPARE(proxy.index(2, 0).data().toString(), QStringLiteral("point-to-point"));
}

void TestMpiCallMetricsModel::countsSortByValue()
{
    // Means 9.5 and 10.0: as texts "9.50" would follow "10.00".
    QVector<QMap<QString, Call>> ranks(2);
    // Rank 0 makes 9 calls of MPI_A and rank 1 makes 10, so the mean is 19 / 2 = 9.5.
    ranks[0] = {{QStringLiteral("MPI_A"), Call {9, 0, 0, 0, {}, {}}},
                {QStringLiteral("MPI_B"), Call {10, 0, 0, 0, {}, {}}}};
    ranks[1] = {{QStringLiteral("MPI_A"), Call {10, 0, 0, 0, {}, {}}},
                {QStringLiteral("MPI_B"), Call {10, 0, 0, 0, {}, {}}}};
    LUMMpiCallMetricsModel model(MpiFixture::metrics(ranks));
    LumMpiCallMetricsProxy proxy;
    proxy.setSourceModel(&model);
    proxy.sort(1, Qt::AscendingOrder);
    QCOMPARE(proxy.index(0, 0).data().toString(), QStringLiteral("MPI_A"));
    QCOMPARE(proxy.index(0, 1).data().toString(), QStringLiteral("9.50"));
    QCOMPARE(proxy.index(1, 1).data().toString(), QStringLiteral("10.00"));
    // Sorting the same proxy again has to turn the order round.
    proxy.sort(1, Qt::DescendingOrder);
    QCOMPARE(proxy.index(0, 0).data().toString(), QStringLiteral("MPI_B"));
}

void TestMpiCallMetricsModel::equalTimesInNameOrder()
{
    // Calls of one time stand in the order of their names, in every run:
    // not in the order of a set, which varies from one process to the next.
    QMap<QString, Call> calls;
    QStringList names;
    for (int i = 0; i < 16; ++i) {
        // The number is padded to two digits, so that the text order equals the order of the loop:
        // without it "MPI_Call10" would come before "MPI_Call2".
        const QString name = QStringLiteral("MPI_Call%1").arg(i, 2, 10, QLatin1Char('0'));
        calls.insert(name, Call {1, 0, 0, 0.0, {}, {}});
        names << name;
    }
    calls.insert(QStringLiteral("MPI_Slow"), Call {1, 0, 0, 1.0, {}, {}});
    LUMMpiCallMetricsModel model(MpiFixture::sameOnRanks(1, calls));
    LumMpiCallMetricsProxy proxy;
    proxy.setSourceModel(&model);
    // The slow call comes first as the largest time. The sixteen equal ones must still run upwards
    // by name: descending order applies to the times and must not reverse the ties.
    proxy.sort(2, Qt::DescendingOrder);
    QStringList shown;
    for (int row = 0; row < proxy.rowCount(); ++row)
        shown << proxy.index(row, 0).data().toString();
    QCOMPARE(shown, QStringList {QStringLiteral("MPI_Slow")} + names);
}

void TestMpiCallMetricsModel::displayedBins_data()
{
    QTest::addColumn<int>("bin");
    QTest::addColumn<int>("bins");
    QTest::addColumn<int>("rows");
    // The rows reach up to the last bin in use, but there are at least three. Bin 0 needs one row
    // and bin 1 two, and both give 3; bin 7 needs 7 + 1 = 8.
    QTest::newRow("only bin 0") << 0 << 10 << 3;
    QTest::newRow("only bin 1") << 1 << 10 << 3;
    QTest::newRow("only bin 7") << 7 << 10 << 8;
    QTest::newRow("last bin") << 9 << 10 << 10;
    // A histogram without any counts shows no rows at all, so the minimum of three does not apply
    // to it.
    QTest::newRow("none") << -1 << 10 << 0;
    // Fewer than three bins never show more than they have.
    QTest::newRow("two bins, bin 0") << 0 << 2 << 2;
}

void TestMpiCallMetricsModel::displayedBins()
{
    QFETCH(int, bin);
    QFETCH(int, bins);
    QFETCH(int, rows);
    const MpiCallMetrics metrics
        = MpiFixture::sameOnRanks(2, {{QStringLiteral("MPI_Send"), withSizes(onlyBin(bin, bins))}});
    LUMMpiCallHistogramModel model;
    // Attached while the model is still empty, so that it also watches the reset caused by
    // setDataSource.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setDataSource(metrics.metricsFor(QStringLiteral("MPI_Send")));
    // The real size counts all bins, also those that are not displayed.
    QCOMPARE(model.getRealHistogramSize(), bins);
    QCOMPARE(model.rowCount(), rows);
    QCOMPARE(model.columnCount(), 3);
    for (int row = 0; row < rows; ++row) {
        QVERIFY(model.headerData(row, Qt::Vertical).isValid());
        QVERIFY(model.index(row, 2).data().isValid());
    }
}

void TestMpiCallMetricsModel::binHeaders()
{
    // The count sits in the last of five bins, so that all five rows are displayed and the open
    // last bin can be checked.
    const MpiCallMetrics metrics
        = MpiFixture::sameOnRanks(2, {{QStringLiteral("MPI_Send"), withSizes(onlyBin(4, 5))}});
    LUMMpiCallHistogramModel model;
    model.setDataSource(metrics.metricsFor(QStringLiteral("MPI_Send")));
    QCOMPARE(model.rowCount(), 5);
    // Limits 1, 2, 4, 8 bytes.
    QCOMPARE(model.headerData(0, Qt::Vertical).toString(), QStringLiteral("..1.00B"));
    QCOMPARE(model.headerData(3, Qt::Vertical).toString(), QStringLiteral("..8.00B"));
    // Five bins have only four limits. The last bin has no upper one and is labelled with the
    // limit it lies above.
    QCOMPARE(model.headerData(4, Qt::Vertical).toString(), QStringLiteral(">8.00B"));
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Min across processes"));
    QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("Max across processes"));
    // Column 1 is the mean across processes, and both ranks have 4 in this bin.
    QCOMPARE(model.index(4, 1).data().toDouble(), 4.0);
    // Labels keep three significant digits, so the number of decimals depends on the size: 1.50k,
    // 150 and 15.0.
    QCOMPARE(model.binLabelString(1500, QStringLiteral("B"), QString()), QStringLiteral("1.50kB"));
    QCOMPARE(model.binLabelString(150, QStringLiteral("B"), QString()), QStringLiteral("150B"));
    QCOMPARE(model.binLabelString(15, QStringLiteral("B"), QString()), QStringLiteral("15.0B"));
}

void TestMpiCallMetricsModel::binToolTips()
{
    const MpiCallMetrics metrics
        = MpiFixture::sameOnRanks(2, {{QStringLiteral("MPI_Send"), withSizes(onlyBin(4, 5))}});
    LUMMpiCallHistogramModel model;
    model.setDataSource(metrics.metricsFor(QStringLiteral("MPI_Send")));
    // The tool tip belongs to the whole row and lists minimum, mean and maximum whichever column
    // is asked.
    QCOMPARE(model.index(0, 0).data(Qt::ToolTipRole).toString(),
             QStringLiteral("Bin Range: <= 1.00B\n\nMin count: 0\nMean count: 0.00\nMax count: 0"));
    // A middle bin excludes its lower limit and includes its upper one, so a message of exactly 2
    // bytes counts here and not in the next bin.
    QCOMPARE(model.index(1, 2).data(Qt::ToolTipRole).toString(),
             QStringLiteral("Bin Range: (1.00B, 2.00B]\n\nMin count: 0\nMean count: 0.00\nMax count: 0"));
    QCOMPARE(model.index(4, 1).data(Qt::ToolTipRole).toString(),
             QStringLiteral("Bin Range: > 8.00B\n\nMin count: 4\nMean count: 4.00\nMax count: 4"));
    QVERIFY(!model.index(0, 0).data(Qt::EditRole).isValid());
}

void TestMpiCallMetricsModel::limitOutsideHistogramHasNoLabel()
{
    const MpiCallMetrics metrics
        = MpiFixture::sameOnRanks(1, {{QStringLiteral("MPI_Send"), withSizes(onlyBin(0, 3))}});
    LUMMpiCallHistogramModel model;
    model.setDataSource(metrics.metricsFor(QStringLiteral("MPI_Send")));
    // Three bins have the limits 0 and 1 only, 1 and 2 bytes. Index 2 is the last bin, which has
    // no upper limit, so its label is empty just as for -1.
    QCOMPARE(model.indexToString(-1, QStringLiteral(">")), QString());
    QCOMPARE(model.indexToString(2, QStringLiteral(">")), QString());
    QCOMPARE(model.indexToString(1, QStringLiteral(">")), QStringLiteral(">2.00B"));
    // Outside the bins the count is an empty value, so callers can ask for any index without
    // checking the size first.
    QVERIFY(model.getCountAt(3).max().empty());
    QVERIFY(model.getCountAt(-1).max().empty());
}

void TestMpiCallMetricsModel::modeSwitchRecomputes()
{
    Call call;
    // The sizes are all zero and the times use the last bin, so the row count tells which of the
    // two histograms is shown.
    call.sizeBins = onlyBin(-1, 6);
    call.timeBins = onlyBin(5, 6);
    const MpiCallMetrics metrics = MpiFixture::sameOnRanks(2, {{QStringLiteral("MPI_Wait"), call}});
    LUMMpiCallHistogramModel model;
    // The spy must exist before the data is set, because it counts only the signals sent after its
    // creation.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    model.setDataSource(metrics.metricsFor(QStringLiteral("MPI_Wait")));
    QCOMPARE(model.rowCount(), 0);
    model.setMode(LUMMpiCallHistogramModel::CallTime);
    QCOMPARE(model.rowCount(), 6);
    // One reset comes from setDataSource and one from setMode. Views rely on the second to fetch
    // the new row count and headers.
    QCOMPARE(resets.count(), 2);
    // The first time limit is one microsecond, while the first size limit is one byte.
    QCOMPARE(model.headerData(0, Qt::Vertical).toString(), QString::fromUtf8("..1.00\u00b5s"));
}

void TestMpiCallMetricsModel::emptyMetricHasNoRows()
{
    LUMMpiCallHistogramModel model;
    model.setDataSource(MpiCallMetric());
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.getRealHistogramSize(), 0);
    QVERIFY(!model.headerData(0, Qt::Vertical).isValid());
    // The braces matter: with round brackets C++ would read this line as the declaration of a
    // function.
    LUMMpiCallMetricsModel table {MpiCallMetrics()};
    QCOMPARE(table.rowCount(), 0);
    // Row 0 does not exist, and asking for it gives a null metric and an empty value.
    QVERIFY(table.mpiCallMetricAtRow(0).isNull());
    QVERIFY(table.getMpiSampleValue(table.index(0, 1)).empty());
}

void TestMpiCallMetricsModel::notANumberShowsNothing()
{
    // Every ordering comparison with NaN is false, so a choice of unit by size would still pick
    // some unit and print "nan". The result has to be an empty text for each display type and for
    // the bin labels.
    const SampleValue nan(std::numeric_limits<double>::quiet_NaN());
    QCOMPARE(LUMMpiCallMetricsModel::valueToString(nan, LUMMpiCallMetricsModel::Count), QString());
    QCOMPARE(LUMMpiCallMetricsModel::valueToString(nan, LUMMpiCallMetricsModel::Time), QString());
    QCOMPARE(LUMMpiCallMetricsModel::valueToString(nan, LUMMpiCallMetricsModel::Bytes), QString());
    LUMMpiCallHistogramModel model;
    QCOMPARE(model.binLabelString(nan.to_double(), QStringLiteral("s"), QString()), QString());
}

// Creates a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(TestMpiCallMetricsModel)
#include "tst_mpicallmetricsmodel.moc"
