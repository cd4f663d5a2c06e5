/*
 * Checks a per-rank statistic: building it from a value, merging ranks pairwise, padding it with
 * zero ranks, binning it into a histogram, and writing and reading it as XML. The slots ending in
 * _data fill a table, and QtTest then runs the slot of the same name once per row, with QFETCH
 * picking up the columns. Small helpers build signed and unsigned values, turn a thrown exception
 * into a code and a message, and pass a metric through an XML string. Expected results are either
 * written out or worked out with SampleValue arithmetic before the merge, since merging changes
 * its target in place.
 */
#include "common/protocol/exception.h"
#include "profiler/samples/scalarmetric.h"

#include <QtTest>

#include <cmath>

#include <memory>

namespace {

// Unsigned and signed values carry different data types, so u(0) and s(0) are not interchangeable
// in the comparisons below. The cast picks the matching SampleValue constructor.
SampleValue u(quint64 v)
{
    return SampleValue(qulonglong(v));
}

SampleValue s(qint64 v)
{
    return SampleValue(qlonglong(v));
}

// Compares type as well as text, so u(7) does not pass for s(7) although the numbers are equal. A
// failing QCOMPARE returns from this helper only; the calling test runs on but is still marked as
// failed.
void verifySame(const SampleValue &actual, const SampleValue &expected)
{
    QCOMPARE(actual.getDataType(), expected.getDataType());
    QCOMPARE(actual.toFullString(), expected.toFullString());
}

// Runs f and reports what it threw as code and first message, or 0 and a null string when nothing
// was thrown. Exceptions are thrown as pointers, so the handler has to take ownership; the
// returned pair is built before the owner deletes the exception.
template<typename F> QPair<int, QString> thrown(F f)
{
    try {
        f();
    } catch (Exception *e) {
        std::unique_ptr<Exception> owned(e);
        return {e->getTraceAsNum(), e->getMessages().value(0)};
    }
    return {0, QString()};
}

QString toXml(const ScalarMetric &metric)
{
    QString xml;
    QXmlStreamWriter writer(&xml);
    metric.writeXml(writer);
    // An empty element is closed by what the writer writes next.
    writer.writeEndDocument();
    return xml;
}

// readXml expects the reader to stand on the metric's start element already, so the first element
// is opened here. Input without any element returns false and leaves error untouched.
bool fromXml(const QString &xml, ScalarMetric *metric, QString *error)
{
    QXmlStreamReader reader(xml);
    if (!reader.readNextStartElement())
        return false;
    return metric->readXml(reader, error);
}

} // namespace

// QtTest finds the tests through the meta-object, so they have to be private slots, and a table
// slot must keep the name of its test plus _data.
class tst_ScalarMetric : public QObject
{
    Q_OBJECT

private slots:
    void construction();
    void mergeTwoRanks();
    void mergeWithNothing();
    void mergeNames_data();
    void mergeNames();
    void mergeThatThrowsChangesNothing();
    void equalExtremesKeepFirstRank();
    void largeSums();
    void varianceAgainstZeroRanks();
    void zeroMerges_data();
    void mergeArithmetic_data();
    void mergeArithmetic();
    void zeroMerges();
    void resized();
    void singleRankHistogram_data();
    void singleRankHistogram();
    void histogramsCopyApart_data();
    void histogramsCopyApart();
    void xmlRoundTrip();
    void readXml_data();
    void readXml();
    void debugText();
};

