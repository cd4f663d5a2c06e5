/*
 * Merges the same operands along two paths, one through CompactStatistic or ScalarMetricHistogram
 * and one through plain ScalarMetric::merge, and compares the outcomes as text. The helpers in the
 * unnamed namespace build operands from single values, runs of ranks, zeros or XML attributes, and
 * numbersOf turns a statistic into a string that shows value types and double bits. Both paths
 * must take their operands in the same order, because the ranks of equal extremes depend on which
 * side is merged into. The tests with random data draw from seeded generators, so a failing row
 * fails again with the same numbers.
 */
#include "common/protocol/response.h"
#include "profiler/responses/compactstatistic.h"
#include "profiler/responses/scalarmetrichistogram.h"

#include <QRandomGenerator>
#include <QXmlStreamReader>
#include <QtTest>

#include <cstring>

// The compact statistics of MPI call histograms merge exactly as
// ScalarMetric::merge does: every number with its type, bit for bit, for
// pairs of statistics of every kind and for histograms merged over many
// ranks with zeros for the ranks that had no data.
class TestCompactStatistic : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls the slot with the _data suffix before the test of the same name and runs the
    // test once per row, so the two names must change together.
    void mergeAsStatistics_data();
    void mergeAsStatistics();
    void unfitStatisticsStay_data();
    void unfitStatisticsStay();
    void histogramsOverRanks_data();
    void histogramsOverRanks();
    void histogramMeetsItself();
    void settledZerosMeetOtherZeros_data();
    void settledZerosMeetOtherZeros();
    void ranksOneByOne_data();
    void ranksOneByOne();
};

namespace {

using Stat = ScalarMetric;

// The type and the payload bits of a value.
QString bitsOf(const SampleValue &value)
{
    // The leading letter keeps equal numbers of different types apart: unsigned 3 gives "u3",
    // signed 3 gives "i3" and the double 3.0 gives "d4008000000000000". Comparing doubles by value
    // would not do, since 0.0 equals -0.0 and a NaN does not equal itself.
    switch (value.getDataType()) {
    case SampleValue::UInt64:
        return QStringLiteral("u%1").arg(value.to_uint64_t());
    case SampleValue::Int64:
        return QStringLiteral("i%1").arg(value.to_int64_t());
    case SampleValue::Double: {
        const double d = value.to_double();
        quint64 bits;
        // Copying the bytes reads the bit pattern without the undefined behaviour of a pointer
        // cast between unrelated types.
        std::memcpy(&bits, &d, sizeof bits);
        return QStringLiteral("d%1").arg(bits, 16, 16, QLatin1Char('0'));
    }
    default:
        // For other types only the type number is written and no payload is read, so two empty
        // values of one type compare equal.
        return QStringLiteral("e%1").arg(value.getDataType());
    }
}

// Every number of the statistic, with its type and bits.
QString numbersOf(const Stat &s)
{
    // The last call fills %7 to %10 at once, and the calls before and after it take the lowest
    // marker left, so the order of the arg calls must follow the numbering. A histogram is
    // represented by its number of bins alone, and the name by whether there is one.
    return QStringLiteral("num=%1 min=%2@%3 max=%4@%5 exact=%6 sum=%7 mean=%8 var=%9 M2=%10 "
                          "named=%11 hist=%12")
        .arg(s.num())
        .arg(bitsOf(s.min()))
        .arg(s.minRank())
        .arg(bitsOf(s.max()))
        .arg(s.maxRank())
        .arg(s.isExact())
        .arg(bitsOf(s.sum()), bitsOf(s.mean()), bitsOf(s.variance()), bitsOf(s.m2()))
        .arg(s.isNamed())
        .arg(s.histogram().bins().size());
}

// A statistic from the attributes of a "metric" element, which give every
// type: "0" unsigned, "-0" signed, "0.0" double, "&lt;u&gt;" empty.
Stat statistic(const QString &attributes)
{
    // The attributes are pasted into the element as they are, so special characters must arrive
    // escaped. The name is left empty because fromMetric turns down a named statistic, as
    // unfitStatisticsStay shows.
    QXmlStreamReader reader(QStringLiteral("<metric name=\"\" %1/>").arg(attributes));
    Response::readNextStartElement(reader);
    Stat s;
    QString error;
    // A row that cannot be read is a mistake in the test data, so it ends the whole run instead of
    // leaving a half-read statistic to be compared.
    if (!s.readXml(reader, &error))
        qFatal("bad statistic %s: %s", qPrintable(attributes), qPrintable(error));
    return s;
}

// The first operand is the receiver and is taken by value, so the caller's statistic stays as it
// was and can be used again for the other path.
Stat merged(Stat a, const Stat &b)
{
    a.merge(b);
    return a;
}

Stat single(int rank, const SampleValue &value)
{
    return Stat(rank, QString(), value);
}

// A few ranks merged the plain way: a double mean after the first merge.
Stat ranks(const QList<SampleValue> &values, int firstRank = 0)
{
    // Value i belongs to rank firstRank + i, so ranks({u0, u3, u7}, 2) covers ranks 2, 3 and 4.
    // For an empty list, value(0) yields a default SampleValue instead of reading out of range.
    Stat s = single(firstRank, values.value(0));
    for (int i = 1; i < values.size(); ++i)
        s.merge(single(firstRank + i, values.at(i)));
    return s;
}

Stat zeros(int rank, int count)
{
    Stat s;
    // One statistic stands for count zeros at once, so zeros(2, 5) raises the count of whatever it
    // is merged into by 5.
    s.initMultipleZeroValues(rank, QString(), count);
    return s;
}

Stat viaCompact(const Stat &a, const Stat &b)
{
    // Both operands go through the conversion, are merged in compact form and come back, so a loss
    // in any of the three steps shows in the result. A row whose operand does not fit aborts the
    // run, which is why named and binned statistics have a test of their own.
    CompactStatistic x;
    CompactStatistic y;
    if (!CompactStatistic::fromMetric(a, &x) || !CompactStatistic::fromMetric(b, &y))
        qFatal("statistic does not fit");
    x.merge(y);
    return x.toMetric();
}

} // namespace

