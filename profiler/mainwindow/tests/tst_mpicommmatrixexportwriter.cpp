/*
 * Tests how MpiCommMatrixDataExport writes communication matrices, as a padded text table and as
 * two CSV outputs, one for the rank pairs and one for the bucket bounds. The helper matrix()
 * builds input with buckets of width ten, while text() and csv() run the writers into strings.
 * Expected values can then be worked out by hand: a value v below the maximum falls in bucket v /
 * 10 + 1. In the text table the first four lines are borders and headers, so rows of data start at
 * index 4.
 */
#include "profiler/mainwindow/mpicommmatrixexportwriter.h"

#include "testing/envsetting.h"

#include <QTextStream>
#include <QtTest>

namespace {

using Values = QList<std::tuple<int, int, unsigned long long>>;

// Ten buckets of width ten over 0 to 99, unless the count is given.
MpiCommMatrixData matrix(const QString &internalName, const QString &displayName,
                         const Values &values, int buckets = 10)
{
    // The bucket count is passed through the environment, so this object has to live until the
    // return statement has built the matrix.
    const EnvSetting count("STRIX_MPI_MATRIX_NUM_BUCKETS", QByteArray::number(buckets));
    // The largest value is one below a multiple of ten, so that the buckets divide the range
    // evenly. Three buckets give a maximum of 29 and the ranges 0 to 9, 10 to 19 and 20 to 29.
    return MpiCommMatrixData(internalName, displayName, (unsigned long long)(buckets) * 10 - 1,
                             std::nullopt, values);
}

QString text(const QList<MpiCommMatrixData> &matrices)
{
    QString out;
    QTextStream stream(&out);
    MpiCommMatrixDataExport::writeText(stream, matrices);
    stream.flush();
    return out;
}

QPair<QString, QString> csv(const QList<MpiCommMatrixData> &matrices)
{
    QString pairs;
    QString bounds;
    QTextStream pairStream(&pairs);
    QTextStream boundsStream(&bounds);
    MpiCommMatrixDataExport::writeCsv(pairStream, boundsStream, matrices);
    pairStream.flush();
    boundsStream.flush();
    // The pairs come first and the bounds second; the tests read them as first and second.
    return {pairs, bounds};
}

} // namespace

// The communication matrices as a text table and as CSV: the pairs of every
// matrix with each one's bucket and range, the widths, the rank fill and the
// bounds of every bucket.
class TestMpiCommMatrixExportWriter : public QObject
{
    Q_OBJECT

private slots:
    void noMatricesSaysSo();
    void noCommunicationGivesHeadersOnly();
    void tableOfOneMatrix();
    void ranksAreFilledToTheWidestRank_data();
    void ranksAreFilledToTheWidestRank();
    void pairMissingFromOneMatrixIsBlank();
    void fewerBucketsGiveEmptyBounds();
    void pairTableRowsFollowFirstAppearance();
    void longDisplayNameWidensItsColumns();
    void displayNamesAreQuotedWhenNeeded_data();
    void displayNamesAreQuotedWhenNeeded();
    void boundsFileSitsBesideThePairFile_data();
    void boundsFileSitsBesideThePairFile();
    void negativeRanksAreWrittenWhole();
};

void TestMpiCommMatrixExportWriter::noMatricesSaysSo()
{
    QCOMPARE(text({}), QStringLiteral("No data to export."));
    const auto [pairs, bounds] = csv({});
    QCOMPARE(pairs, QStringLiteral("No data to export."));
    // The message goes into the pair output alone, and the bounds output stays empty.
    QCOMPARE(bounds, QString());
}

void TestMpiCommMatrixExportWriter::noCommunicationGivesHeadersOnly()
{
    const QList<MpiCommMatrixData> matrices {matrix(QStringLiteral("calls"),
                                                    QStringLiteral("Calls"), {}, 3)};
    const QStringList lines = text(matrices).split(QLatin1Char('\n'));
    // Two borders, two headers, and nothing after the last line feed.
    QCOMPARE(lines.size(), 5);
    QCOMPARE(lines.at(0), QString(lines.at(0).size(), QLatin1Char('-')));
    QCOMPARE(lines.at(3), lines.at(0));
    QCOMPARE(lines.at(4), QString());
    const auto [pairs, bounds] = csv(matrices);
    QCOMPARE(pairs, QStringLiteral("Rank (src),Rank (dest),Calls\n"));
    // The bounds depend on the buckets and not on the values, so they are written even when no
    // ranks communicated.
    QCOMPARE(bounds, QStringLiteral("Bucket,Calls (lower bound),Calls (upper bound)\n"
                                    "1,0,9\n2,10,19\n3,20,29\n"));
}

