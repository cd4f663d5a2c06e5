#include "profiler/analysis/lumdiffdata.h"

#include <QtTest>

namespace {

using Point = LumDiffData::AlignmentPointPtr;

// Current: 10 samples of 10 ms; baseline: 8 samples of 10 ms. At the first
// point the baseline waits 20 ms, at the second the current profile 15 ms.
struct Comparison
{
    Comparison()
    {
        data.setProfile(LumDiffProfile::Current, 10, 10);
        data.setProfile(LumDiffProfile::Baseline, 8, 10);
        first->setGap(LumDiffProfile::Baseline, 20);
        second->setGap(LumDiffProfile::Current, 15);
        // Out of order on purpose: the data sorts them.
        data.setAlignmentPoints({second, first});
    }

    LumDiffData data;
    Point first = Point::create(4, 2);
    Point second = Point::create(7, 5);
};

} // namespace

class tst_LumDiffData : public QObject
{
    Q_OBJECT

private slots:
    void sortedByCurrentSample();
    void displayTimes_data();
    void displayTimes();
    void indexForDisplayTime_data();
    void indexForDisplayTime();
    void relevantPoints();
    void pointInSampleRange();
    void noSamples();
};

void tst_LumDiffData::sortedByCurrentSample()
{
    Comparison c;
    const auto &points = c.data.getAllAlignmentPointsSortedByCurrentSample();
    QCOMPARE(points.size(), 2);
    QCOMPARE(points.at(0), c.first);
    QCOMPARE(points.at(1), c.second);
    QCOMPARE(c.data.getBaselineSampleCount(), 8);
    // Current: 100 ms + 15 ms of gap; baseline: 80 ms + 20 ms.
    QCOMPARE(c.data.getMaxDisplayTimeMs(), qint64(115));
}

void tst_LumDiffData::displayTimes_data()
{
    QTest::addColumn<int>("profile");
    QTest::addColumn<int>("sample");
    QTest::addColumn<bool>("upToFirst");
    QTest::addColumn<qint64>("expected");

    QTest::newRow("current start") << 0 << 0 << false << qint64(0);
    QTest::newRow("current before its gap") << 0 << 6 << false << qint64(60);
    QTest::newRow("current at its gap") << 0 << 7 << false << qint64(85);
    QTest::newRow("current up to the first point") << 0 << 7 << true << qint64(70);
    QTest::newRow("baseline before its gap") << 1 << 1 << false << qint64(10);
    QTest::newRow("baseline at its gap") << 1 << 2 << false << qint64(40);
    QTest::newRow("baseline after its gap") << 1 << 3 << false << qint64(50);
    QTest::newRow("negative index") << 1 << -1 << false << qint64(0);
}

void tst_LumDiffData::displayTimes()
{
    QFETCH(int, profile);
    QFETCH(int, sample);
    QFETCH(bool, upToFirst);
    QFETCH(qint64, expected);
    Comparison c;
    QCOMPARE(
        c.data.displayTimeForIndex(sample, LumDiffProfile(profile), upToFirst ? c.first : Point()),
        expected);
}

void tst_LumDiffData::indexForDisplayTime_data()
{
    QTest::addColumn<int>("profile");
    QTest::addColumn<qint64>("time");
    QTest::addColumn<int>("expected");

    QTest::newRow("before the start") << 1 << qint64(-5) << 0;
    QTest::newRow("start") << 1 << qint64(0) << 0;
    QTest::newRow("inside the gap") << 1 << qint64(25) << 1;
    QTest::newRow("after the gap") << 1 << qint64(45) << 2;
    QTest::newRow("end of the line") << 1 << qint64(115) << 7;
    QTest::newRow("past the end") << 1 << qint64(1000) << 7;
    QTest::newRow("current past the end") << 0 << qint64(1000) << 9;
}

void tst_LumDiffData::indexForDisplayTime()
{
    QFETCH(int, profile);
    QFETCH(qint64, time);
    QFETCH(int, expected);
    Comparison c;
    QCOMPARE(c.data.indexForDisplayTime(time, LumDiffProfile(profile)), expected);
}

void tst_LumDiffData::relevantPoints()
{
    Comparison c;
    const auto end = c.data.getAllAlignmentPointsSortedByCurrentSample().constEnd();
    LumDiffData::AlignmentPoints::const_iterator point;
    qint64 gap = -1;

    c.data.findFirstRelevantAlignmentPoint(LumDiffProfile::Baseline, 0, 0, point, gap);
    QVERIFY(point != end);
    QCOMPARE(*point, c.first);
    QCOMPARE(gap, qint64(20));
    c.data.findNextRelevantAlignmentPoint(LumDiffProfile::Baseline, point, gap);
    QVERIFY(point == end);
    QCOMPARE(gap, qint64(0));

    // A visible range that starts inside the gap shows its end only.
    c.data.findFirstRelevantAlignmentPoint(LumDiffProfile::Baseline, 30, 0, point, gap);
    QCOMPARE(*point, c.first);
    QCOMPARE(gap, qint64(11));

    // The current profile's only gap is at the second point.
    c.data.findFirstRelevantAlignmentPoint(LumDiffProfile::Current, 0, 0, point, gap);
    QCOMPARE(*point, c.second);
    QCOMPARE(gap, qint64(15));
    c.data.findFirstRelevantAlignmentPoint(LumDiffProfile::Current, 0, 8, point, gap);
    QVERIFY(point == end);
    QCOMPARE(gap, qint64(0));
}

void tst_LumDiffData::pointInSampleRange()
{
    Comparison c;
    QVERIFY(c.data.alignmentPointInSampleRange(2, 3, LumDiffProfile::Baseline));
    QVERIFY(!c.data.alignmentPointInSampleRange(3, 5, LumDiffProfile::Baseline));
    QVERIFY(c.data.alignmentPointInSampleRange(4, 5, LumDiffProfile::Current));
    QVERIFY(!c.data.alignmentPointInSampleRange(4, 4, LumDiffProfile::Current));
    QVERIFY(!c.data.alignmentPointInSampleRange(5, 4, LumDiffProfile::Current));
}

void tst_LumDiffData::noSamples()
{
    LumDiffData data;
    QCOMPARE(data.getBaselineSampleCount(), 0);
    QCOMPARE(data.getMaxDisplayTimeMs(), qint64(0));
    QCOMPARE(data.indexForDisplayTime(50, LumDiffProfile::Current), 0);
    QCOMPARE(data.displayTimeForIndex(3, LumDiffProfile::Baseline), qint64(0));
    QVERIFY(!data.alignmentPointInSampleRange(0, 100, LumDiffProfile::Current));
}

QTEST_APPLESS_MAIN(tst_LumDiffData)
#include "tst_lumdiffdata.moc"
