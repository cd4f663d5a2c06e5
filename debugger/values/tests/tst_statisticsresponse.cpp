/*
 * Exercises a statistics response end to end: values given as text are sorted into counters and
 * folded into the minimum, maximum, total and sum of squares, and the result is then merged or
 * written as XML and read back. The data-driven slots take their rows from the matching _data slot
 * and feed one row at a time into a fresh response. No state is shared between slots, so they can
 * run in any order. The bit-for-bit test goes through a small helper, because comparing doubles
 * directly would be too lenient.
 */
#include "debugger/values/statisticsresponse.h"
#include "debugger/values/value.h"

#include "valuestest.h"

#include <QtTest>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

quint64 bitsOf(double d)
{
    quint64 bits;
    std::memcpy(&bits, &d, sizeof bits);
    return bits;
}

} // namespace

class TestStatisticsResponse : public QObject
{
    Q_OBJECT

private slots:
    void fresh();
    void oneTwoThree();
    void weights();
    void classify_data();
    void classify();
    void baselineByText();
    void filtered();
    void valueWeights_data();
    void valueWeights();
    void merge();
    void countersDoNotWrap();
    void roundTripBitForBit_data();
    void roundTripBitForBit();
    void elementNames();
    void badNumbersReadAsZero();
    void mergeNothing();
};

void TestStatisticsResponse::fresh()
{
    StatisticsResponse s;
    // The empty minimum is +inf and the empty maximum -inf, so the first number added replaces
    // both without a special case. The range, maximum less minimum, is then -inf, and the mean of
    // no numbers is NaN.
    QVERIFY(std::isinf(s.min()) && s.min() > 0);
    QVERIFY(std::isinf(s.max()) && s.max() < 0);
    QVERIFY(std::isinf(s.range()) && s.range() < 0);
    QVERIFY(std::isnan(s.mean()));
    const QString text = s.toString();
    QVERIFY(text.contains(QLatin1String("<min>inf</min>")));
    QVERIFY(text.contains(QLatin1String("<max>-inf</max>")));
}

void TestStatisticsResponse::oneTwoThree()
{
    StatisticsResponse s;
    for (const char *t : {"1", "2", "3"})
        s.addValue(QString::fromLatin1(t), 1, false);
    QCOMPARE(s.count(), qint64(3));
    QCOMPARE(s.numerical(), qint64(3));
    QCOMPARE(s.min(), 1.0);
    QCOMPARE(s.max(), 3.0);
    QCOMPARE(s.total(), 6.0);
    QCOMPARE(s.totalSquares(), 14.0);
    QCOMPARE(s.mean(), 2.0);
    // The variance divides by the number of values, not by one less: 14/3 - 2*2 = 2/3. Dividing by
    // n - 1 would give 1.
    QCOMPARE(s.variance(), 2.0 / 3.0);
}

void TestStatisticsResponse::weights()
{
    StatisticsResponse s;
    // A weight of 4 acts like adding 5 four times. The squares therefore grow by 4 * 25 = 100, not
    // by 20 * 20 = 400.
    s.addValue(QStringLiteral("5"), 4, false);
    QCOMPARE(s.count(), qint64(4));
    QCOMPARE(s.numerical(), qint64(4));
    QCOMPARE(s.total(), 20.0);
    QCOMPARE(s.totalSquares(), 100.0);
    QCOMPARE(s.greaterThanZero(), qint64(4));
    QCOMPARE(s.equalBaseLine(), qint64(0));
}

