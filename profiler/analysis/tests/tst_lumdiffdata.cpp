/*
 * Checks how LumDiffData lines up two series of samples, a current and a baseline profile, on one
 * display time axis. An alignment point pairs a sample of each side; the side that gets to its
 * sample first waits in a gap, and the conversions between sample index and display time count
 * these gaps in. Some tests fix these conversions and their limits for zero, negative and huge
 * input. Others edit the points and step through the transaction history with undo and redo,
 * watching count, order and history index. The tests share no state, as each builds its own data,
 * so they may run in any order.
 */
#include "profiler/analysis/lumdiffdata.h"

#include <QtTest>

#include <climits>

namespace {

using Point = LumDiffData::AlignmentPointPtr;
constexpr LumDiffProfile Current = LumDiffProfile::Current;
constexpr LumDiffProfile Baseline = LumDiffProfile::Baseline;

// 100 current samples against 50 baseline samples, both over 10000 ms.
std::unique_ptr<LumDiffData> pair(bool withPoint)
{
    // A current sample lasts 10000 / 100 = 100 ms and a baseline sample 10000 / 50 = 200 ms. The
    // point (20, 40) therefore pairs 2000 ms with 8000 ms: the current side waits 6000 ms, both
    // samples are shown at 8000, and the current side ends at 8000 + 80 * 100 = 16000. Most
    // numbers expected from this pair follow from these.
    auto data = std::make_unique<LumDiffData>(100, 50, 10000, 10000);
    if (withPoint)
        data->insertAlignmentPoint(Point::create(20, 40));
    return data;
}

// The latest added or moved point comes first. The list is a copy, but its entries are handles to
// the points the data holds, so setting a sample through an entry changes the data's own point.
QList<Point> userOrder(const LumDiffData &data)
{
    return data.getAllAlignmentPointsSortedByUserSelection();
}

} // namespace

// Qt Test finds the private slots through the meta-object and runs them. A slot whose name ends in
// _data is no test of its own: it fills a table, and the slot of the same name without the ending
// runs once for each row.
class tst_LumDiffData : public QObject
{
    Q_OBJECT

private slots:
    void defaults();
    void sampleAtDisplayTime_data();
    void sampleAtDisplayTime();
    void displayTimeOfSample_data();
    void displayTimeOfSample();
    void gapOfPoint();
    void roundingCorrection_data();
    void roundingCorrection();
    void emptySides_data();
    void emptySides();
    void hugeAndNegativeIndexes();
    void placedInOtherSidesGap();
    void deleteAllIsOneUndo();
    void editAfterUndoDropsRedo();
    void undoMoveRestoresDraggedSide();
    void loneMarkerSkipsNothing();
    void undoRedoAtEnds();
    void restrictions();
    void dragBounds();
    void gapWalk();
    void pointInSampleRange();
    void removeAbsent();
};

void tst_LumDiffData::defaults()
{
    LumDiffData data;
    // Without profiles the length, the sample count and the history index read -1, while the
    // conversions still answer 0.
    QCOMPARE(data.getMaxDisplayTimeMs(), qint64(-1));
    QCOMPARE(data.getCurrentSampleCount(), -1);
    QCOMPARE(data.getTransactionIndex(), -1);
    QCOMPARE(data.indexForDisplayTime(50, Current), 0);
    QCOMPARE(data.displayTimeForIndex(3, Baseline), qint64(0));

    const auto filled = pair(true);
    // Reset has to clear the history together with the points; a record left behind would let an
    // undo act on points that are gone.
    filled->reset();
    QCOMPARE(filled->count(), 0);
    QCOMPARE(filled->transactionCount(), 0);
    QCOMPARE(filled->getMaxDisplayTimeMs(), qint64(-1));
    QVERIFY(!filled->getFirstAlignmentPointRestricted());
}

