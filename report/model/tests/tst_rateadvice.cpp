/*
 * Checks how transfer rates are sorted into five steps, how the steps are worded, and how advice
 * on MPI and I/O time is put together from shares and rates. The tests build on one another:
 * classifyTransferRate picks the step, stringFromClassification supplies its words, and mpiAdvice
 * and ioAdvice combine these with the text of mpiRateAdvice or ioRateAdvice. The advice comes as a
 * pair, first for the kind of operation that takes more time and second for the other one. Either
 * text may be empty when there is nothing to tell.
 */
#include "report/model/rateadvice.h"

#include <QtTest>

#include <cmath>
#include <limits>

namespace {

// Stands for a share or rate that is not known, which the advice treats differently from a known
// 0.
const double NaN = std::numeric_limits<double>::quiet_NaN();

} // namespace

// Qt Test runs a slot once for each row that the slot of the same name ending in _data sets up, so
// the columns there and the QFETCH calls must agree in name and type.
class TestRateAdvice : public QObject
{
    Q_OBJECT

private slots:
    void classify_data();
    void classify();
    void words_data();
    void words();
    void outOfRange();
    void mpi_data();
    void mpi();
    void io_data();
    void io();
};

void TestRateAdvice::classify_data()
{
    QTest::addColumn<double>("rate");
    QTest::addColumn<int>("rateClass");
    QTest::addColumn<int>("step");

    const int mpi = int(RateClass::Mpi);
    const int io = int(RateClass::Io);
    // A limit belongs to the step below it: exactly 2.5e10 is still High, and the slightly larger
    // rate in the next row is VeryHigh.
    QTest::newRow("mpi 2.5e10") << 2.5e10 << mpi << int(High);
    QTest::newRow("mpi above 2.5e10") << 2.5000001e10 << mpi << int(VeryHigh);
    QTest::newRow("mpi 2.6e9") << 2.6e9 << mpi << int(High);
    // The limit between Average and High works the same way: 2.5e9 stays Average while 2.6e9 is
    // High.
    QTest::newRow("mpi 2.5e9") << 2.5e9 << mpi << int(Average);
    QTest::newRow("mpi 1e8") << 1e8 << mpi << int(Low);
    QTest::newRow("mpi 1e7") << 1e7 << mpi << int(VeryLow);
    // NaN falls to the lowest step, so a caller that must tell an unknown rate from a slow one has
    // to test for NaN before classifying.
    QTest::newRow("mpi nan") << NaN << mpi << int(VeryLow);
    // I/O has limits of its own: 1e10 is the top of High here, while for MPI High reaches up to
    // 2.5e10.
    QTest::newRow("io 1e10") << 1e10 << io << int(High);
    QTest::newRow("io above 1e10") << 1.1e10 << io << int(VeryHigh);
    QTest::newRow("io 1e9") << 1e9 << io << int(Average);
    QTest::newRow("io 2e7") << 2e7 << io << int(Low);
    QTest::newRow("io 1e7") << 1e7 << io << int(VeryLow);
    // A scale that is neither Mpi nor Io gives VeryLow however large the rate is.
    QTest::newRow("other scale") << 1e12 << 5 << int(VeryLow);
}

void TestRateAdvice::classify()
{
    QFETCH(double, rate);
    QFETCH(int, rateClass);
    QFETCH(int, step);
    QCOMPARE(int(classifyTransferRate(rate, RateClass(rateClass))), step);
}

void TestRateAdvice::words_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("withArticle");
    QTest::addColumn<QString>("without");

    // The article is part of the returned text because it depends on the word: "an average" but "a
    // low".
    QTest::newRow("very low") << int(VeryLow) << "a very low" << "very low";
    QTest::newRow("low") << int(Low) << "a low" << "low";
    QTest::newRow("average") << int(Average) << "an average" << "average";
    QTest::newRow("high") << int(High) << "a high" << "high";
    QTest::newRow("very high") << int(VeryHigh) << "a very high" << "very high";
    // A number outside the five steps still gets a word, so a sentence built from it stays
    // readable.
    QTest::newRow("7") << 7 << "a surprising" << "surprising";
}

void TestRateAdvice::words()
{
    QFETCH(int, step);
    QFETCH(QString, withArticle);
    QFETCH(QString, without);
    // The form with the article fits "with a high transfer rate" in the first text, the bare form
    // "transfer rate is low" in the second.
    QCOMPARE(stringFromClassification(RateClassification(step), true), withArticle);
    QCOMPARE(stringFromClassification(RateClassification(step), false), without);
}

void TestRateAdvice::outOfRange()
{
    const QString contact
        = QStringLiteral("Contact Tavrel support for advice on interpreting this result.");
    // Both functions answer a step outside the five with the same fixed text instead of an empty
    // one.
    QCOMPARE(mpiRateAdvice(RateClassification(7)), contact);
    QCOMPARE(ioRateAdvice(RateClassification(7)), contact);
    QVERIFY(ioRateAdvice(Low).startsWith(QLatin1String("This may be caused by contention")));
    // I/O advice does not distinguish High from Average.
    QCOMPARE(ioRateAdvice(High), ioRateAdvice(Average));
}