void tst_ScalarMetric::construction()
{
    // Without a value, name() still returns a placeholder, so isNamed() is what tells whether a
    // name was set. Rank -1 stands for no rank, and the minimum is empty while the variance is
    // already a signed zero.
    const ScalarMetric none;
    QCOMPARE(none.name(), QStringLiteral("---unnamed---"));
    QVERIFY(!none.isNamed());
    QVERIFY(!none.isDefined());
    QCOMPARE(none.minRank(), -1);
    QVERIFY(none.min().empty());
    verifySame(none.variance(), s(0));

    ScalarMetric one(3, "cycles", u(7));
    QVERIFY(one.isDefined());
    QCOMPARE(one.num(), quint64(1));
    QVERIFY(one.hasExactValue());
    verifySame(one.singleValue(), u(7));
    QCOMPARE(one.maxRank(), 3);

    // Re-initialising replaces the value 7 with four zero ranks. The set() that follows drops
    // those four again and counts one rank, but keeps the name.
    one.initMultipleZeroValues(2, "zeros", 4);
    QCOMPARE(one.num(), quint64(4));
    verifySame(one.min(), s(0));
    one.set(SampleValue(2.5));
    QCOMPARE(one.name(), QStringLiteral("zeros"));
    QCOMPARE(one.num(), quint64(1));
    // init() takes a rank and a name but no value: the earlier 2.5 is gone, and the sum is empty
    // rather than zero.
    one.init(5, "later");
    QVERIFY(!one.isDefined());
    QCOMPARE(one.minRank(), 5);
    QVERIFY(one.sum().empty());
}

void tst_ScalarMetric::mergeTwoRanks()
{
    // Values 2 and 4 have mean 3, so M2, the sum of squared deviations, is 1 + 1 = 2 and the
    // variance is 2 / 2 = 1. Sum, minimum and maximum stay unsigned integers while the mean turns
    // into a double.
    ScalarMetric a(0, "m", u(2));
    a.merge(ScalarMetric(1, "m", u(4)));
    verifySame(a.mean(), SampleValue(3.0));
    verifySame(a.variance(), SampleValue(1.0));
    verifySame(a.m2(), SampleValue(2.0));
    QCOMPARE(a.num(), quint64(2));
    QVERIFY(a.isExact());
    verifySame(a.sum(), u(6));
    verifySame(a.min(), u(2));
    QCOMPARE(a.minRank(), 0);
    verifySame(a.max(), u(4));
    QCOMPARE(a.maxRank(), 1);
    verifySame(a.standardDeviation(), SampleValue(1.0));
    // The two ranks differ, so no one value stands for both, and singleValue() gives the mean 3.0
    // instead.
    QVERIFY(!a.hasExactValue());
    verifySame(a.singleValue(), SampleValue(3.0));

    // Pairwise merging gives the population variance of all ranks.
    ScalarMetric b(2, "m", u(6));
    b.merge(ScalarMetric(3, "m", u(8)));
    // The means 3 and 7 differ by 4, which adds 4 * 4 * (2 * 2) / 4 = 16 to the two M2 of 2 each.
    // That makes 20, and 20 / 4 ranks gives 5.
    a.merge(b);
    verifySame(a.mean(), SampleValue(5.0));
    verifySame(a.variance(), SampleValue(5.0));
}

void tst_ScalarMetric::mergeWithNothing()
{
    ScalarMetric a(0, "m", u(2));
    ScalarMetric nothing;
    nothing.init(9, "m");
    const ScalarMetric before = a;
    // A source with num 0 contributes nothing, not even its rank 9.
    a.merge(nothing);
    QCOMPARE(a, before);

    MetricHistogram h;
    h.setRange(u(0), u(4));
    ScalarMetric withHist(1, "m", u(3));
    withHist.calculateSingleRankHistogram(2, 1, u(0), u(4));
    // In the other direction the valueless target takes over the whole source, including its
    // histogram.
    nothing.merge(withHist);
    QCOMPARE(nothing, withHist);
    QCOMPARE(nothing.histogram(), withHist.histogram());
}

// Names have to match even if one side has no values, so an empty metric cannot hide a mix-up. The
// message puts the target's name first and the source's second.
void tst_ScalarMetric::mergeNames_data()
{
    QTest::addColumn<ScalarMetric>("a");
    QTest::addColumn<ScalarMetric>("b");
    QTest::addColumn<QString>("message");

    ScalarMetric emptyA;
    emptyA.init(0, "a");
    QTest::newRow("both valued") << ScalarMetric(0, "a", u(1)) << ScalarMetric(0, "b", u(1))
                                 << "Metric names do not match in merge: a != b";
    QTest::newRow("num 0 into") << emptyA << ScalarMetric(0, "b", u(1))
                                << "Metric names do not match in merge: a != b";
    QTest::newRow("num 0 merged") << ScalarMetric(0, "b", u(1)) << emptyA
                                  << "Metric names do not match in merge: b != a";
    // An unnamed target does not adopt the source's name in a merge; it has to be assigned or
    // initialised first.
    QTest::newRow("unnamed takes no named")
        << ScalarMetric() << ScalarMetric(0, "b", u(1))
        << "Metric names do not match in merge: ---unnamed--- != b";
}