void TestCompactStatistic::mergeAsStatistics_data()
{
    QTest::addColumn<Stat>("a");
    QTest::addColumn<Stat>("b");

    const SampleValue u0(qulonglong(0));
    const SampleValue u3(qulonglong(3));
    const SampleValue u7(qulonglong(7));
    const SampleValue big(qulonglong(4611686018427387903ULL)); // 2^62 - 1
    // This is 2^62, one more than big, so the two lie on either side of the bound that the row
    // names call exact.
    const SampleValue bigger(qulonglong(4611686018427387904ULL));
    // The largest unsigned 64-bit number fits no signed 64-bit integer, and a double can only hold
    // it rounded up to 2^64.
    const SampleValue huge(qulonglong(18446744073709551615ULL));

    QTest::newRow("two single integers") << single(0, u3) << single(1, u7);
    QTest::newRow("merged ranks and a single integer") << ranks({u3, u7, u0}) << single(3, u7);
    QTest::newRow("single integer into merged ranks") << single(3, u7) << ranks({u3, u7, u0});
    QTest::newRow("merged ranks both sides") << ranks({u3, u7}) << ranks({u0, u3, u7}, 2);
    QTest::newRow("zeros into merged ranks") << ranks({u3, u7}) << zeros(2, 5);
    QTest::newRow("merged ranks into zeros") << zeros(2, 5) << ranks({u3, u7});
    QTest::newRow("zeros into zeros") << ranks({u0, u0}) << zeros(2, 3);
    // The left side goes through one merge before the test merges into it, so it is in the state
    // ranks() produces but starts from the zeros of initMultipleZeroValues.
    QTest::newRow("unsigned zero into signed zeros") << merged(zeros(0, 2), single(2, u0))
                                                     << single(3, u0);
    // All values are equal here, so only their types can tell a right result from a wrong one, and
    // bitsOf writes those types.
    QTest::newRow("double zeros into integer zeros")
        << ranks({u0, u0}) << ranks({SampleValue(0.0), SampleValue(0.0)}, 2);
    QTest::newRow("integer zeros into double zeros")
        << ranks({SampleValue(0.0), SampleValue(0.0)}) << zeros(2, 1);
    QTest::newRow("negative zero")
        << ranks({SampleValue(-0.0), SampleValue(-0.0)}) << single(2, SampleValue(-0.0));
    // In floating point -0.0 + 0.0 is 0.0 while -0.0 + -0.0 stays -0.0. A shortcut that adds
    // nothing for a zero would therefore leave a wrong sign bit in the sum.
    QTest::newRow("one rank's zero into negative zeros")
        << ranks({SampleValue(-0.0), SampleValue(-0.0)}) << single(2, SampleValue(0.0));
    QTest::newRow("one rank's negative zero into zeros")
        << ranks({SampleValue(0.0), SampleValue(0.0)}) << single(2, SampleValue(-0.0));
    // The mean of 0.5 and 1.5 is 1.0, so the newcomer's distance from it is zero. M2 stays at 0.5,
    // but the variance still has to fall from 0.25 to 0.5 / 3 because the count grows.
    QTest::newRow("one rank's value equal to the mean")
        << ranks({SampleValue(0.5), SampleValue(1.5)}) << single(2, SampleValue(1.0));
    QTest::newRow("one rank's integer equal to the mean") << ranks({u3, u3}) << single(2, u3);
    // 1e-6 has no exact binary form, so doing the additions in another order can change the last
    // bits and fail the comparison.
    QTest::newRow("doubles") << ranks({SampleValue(0.25), SampleValue(1e-6)})
                             << single(2, SampleValue(3.5));
    QTest::newRow("double sum meets integer zeros")
        << ranks({SampleValue(0.25), SampleValue(1e-6)}) << zeros(5, 3);
    QTest::newRow("integer sum meets double")
        << ranks({u3, u7}) << single(2, SampleValue(0.5));
    QTest::newRow("double sum meets huge integer")
        << ranks({SampleValue(0.25), SampleValue(2.0)}) << single(2, huge);
    QTest::newRow("one rank's double into doubles")
        << ranks({SampleValue(0.125), SampleValue(3.0), SampleValue(0.0)})
        << single(4, SampleValue(2.5));
    QTest::newRow("one rank's huge integer")
        << ranks({u3, u7}) << single(2, huge);
    // The value is at the bound but the sum is not: 3 + 7 + 2^62 - 1 is 2^62 + 9. Testing the
    // value alone would miss that the total has passed the bound.
    QTest::newRow("one rank's integer at the exact bound") << ranks({u3, u7}) << single(2, big);
    QTest::newRow("one rank's integer past the exact bound")
        << ranks({u3, u7}) << single(2, bigger);
    // The mean given here does not match the only value, 3. It shows that a one-rank operand may
    // carry a mean that cannot be worked out from its value.
    QTest::newRow("one rank's value read with another mean")
        << ranks({u3, u7})
        << statistic("num=\"1\" min=\"3\" max=\"3\" minRank=\"5\" maxRank=\"5\" sum=\"3\" "
                     "exact=\"yes\" mean=\"18446744073709551615\" var=\"-0\" M2=\"-0\"");
    QTest::newRow("sum at the exact bound") << ranks({big, u0}) << single(2, u0);
    QTest::newRow("sum past the exact bound") << ranks({bigger, u0}) << single(2, u3);
    // In 64 bits, twice 2^64 - 1 would wrap to 2^64 - 2, so the sum is already out of integer
    // range before the third value comes.
    QTest::newRow("sums that would wrap") << ranks({huge, huge}) << single(2, huge);
    QTest::newRow("signed values")
        << ranks({SampleValue(qlonglong(-4)), SampleValue(qlonglong(9))})
        << single(2, SampleValue(qlonglong(-11)));
    // With three equal values the extremes stay with rank 0. A comparison that also accepted
    // equality would move them to rank 2.
    QTest::newRow("equal extremes keep the first rank") << ranks({u3, u3}) << single(2, u3);
    // One rank's zero into merged zeros: both the one-rank path and the
    // zeros' path take these.
    QTest::newRow("one rank's unsigned zero into unsigned zeros") << ranks({u0, u0}) << single(2, u0);
    QTest::newRow("one rank's double zero into double zeros")
        << ranks({SampleValue(0.0), SampleValue(0.0)}) << single(2, SampleValue(0.0));
    QTest::newRow("one rank's signed zeros into unsigned zeros") << ranks({u0, u0, u0}) << zeros(3, 1);
    QTest::newRow("one rank's double zero into integer zeros")
        << ranks({u0, u0}) << single(2, SampleValue(0.0));
    QTest::newRow("one rank's integer zero into double zeros")
        << ranks({SampleValue(0.0), SampleValue(0.0)}) << single(2, u0);
    QTest::newRow("one rank's zero into signed zeros")
        << merged(zeros(0, 2), single(2, u0)) << single(3, SampleValue(qlonglong(0)));
    const SampleValue s5(qlonglong(5));
    const SampleValue sBig(qlonglong(4611686018427387903LL)); // 2^62 - 1
    QTest::newRow("one rank's signed value into unsigned ranks") << ranks({u3, u7}) << single(2, s5);
    QTest::newRow("one rank's signed value into signed ranks")
        << ranks({s5, SampleValue(qlonglong(-2))}) << single(2, SampleValue(qlonglong(-9)));
    QTest::newRow("one rank's signed zero into merged ranks")
        << ranks({u3, u7, u0}) << single(3, SampleValue(qlonglong(0)));
    QTest::newRow("one rank's signed value at the exact bound") << ranks({u3, u7}) << single(2, sBig);
    QTest::newRow("one rank's signed value past the exact bound")
        << ranks({u3, u7}) << single(2, SampleValue(qlonglong(4611686018427387904LL)));
    // The bound applies to both signs, so -2^62 is tried as well as 2^62.
    QTest::newRow("one rank's signed value below the negative bound")
        << ranks({u3, u7}) << single(2, SampleValue(qlonglong(-4611686018427387904LL)));
    QTest::newRow("one rank's signed value into a double sum")
        << ranks({SampleValue(0.5), SampleValue(2.25)}) << single(2, s5);
    // The signed -1 brings a sum of 2^62 - 1 down to 2^62 - 2, with an unsigned sum on one side
    // and a signed value on the other.
    QTest::newRow("one rank's signed value into a sum at the bound")
        << ranks({big, u0}) << single(2, SampleValue(qlonglong(-1)));
    // 1e308 + 1e308 is more than the largest double, about 1.8e308, so a plain sum of the first
    // two ranks is already infinite.
    QTest::newRow("double sums past the safe bound")
        << ranks({SampleValue(1e308), SampleValue(1e308)}) << single(2, SampleValue(1e308));
    // Every ordered comparison with NaN is false, so which extreme survives depends on how the
    // comparison is written and on which side the NaN stands.
    QTest::newRow("not a number") << ranks({SampleValue(qQNaN()), u3}) << single(2, u3);
    QTest::newRow("infinity") << ranks({SampleValue(qInf()), u3}) << single(2, u3);
    QTest::newRow("no value here") << statistic("num=\"0\"") << ranks({u3, u7});
    QTest::newRow("no value there") << ranks({u3, u7}) << statistic("num=\"0\"");
    QTest::newRow("inexact")
        << statistic("num=\"4\" min=\"1\" max=\"9\" minRank=\"0\" maxRank=\"3\" sum=\"20\" "
                     "exact=\"no\" mean=\"5.0\" var=\"2.5\" M2=\"10.0\"")
        << single(4, u3);
    // The mean and M2 are read here as unsigned integers, whereas merged ranks carry a double
    // mean. The numbers themselves agree: the mean of 1 and 3 is 2, and M2 is 1 + 1.
    QTest::newRow("integer mean and M2 read")
        << statistic("num=\"2\" min=\"1\" max=\"3\" minRank=\"0\" maxRank=\"1\" sum=\"4\" "
                     "exact=\"yes\" mean=\"2\" var=\"1\" M2=\"2\"")
        << ranks({u3, u7}, 2);
    QTest::newRow("signed M2 read")
        << statistic("num=\"2\" min=\"1\" max=\"3\" minRank=\"0\" maxRank=\"1\" sum=\"4\" "
                     "exact=\"yes\" mean=\"2.0\" var=\"1\" M2=\"-0\"")
        << statistic("num=\"2\" min=\"1\" max=\"3\" minRank=\"2\" maxRank=\"3\" sum=\"4\" "
                     "exact=\"yes\" mean=\"2\" var=\"1\" M2=\"2\"");
    QTest::newRow("empty values read")
        << statistic("num=\"2\" min=\"&lt;u&gt;\" max=\"&lt;u&gt;\" minRank=\"0\" maxRank=\"1\" sum=\"&lt;u&gt;\" "
                     "exact=\"yes\" mean=\"&lt;u&gt;\" var=\"0\" M2=\"0\"")
        << ranks({u3, u7}, 2);
    // Each count is 2^32 + 1, whose square is 2^64 + 2^33 + 1. A product of the two counts kept in
    // 64 bits would wrap to 2^33 + 1.
    QTest::newRow("counts whose product overflows")
        << statistic("num=\"4294967297\" min=\"0\" max=\"3\" minRank=\"0\" maxRank=\"1\" "
                     "sum=\"5\" exact=\"yes\" mean=\"0.5\" var=\"1.0\" M2=\"2.0\"")
        << statistic("num=\"4294967297\" min=\"0\" max=\"2\" minRank=\"2\" maxRank=\"3\" "
                     "sum=\"4\" exact=\"yes\" mean=\"0.25\" var=\"1.0\" M2=\"2.0\"");
    // The left count is 2^64 - 1, so one more rank wraps the merged count to 0.
    QTest::newRow("counts that wrap")
        << statistic("num=\"18446744073709551615\" min=\"0\" max=\"3\" minRank=\"0\" "
                     "maxRank=\"1\" sum=\"5\" exact=\"yes\" mean=\"0.5\" var=\"1.0\" M2=\"2.0\"")
        << single(9, u3);
}