void TestRateAdvice::mpi_data()
{
    QTest::addColumn<double>("mpi");
    QTest::addColumn<double>("collectivePercent");
    QTest::addColumn<double>("p2pPercent");
    QTest::addColumn<double>("collectiveRate");
    QTest::addColumn<double>("p2pRate");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");

    // With no MPI time the shares and rates are ignored, although this row supplies usable ones.
    QTest::newRow("no mpi") << 0.0 << 40.0 << 35.0 << 3e9 << 5e7
                            << "No time is spent in <span class=\"mpi\">MPI</span> operations. "
                               "There's nothing to optimize here!"
                            << "";
    // A leading rate of exactly 0 silences both texts, even though the point-to-point rate is
    // known. NaN in the same place gives a different result, shown further down.
    QTest::newRow("collective rate 0") << 10.0 << 40.0 << 35.0 << 0.0 << 5e7 << "" << "";
    // Collective calls lead with 40 against 35. Their rate of 3e9 is High, and 5e7 for
    // point-to-point is Low, which earns it a second text. The expected strings call mpiRateAdvice
    // themselves, so this test checks how the parts are joined and not the wording of the advice.
    QTest::newRow("worked") << 10.0 << 40.0 << 35.0 << 3e9 << 5e7
                            << "Most of the time is spent in <span class=\"mpi.collectivePercent\">"
                               "collective calls</span> with <span class=\"mpi.collectiveRate\">a "
                               "high</span> transfer rate. "
                                   + mpiRateAdvice(High)
                            << "The point-to-point transfer rate is <span class=\"mpi.p2pRate\">"
                               "low</span>. "
                                   + mpiRateAdvice(Low);
    // On a tie point-to-point leads; collective calls need the strictly larger share. The rates
    // are swapped against the row above, so the leading one is High again.
    QTest::newRow("equal percents") << 10.0 << 35.0 << 35.0 << 5e7 << 3e9
                                    << "Most of the time is spent in <span class=\"mpi.p2pPercent\">"
                                       "point-to-point calls</span> with <span class=\"mpi.p2pRate\">"
                                       "a high</span> transfer rate. "
                                           + mpiRateAdvice(High)
                                    << "The collective transfer rate is <span "
                                       "class=\"mpi.collectiveRate\">low</span>. "
                                           + mpiRateAdvice(Low);
    // The rate of 5e7 is as low as in the worked row, but a share of 30 is too small for a second
    // text, where 35 was enough.
    QTest::newRow("p2p 30") << 10.0 << 70.0 << 30.0 << 3e9 << 5e7
                            << "Most of the time is spent in <span class=\"mpi.collectivePercent\">"
                               "collective calls</span> with <span class=\"mpi.collectiveRate\">a "
                               "high</span> transfer rate. "
                                   + mpiRateAdvice(High)
                            << "";
    // Without the shares nothing is known of which kind takes most of the
    // time, and without a rate nothing of its speed.
    QTest::newRow("nan percents") << 10.0 << NaN << NaN << NaN << NaN << "" << "";
    // Known rates do not help: without the shares neither kind can be named as leading.
    QTest::newRow("nan percents, rates known") << 10.0 << NaN << NaN << 5e7 << 5e7 << "" << "";
    // Without the rates the shares are still told.
    const QString collectiveUnrated
        = "Most of the time is spent in <span class=\"mpi.collectivePercent\">collective "
          "calls</span>; their <span class=\"mpi.collectiveRate\">transfer rate</span> is not "
          "supported. Use an MPI profiler to investigate which calls take the time.";
    // Collective calls lead with 60 against 40. The unknown rate replaces the classification with
    // a plain statement and drops the rate advice, so NaN is not reported as very low.
    QTest::newRow("nan rates") << 10.0 << 60.0 << 40.0 << NaN << NaN << collectiveUnrated << "";
    QTest::newRow("nan rates, point-to-point leads")
        << 64.6 << 14.6 << 85.4 << NaN << NaN
        << "Most of the time is spent in <span class=\"mpi.p2pPercent\">point-to-point "
           "calls</span>; their <span class=\"mpi.p2pRate\">transfer rate</span> is not "
           "supported. Use an MPI profiler to investigate which calls take the time."
        << "";
    // The two rates are judged separately: the leading one is unknown, yet the other kind, with a
    // share of 40 and a Low rate, still gets its text.
    QTest::newRow("nan leading rate") << 10.0 << 60.0 << 40.0 << NaN << 5e7 << collectiveUnrated
                                      << "The point-to-point transfer rate is <span "
                                         "class=\"mpi.p2pRate\">low</span>. "
                                             + mpiRateAdvice(Low);
    // An unknown rate of the other kind leaves the second text empty instead of calling it very
    // low.
    QTest::newRow("nan following rate") << 10.0 << 60.0 << 40.0 << 3e9 << NaN
                                        << "Most of the time is spent in <span "
                                           "class=\"mpi.collectivePercent\">collective calls</span> "
                                           "with <span class=\"mpi.collectiveRate\">a high</span> "
                                           "transfer rate. "
                                               + mpiRateAdvice(High)
                                        << "";
    // Text brought in by a value is not scanned for placeholders again.
    QTest::newRow("one pass") << 10.0 << 40.0 << 35.0 << 3e10 << 3e10
                              << "Most of the time is spent in <span class=\"mpi.collectivePercent\">"
                                 "collective calls</span> with <span class=\"mpi.collectiveRate\">a "
                                 "very high</span> transfer rate. "
                                     + mpiRateAdvice(VeryHigh)
                              << "";
}