void TestMpiCommMatrixExportWriter::tableOfOneMatrix()
{
    const QList<MpiCommMatrixData> matrices {
            matrix(QStringLiteral("calls"), QStringLiteral("Calls"), {{0, 1, 15}, {1, 0, 5}})};
    // The width is the sum of four columns, each with a gap of two: 12 and 13 for the ranks, 10
    // for "(bucket)" and 9 for "(range)".
    const QString border = QString(44, QLatin1Char('-')) + QLatin1Char('\n');
    QCOMPARE(text(matrices), border
                     + QStringLiteral("Rank (src)  Rank (dest)  Calls     Calls    \n"
                                      "                         (bucket)  (range)  \n")
                     + border
                     + QStringLiteral("0           1            2         10 - 19  \n"
                                      "1           0            1         0 - 9    \n"));
    // The CSV pairs carry only the bucket number, 2 for the value 15 and 1 for the value 5. The
    // ranges are left to the bounds output.
    QCOMPARE(csv(matrices).first,
             QStringLiteral("Rank (src),Rank (dest),Calls\n0,1,2\n1,0,1\n"));
}

void TestMpiCommMatrixExportWriter::ranksAreFilledToTheWidestRank_data()
{
    // The column first is rank 0 as it should appear, with as many digits as the largest rank has.
    QTest::addColumn<int>("largest");
    QTest::addColumn<QString>("first");
    QTest::newRow("to 15") << 15 << QStringLiteral("00");
    QTest::newRow("to 9") << 9 << QStringLiteral("0");
    QTest::newRow("to 100") << 100 << QStringLiteral("000");
}

void TestMpiCommMatrixExportWriter::ranksAreFilledToTheWidestRank()
{
    QFETCH(int, largest);
    QFETCH(QString, first);
    const QList<MpiCommMatrixData> matrices {matrix(QStringLiteral("calls"),
                                                    QStringLiteral("Calls"),
                                                    {{0, largest, 5}, {largest, 0, 5}})};
    const QStringList lines = text(matrices).split(QLatin1Char('\n'));
    QVERIFY(lines.at(4).startsWith(first + QLatin1Char(' ')));
    QVERIFY(lines.at(5).startsWith(QString::number(largest) + QLatin1Char(' ')));
    // The source column is 12 characters wide, so position 12 is where the destination starts.
    QCOMPARE(lines.at(4).mid(12).section(QLatin1Char(' '), 0, 0), QString::number(largest));
    QCOMPARE(lines.at(5).mid(12).section(QLatin1Char(' '), 0, 0), first);
    // CSV never fills.
    QCOMPARE(csv(matrices).first.split(QLatin1Char('\n')).at(1),
             QStringLiteral("0,%1,1").arg(largest));
}

void TestMpiCommMatrixExportWriter::pairMissingFromOneMatrixIsBlank()
{
    const QList<MpiCommMatrixData> matrices {
            matrix(QStringLiteral("bytes"), QStringLiteral("Bytes"), {{0, 1, 15}}),
            matrix(QStringLiteral("calls"), QStringLiteral("Calls"), {{0, 1, 5}, {1, 0, 95}})};
    const QStringList lines = text(matrices).split(QLatin1Char('\n'));
    // The second row (1, 0) has no Bytes cells: the two columns are blank.
    const int bytesStart = 12 + 13;
    // The widths of the bucket and range columns, gaps included. The Calls cells follow directly
    // after them.
    const int bytesWidth = 10 + 9;
    QCOMPARE(lines.at(5).mid(bytesStart, bytesWidth), QString(bytesWidth, QLatin1Char(' ')));
    // The value 95 lies in the tenth bucket, 90 to 99. Had the blank cells been dropped instead of
    // filled, these would sit under Bytes.
    QCOMPARE(lines.at(5).mid(bytesStart + bytesWidth).simplified(), QStringLiteral("10 90 - 99"));
    // In CSV a missing pair is an empty field, which keeps the later matrices in their own
    // columns.
    QCOMPARE(csv(matrices).first,
             QStringLiteral("Rank (src),Rank (dest),Bytes,Calls\n0,1,2,1\n1,0,,10\n"));
}

void TestMpiCommMatrixExportWriter::fewerBucketsGiveEmptyBounds()
{
    const QList<MpiCommMatrixData> matrices {
            matrix(QStringLiteral("a"), QStringLiteral("A"), {{0, 1, 1}}, 3),
            matrix(QStringLiteral("b"), QStringLiteral("B"), {{0, 1, 1}}, 1)};
    // The matrix with the most buckets sets the number of rows. B has one bucket, so its two
    // fields are empty in rows 2 and 3.
    QCOMPARE(csv(matrices).second,
             QStringLiteral("Bucket,A (lower bound),A (upper bound),B (lower bound),"
                            "B (upper bound)\n1,0,9,0,9\n2,10,19,,\n3,20,29,,\n"));
}