void TestCompactStatistic::mergeAsStatistics()
{
    QFETCH(Stat, a);
    QFETCH(Stat, b);
    // Both helpers work on copies, so a and b reach the second path unchanged.
    QCOMPARE(numbersOf(viaCompact(a, b)), numbersOf(merged(a, b)));
    // And as the statistic it stands for.
    CompactStatistic x;
    // Converting there and back without a merge finds a loss that the merged numbers could hide.
    QVERIFY(CompactStatistic::fromMetric(a, &x));
    QCOMPARE(numbersOf(x.toMetric()), numbersOf(a));
}

void TestCompactStatistic::unfitStatisticsStay_data()
{
    QTest::addColumn<Stat>("statistic");
    QTest::newRow("named") << Stat(0, QStringLiteral("num_calls"), SampleValue(qulonglong(1)));
    Stat binned = single(0, SampleValue(qulonglong(4)));
    // Four bins over 0 to 8 give the statistic a histogram, which a CompactStatistic does not
    // take.
    binned.calculateSingleRankHistogram(4, 0, SampleValue(qulonglong(0)),
                                        SampleValue(qulonglong(8)));
    QTest::newRow("histogram") << binned;
}

void TestCompactStatistic::unfitStatisticsStay()
{
    QFETCH(Stat, statistic);
    CompactStatistic cell = CompactStatistic::single(3, 5ULL);
    // The cell holds rank 3's value 5 beforehand, so the next check can tell that a refused
    // conversion has written nothing into it.
    QVERIFY(!CompactStatistic::fromMetric(statistic, &cell));
    QCOMPARE(numbersOf(cell.toMetric()), numbersOf(single(3, SampleValue(qulonglong(5)))));
}