void TestRateAdvice::mpi()
{
    QFETCH(double, mpi);
    QFETCH(double, collectivePercent);
    QFETCH(double, p2pPercent);
    QFETCH(double, collectiveRate);
    QFETCH(double, p2pRate);
    QFETCH(QString, first);
    QFETCH(QString, second);
    // All five arguments are doubles, so a swapped pair would compile unnoticed; the order is
    // time, both shares, then both rates, collective before point-to-point.
    const AdvicePair advice = mpiAdvice(mpi, collectivePercent, p2pPercent, collectiveRate, p2pRate);
    QCOMPARE(advice.first, first);
    QCOMPARE(advice.second, second);
}

void TestRateAdvice::io_data()
{
    QTest::addColumn<double>("io");
    QTest::addColumn<double>("readPercent");
    QTest::addColumn<double>("writePercent");
    QTest::addColumn<double>("readRate");
    QTest::addColumn<double>("writeRate");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");

    QTest::newRow("no io") << 0.0 << 50.0 << 50.0 << 1.0 << 1.0
                           << "No time is spent in <span class=\"io\">I/O</span> operations. "
                              "There's nothing to optimize here!"
                           << "";
    // Unlike for MPI, a leading rate of 0 is told here, as very low. Writes at 5e9 are High and
    // get no second text despite their share of 40.
    QTest::newRow("read rate 0") << 10.0 << 60.0 << 40.0 << 0.0 << 5e9
                                 << "Most of the time is spent in <span class=\"io.readPercent\">"
                                    "read operations</span> with <span class=\"io.readRate\">a very "
                                    "low</span> effective transfer rate. "
                                        + ioRateAdvice(VeryLow)
                                 << "";
    // Writes lead with 60 against 40 at 2e10, VeryHigh on the I/O scale. Reads at 2e7 are Low and
    // fill the second text.
    QTest::newRow("write leads, slow reads") << 10.0 << 40.0 << 60.0 << 2e7 << 2e10
                                             << "Most of the time is spent in <span "
                                                "class=\"io.writePercent\">write operations</span> "
                                                "with <span class=\"io.writeRate\">a very "
                                                "high</span> effective transfer rate. "
                                                    + ioRateAdvice(VeryHigh)
                                             << "The effective read transfer rate is <span "
                                                "class=\"io.readRate\">low</span>. "
                                                    + ioRateAdvice(Low);
    // A rate of 0 is told for the following kind as well, again as very low.
    QTest::newRow("read leads, slow writes") << 10.0 << 60.0 << 40.0 << 2e9 << 0.0
                                             << "Most of the time is spent in <span "
                                                "class=\"io.readPercent\">read operations</span> "
                                                "with <span class=\"io.readRate\">a high</span> "
                                                "effective transfer rate. "
                                                    + ioRateAdvice(High)
                                             << "The effective write transfer rate is <span "
                                                "class=\"io.writeRate\">very low</span>. "
                                                    + ioRateAdvice(VeryLow);
    // Here I/O departs from MPI: with unknown rates the shares are not told either, and both texts
    // stay empty.
    QTest::newRow("nan rates") << 10.0 << 60.0 << 40.0 << NaN << NaN << "" << "";
    QTest::newRow("nan percents") << 10.0 << NaN << NaN << 2e9 << 0.0 << "" << "";
}

void TestRateAdvice::io()
{
    QFETCH(double, io);
    QFETCH(double, readPercent);
    QFETCH(double, writePercent);
    QFETCH(double, readRate);
    QFETCH(double, writeRate);
    QFETCH(QString, first);
    QFETCH(QString, second);
    // Reads come before writes in both pairs of arguments, whichever of them leads.
    const AdvicePair advice = ioAdvice(io, readPercent, writePercent, readRate, writeRate);
    QCOMPARE(advice.first, first);
    QCOMPARE(advice.second, second);
}

QTEST_GUILESS_MAIN(TestRateAdvice)
#include "tst_rateadvice.moc"
