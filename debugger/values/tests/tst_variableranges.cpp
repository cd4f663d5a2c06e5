/*
 * Checks the 24 buckets of number ranges, their compact base64 form, their XML form and the labels
 * derived from them. A helper creates the buckets and fills chosen ones; the tests then encode and
 * decode them, merge them or ask for texts. Several tests work on the raw bytes of the encoded
 * form, so they fix its layout as well as its behaviour. Damaged or foreign input is expected to
 * leave usable buckets or no change at all.
 */
#include "debugger/values/variableranges.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <QtTest>

#include <limits>

namespace {

// Gives each listed bucket a range of one number. Bucket indexes must lie between 0 and 23, and
// the labels stay empty, so tests that need them set them afterwards.
VariableRanges rangesOf(std::initializer_list<std::pair<int, double>> buckets)
{
    VariableRanges r;
    // A new object has no buckets, so they must exist before they are indexed below.
    r.ensureBuckets();
    for (const auto &b : buckets) {
        r.ranges[b.first].min = b.second;
        r.ranges[b.first].max = b.second;
        r.ranges[b.first].minMaxSet = true;
    }
    return r;
}

} // namespace

class TestVariableRanges : public QObject
{
    Q_OBJECT

private slots:
    void payloadOfFirstAndLastBucket();
    void roundTrip();
    void errorsOnlyBucket();
    void recordOutsideTheBucketsIsSkipped_data();
    void recordOutsideTheBucketsIsSkipped();
    void truncatedPayload();
    void mergeEmptyChangesNothing();
    void mergeIntoEmpty();
    void mergeLabels();
    void emptyMinMax();
    void rangeLabel_data();
    void rangeLabel();
    void roundedRangeLabel_data();
    void roundedRangeLabel();
    void readXmlSkipsOtherElements();
    void valuesAsString();
};

void TestVariableRanges::payloadOfFirstAndLastBucket()
{
    const VariableRanges r = rangesOf({{0, 1.0}, {23, 2.0}});
    const QByteArray data = QByteArray::fromBase64(r.writeToBase64().toLatin1());
    // Each used bucket takes 19 bytes: index, 8 bytes min, 8 bytes max, the minMaxSet flag and the
    // errors flag. Unused buckets are left out, so two buckets give 38 bytes and the second record
    // starts at byte 19.
    QCOMPARE(data.size(), 38);
    QCOMPARE(int(data.at(0)), 0);
    QCOMPARE(int(data.at(19)), 0x17);
    // Numbers are stored as big-endian doubles; these bytes are 1.0. Another byte order would make
    // the payload unreadable for its readers.
    QCOMPARE(data.mid(1, 8), QByteArray::fromHex("3ff0000000000000"));
    QCOMPARE(int(data.at(17)), 1);
    QCOMPARE(int(data.at(18)), 0);
}

void TestVariableRanges::roundTrip()
{
    VariableRanges r = rangesOf({{3, -1.5}, {7, 1e300}});
    // Makes min and max differ, so that a mix-up of the two would be noticed.
    r.ranges[7].max = 2e300;
    r.minLabel = QStringLiteral("-1.5");
    r.maxLabel = QStringLiteral("2e+300");
    QString text;
    {
        QXmlStreamWriter writer(&text);
        r.writeXml(writer);
        writer.writeEndDocument(); // closes the empty element
    }
    QXmlStreamReader reader(text);
    VariableRanges back;
    QVERIFY(back.readXml(reader));
    QCOMPARE(reader.name().toString(), QStringLiteral("ranges"));
    QCOMPARE(back.minLabel, r.minLabel);
    QCOMPARE(back.maxLabel, r.maxLabel);
    QCOMPARE(back.ranges.size(), 24);
    for (int i = 0; i < 24; ++i) {
        QCOMPARE(back.ranges[i].minMaxSet, r.ranges[i].minMaxSet);
        QCOMPARE(back.ranges[i].min, r.ranges[i].min);
        QCOMPARE(back.ranges[i].max, r.ranges[i].max);
        QCOMPARE(back.ranges[i].errors, r.ranges[i].errors);
    }
}

// A bucket with an error but no numbers is still written, as one record of 19 bytes, although
// hasValues ignores it.
void TestVariableRanges::errorsOnlyBucket()
{
    VariableRanges r;
    r.ensureBuckets();
    r.ranges[5].errors = true;
    QVERIFY(!r.hasValues());
    VariableRanges back;
    back.readFromBase64(r.writeToBase64());
    QVERIFY(back.ranges[5].errors);
    QVERIFY(!back.ranges[5].minMaxSet);
    QCOMPARE(QByteArray::fromBase64(r.writeToBase64().toLatin1()).size(), 19);
}