void TestMpiCommMatrixExportWriter::pairTableRowsFollowFirstAppearance()
{
    const QList<MpiCommMatrixData> matrices {
            matrix(QStringLiteral("a"), QStringLiteral("A"), {{3, 1, 1}, {0, 2, 1}}),
            matrix(QStringLiteral("b"), QStringLiteral("B"), {{1, 1, 1}, {0, 2, 55}})};
    const auto table = MpiCommMatrixDataExport::CommPairTable::build(matrices);
    QCOMPARE(table.pairCount(), 3);
    // The first matrix is read by ascending source: (0, 2) then (3, 1).
    QCOMPARE(table.pairIndex.value({0, 2}), 0);
    QCOMPARE(table.pairIndex.value({3, 1}), 1);
    QCOMPARE(table.pairIndex.value({1, 1}), 2);
    // Three columns for each matrix, in the order bucket, lower bound, upper bound. B's therefore
    // start at 3, and its value 55 gives 6, 50 and 59.
    QCOMPARE(table.columns.size(), size_t(6));
    QCOMPARE(table.columns[3][0], 6ull);
    QCOMPARE(table.columns[4][0], 50ull);
    QCOMPARE(table.columns[5][0], 59ull);
    // Row 1 is the pair (3, 1), which B does not have. Bucket numbers start at 1, so 0 can stand
    // for a missing cell.
    QCOMPARE(table.columns[3][1], 0ull);
}

void TestMpiCommMatrixExportWriter::longDisplayNameWidensItsColumns()
{
    const QString name = QStringLiteral("Bytes sent between ranks");
    const QList<MpiCommMatrixData> matrices {
            matrix(QStringLiteral("bytes"), name, {{0, 1, 1}})};
    const QStringList lines = text(matrices).split(QLatin1Char('\n'));
    // The name has 24 characters and heads both the bucket and the range column. With gaps of two
    // that makes 25 + 2 * 26 = 77.
    const int width = 12 + 13 + 2 * (name.size() + 2);
    QCOMPARE(lines.at(0).size(), width);
    QCOMPARE(lines.at(1), QStringLiteral("Rank (src)  Rank (dest)  ") + name + QStringLiteral("  ")
                     + name + QStringLiteral("  "));
}

void TestMpiCommMatrixExportWriter::displayNamesAreQuotedWhenNeeded_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("field");
    QTest::newRow("plain") << QStringLiteral("Calls") << QStringLiteral("Calls");
    QTest::newRow("comma") << QStringLiteral("Calls, all") << QStringLiteral("\"Calls, all\"");
    // A quote inside a quoted field is doubled, so a"b becomes "a""b".
    QTest::newRow("quote") << QStringLiteral("a\"b") << QStringLiteral("\"a\"\"b\"");
    QTest::newRow("line break") << QStringLiteral("a\nb") << QStringLiteral("\"a\nb\"");
}

void TestMpiCommMatrixExportWriter::displayNamesAreQuotedWhenNeeded()
{
    QFETCH(QString, name);
    QFETCH(QString, field);
    // Without values the pair output is the header line alone, so the name's field is the only
    // part that varies.
    const QList<MpiCommMatrixData> matrices {matrix(QStringLiteral("x"), name, {}, 1)};
    QCOMPARE(csv(matrices).first, QStringLiteral("Rank (src),Rank (dest),") + field
                     + QLatin1Char('\n'));
}

void TestMpiCommMatrixExportWriter::boundsFileSitsBesideThePairFile_data()
{
    QTest::addColumn<QString>("pairs");
    QTest::addColumn<QString>("bounds");
    QTest::newRow("plain") << QStringLiteral("comm.csv") << QStringLiteral("comm.bounds.csv");
    QTest::newRow("path") << QStringLiteral("/tmp/out/m.csv")
                          << QStringLiteral("/tmp/out/m.bounds.csv");
    // A name shorter than the ending ".csv" leaves nothing before ".bounds.csv".
    QTest::newRow("short") << QStringLiteral("a") << QStringLiteral(".bounds.csv");
}

void TestMpiCommMatrixExportWriter::boundsFileSitsBesideThePairFile()
{
    QFETCH(QString, pairs);
    QFETCH(QString, bounds);
    QCOMPARE(MpiCommMatrixDataExport::boundsFileName(pairs), bounds);
}

void TestMpiCommMatrixExportWriter::negativeRanksAreWrittenWhole()
{
    const QList<MpiCommMatrixData> matrices {
            matrix(QStringLiteral("a"), QStringLiteral("A"), {{-3, 12, 1}})};
    const QStringList lines = text(matrices).split(QLatin1Char('\n'));
    // The ranks -3 and 12 both take two characters, so neither gets a fill digit and the sign
    // stays next to its number.
    QVERIFY(lines.at(4).startsWith(QStringLiteral("-3 ")));
    QCOMPARE(lines.at(4).mid(12).section(QLatin1Char(' '), 0, 0), QStringLiteral("12"));
}

// No widgets are used here, so the tests run without a GUI application.
QTEST_GUILESS_MAIN(TestMpiCommMatrixExportWriter)
#include "tst_mpicommmatrixexportwriter.moc"