void tst_LumDiffData::sampleAtDisplayTime_data()
{
    // The values streamed into a row must match the column types exactly, which is why the times
    // are wrapped in qint64: a bare 5000 is an int and Qt Test would reject it.
    QTest::addColumn<bool>("withPoint");
    QTest::addColumn<qint64>("time");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("baseline");

    QTest::newRow("no points, middle") << false << qint64(5000) << 50 << 25;
    QTest::newRow("no points, before start") << false << qint64(-1) << 0 << 0;
    // Times past the end give the last sample, 99 and 49, and not the count, so the result can be
    // used as an index.
    QTest::newRow("no points, past end") << false << qint64(10001) << 99 << 49;
    // At 5000 the current side stands still on sample 20, from 2000 until 8000, while the baseline
    // runs on to 5000 / 200 = 25.
    QTest::newRow("inside the current gap") << true << qint64(5000) << 20 << 25;
    QTest::newRow("before the gap") << true << qint64(1999) << 19 << 9;
    // Past the point both sides count from their own sample of the pair: 20 + 100 / 100 = 21 for
    // the current side, and 40 + 100 / 200, cut to 40, for the baseline.
    QTest::newRow("after the point") << true << qint64(8100) << 21 << 40;
    // The baseline ended at 10000, so it stays at 49 while the current side shows 20 + 7999 / 100
    // = 99.
    QTest::newRow("near the end") << true << qint64(15999) << 99 << 49;
    QTest::newRow("beyond the end") << true << qint64(99999) << 99 << 49;
}

void tst_LumDiffData::sampleAtDisplayTime()
{
    QFETCH(bool, withPoint);
    QFETCH(qint64, time);
    QFETCH(int, current);
    QFETCH(int, baseline);
    const auto data = pair(withPoint);
    QCOMPARE(data->indexForDisplayTime(time, Current), current);
    QCOMPARE(data->indexForDisplayTime(time, Baseline), baseline);
    // The two named lookups must agree with the general one for the same side.
    QCOMPARE(data->currentSampleIndexAtDisplayTime(time), current);
    QCOMPARE(data->baselineSampleIndexAtDisplayTime(time), baseline);
}

void tst_LumDiffData::displayTimeOfSample_data()
{
    // The profile travels as an int, 0 for Current and 1 for Baseline, and the test casts it back.
    QTest::addColumn<int>("profile");
    QTest::addColumn<int>("sample");
    QTest::addColumn<qint64>("time");

    // The paired sample is shown after the gap, at 8000 and not at 2000; sample 19 just before it
    // keeps its plain time of 1900.
    QTest::newRow("current point") << 0 << 20 << qint64(8000);
    QTest::newRow("baseline point") << 1 << 40 << qint64(8000);
    QTest::newRow("current before") << 0 << 19 << qint64(1900);
    // The index one past the last sample is allowed here and gives the end of the profile: 8000 +
    // 80 * 100 = 16000.
    QTest::newRow("current end") << 0 << 100 << qint64(16000);
    QTest::newRow("baseline end") << 1 << 50 << qint64(10000);
    QTest::newRow("negative") << 0 << -3 << qint64(0);
}

void tst_LumDiffData::displayTimeOfSample()
{
    QFETCH(int, profile);
    QFETCH(int, sample);
    QFETCH(qint64, time);
    const auto data = pair(true);
    QCOMPARE(data->displayTimeForIndex(sample, LumDiffProfile(profile)), time);
}