void tst_ScalarMetric::mergeNames()
{
    QFETCH(ScalarMetric, a);
    QFETCH(ScalarMetric, b);
    QFETCH(QString, message);
    const auto error = thrown([&] { a.merge(b); });
    QCOMPARE(error.first, 21003);
    QCOMPARE(error.second, message);
}

// Names agree here, but 4 bins cannot be merged with 5. The merge must fail before it touches
// count, sum or histogram, so that a caller who catches the exception still has a usable target.
void tst_ScalarMetric::mergeThatThrowsChangesNothing()
{
    ScalarMetric a(0, "m", u(1));
    a.calculateSingleRankHistogram(4, 0, u(0), u(8));
    ScalarMetric b(1, "m", u(5));
    b.calculateSingleRankHistogram(5, 1, u(0), u(8));
    const ScalarMetric before = a;
    const auto error = thrown([&] { a.merge(b); });
    QCOMPARE(error.first, 21020);
    QCOMPARE(a, before);
    QCOMPARE(a.num(), quint64(1));
    verifySame(a.sum(), u(1));
    QCOMPARE(a.histogram(), before.histogram());
}

// On a tie the rank already in the target stays, even though 2 is lower than 7. Equal values also
// keep the metric exact in value, so singleValue() returns the unsigned 3 and not a double mean.
void tst_ScalarMetric::equalExtremesKeepFirstRank()
{
    ScalarMetric a(7, "m", u(3));
    a.merge(ScalarMetric(2, "m", u(3)));
    QCOMPARE(a.minRank(), 7);
    QCOMPARE(a.maxRank(), 7);
    QVERIFY(a.hasExactValue());
    verifySame(a.singleValue(), u(3));
}

void tst_ScalarMetric::largeSums()
{
    const quint64 big = 4611686018427387904ull; // 2^62
    ScalarMetric a(0, "m", u(big));
    a.merge(ScalarMetric(1, "m", u(big)));
    // 2^62 + 2^62 = 2^63 would still fit an unsigned integer, but the sum turns to double once an
    // operand is past 2^62 - 1, which keeps signed sums in range too. The switch alone does not
    // make the sum inexact.
    QCOMPARE(a.sum().getDataType(), int(SampleValue::Double));
    verifySame(a.sum(), SampleValue(2.0 * double(big)));
    QVERIFY(a.isExact());

    // Past half the largest double the sum stops and the mean is weighted.
    ScalarMetric c(0, "m", SampleValue(1e308));
    // Adding 1e308 twice would give infinity, so the sum keeps its old value and isExact() turns
    // false. From then on sum / num is not the mean, which is why only isExact() tells whether the
    // sum can be used.
    c.merge(ScalarMetric(1, "m", SampleValue(1e308)));
    QVERIFY(!c.isExact());
    verifySame(c.sum(), SampleValue(1e308));
    verifySame(c.mean(), SampleValue(1e308));
    // The stopped sum stays stopped even for a zero, while the count goes on to 3 and the mean
    // still falls.
    c.merge(ScalarMetric(2, "m", SampleValue(0.0)));
    verifySame(c.sum(), SampleValue(1e308));
    QCOMPARE(c.num(), quint64(3));
    QVERIFY(c.mean().to_double() < 1e308);

    // Negative integer sums are kept from wrapping as well.
    ScalarMetric n(0, "m", s(-(qint64(1) << 62) - 1));
    n.merge(ScalarMetric(1, "m", s(-(qint64(1) << 62) - 1)));
    QVERIFY(n.sum().to_double() < 0);
}

