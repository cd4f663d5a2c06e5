#include "profiler/categories/applicationactivitycategoryphylum.h"
#include "profiler/categories/corescaling.h"
#include "profiler/categories/hitcounts.h"
#include "testing/hitcountstext.h"

#include <QtTest>

// The scaling of one sample for sleeping, spare and stretched cores, as a
// table: all-threads and main-thread counts, total cores T, cores per
// process k and scope in; the factors named in the expected text (others
// are not looked at), maxHits and rescaling out.
class tst_CoreScaling : public QObject
{
    Q_OBJECT

private slots:
    void scaling_data();
    void scaling();
    void emptySample();
    void accumulator();
};

void tst_CoreScaling::scaling_data()
{
    QTest::addColumn<QString>("all");
    QTest::addColumn<QString>("main");
    QTest::addColumn<int>("cores");
    QTest::addColumn<int>("perProcess");
    QTest::addColumn<int>("scope");
    QTest::addColumn<QString>("expected");
    QTest::newRow("active at T: no sleeping factor")
        << "A NONE=10; S OMP=3" << "A NONE=10" << 10 << 1 << 0
        << "A NONE=1; S OMP=0 NONE=0 UNSPECIFIED_SLEEPING=0; max 10";
    QTest::newRow("sleeping equal to the budget takes it all")
        << "A NONE=6; S OMP=4 PYTHON_INTERPRETER=2" << "A NONE=6" << 10 << 1 << 0
        << "S OMP=1 PYTHON_INTERPRETER=0; max 10";
    QTest::newRow("sleeping beyond the budget is scaled down")
        << "A NONE=5; S OMP=20" << "A NONE=5" << 10 << 1 << 0 << "A NONE=1; S OMP=0.25; max 10";
    QTest::newRow("k = 1 never stretches")
        << "A NONE=1" << "A NONE=1" << 4 << 1 << 1 << "A NONE=1; max 4";
    QTest::newRow("scope 0 never stretches")
        << "A NONE=1" << "A NONE=1" << 16 << 4 << 0 << "A NONE=1; max 16";
    QTest::newRow("stretch 4h, later reclaimable loses 3h")
        << "A NONE=2 MPI_MONITOR=10" << "A NONE=2" << 16 << 4 << 1
        << "A NONE=4 MPI_MONITOR=0.4; max 16";
    QTest::newRow("reclaimable smaller than the stretch")
        << "A NONE=2 MPI_MONITOR=3" << "A NONE=2" << 16 << 4 << 1
        << "A NONE=4 MPI_MONITOR=0; max 16";
    QTest::newRow("stretch limited by spare cores")
        << "A NONE=4 PTHREAD_COMPUTE=4" << "A NONE=4" << 10 << 4 << 1
        << "A NONE=1.5 PTHREAD_COMPUTE=1; max 10";
    QTest::newRow("unpaid main-thread sleeping in scope 0")
        << "A NONE=6; S MPI_P2P_MAIN_THREAD=8" << "A NONE=6; S MPI_P2P_MAIN_THREAD=8"
        << 10 << 1 << 0 << "A NONE=1; S MPI_P2P_MAIN_THREAD=0.5; max 10";
    QTest::newRow("off-main sleeping of a plain category")
        << "A NONE=4; S OMP=10" << "A NONE=4; S OMP=4" << 10 << 1 << 0
        << "S OMP=0.36; max 10";
    QTest::newRow("more than T rescales")
        << "A NONE=11" << "A NONE=11" << 10 << 1 << 0 << "A NONE=1; max 11 rescaled";
    QTest::newRow("exactly T does not")
        << "A NONE=5; S OMP=25" << "A NONE=5" << 10 << 1 << 0 << "S OMP=0.2; max 10";
    QTest::newRow("negative counts give defined factors")
        << "A NONE=-3 OMP=5; S OMP=-2" << "A NONE=-3" << 4 << 2 << 1
        << "A NONE=1 OMP=1; S OMP=0; max 4";
    QTest::newRow("no cores")
        << "A NONE=2; S OMP=1" << "A NONE=2" << 0 << 0 << 1 << "A NONE=1; S OMP=0; max 2 rescaled";
    QTest::newRow("negative spare starts at zero")
        << "A NONE=12" << "A NONE=12" << 10 << 4 << 1 << "A NONE=1; max 12 rescaled";
}

void tst_CoreScaling::scaling()
{
    QFETCH(QString, all);
    QFETCH(QString, main);
    QFETCH(int, cores);
    QFETCH(int, perProcess);
    QFETCH(int, scope);
    QFETCH(QString, expected);
    const auto &p = ApplicationActivityCategoryPhylum::instance();
    HitCountsScaling scaling(p, cores);
    CoreScalingCalculator(p).calculateCoreScaling(HitCountsText::counts(p, all),
                                                  HitCountsText::counts(p, main), scaling, cores,
                                                  perProcess, DataScope::Enum(scope));
    const HitCountsScaling want = HitCountsText::scaling(p, expected);
    for (const auto &entry : want.activeHitsScaleFactor) {
        QVERIFY2(qAbs(scaling.activeHitsScaleFactor.value(entry.category) - entry.value) < 1e-9,
                 qPrintable(entry.category.debugString() + " " + scaling.toString()));
    }
    for (const auto &entry : want.sleepingHitScaleFactor) {
        QVERIFY2(qAbs(scaling.sleepingHitScaleFactor.value(entry.category) - entry.value) < 1e-9,
                 qPrintable(entry.category.debugString() + " " + scaling.toString()));
    }
    QCOMPARE(scaling.maxHits, want.maxHits);
    QCOMPARE(scaling.rescaling, want.rescaling);
}

void tst_CoreScaling::emptySample()
{
    const auto &p = ApplicationActivityCategoryPhylum::instance();
    for (int scope : {0, 1, 2}) {
        HitCountsScaling scaling(p, 8);
        CoreScalingCalculator(p).calculateCoreScaling(HitCounts(), HitCounts(), scaling, 8, 4,
                                                      DataScope::Enum(scope));
        QVERIFY(scaling.isIdentity());
        QCOMPARE(scaling.maxHits, qint64(8));
        QVERIFY(!scaling.rescaling);
    }
}

void tst_CoreScaling::accumulator()
{
    CoreScalingHitsAccumulator accumulator(4, 10);
    bool reclaimed = true;
    QCOMPARE(accumulator.reclaimHitsFrom(5, reclaimed), 5.0);
    QVERIFY(!reclaimed);
    // Stretched by 3 times its hits, as far as spare cores go.
    QCOMPARE(accumulator.accumulateHits(2, true, false, 0), 8.0);
    QCOMPARE(accumulator.accumulateHits(2, true, false, 0), 6.0);
    QCOMPARE(accumulator.reclaimHitsFrom(7, reclaimed), 0.0);
    QVERIFY(reclaimed);
    QCOMPARE(accumulator.reclaimHitsFrom(std::numeric_limits<double>::quiet_NaN(), reclaimed),
             0.0);
    QCOMPARE(accumulator.totalAdjustedHits(), 14.0);
    // Unpaid sleeping hits beyond the spare cores are dropped.
    CoreScalingHitsAccumulator poor(1, 1);
    QCOMPARE(poor.accumulateHits(5, false, false, 3), 3.0);
}

QTEST_APPLESS_MAIN(tst_CoreScaling)
#include "tst_corescaling.moc"