void tst_LumDiffData::gapOfPoint()
{
    const auto empty = pair(false);
    QCOMPARE(empty->getMaxDisplayTimeMs(), qint64(10000));
    const auto data = pair(true);
    QCOMPARE(data->getMaxDisplayTimeMs(), qint64(16000));
    // This length leaves the gaps out, so it stays at the longer of the two durations when points
    // are added.
    QCOMPARE(data->getMaxDisplayTimeWithoutAlignmentPointsMs(), qint64(10000));
    const Point point = data->getAllAlignmentPointsSortedByCurrentSample().first();
    // The pair names the side that waits and for how long: 8000 - 2000 = 6000 on the current side.
    const auto gap = data->alignmentPointGapSize(point);
    QCOMPARE(gap.first, Current);
    QCOMPARE(gap.second, qint64(6000));
    QCOMPARE(data->endTimeForLastSample(Current), qint64(16000));
    QCOMPARE(data->gapSizeForProfile(Current, 0, 99, 0), qint64(6000));
    QCOMPARE(data->gapSizeForProfile(Baseline, 0, 49, 0), qint64(0));
    // A range starting inside the gap counts its end only.
    QCOMPARE(data->gapSizeForProfile(Current, 0, 99, 7000), qint64(1001));
    // A point not in the lists has no gap.
    QCOMPARE(data->alignmentPointGapSize(Point::create(1, 1)).second, qint64(0));
}

void tst_LumDiffData::roundingCorrection_data()
{
    QTest::addColumn<qint64>("time");
    QTest::addColumn<int>("sample");

    // A sample lasts 333.33 ms, so 333 / 333.33 is just under 1 and plain truncation would give
    // sample 0. As sample 1 is shown at the rounded time 333, the lookup has to give 1 there, so
    // that index to time and back returns the same sample.
    QTest::newRow("333") << qint64(333) << 1;
    QTest::newRow("666") << qint64(666) << 1;
    // Sample 2 starts at 666.67, shown as 667: 666 still belongs to sample 1.
    QTest::newRow("667") << qint64(667) << 2;
    QTest::newRow("332") << qint64(332) << 0;
}

void tst_LumDiffData::roundingCorrection()
{
    QFETCH(qint64, time);
    QFETCH(int, sample);
    LumDiffData data(3, 3, 1000, 1000);
    QCOMPARE(data.displayTimeForIndex(1, Current), qint64(333));
    QCOMPARE(data.displayTimeForIndex(2, Current), qint64(667));
    QCOMPARE(data.indexForDisplayTime(time, Current), sample);
}

void tst_LumDiffData::emptySides_data()
{
    QTest::addColumn<int>("baselineSamples");
    QTest::addColumn<qint64>("baselineMs");

    QTest::newRow("no samples") << 0 << qint64(5000);
    QTest::newRow("no time") << 10 << qint64(0);
    QTest::newRow("neither") << 0 << qint64(0);
}

// Neither side divides by zero nor converts out of range: a side of 0
// samples or 0 ms gives sample 0 and time 0, and the other side keeps its
// own rate, also across a point.
void tst_LumDiffData::emptySides()
{
    QFETCH(int, baselineSamples);
    QFETCH(qint64, baselineMs);
    LumDiffData data(100, baselineSamples, 10000, baselineMs);
    QCOMPARE(data.getMaxDisplayTimeMs(), qint64(10000));
    QCOMPARE(data.indexForDisplayTime(5000, Baseline), 0);
    QCOMPARE(data.displayTimeForIndex(5, Baseline), qint64(0));
    QCOMPARE(data.timeForBaselineSampleWithoutAlignment(5), qint64(0));
    QCOMPARE(LumDiffData::samplesForTimeWithoutAlignment(50, 10, 0), 0);
    QCOMPARE(LumDiffData::timeForSamplesWithoutAlignment(5, 0, 100), 0.0);
    // The baseline has nothing to play before its sample 0, so it waits 5000 ms for current sample
    // 50. The current side gets no gap, and its length and rate stay as they were.
    data.insertAlignmentPoint(Point::create(50, 0));
    QCOMPARE(data.getMaxDisplayTimeMs(), qint64(10000));
    QCOMPARE(data.indexForDisplayTime(2500, Current), 25);
    QCOMPARE(data.indexForDisplayTime(7500, Current), 75);
    QCOMPARE(data.indexForDisplayTime(7500, Baseline), 0);
}