void TestCompactStatistic::histogramsOverRanks_data()
{
    QTest::addColumn<int>("ranks");
    QTest::addColumn<int>("bins");
    QTest::addColumn<int>("filled");     // in 100: bins of a rank holding calls
    QTest::addColumn<int>("withoutData"); // in 100: ranks that made no such call
    QTest::addColumn<quint32>("seed");
    // Whether the job's histogram starts empty, or as rank 0's.
    QTest::addColumn<bool>("startEmpty");

    QTest::newRow("sparse") << 200 << 30 << 3 << 0 << 1u << true;
    QTest::newRow("sparse with zero ranks") << 200 << 30 << 3 << 20 << 2u << true;
    QTest::newRow("dense") << 120 << 4 << 90 << 10 << 3u << true;
    // No bin is filled here, yet the ranks that made calls still pass histograms with data.
    // All-zero bins and a missing histogram are different cases.
    QTest::newRow("every bin empty") << 50 << 8 << 0 << 30 << 4u << true;
    // With 95 ranks in 100 lacking data, the histogram usually meets several empty ones before its
    // first bins arrive.
    QTest::newRow("first ranks without data") << 60 << 2 << 50 << 95 << 5u << true;
    QTest::newRow("thirty bins, half filled") << 80 << 30 << 50 << 5 << 6u << true;
    QTest::newRow("rank 0's, sparse with zero ranks") << 200 << 30 << 3 << 20 << 7u << false;
    QTest::newRow("rank 0's, dense") << 100 << 6 << 80 << 10 << 8u << false;
}