void tst_ScalarMetric::varianceAgainstZeroRanks()
{
    // 2^31 bytes on one rank against three zero ranks.
    const quint64 bytes = quint64(1) << 31;
    // The means differ by 2^31, whose square is 2^62; times the rank product 1 * 3 that is past
    // the signed 64-bit range. A wrapped product could turn the variance negative, hence the check
    // for a positive result ahead of the exact one.
    ScalarMetric a(0, "bytes", u(bytes));
    ScalarMetric zeros;
    zeros.initMultipleZeroValues(1, "bytes", 3);
    a.merge(zeros);
    QVERIFY(a.variance().to_double() > 0);
    const double mean = double(bytes) / 4;
    const double expected = (3 * mean * mean + (double(bytes) - mean) * (double(bytes) - mean)) / 4;
    QCOMPARE(a.variance().to_double(), expected);

    // Padding to four ranks has to agree with merging three zero ranks explicitly.
    ScalarMetric b(0, "bytes", u(bytes));
    const ScalarMetric r = b.resized(4);
    QCOMPARE(r.variance().to_double(), expected);
}

// Zeros merge to the double results of the division, sign included, and the
// same statistics with a nonzero value still divide.
void tst_ScalarMetric::zeroMerges_data()
{
    QTest::addColumn<SampleValue>("first");
    QTest::addColumn<SampleValue>("second");
    QTest::addColumn<QString>("mean");
    QTest::addColumn<QString>("m2");
    QTest::newRow("integer zeros") << s(0) << SampleValue(qulonglong(0)) << "0" << "0";
    QTest::newRow("negative zeros") << SampleValue(-0.0) << SampleValue(-0.0) << "-0" << "0";
    QTest::newRow("mixed zeros") << SampleValue(0.0) << SampleValue(-0.0) << "0" << "0";
    // Mean 3 / 2 = 1.5, and M2 is 3 * 3 * (1 * 1) / 2 = 4.5.
    QTest::newRow("zero and three") << s(0) << s(3) << "1.5" << "4.5";
}

void tst_ScalarMetric::zeroMerges()
{
    QFETCH(SampleValue, first);
    QFETCH(SampleValue, second);
    QFETCH(QString, mean);
    QFETCH(QString, m2);
    ScalarMetric a(0, "x", first);
    a.merge(ScalarMetric(1, "x", second));
    // What dividing the sum gives, to the sign of a zero.
    const SampleValue divided = (first + second) / SampleValue(qulonglong(2));
    verifySame(a.mean(), divided);
    // The two zeros compare equal as doubles, so the sign needs its own check. -0.0 + -0.0 stays
    // negative, while 0.0 + -0.0 is positive.
    QCOMPARE(std::signbit(a.mean().to_double()), std::signbit(divided.to_double()));
    QCOMPARE(std::signbit(a.mean().to_double()), mean.startsWith('-'));
    QCOMPARE(a.mean().to_double(), mean.toDouble());
    QCOMPARE(a.m2().toFullString(), m2);
    QCOMPARE(a.m2().getDataType(), int(SampleValue::Double));
    QCOMPARE(a.variance().getDataType(), int(SampleValue::Double));
    // A third zero rank keeps the types.
    a.merge(ScalarMetric(2, "x", SampleValue(0.0)));
    QCOMPARE(a.mean().getDataType(), int(SampleValue::Double));
    QCOMPARE(a.num(), quint64(3));
}

namespace {

// Statistics of the values given, one rank each from rank 0 on.
ScalarMetric over(const QList<SampleValue> &values)
{
    ScalarMetric merged;
    for (int i = 0; i < values.size(); ++i) {
        const ScalarMetric one(i, "x", values.at(i));
        // The first metric is assigned, not merged, because an unnamed target would refuse the
        // name "x".
        if (i == 0)
            merged = one;
        else
            merged.merge(one);
    }
    return merged;
}

// QCOMPARE on doubles is fuzzy and takes -0.0 for 0.0. Comparing the bytes makes a difference in
// the last bit or in the sign of a zero fail.
void verifyBits(const SampleValue &actual, const SampleValue &expected)
{
    QCOMPARE(actual.getDataType(), expected.getDataType());
    if (expected.isDouble()) {
        const double a = actual.to_double();
        const double e = expected.to_double();
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(&a), sizeof a),
                 QByteArray(reinterpret_cast<const char *>(&e), sizeof e));
    } else {
        QCOMPARE(actual.toFullString(), expected.toFullString());
    }
}

} // namespace