void tst_LumDiffData::hugeAndNegativeIndexes()
{
    const auto data = pair(true);
    QCOMPARE(data->displayTimeForIndex(INT_MIN, Current), qint64(0));
    // The time is about 2147483647 * 100 ms, far beyond an int, so the sum must be done in 64
    // bits. The index is not cut to the last sample, hence a time past the end.
    QVERIFY(data->displayTimeForIndex(INT_MAX, Current) > data->getMaxDisplayTimeMs());
    QCOMPARE(data->indexForDisplayTime(LLONG_MAX, Baseline), 49);
    QCOMPARE(data->indexForDisplayTime(LLONG_MIN, Baseline), 0);
    // Converting a double that does not fit an int is undefined in C++, so the result has to be
    // limited to INT_MAX before the cast.
    QCOMPARE(LumDiffData::samplesForTimeWithoutAlignment(1e300, 10, 1), INT_MAX);
}

void tst_LumDiffData::placedInOtherSidesGap()
{
    const auto data = pair(true);
    // Baseline sample 25 is shown at 5000, inside the current profile's gap
    // before the point (20, 40): its partner is the point's sample 20.
    data->addAlignmentPoint(25, Baseline);
    const auto byCurrent = data->getAllAlignmentPointsSortedByCurrentSample();
    QCOMPARE(byCurrent.size(), 2);
    // Both points now have current sample 20; the baseline sample decides their order, 25 before
    // 40.
    QVERIFY(byCurrent.at(0)->hasValues(20, 25));
    QVERIFY(byCurrent.at(1)->hasValues(20, 40));
    QVERIFY(userOrder(*data).first()->hasValues(20, 25));
    QCOMPARE(data->transactionCount(), 2);

    // Current sample 50 is shown at 8000 + 30 * 100 = 11000, where the
    // baseline has run past its end: its partner is the last sample.
    data->addAlignmentPoint(50, Current);
    QVERIFY(data->getAllAlignmentPointsSortedByCurrentSample().last()->hasValues(50, 49));
}

void tst_LumDiffData::deleteAllIsOneUndo()
{
    LumDiffData data(100, 100, 1000, 1000);
    data.insertAlignmentPoint(Point::create(10, 10));
    data.insertAlignmentPoint(Point::create(30, 30));
    data.insertAlignmentPoint(Point::create(20, 20));
    const QList<Point> before = userOrder(data);
    QCOMPARE(data.transactionCount(), 3);

    data.removeAllAlignmentPoints();
    QCOMPARE(data.count(), 0);
    // The three inserts are followed by a marker, three removals and a closing marker: 3 + 5 = 8
    // records. The markers let undo and redo treat the block as one step.
    QCOMPARE(data.transactionCount(), 8);
    const auto &history = data.getAllAlignmentPointTransactions();
    QCOMPARE(history.at(3)->getTransactionType(), LumDiffTransaction::AllDeletedMarker);
    for (int i = 4; i < 7; ++i)
        QCOMPARE(history.at(i)->getTransactionType(), LumDiffTransaction::Remove);
    QCOMPARE(history.at(7)->getTransactionType(), LumDiffTransaction::AllDeletedMarker);
    QVERIFY(!history.at(7)->getAlignmentPoint());

    data.undoLastAlignmentPointAlteration();
    // Not just the points but also their selection order must come back: 20, 30, 10, the latest
    // insert first.
    QCOMPARE(userOrder(data), before);
    // One undo steps from index 7 over the whole block to 2, the record of the third insert. The
    // redo below goes from 2 back to 7.
    QCOMPARE(data.getTransactionIndex(), 2);
    QCOMPARE(data.getAllAlignmentPointsSortedByCurrentSample().at(1)->getCurrentSample(), 20);

    data.redoLastAlignmentPointAlteration();
    QCOMPARE(data.count(), 0);
    QCOMPARE(data.getTransactionIndex(), 7);

    // Nothing to delete: nothing recorded.
    data.removeAllAlignmentPoints();
    QCOMPARE(data.transactionCount(), 8);
}