void TestStatisticsResponse::classify_data()
{
    using S = StatisticsResponse;
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("aggregate");
    QTest::addColumn<QList<int>>("counters"); // besides count
    // Each row lists the counters that one value of weight 1 must raise. An empty list means that
    // the value is counted but falls into no listed class.
    QTest::newRow("empty") << "" << false << QList<int>{S::Empty};
    QTest::newRow("placeholder") << "<aggregate value>" << false << QList<int>{S::Aggregate};
    // The aggregate flag decides on its own here, whatever the text looks like. The row above
    // shows the reverse: the placeholder text is enough without the flag.
    QTest::newRow("flag") << "{1, 2}" << true << QList<int>{S::Aggregate};
    QTest::newRow("error") << "<not in scope>" << false << QList<int>{S::Errors};
    QTest::newRow("-nan") << "-nan" << false << QList<int>{S::NegNans};
    QTest::newRow("NaN") << "NaN" << false << QList<int>{S::Nans};
    QTest::newRow("nan(0x8000)") << "nan(0x8000)" << false << QList<int>{S::Nans};
    QTest::newRow("-inf") << "-inf" << false << QList<int>{S::NegInfs};
    QTest::newRow("Infinity") << "Infinity" << false << QList<int>{S::Infs};
    QTest::newRow("negative") << "-2" << false << QList<int>{S::Numerical, S::LessThanZero};
    QTest::newRow("zero") << "0" << false << QList<int>{S::Numerical, S::EqualZero};
    // The sign of a negative zero does not make it less than zero.
    QTest::newRow("negative zero") << "-0.0" << false << QList<int>{S::Numerical, S::EqualZero};
    QTest::newRow("quoted inf") << "'inf'" << false << QList<int>{};
    QTest::newRow("word") << "hello" << false << QList<int>{};
}

void TestStatisticsResponse::classify()
{
    QFETCH(QString, text);
    QFETCH(bool, aggregate);
    QFETCH(QList<int>, counters);
    StatisticsResponse s;
    // The baseline matches no row. With the default baseline, the zero rows would raise the
    // baseline counter too, and their lists would no longer hold.
    s.setBaseLine(12345.0);
    s.addValue(text, 1, aggregate);
    QCOMPARE(s.count(), qint64(1));
    // Whether words such as "inf" or "nan" are read as numbers is taken from the response itself,
    // so the test accepts either outcome but demands that the sign counters agree with it.
    const bool numeric = s.numerical() != 0;
    for (int i = StatisticsResponse::Filtered; i < StatisticsResponse::CounterCount; ++i) {
        const auto which = StatisticsResponse::Counter(i);
        // A counter that the row does not name must stay at 0, so a value landing in two classes
        // by mistake is caught as well.
        qint64 expected = counters.contains(i) ? 1 : 0;
        // Words the number reader takes count by their sign as well.
        if (numeric && !counters.contains(StatisticsResponse::Numerical)) {
            if (which == StatisticsResponse::Numerical)
                expected = 1;
            // For "-inf" read as a number, negInfs is 1, so one value below zero is expected. For
            // a NaN both infinity counters are 0, and neither sign counter may move.
            if (which == StatisticsResponse::LessThanZero)
                expected = s.negInfs();
            if (which == StatisticsResponse::GreaterThanZero)
                expected = s.infs();
        }
        QCOMPARE(s.counter(which), expected);
    }
}

void TestStatisticsResponse::baselineByText()
{
    StatisticsResponse none;
    none.addValue(QStringLiteral("0"), 1, false);
    QCOMPARE(none.equalZero(), qint64(1));
    // An untouched response has a baseline that the text "0" matches.
    QCOMPARE(none.equalBaseLine(), qint64(1));

    StatisticsResponse s;
    s.setBaseLine(QStringLiteral("7"));
    s.addValue(QStringLiteral("7"), 1, false);
    // Equal as a number but different as text, so it must not raise the baseline counter a second
    // time.
    s.addValue(QStringLiteral("7.0"), 1, false);
    QCOMPARE(s.equalBaseLine(), qint64(1));
}

void TestStatisticsResponse::filtered()
{
    StatisticsResponse s;
    s.addValue(QStringLiteral("x"), 2, false);
    // Taken before addFiltered, because filtered values must raise the count from 2 to 5 yet leave
    // the non-numerical ones alone.
    const qint64 before = s.nonNumerical();
    s.addFiltered(3);
    QCOMPARE(s.count(), qint64(5));
    QCOMPARE(s.filtered(), qint64(3));
    QCOMPARE(s.nonNumerical(), before);
}