void TestVariableRanges::recordOutsideTheBucketsIsSkipped_data()
{
    QTest::addColumn<int>("bucket");
    // The index is read as a signed byte, so both ends matter: 24 is the first one past the
    // buckets, and 127 and -128 are the extremes.
    QTest::newRow("24") << 24;
    QTest::newRow("127") << 127;
    QTest::newRow("-1") << -1;
    QTest::newRow("-128") << -128;
}

void TestVariableRanges::recordOutsideTheBucketsIsSkipped()
{
    QFETCH(int, bucket);
    QByteArray data(19, '\0');
    data[0] = char(bucket);
    // Sets minMaxSet in the record with the bad index, so hasValues would become true if that
    // record were stored in some bucket.
    data[17] = 1;
    data.append(QByteArray(19, '\0'));
    // A valid record follows at byte 19, for bucket 2 with its errors flag at byte 37. It must
    // still be read, which shows that a bad record is skipped and does not end the reading.
    data[19] = 2;
    data[19 + 18] = 1;
    VariableRanges r;
    r.readFromBase64(QString::fromLatin1(data.toBase64()));
    QCOMPARE(r.ranges.size(), 24);
    QVERIFY(!r.hasValues());
    QVERIFY(r.ranges[2].errors);
}

void TestVariableRanges::truncatedPayload()
{
    QByteArray data = QByteArray::fromBase64(rangesOf({{4, 3.0}}).writeToBase64().toLatin1());
    data.truncate(9); // the bucket and min
    VariableRanges r;
    r.readFromBase64(QString::fromLatin1(data.toBase64()));
    // What was present is used, and the missing max and flags keep their defaults of 0 and false.
    QCOMPARE(r.ranges[4].min, 3.0);
    QCOMPARE(r.ranges[4].max, 0.0);
    QVERIFY(!r.ranges[4].minMaxSet);
    r.readFromBase64(QStringLiteral("!!not base64**"));
    QCOMPARE(r.ranges.size(), 24);
}

void TestVariableRanges::mergeEmptyChangesNothing()
{
    VariableRanges r = rangesOf({{1, 2.0}});
    r.minLabel = QStringLiteral("a");
    r.maxLabel = QStringLiteral("b");
    VariableRanges empty;
    // The other side has a label but no values, so its label must not replace the existing one.
    empty.minLabel = QStringLiteral("x");
    r.merge(empty);
    QCOMPARE(r.minLabel, QStringLiteral("a"));
    QCOMPARE(r.maxLabel, QStringLiteral("b"));
    QVERIFY(r.ranges[1].minMaxSet);
}

void TestVariableRanges::mergeIntoEmpty()
{
    VariableRanges filled = rangesOf({{1, 2.0}, {9, 5.0}});
    filled.minLabel = QStringLiteral("2");
    filled.maxLabel = QStringLiteral("5");
    VariableRanges r;
    // The target has no buckets yet; merging creates all 24 and takes over both labels.
    r.merge(filled);
    QCOMPARE(r.ranges.size(), 24);
    QCOMPARE(r.ranges[9].max, 5.0);
    QCOMPARE(r.minLabel, QStringLiteral("2"));
    QCOMPARE(r.maxLabel, QStringLiteral("5"));
}

void TestVariableRanges::mergeLabels()
{
    VariableRanges r = rangesOf({{0, 2.0}, {1, 4.0}});
    r.minLabel = QStringLiteral("2");
    r.maxLabel = QStringLiteral("4");
    VariableRanges equalLow = rangesOf({{2, 2.0}});
    equalLow.minLabel = equalLow.maxLabel = QStringLiteral("2.0");
    // The lowest numbers are equal, so the label already there stays: "2" is not replaced by
    // "2.0". Just a lower number brings its own label.
    r.merge(equalLow);
    QCOMPARE(r.minLabel, QStringLiteral("2"));
    VariableRanges lower = rangesOf({{0, 1.5}});
    lower.minLabel = lower.maxLabel = QStringLiteral("1.50");
    // 1.5 is below 2, so the label becomes "1.50" as written by the other side. Bucket 0 now spans
    // 1.5 to 2, and the maximum 4 from bucket 1 is untouched.
    r.merge(lower);
    QCOMPARE(r.minLabel, QStringLiteral("1.50"));
    QCOMPARE(r.maxLabel, QStringLiteral("4"));
    QCOMPARE(r.ranges[0].min, 1.5);
    QCOMPARE(r.ranges[0].max, 2.0);
}