void TestCompactStatistic::histogramsOverRanks()
{
    QFETCH(int, ranks);
    QFETCH(int, bins);
    QFETCH(int, filled);
    QFETCH(int, withoutData);
    QFETCH(quint32, seed);
    QFETCH(bool, startEmpty);

    QRandomGenerator random(seed);
    QVector<unsigned long long> sizeLimits;
    QVector<double> timeLimits;
    // One limit fewer than bins is needed, since the last bin has no upper limit. The size limits
    // are 16, 32, 64 and so on.
    for (int i = 1; i < bins; ++i) {
        sizeLimits.append(8ULL << i);
        timeLimits.append(1e-6 * i);
    }
    ScalarMetricHistogram<unsigned long long> sizes(0);
    ScalarMetricHistogram<double> times(0);
    // The plain reference: one statistic per bin, merged by ScalarMetric.
    QVector<Stat> counts(bins), sizeTotals(bins), timeTotals(bins);
    bool referenceHasData = false;
    for (int rank = 0; rank < ranks; ++rank) {
        // When the histogram starts as rank 0's, rank 0 must have data. The condition then stops
        // before the draw, so such a row also uses one random number fewer.
        if ((startEmpty || rank > 0) && int(random.bounded(100)) < withoutData) {
            // A rank without the call: its zero stands for it in every bin.
            const ScalarMetricHistogram<unsigned long long> noSizes(rank);
            const ScalarMetricHistogram<double> noTimes(rank);
            sizes.merge(noSizes);
            times.merge(noTimes);
            // Until a rank with data comes there are no reference bins to add zeros to. The branch
            // for that first rank makes up for it.
            if (referenceHasData) {
                const Stat zero = zeros(rank, 1);
                for (int i = 0; i < bins; ++i) {
                    counts[i].merge(zero);
                    sizeTotals[i].merge(zero);
                    timeTotals[i].merge(zero);
                }
            }
            continue;
        }
        QVector<quint64> callCounts(bins, 0);
        QVector<unsigned long long> bytes(bins, 0);
        QVector<double> seconds(bins, 0.0);
        for (int i = 0; i < bins; ++i) {
            if (int(random.bounded(100)) < filled) {
                // A filled bin holds 1 to 50 calls of 8 << i bytes each. That size is below the
                // bin's upper limit of 16 << i, so three calls in bin 0 make 24 bytes.
                callCounts[i] = 1 + random.bounded(50);
                bytes[i] = callCounts[i] * (8ULL << i);
                seconds[i] = double(callCounts[i]) * 1e-7 * (1 + random.bounded(9));
            }
        }
        const ScalarMetricHistogram<unsigned long long> rankSizes(
            rank, "mpi_msg_size_hist",
            MPICallHistogram<unsigned long long>(sizeLimits, callCounts, bytes));
        const ScalarMetricHistogram<double> rankTimes(
            rank, "mpi_call_time_hist", MPICallHistogram<double>(timeLimits, callCounts, seconds));
        // Assigning instead of merging keeps the empty histogram from counting as a rank, which is
        // why the reference below adds its zero only when startEmpty is set.
        if (rank == 0 && !startEmpty) {
            sizes = rankSizes;
            times = rankTimes;
        } else {
            sizes.merge(rankSizes);
            times.merge(rankTimes);
        }
        if (!referenceHasData) {
            // The first rank with data gains the earlier ranks as zeros, at
            // the rank the empty histogram was made for.
            for (int i = 0; i < bins; ++i) {
                counts[i] = single(rank, SampleValue(qulonglong(callCounts[i])));
                sizeTotals[i] = single(rank, SampleValue(qulonglong(bytes[i])));
                timeTotals[i] = single(rank, SampleValue(seconds[i]));
                for (Stat *s : {&counts[i], &sizeTotals[i], &timeTotals[i]}) {
                    if (startEmpty)
                        s->merge(zeros(0, 1));
                }
            }
            referenceHasData = true;
            continue;
        }
        for (int i = 0; i < bins; ++i) {
            counts[i].merge(single(rank, SampleValue(qulonglong(callCounts[i]))));
            sizeTotals[i].merge(single(rank, SampleValue(qulonglong(bytes[i]))));
            timeTotals[i].merge(single(rank, SampleValue(seconds[i])));
        }
    }
    QCOMPARE(sizes.hasData(), referenceHasData);
    QCOMPARE(times.hasData(), referenceHasData);
    // Without any rank with data there are no bins to read, so the checks by index would run out
    // of range.
    if (!referenceHasData)
        return;
    for (int i = 0; i < bins; ++i) {
        // Both histograms were built from the same callCounts, so one set of reference counts
        // serves for both. Only the totals differ.
        QCOMPARE(numbersOf(sizes.bins().at(i)), numbersOf(counts.at(i)));
        QCOMPARE(numbersOf(times.bins().at(i)), numbersOf(counts.at(i)));
        QCOMPARE(numbersOf(sizes.binTotals().at(i)), numbersOf(sizeTotals.at(i)));
        QCOMPARE(numbersOf(times.binTotals().at(i)), numbersOf(timeTotals.at(i)));
    }
    // A copy read back merges on as the original does.
    ScalarMetricHistogram<double> copy = times;
    // The rank is one past the last in the loop, so it collides with none of them. Each bin gets 2
    // calls and 0.5 seconds.
    const ScalarMetricHistogram<double> last(
        ranks, "mpi_call_time_hist",
        MPICallHistogram<double>(timeLimits, QVector<quint64>(bins, 2), QVector<double>(bins, 0.5)));
    copy.merge(last);
    for (int i = 0; i < bins; ++i) {
        timeTotals[i].merge(single(ranks, SampleValue(0.5)));
        QCOMPARE(numbersOf(copy.binTotals().at(i)), numbersOf(timeTotals.at(i)));
    }
}