void tst_LumDiffData::editAfterUndoDropsRedo()
{
    LumDiffData data(100, 100, 1000, 1000);
    data.insertAlignmentPoint(Point::create(10, 10));
    data.insertAlignmentPoint(Point::create(30, 30));
    data.undoLastAlignmentPointAlteration();
    QCOMPARE(data.count(), 1);
    // The undone insert of (30, 30) stays in the history above the current index, ready for a
    // redo.
    QVERIFY(data.getTransactionIndex() < data.transactionCount() - 1);

    data.insertAlignmentPoint(Point::create(50, 50));
    // The new insert replaces the undone record, so the count is 2 and not 3. The index is at the
    // last record again, and the redo below finds nothing to do.
    QCOMPARE(data.transactionCount(), 2);
    QCOMPARE(data.getTransactionIndex(), data.transactionCount() - 1);
    data.redoLastAlignmentPointAlteration();
    QCOMPARE(data.count(), 2);
    QVERIFY(!data.alignmentPointExists(30, 30));
}

void tst_LumDiffData::undoMoveRestoresDraggedSide()
{
    LumDiffData data(100, 100, 1000, 1000);
    const Point point = Point::create(20, 20);
    data.insertAlignmentPoint(point);
    data.insertAlignmentPoint(Point::create(60, 60));

    // Drag the baseline side, then the current side, as the editor does.
    const auto drag = [&](int from, int to, LumDiffProfile side) {
        // The lookup goes by the old sample, so it must come before setSample changes it.
        const int index = data.alignmentPointSelectedIndex(from, side);
        QVERIFY(index >= 0);
        userOrder(data).at(index)->setSample(to, side);
        // Moves the dragged point to the front of the selection order. It must happen before the
        // move is reported.
        data.updateAlignmentPointSelectedIndex(index, 0);
        // The sample has already been changed by now; this call gets the new value and records the
        // move so that it can be undone.
        data.alignmentPointMoved(to, side);
    };
    drag(20, 25, Baseline);
    drag(20, 15, Current);
    QVERIFY(point->hasValues(15, 25));
    QCOMPARE(userOrder(data).first(), point);
    // At (15, 25) the current side waits 250 - 150 = 100 ms. It then needs 45 * 10 = 450 ms to the
    // point (60, 60), shown at 700, and 400 ms more to its end at 1100.
    QCOMPARE(data.getMaxDisplayTimeMs(), qint64(1100));

    // Each move is undone on the side it was made: the first undo takes back only the current
    // sample, the second only the baseline one.
    data.undoLastAlignmentPointAlteration();
    QVERIFY(point->hasValues(20, 25));
    data.undoLastAlignmentPointAlteration();
    QVERIFY(point->hasValues(20, 20));
    QCOMPARE(data.getMaxDisplayTimeMs(), qint64(1000));
    QCOMPARE(data.count(), 2);

    data.redoLastAlignmentPointAlteration();
    data.redoLastAlignmentPointAlteration();
    QVERIFY(point->hasValues(15, 25));
}

// A marker that no delete-all wrote must not swallow the edit before it.
void tst_LumDiffData::loneMarkerSkipsNothing()
{
    LumDiffData data(100, 100, 1000, 1000);
    data.insertAlignmentPoint(Point::create(10, 10));
    data.addAllAlignmentPointsDeletedMarker();
    QCOMPARE(data.transactionCount(), 2);
    data.undoLastAlignmentPointAlteration();
    // The undo steps over the marker alone, from index 1 to 0, and the point stays. Only the next
    // undo removes it.
    QCOMPARE(data.getTransactionIndex(), 0);
    QCOMPARE(data.count(), 1);
    data.undoLastAlignmentPointAlteration();
    QCOMPARE(data.count(), 0);
    data.redoLastAlignmentPointAlteration();
    data.redoLastAlignmentPointAlteration();
    QCOMPARE(data.getTransactionIndex(), 1);
    QCOMPARE(data.count(), 1);
}