void TestStatisticsResponse::valueWeights_data()
{
    QTest::addColumn<QString>("ranks");
    QTest::addColumn<QString>("threads");
    QTest::addColumn<qint64>("count");
    QTest::addColumn<qint64>("weight");
    // Ranks win over threads, and threads over the stored count. Here 0-3 and 9 make five ranks,
    // so the 100 threads and the count of 7 are ignored.
    QTest::newRow("ranks") << "0-3,9" << "0-99" << qint64(7) << qint64(5);
    QTest::newRow("threads") << "" << "0-9" << qint64(7) << qint64(10);
    QTest::newRow("count") << "" << "" << qint64(7) << qint64(7);
    // With no ranks, no threads and a count of 0, the value still weighs 1 and is not lost from
    // the statistics.
    QTest::newRow("one") << "" << "" << qint64(0) << qint64(1);
}

void TestStatisticsResponse::valueWeights()
{
    QFETCH(QString, ranks);
    QFETCH(QString, threads);
    QFETCH(qint64, count);
    QFETCH(qint64, weight);
    Value v(QStringLiteral("2"), nullptr, QString(), QString(), LanguageC);
    CompactSet<int> r, t;
    r.fromString(ranks);
    t.fromString(threads);
    v.setRanks(r);
    v.setThreads(t);
    v.setCount(count);
    StatisticsResponse s;
    s.addValue(v);
    QCOMPARE(s.count(), weight);
    QCOMPARE(s.total(), 2.0 * double(weight));
}

void TestStatisticsResponse::merge()
{
    StatisticsResponse a, b;
    a.addValue(QStringLiteral("4"), 1, false);
    a.addValue(QStringLiteral("5"), 1, false);
    // Both new extremes, 2 and 9, come from b, so a merge that updated just one end of the range
    // would fail.
    b.addValue(QStringLiteral("2"), 1, false);
    b.addValue(QStringLiteral("9"), 1, false);
    QVERIFY(a.merge(nullptr, &b));
    QCOMPARE(a.min(), 2.0);
    QCOMPARE(a.max(), 9.0);
    QCOMPARE(a.count(), qint64(4));
    QCOMPARE(a.greaterThanZero(), qint64(4));
}

void TestStatisticsResponse::countersDoNotWrap()
{
    StatisticsResponse big;
    big.addValue(QStringLiteral("1"), std::numeric_limits<int>::max(), false);
    StatisticsResponse sum;
    for (int i = 0; i < 3; ++i)
        QVERIFY(sum.merge(nullptr, &big));
    // The total is 3 * 2147483647 = 6442450941, which does not fit in 32 bits. The cast comes
    // before the multiplication, so the expected value does not overflow either.
    QCOMPARE(sum.count(), 3 * qint64(std::numeric_limits<int>::max()));
    QVERIFY(sum.toString().contains(QLatin1String("<count>6442450941</count>")));

    auto read = valuestest::read<StatisticsResponse>(QStringLiteral(
            "<response name=\"statistics\"><count>9223372036854775807</count></response>"));
    QVERIFY(read);
    StatisticsResponse again;
    again.merge(nullptr, read.data());
    // The first merge already brings the count to the largest qint64. The second must hold it
    // there instead of wrapping to a negative number.
    again.merge(nullptr, read.data());
    QCOMPARE(again.count(), std::numeric_limits<qint64>::max());
}

void TestStatisticsResponse::roundTripBitForBit_data()
{
    QTest::addColumn<double>("value");
    QTest::newRow("third") << 1.0 / 3.0;
    QTest::newRow("tiny") << std::numeric_limits<double>::denorm_min();
    // Three times this value, and its square, overflow to infinity, so the row also checks that an
    // infinite total and sum of squares survive the text form.
    QTest::newRow("huge") << std::numeric_limits<double>::max();
    QTest::newRow("negative") << -123456.789e-200;
    QTest::newRow("zero") << 0.0;
}