void TestCompactStatistic::histogramMeetsItself()
{
    const MPICallHistogram<unsigned long long> calls({64, 1024}, {1, 0, 2}, {8, 0, 4096});
    ScalarMetricHistogram<unsigned long long> histogram(0, "mpi_msg_size_hist", calls);
    histogram.merge(ScalarMetricHistogram<unsigned long long>(1, "mpi_msg_size_hist", calls));
    // The expected numbers need the state before the merge, because the histogram is source and
    // target at once. If a bin were read after it had been partly updated, the result would differ
    // from merging two separate copies.
    const ScalarMetricHistogram<unsigned long long> before = histogram;
    histogram.merge(histogram);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(numbersOf(histogram.bins().at(i)),
                 numbersOf(merged(before.bins().at(i), before.bins().at(i))));
        QCOMPARE(numbersOf(histogram.binTotals().at(i)),
                 numbersOf(merged(before.binTotals().at(i), before.binTotals().at(i))));
    }
}

// Bins that held zeros over a few merges change only in their count when
// zeros meet them, unless the zeros change the type of their sum.
void TestCompactStatistic::settledZerosMeetOtherZeros_data()
{
    QTest::addColumn<bool>("otherHasData");
    QTest::newRow("a rank without the call (signed zeros)") << false;
    QTest::newRow("a rank with zeros in the bin") << true;
}