// Every type mix gives what the values' own arithmetic gives, bit for bit:
// the M2 term with overflow-checked products, the shares as divisions.
void tst_ScalarMetric::mergeArithmetic_data()
{
    QTest::addColumn<QList<SampleValue>>("first");
    QTest::addColumn<QList<SampleValue>>("second");
    QTest::newRow("merged integers and one") << QList<SampleValue>{u(4), u(6), u(0)}
                                             << QList<SampleValue>{u(7)};
    QTest::newRow("doubles") << QList<SampleValue>{SampleValue(0.25), SampleValue(0.75)}
                             << QList<SampleValue>{SampleValue(1e-5), SampleValue(3.5)};
    QTest::newRow("negative integers") << QList<SampleValue>{s(-5), s(3), s(-1)}
                                       << QList<SampleValue>{s(-9), s(2)};
    QTest::newRow("signed into unsigned") << QList<SampleValue>{u(10), u(20)}
                                          << QList<SampleValue>{s(-3)};
    QTest::newRow("one double rank each") << QList<SampleValue>{SampleValue(2.5)}
                                          << QList<SampleValue>{SampleValue(0.5)};
    QTest::newRow("integer and double") << QList<SampleValue>{u(3), u(8)}
                                        << QList<SampleValue>{SampleValue(0.5)};
    QTest::newRow("large bytes") << QList<SampleValue>{u(quint64(1) << 40), u(0), u(0)}
                                 << QList<SampleValue>{u(quint64(1) << 41), u(12)};
    // 2^61 + 2^61 is still added as integers, since neither operand is past the limit. The
    // resulting 2^62 is one past it, so the next merge converts to double: 2^63 in all, mean 2^61.
    QTest::newRow("near the exact limit")
            << QList<SampleValue>{u(quint64(1) << 61), u(quint64(1) << 61)}
            << QList<SampleValue>{u(quint64(1) << 62)};
}

// Repeats the merge by hand from both operands. For 4, 6, 0 against 7 the means are 10/3 and 7,
// the M2 values 18.67 and 0, and the added term is (11/3)^2 * 3 / 4 = 10.08, which gives M2 =
// 28.75 and a variance of 7.19.
void tst_ScalarMetric::mergeArithmetic()
{
    QFETCH(QList<SampleValue>, first);
    QFETCH(QList<SampleValue>, second);
    ScalarMetric a = over(first);
    ScalarMetric b = over(second);
    const quint64 n = a.num();
    const quint64 m = b.num();
    const SampleValue total(qulonglong(n + m));
    const SampleValue delta = b.mean() - a.mean();
    const SampleValue term = SampleValue::overflowCheckedMultiply(
            SampleValue::overflowCheckedMultiply(delta, delta), SampleValue(qulonglong(n * m)));
    // The grouping matters: floating-point addition is not associative, and another order could
    // differ in the last bit, which verifyBits would reject.
    const SampleValue m2 = (a.m2() + b.m2()) + term / total;
    SampleValue sum = a.sum();
    // 2^62 - 1. Two integers within this limit add up to at most 2^63 - 2 in magnitude, which a
    // qint64 still holds.
    const qint64 limit = 4611686018427387903LL;
    if (!sum.isDouble() && (sum > limit || b.sum() > limit || sum < -limit || b.sum() < -limit))
        sum.convertToDouble();
    sum += b.sum();
    // Strict comparisons let the target's extreme win a tie, which also preserves its data type.
    const SampleValue min = b.min() < a.min() ? b.min() : a.min();
    const SampleValue max = b.max() > a.max() ? b.max() : a.max();

    a.merge(b);
    QCOMPARE(a.num(), n + m);
    QVERIFY(a.isExact());
    verifyBits(a.m2(), m2);
    verifyBits(a.variance(), m2 / total);
    verifyBits(a.sum(), sum);
    verifyBits(a.mean(), sum / total);
    verifyBits(a.min(), min);
    verifyBits(a.max(), max);
}