void TestStatisticsResponse::roundTripBitForBit()
{
    QFETCH(double, value);
    StatisticsResponse s;
    // Seventeen significant digits are enough to identify a double. The comparisons below are
    // between the two responses, not with the original value.
    s.addValue(QString::number(value, 'g', 17), 3, false);
    // A non-numerical value of another weight makes the counters differ, here 5 counted but 3
    // numerical, so mixed-up elements would show.
    s.addValue(QStringLiteral("x"), 2, false);
    auto back = valuestest::read<StatisticsResponse>(s.toString());
    QVERIFY(back);
    QVERIFY(!back->isNull());
    QCOMPARE(bitsOf(back->min()), bitsOf(s.min()));
    QCOMPARE(bitsOf(back->max()), bitsOf(s.max()));
    QCOMPARE(bitsOf(back->total()), bitsOf(s.total()));
    QCOMPARE(bitsOf(back->totalSquares()), bitsOf(s.totalSquares()));
    for (int i = 0; i < StatisticsResponse::CounterCount; ++i)
        QCOMPARE(back->counter(StatisticsResponse::Counter(i)), s.counter(StatisticsResponse::Counter(i)));
}

void TestStatisticsResponse::elementNames()
{
    StatisticsResponse s;
    // 1.5 and its square 2.25 are exact in binary, so the long decimal expansions end in zeros.
    // Names, order and number format are compared literally: a change to any of them in the writer
    // breaks this test.
    s.addValue(QStringLiteral("1.5"), 1, false);
    const QString text = valuestest::canonical(s.toString());
    QCOMPARE(text,
             QStringLiteral("<response name=\"statistics\">"
                            "<min>1.50000000000000000000000000000000000000000000000000000e+00</min>"
                            "<max>1.50000000000000000000000000000000000000000000000000000e+00</max>"
                            "<total>1.50000000000000000000000000000000000000000000000000000e+00</total>"
                            "<squares>2.25000000000000000000000000000000000000000000000000000e+00</squares>"
                            "<count>1</count><filtered>0</filtered><empty>0</empty>"
                            "<numerical>1</numerical><aggregate>0</aggregate><errors>0</errors>"
                            "<nans>0</nans><negnans>0</negnans><infs>0</infs><neginfs>0</neginfs>"
                            "<lessthanzero>0</lessthanzero><equalzero>0</equalzero>"
                            "<greatherthanzero>1</greatherthanzero><equalbaseline>0</equalbaseline>"
                            "</response>"));
}

void TestStatisticsResponse::badNumbersReadAsZero()
{
    // An unreadable number becomes 0 and not the starting value, so the minimum is 0 and not inf.
    // The nans element nested in an unknown one must be skipped, and reading must go on to the
    // infs element after it.
    auto s = valuestest::read<StatisticsResponse>(QStringLiteral(
            "<response name=\"statistics\"><min>abc</min><count>x</count>"
            "<other><nans>5</nans></other><infs>2</infs></response>"));
    QVERIFY(s);
    QVERIFY(!s->isNull());
    QCOMPARE(s->min(), 0.0);
    QCOMPARE(s->count(), qint64(0));
    QCOMPARE(s->nans(), qint64(0));
    QCOMPARE(s->infs(), qint64(2));
}

void TestStatisticsResponse::mergeNothing()
{
    StatisticsResponse s;
    // Has to be registered before the call. The test also fails if the warning never appears.
    QTest::ignoreMessage(QtWarningMsg, "Tried to merge NULL response");
    QVERIFY(!s.merge(nullptr, nullptr));
}

// Runs without a GUI, so no display is needed. The moc include below is required because the
// Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestStatisticsResponse)
#include "tst_statisticsresponse.moc"