void TestCompactStatistic::settledZerosMeetOtherZeros()
{
    QFETCH(bool, otherHasData);
    // One limit makes two bins: calls(5) leaves the first at zero and puts 5 calls and 1.25
    // seconds into the second.
    const auto calls = [](quint64 n) {
        return MPICallHistogram<double>({0.5}, {0, n}, {0.0, 0.25 * n});
    };
    ScalarMetricHistogram<double> histogram(0, "mpi_call_time_hist", calls(5));
    QVector<Stat> bins = {single(0, SampleValue(qulonglong(0))),
                          single(0, SampleValue(qulonglong(5)))};
    QVector<Stat> totals = {single(0, SampleValue(0.0)), single(0, SampleValue(1.25))};
    for (int rank = 1; rank <= 4; ++rank) {
        // Only rank 3 can lack the call. By then ranks 1 and 2 have merged zeros into the first
        // bin, and rank 4 with data checks that the bin goes on correctly afterwards.
        const bool withData = rank != 3 || otherHasData;
        if (withData) {
            histogram.merge(ScalarMetricHistogram<double>(rank, "mpi_call_time_hist", calls(5)));
            for (int i = 0; i < 2; ++i) {
                bins[i].merge(single(rank, SampleValue(qulonglong(i == 0 ? 0 : 5))));
                totals[i].merge(single(rank, SampleValue(i == 0 ? 0.0 : 1.25)));
            }
        } else {
            histogram.merge(ScalarMetricHistogram<double>(rank));
            for (int i = 0; i < 2; ++i) {
                bins[i].merge(zeros(rank, 1));
                totals[i].merge(zeros(rank, 1));
            }
        }
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(numbersOf(histogram.bins().at(i)), numbersOf(bins.at(i)));
            QCOMPARE(numbersOf(histogram.binTotals().at(i)), numbersOf(totals.at(i)));
        }
    }
}