void tst_ScalarMetric::resized()
{
    const ScalarMetric one(2, "m", u(7));
    // Resizing only ever pads. A size of 1 or 0 returns the one-rank metric as it was instead of
    // dropping its value.
    QCOMPARE(one.resized(1), one);
    QCOMPARE(one.resized(0), one);
    // Four zero ranks join the 7, so the mean is 7 / 5 = 1.4. The minimum now belongs to the
    // padding and reports a negative rank, while the maximum keeps its real rank 2.
    const ScalarMetric r = one.resized(5);
    QCOMPARE(r.num(), quint64(5));
    verifySame(r.min(), s(0));
    QCOMPARE(r.minRank(), -6);
    verifySame(r.max(), u(7));
    QCOMPARE(r.maxRank(), 2);
    verifySame(r.mean(), SampleValue(1.4));
    QCOMPARE(r.name(), QStringLiteral("m"));

    // An unnamed statistic can be padded too.
    const ScalarMetric unnamed = ScalarMetric(0, QString(), u(1)).resized(2);
    QCOMPARE(unnamed.num(), quint64(2));
    QCOMPARE(unnamed.name(), QStringLiteral("---unnamed---"));
}

void tst_ScalarMetric::singleRankHistogram_data()
{
    QTest::addColumn<SampleValue>("value");
    QTest::addColumn<SampleValue>("lo");
    QTest::addColumn<SampleValue>("hi");
    QTest::addColumn<int>("bin");

    // With 4 bins over 0 to 10 a bin is 2.5 wide, so 5 falls into bin 5 / 2.5 = 2. The value 10
    // gives 4, one past the end, and is put into bin 3. For 0.7 in 0 to 1 the quotient is 2.8,
    // hence bin 2.
    QTest::newRow("low end") << u(0) << u(0) << u(10) << 0;
    QTest::newRow("middle") << u(5) << u(0) << u(10) << 2;
    QTest::newRow("high end lands in the last bin") << u(10) << u(0) << u(10) << 3;
    // The bin width is zero here, so no quotient can choose the bin and the first one is used.
    QTest::newRow("lo equal to hi") << u(5) << u(5) << u(5) << 0;
    QTest::newRow("below the range") << s(-5) << u(0) << u(10) << 0;
    // A quotient past the int range counts as the lowest int.
    QTest::newRow("far above the range") << SampleValue(1e300) << u(0) << u(10) << 0;
    QTest::newRow("double range") << SampleValue(0.7) << SampleValue(0.0) << SampleValue(1.0) << 2;
}

void tst_ScalarMetric::singleRankHistogram()
{
    QFETCH(SampleValue, value);
    QFETCH(SampleValue, lo);
    QFETCH(SampleValue, hi);
    QFETCH(int, bin);
    ScalarMetric m(4, "m", value);
    m.calculateSingleRankHistogram(4, 4, lo, hi);
    const MetricHistogram h = m.histogram();
    QCOMPARE(h.bins().size(), 4);
    for (int i = 0; i < 4; ++i) {
        const MetricHistogram::BinValue &b = h.bins().at(i);
        // The value is counted once, out of range or not. Untouched bins have rank -1 and an empty
        // minimum, so an unused bin cannot be taken for one that holds a zero.
        QCOMPARE(b.count, i == bin ? 1 : 0);
        QCOMPARE(b.minRank, i == bin ? 4 : -1);
        QCOMPARE(b.min.empty(), i != bin);
    }
    // The range stays as given and is not widened to take in a value outside it.
    QVERIFY(h.min().isIdentical(lo));
    QVERIFY(h.max().isIdentical(hi));
}

void tst_ScalarMetric::histogramsCopyApart_data()
{
    QTest::addColumn<bool>("targetHistogram");
    QTest::addColumn<bool>("sourceHistogram");
    QTest::newRow("none onto none") << false << false;
    QTest::newRow("one onto none") << false << true;
    QTest::newRow("none onto one") << true << false;
    QTest::newRow("one onto one") << true << true;
}