void TestVariableRanges::emptyMinMax()
{
    VariableRanges r;
    const auto mm = r.minMax();
    // Without values, min and max are the opposite extremes, so the first real number compared
    // with them replaces both. Callers must expect min to be greater than max here.
    QCOMPARE(mm.first, std::numeric_limits<double>::max());
    QCOMPARE(mm.second, -std::numeric_limits<double>::max());
    r.setLabelsFromContents();
    QCOMPARE(r.minLabel, QStringLiteral("1.79769e+308"));
    QCOMPARE(r.maxLabel, QStringLiteral("-1.79769e+308"));
    // Labels made from numbers have up to six significant digits and switch to an exponent when
    // needed, as 1e6 shows.
    VariableRanges g = rangesOf({{0, -0.000123}, {1, 1e6}});
    g.setLabelsFromContents();
    QCOMPARE(g.minLabel, QStringLiteral("-0.000123"));
    QCOMPARE(g.maxLabel, QStringLiteral("1e+06"));
}

void TestVariableRanges::rangeLabel_data()
{
    QTest::addColumn<QString>("minLabel");
    QTest::addColumn<QString>("maxLabel");
    QTest::addColumn<QString>("label");
    QTest::newRow("equal") << "4" << "4" << "4";
    QTest::newRow("different") << "2" << "9" << "from 2 to 9";
}

void TestVariableRanges::rangeLabel()
{
    QFETCH(QString, minLabel);
    QFETCH(QString, maxLabel);
    QFETCH(QString, label);
    VariableRanges r;
    r.minLabel = minLabel;
    r.maxLabel = maxLabel;
    QCOMPARE(r.getRangeLabel(), label);
    // The difference is judged by the label texts, since no bucket is filled here.
    QCOMPARE(r.visiblyDifferentRange(), minLabel != maxLabel);
}

void TestVariableRanges::roundedRangeLabel_data()
{
    QTest::addColumn<QString>("minLabel");
    QTest::addColumn<QString>("maxLabel");
    QTest::addColumn<QString>("label");
    QTest::newRow("same") << "0.5" << "0.5" << "5.0e-01";
    // Digits are added until the two labels differ: 5.0e-01 and 5.00e-01 are the same for both
    // numbers, and the third decimal separates 5.000e-01 from 5.001e-01.
    QTest::newRow("third digit") << "0.5" << "0.5001" << "from 5.000e-01 to 5.001e-01";
    QTest::newRow("integers") << "3" << "7" << "from 3 to 7";
    // Six decimals cannot tell these numbers apart, so the original texts are used. They are also
    // used in the rows below, where a label has no decimal point or is no number.
    QTest::newRow("beyond six digits") << "1.00000001" << "1.00000002"
                                       << "from 1.00000001 to 1.00000002";
    QTest::newRow("no point") << "1e-07" << "2e-07" << "from 1e-07 to 2e-07";
    QTest::newRow("no number") << "abc" << "1.5" << "from abc to 1.5";
}

void TestVariableRanges::roundedRangeLabel()
{
    QFETCH(QString, minLabel);
    QFETCH(QString, maxLabel);
    QFETCH(QString, label);
    VariableRanges r;
    r.minLabel = minLabel;
    r.maxLabel = maxLabel;
    QCOMPARE(r.getRoundedRangeLabel(), label);
}

void TestVariableRanges::readXmlSkipsOtherElements()
{
    QXmlStreamReader reader(QStringLiteral("<other min=\"1\"/>"));
    VariableRanges r;
    r.minLabel = QStringLiteral("kept");
    // A foreign element is no error: the result is true, the label is kept and no buckets are
    // created.
    QVERIFY(r.readXml(reader));
    QCOMPARE(r.minLabel, QStringLiteral("kept"));
    QVERIFY(r.ranges.isEmpty());
}

void TestVariableRanges::valuesAsString()
{
    VariableRanges r = rangesOf({{2, 1.5}});
    r.ranges[4].errors = true;
    // Buckets with neither numbers nor errors are left out, and the separator stands just between
    // entries. An object without buckets gives an empty text.
    QCOMPARE(r.valuesAsString(),
             QStringLiteral("i=2,min=1.5,max=1.5,minMaxSet=yes,errors=no; "
                            "i=4,min=0,max=0,minMaxSet=no,errors=yes"));
    QCOMPARE(VariableRanges().valuesAsString(), QString());
}

QTEST_GUILESS_MAIN(TestVariableRanges)
#include "tst_variableranges.moc"