void tst_LumDiffData::undoRedoAtEnds()
{
    LumDiffData data(100, 100, 1000, 1000);
    data.undoLastAlignmentPointAlteration();
    data.redoLastAlignmentPointAlteration();
    // Index -1 means that no record is applied. Undo and redo at the ends of the history leave the
    // index alone instead of running past it.
    QCOMPARE(data.getTransactionIndex(), -1);
    data.addAlignmentPoint(40, Current);
    data.redoLastAlignmentPointAlteration();
    QCOMPARE(data.getTransactionIndex(), 0);
    data.undoLastAlignmentPointAlteration();
    data.undoLastAlignmentPointAlteration();
    QCOMPARE(data.getTransactionIndex(), -1);
    QCOMPARE(data.count(), 0);
}

void tst_LumDiffData::restrictions()
{
    LumDiffData data(100, 100, 1000, 1000);
    data.insertAlignmentPoint(Point::create(0, 10));
    // Current sample 0 is paired with baseline sample 10, so no current sample is left to pair
    // with baseline samples 0 to 9. That is why a point at baseline 5 is refused and one at 15 is
    // not.
    QVERIFY(data.getFirstAlignmentPointRestricted());
    QVERIFY(data.isFirstAlignmentPointAtStart(Current));
    QVERIFY(!data.isFirstAlignmentPointAtStart(Baseline));
    QVERIFY(data.isAlignmentPointPlacementRestricted(5, Baseline));
    QVERIFY(!data.isAlignmentPointPlacementRestricted(15, Baseline));
    QVERIFY(data.isAlignmentPointMovementRestricted(0, Current));

    data.insertAlignmentPoint(Point::create(99, 80));
    // The same at the other end: 99 is the last current sample, so baseline samples after 80 have
    // no partner left.
    QVERIFY(data.getFinalAlignmentPointRestricted());
    QVERIFY(data.isFinalAlignmentPointAtEnd(Current));
    QVERIFY(data.isAlignmentPointPlacementRestricted(90, Baseline));
    QVERIFY(!data.isAlignmentPointPlacementRestricted(50, Baseline));
    QCOMPARE(data.getFinalAlignmentPointSampleIndex(Baseline), 80);

    data.removeAllAlignmentPoints();
    QVERIFY(!data.getFirstAlignmentPointRestricted());
    QVERIFY(!data.getFinalAlignmentPointRestricted());
    // With no points there is no first sample, which reads as -1.
    QCOMPARE(data.getFirstAlignmentPointSampleIndex(Current), -1);
}

void tst_LumDiffData::dragBounds()
{
    LumDiffData data(100, 100, 1000, 1000);
    data.insertAlignmentPoint(Point::create(10, 10));
    data.insertAlignmentPoint(Point::create(30, 30));
    data.insertAlignmentPoint(Point::create(50, 50));
    // A point may be dragged only between its neighbours on the same side, here 10 and 50 for the
    // point at 30, so the order of the points cannot change.
    QCOMPARE(data.alignmentPointLowerBound(30, Current), 10);
    QCOMPARE(data.alignmentPointUpperBound(30, Current), 50);
    QCOMPARE(data.alignmentPointLowerBound(10, Baseline), 0);
    // The last point has no neighbour above it, so the bound is INT_MAX and not the last sample
    // 99. A sample without a point gets the open bounds 0 and INT_MAX.
    QCOMPARE(data.alignmentPointUpperBound(50, Baseline), INT_MAX);
    QCOMPARE(data.alignmentPointUpperBound(77, Baseline), INT_MAX);
    QCOMPARE(data.alignmentPointLowerBound(77, Baseline), 0);
}