void TestCompactStatistic::ranksOneByOne_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<quint32>("seed");
    // The position in this list is the kind that the switch in ranksOneByOne tests, so both must
    // keep the same order and length.
    const char *const kinds[] = {"unsigned", "signed", "doubles", "mostly zeros",
                                 "signed, sums past 2^62"};
    for (int kind = 0; kind < 5; ++kind) {
        for (quint32 seed : {1u, 2u, 3u})
            QTest::addRow("%s, seed %u", kinds[kind], seed) << kind << seed;
    }
}

// One rank's value after another into merged ranks, as a job's merge adds
// its ranks, with zeros and values equal to the mean among them: every
// step's numbers as the statistics' merge gives them.
void TestCompactStatistic::ranksOneByOne()
{
    QFETCH(int, kind);
    QFETCH(quint32, seed);
    QRandomGenerator random(seed);
    const auto value = [&]() -> SampleValue {
        // The pick is drawn before the switch, whatever the kind. Kinds 0 to 2 return zero for one
        // pick in eight, kind 3 for six in eight.
        const int pick = int(random.bounded(8));
        switch (kind) {
        case 0:
            return SampleValue(qulonglong(pick == 0 ? 0 : random.bounded(1000)));
        case 1:
            // The cast to int comes before the subtraction because the draw is unsigned and would
            // wrap below 1000. The range is -1000 to 999.
            return SampleValue(qlonglong(pick == 0 ? 0 : int(random.bounded(2000)) - 1000));
        case 2:
            return pick == 0 ? SampleValue(random.bounded(2) ? -0.0 : 0.0)
                             : SampleValue(random.generateDouble() * 1e-3);
        case 3:
            return pick < 6 ? SampleValue(qulonglong(0)) : SampleValue(qulonglong(pick));
        default:
            // Up to 2^60 either way: the sum soon leaves the range where
            // it stays an integer.
            return SampleValue(qlonglong(random.generate64() >> 3) - (qlonglong(1) << 60));
        }
    };
    Stat reference = single(0, value());
    CompactStatistic compact;
    QVERIFY(CompactStatistic::fromMetric(reference, &compact));
    for (int rank = 1; rank < 300; ++rank) {
        // The statistic is made once and given to both sides, since a second call of value() would
        // draw another number.
        const Stat one = single(rank, value());
        CompactStatistic cell;
        QVERIFY(CompactStatistic::fromMetric(one, &cell));
        reference.merge(one);
        compact.merge(cell);
        // Comparing after every rank stops the test at the first merge that differs, before later
        // merges cover up where it began.
        QCOMPARE(numbersOf(compact.toMetric()), numbersOf(reference));
    }
}

// The test needs no GUI. The generated moc file is included after the class because the class with
// Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestCompactStatistic)
#include "tst_compactstatistic.moc"