void tst_ScalarMetric::histogramsCopyApart()
{
    // Statistics with and without histograms copied onto each other: each
    // copy reads and writes as its source did, and keeps its own histogram
    // when the source changes or goes.
    QFETCH(bool, targetHistogram);
    QFETCH(bool, sourceHistogram);
    const auto made = [](bool histogram, int rank, double value) {
        ScalarMetric metric(rank, "m", SampleValue(value));
        if (histogram)
            metric.calculateSingleRankHistogram(4, rank, u(0), u(8));
        return metric;
    };
    // Held by pointer so that the source can be destroyed before its copies are checked.
    auto source = std::make_unique<ScalarMetric>(made(sourceHistogram, 1, 3.0));
    const QString sourceXml = toXml(*source);
    QCOMPARE(sourceXml.contains("histogram=\""), sourceHistogram);
    ScalarMetric assigned = made(targetHistogram, 2, 5.0);
    assigned = *source;
    ScalarMetric copied(*source);
    // The target starts with its own value and perhaps a histogram, so the move assignment from a
    // temporary has old state to replace.
    ScalarMetric moved(made(targetHistogram, 2, 5.0));
    moved = ScalarMetric(*source);
    // The source gets 2 bins up to 2 before it goes. A copy sharing its histogram would show
    // those, not the 4 bins up to 8 expected below.
    source->calculateSingleRankHistogram(2, 1, u(0), u(2));
    source.reset();
    for (const ScalarMetric *metric : {&assigned, &copied, &moved}) {
        QCOMPARE(toXml(*metric), sourceXml);
        QCOMPARE(metric->histogram().bins().size(), sourceHistogram ? 4 : 0);
        QVERIFY(metric->histogram().max().isIdentical(sourceHistogram ? u(8) : SampleValue()));
    }
    // Merges with one histogram or two give what the histograms' own merge
    // gives.
    ScalarMetric target = made(targetHistogram, 2, 5.0);
    const ScalarMetric other = made(sourceHistogram, 1, 3.0);
    // Taken as a separate histogram and merged before target changes, so the expectation does not
    // depend on ScalarMetric's merge.
    MetricHistogram expected = target.histogram();
    expected.merge(other.histogram());
    target.merge(other);
    QCOMPARE(target.num(), quint64(2));
    QCOMPARE(target.histogram().bins(), expected.bins());
    QVERIFY(target.histogram().min().isIdentical(expected.min()));
    QVERIFY(target.histogram().max().isIdentical(expected.max()));
}

void tst_ScalarMetric::xmlRoundTrip()
{
    ScalarMetric a(0, "cpu time", SampleValue(1e-05));
    a.merge(ScalarMetric(1, "cpu time", SampleValue(3e-05)));
    a.calculateSingleRankHistogram(3, 0, u(0), u(1));
    const QString xml = toXml(a);
    // The prefix pins the attribute order and the number format as well as the values.
    QVERIFY(xml.startsWith(
        "<metric name=\"cpu time\" num=\"2\" min=\"1e-05\" max=\"3e-05\" minRank=\"0\" "
        "maxRank=\"1\" sum=\"4e-05\" exact=\"yes\" mean=\"2e-05\""));
    QVERIFY(xml.contains("histogram=\""));

    ScalarMetric back;
    QString error;
    QVERIFY2(fromXml(xml, &back, &error), qPrintable(error + xml));
    // The space is written as it is but read back as an underscore, so the name does not survive
    // the round trip unchanged.
    QCOMPARE(back.name(), QStringLiteral("cpu_time"));
    // Small variances come back as the doubles they were, not as 0.
    QCOMPARE(back.variance().getDataType(), int(SampleValue::Double));
    QCOMPARE(back.variance().to_double(), a.variance().to_double());
    verifySame(back.min(), a.min());
    QCOMPARE(back.histogram().bins(), a.histogram().bins());
    // The histogram was calculated over 0 to 1, but after reading its lower end is the metric's
    // own minimum, 1e-05.
    QVERIFY(back.histogram().min().isIdentical(a.min()));

    // The placeholder name is for display only; the XML has an empty name, and without values just
    // the count.
    QCOMPARE(toXml(ScalarMetric()).trimmed(), QStringLiteral("<metric name=\"\" num=\"0\"/>"));
}