void tst_LumDiffData::gapWalk()
{
    // Both profiles at 10 ms a sample. At (4, 2) the baseline waits 20 ms,
    // at (7, 6) the current profile 10 ms.
    LumDiffData data(10, 8, 100, 80);
    const Point first = Point::create(4, 2);
    const Point second = Point::create(7, 6);
    // Inserted in reverse, so that the walk shows it follows the current sample and not the order
    // of insertion.
    data.insertAlignmentPoint(second);
    data.insertAlignmentPoint(first);
    QCOMPARE(data.getAllAlignmentPointsSortedByCurrentSample().first(), first);

    // Taken after the inserts, since changing the list may invalidate its iterators.
    const auto end = data.getAllAlignmentPointsSortedByCurrentSample().constEnd();
    LumDiffData::AlignmentPoints::const_iterator point;
    qint64 gap = -1;
    data.findFirstRelevantAlignmentPoint(Baseline, 0, 0, point, gap);
    QVERIFY(point != end);
    QCOMPARE(*point, first);
    QCOMPARE(gap, qint64(20));
    // Starting at 30, inside the gap from 20 to 40, only the rest counts, with both ends included:
    // 40 - 30 + 1 = 11.
    data.findFirstRelevantAlignmentPoint(Baseline, 30, 0, point, gap);
    QCOMPARE(gap, qint64(11));
    // (7, 6): current 30 ms, baseline 40 ms: the current profile waits 10.
    data.findFirstRelevantAlignmentPoint(Current, 0, 0, point, gap);
    QCOMPARE(*point, second);
    QCOMPARE(gap, qint64(10));
    // No further point makes the current side wait, so the walk stops at the end with gap 0. A
    // call made at the end stays there.
    data.findNextRelevantAlignmentPoint(Current, point, gap);
    QVERIFY(point == end);
    QCOMPARE(gap, qint64(0));
    data.findNextRelevantAlignmentPoint(Current, point, gap);
    QVERIFY(point == end);
}

void tst_LumDiffData::pointInSampleRange()
{
    LumDiffData data(10, 8, 100, 80);
    data.insertAlignmentPoint(Point::create(4, 2));
    data.insertAlignmentPoint(Point::create(7, 5));
    // The range includes its start and excludes its end: 2 to 3 holds the point at baseline 2, but
    // 3 to 5 misses the one at 5. An empty or reversed range holds nothing.
    QVERIFY(data.alignmentPointInSampleRange(2, 3, Baseline));
    QVERIFY(!data.alignmentPointInSampleRange(3, 5, Baseline));
    QVERIFY(data.alignmentPointInSampleRange(4, 5, Current));
    QVERIFY(!data.alignmentPointInSampleRange(4, 4, Current));
    QVERIFY(!data.alignmentPointInSampleRange(5, 4, Current));
    QVERIFY(data.alignmentPointInSampleRange(INT_MIN, INT_MAX, Current));
    QVERIFY(!LumDiffData().alignmentPointInSampleRange(0, 100, Current));
}

void tst_LumDiffData::removeAbsent()
{
    LumDiffData data(10, 8, 100, 80);
    data.insertAlignmentPoint(Point::create(4, 2));
    // A point is removed by identity: a new object with the same two samples is not the one in the
    // list. Failed removals must leave no record, or an undo would bring back a point that was
    // never removed.
    QVERIFY(!data.removeAlignmentPoint(Point::create(4, 2)));
    QVERIFY(!data.removeAlignmentPoint(Point()));
    QVERIFY(!data.removeAlignmentPoint(9, Current));
    QVERIFY(!data.removeAlignmentPointWithoutTransaction(1, 1));
    QCOMPARE(data.transactionCount(), 1);
    // Null points are ignored by both ways of adding, with neither a point nor a record.
    data.addAlignmentPointWithoutTransaction(Point());
    data.insertAlignmentPoint(Point());
    QCOMPARE(data.count(), 1);
    QVERIFY(data.removeAlignmentPoint(2, Baseline));
    QCOMPARE(data.count(), 0);
    QCOMPARE(data.transactionCount(), 2);
    data.undoLastAlignmentPointAlteration();
    QVERIFY(data.alignmentPointExists(4, 2));
}

// Runs the tests without creating an application object. The moc file is included below because
// the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_APPLESS_MAIN(tst_LumDiffData)
#include "tst_lumdiffdata.moc"