void tst_ScalarMetric::readXml_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QString>("presetName");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("error");

    // With num 0 the other statistics are ignored: the minimum is read as 0 despite the 5 given.
    QTest::newRow("num 0 reads zeros")
        << "<metric name=\"m\" num=\"0\" min=\"5\"/>" << QString() << true << QString();
    QTest::newRow("wrong element") << "<other name=\"m\"/>" << QString() << false
                                   << "Not in a ScalarMetric XML element: \"other\"";
    QTest::newRow("other name") << "<metric name=\"b\" num=\"1\"/>"
                                << "a" << false << "Metric names do not match in readXml: a != b";
    QTest::newRow("bad histogram")
        << "<metric name=\"m\" num=\"1\" min=\"1\" max=\"2\" histogram=\"AAAAAQ==\"/>" << QString()
        << false << "Could not read the histogram of the metric \"m\"";
    QTest::newRow("missing attributes")
        << "<metric name=\"m\" num=\"2\"/>" << QString() << true << QString();
    QTest::newRow("non-numeric num")
        << "<metric name=\"m\" num=\"lots\"/>" << QString() << true << QString();
    QTest::newRow("nested content is skipped")
        << "<metric name=\"m\" num=\"0\"><x/>text</metric>" << QString() << true << QString();
    QTest::newRow("cut short") << "<metric name=\"m\" num=\"0\">" << QString() << false
                               << "failed to read 'metric' end element";
}

void tst_ScalarMetric::readXml()
{
    QFETCH(QString, xml);
    QFETCH(QString, presetName);
    QFETCH(bool, ok);
    QFETCH(QString, error);
    ScalarMetric m;
    // A null preset leaves the metric unnamed, and reading then accepts any name. This differs
    // from merge, where an unnamed target refuses a named source.
    if (!presetName.isNull())
        m.init(0, presetName);
    QString text;
    QCOMPARE(fromXml(xml, &m, &text), ok);
    QCOMPARE(text, error);
    // The tag has to repeat the row's name exactly, otherwise these extra checks are skipped
    // without a failure.
    if (QTest::currentDataTag() == QLatin1String("num 0 reads zeros")) {
        verifySame(m.min(), s(0));
        verifySame(m.mean(), s(0));
        QCOMPARE(m.minRank(), -1);
    }
    // Absent attributes read as unsigned zeros with rank 0, unlike the signed zero and rank -1 of
    // the num 0 case. A missing exact attribute counts as not exact.
    if (QTest::currentDataTag() == QLatin1String("missing attributes")) {
        verifySame(m.min(), u(0));
        QCOMPARE(m.minRank(), 0);
        QVERIFY(!m.isExact());
    }
}

void tst_ScalarMetric::debugText()
{
    // The mean of a single rank is the value itself, still unsigned (type 1), and the variance is
    // the signed zero (type 2).
    QCOMPARE(ScalarMetric(2, "m", u(7)).toDebugString(),
             QStringLiteral(
                 "ScalarMetric{name=(m) mean=(7 of type 1) min=(7 of type 1) max=(7 of type 1) "
                 "var=(0 of type 2) rank of min=(2) rank of max=(2)}"));
    // The tables above hold ScalarMetric columns, which need the type registered with QMetaType as
    // checked here.
    QCOMPARE(QVariant::fromValue(ScalarMetric(1, "m", u(1))).value<ScalarMetric>().name(),
             QStringLiteral("m"));
    QCOMPARE(QMetaType::typeName(qMetaTypeId<ScalarMetric>()), "ScalarMetric");
}

// Runs the tests without creating an application object. The moc output is included after it
// because the Q_OBJECT class is declared in a source file, not a header.
QTEST_APPLESS_MAIN(tst_ScalarMetric)
#include "tst_scalarmetric.moc"
