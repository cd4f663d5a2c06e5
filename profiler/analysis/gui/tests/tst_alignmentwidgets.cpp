/*
 * Drives an alignment row with synthetic mouse and wheel events and paints the connector widget,
 * checking both against LumDiffData. A test of the row builds a RowFixture, puts points straight
 * into its data, then presses, moves and releases by sample number. The row answers with signals,
 * which spies count; the fixture carries out just the move signal, so that the next step of a drag
 * finds the point at its new sample. The connector tests need no fixture: they set data and
 * visible samples, grab the widget to make it paint, and then read its connections.
 */
#include "profiler/analysis/gui/alignmentglyphlineconnector.h"
#include "profiler/analysis/gui/alignmentmetricviewtimeglyph.h"

#include "profiler/analysis/lumdiffdata.h"
#include "profiler/categories/applicationactivitycategoryphylum.h"
#include "profiler/categories/cputimeglyphdata.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

// Lets a QVariant hold the enum, which the spies need to hand back a signal's profile argument
// through value<LumDiffProfile>().
Q_DECLARE_METATYPE(LumDiffProfile)

namespace {

// Every sample of the row half full of MPI time.
CpuTimeGlyphData glyphOf(int samples)
{
    // The category is looked up by its debug name, and its 8 hits of at most 16 are what make each
    // sample half full.
    const CategoryRef mpi = ApplicationActivityCategoryPhylum::instance().findCategoryWithDebugName(
        QStringLiteral("MPI_P2P_MAIN_THREAD"));
    CpuTimeGlyphData glyph;
    glyph.samples = SparseArray<TimeGlyphHitCounts>(samples);
    for (int s = 0; s < samples; ++s) {
        TimeGlyphHitCounts record;
        record.unset = false;
        record.maxHits = 16;
        record.hits.insert(mpi, 8);
        glyph.samples.findOrInsert(s) = record;
        glyph.totals += record;
    }
    // Ten samples give 160 possible hits against 80 in the totals. The cast comes first so that
    // the product is computed in 64 bits.
    glyph.maximumPotentialHits = qint64(16) * samples;
    return glyph;
}

// The current side's row of a comparison, 10 pixels a sample, and the
// points edited as the selection edits them when the row asks.
struct RowFixture
{
    RowFixture(int currentSamples = 10, int baselineSamples = 10, qint64 currentMs = 1000,
               qint64 baselineMs = 1000)
        : data(currentSamples, baselineSamples, currentMs, baselineMs)
        , row(nullptr, LumDiffProfile::Current, nullptr)
    {
        // A frame would inset the viewport and shift each sample away from the 10 pixel grid that
        // xOf() relies on.
        row.setFrameShape(QFrame::NoFrame);
        row.resize(currentSamples * 10, 40);
        row.show();
        row.setLumDiffData(&data);
        const qint64 end = data.getMaxDisplayTimeMs();
        row.setTimeRange(0, end, QDateTime());
        row.setSelectedDisplayTime(0, end - 1);
        row.setTimeGlyph(glyphOf(currentSamples), QStringLiteral("bigglyph_alignment_points"));
        QObject::connect(&row, &AlignmentMetricViewTimeGlyph::updateAlignmentPoint, &row,
                         [this](int from, int to, LumDiffProfile profile) {
                             // Finds the point by the sample it is leaving. The row's next move
                             // names the sample set here as its start, so without this step the
                             // lookup would fail on the second move of a drag.
                             const int index = data.alignmentPointSelectedIndex(from, profile);
                             if (index < 0)
                                 return;
                             data.getAllAlignmentPointsSortedByUserSelection()
                                 .at(index)
                                 ->setSample(to, profile);
                             data.updateAlignmentPointSelectedIndex(index, 0);
                         });
    }

    // The middle of a sample: sample 7 covers pixels 70 to 79 and gives 75, so a small rounding
    // difference cannot land in a neighbour.
    static int xOf(int sample) { return sample * 10 + 5; }

    void send(QEvent::Type type, int sample, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        // Mouse events of a scroll area arrive at its viewport, so they are sent there.
        // sendEvent() returns after handling, which lets a test check the outcome on its next
        // line.
        QMouseEvent event(type, QPointF(xOf(sample), 20), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(row.viewport(), &event);
    }
    void press(int sample, Qt::MouseButtons buttons = Qt::LeftButton)
    {
        // The button is the one that went down, the buttons are those now held. With both held,
        // the right one counts as the new press and the left as held before.
        send(QEvent::MouseButtonPress, sample,
             buttons & Qt::RightButton ? Qt::RightButton : Qt::LeftButton, buttons);
    }
    void move(int sample) { send(QEvent::MouseMove, sample, Qt::NoButton, Qt::LeftButton); }
    // No button is held any more once the left one has gone up, hence the empty set.
    void release(int sample) { send(QEvent::MouseButtonRelease, sample, Qt::LeftButton, {}); }

    // Declared before the row so that it is destroyed after it: the row is given a pointer to this
    // data.
    LumDiffData data;
    AlignmentMetricViewTimeGlyph row;
};

} // namespace

// Qt Test runs the private slots as tests, in order, with initTestCase() first; a slot ending in
// _data supplies the rows for the test of the same name.
class tst_AlignmentWidgets : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void rowIsNamedByItsSide();
    void pressNearPointGrabsIt_data();
    void pressNearPointGrabsIt();
    void pressAwayAddsAPoint();
    void rightPressDeletes_data();
    void rightPressDeletes();
    void restrictedSpotAddsNothing();
    void dragReachesNeighbourButNotPast();
    void refusedFirstStepMovesNothing();
    void clickWithoutMoveDoesNotFinish();
    void wheelDoesNothing();
    void connectorWithoutDataDrawsNothing();
    void connectorLinesAreRed();
    void connectorScalesWholeSides();
    void connectorSkipsPointsOutsideVisibleRange();
};

void tst_AlignmentWidgets::initTestCase()
{
    // Registers the enum at run time before a spy has to record a signal that carries it.
    qRegisterMetaType<LumDiffProfile>();
}

void tst_AlignmentWidgets::rowIsNamedByItsSide()
{
    RowFixture f;
    QCOMPARE(f.row.lumDiffProfile(), LumDiffProfile::Current);
    QCOMPARE(f.row.numSamples(), 10);
    QCOMPARE(f.row.sampleAt(RowFixture::xOf(7)), 7);
    // Before a press, -1 stands for no sample in both the drag and the press position; later tests
    // check that a finished drag returns to it.
    QCOMPARE(f.row.dragSample(), -1);
    QCOMPARE(f.row.pressSample(), -1);
    QVERIFY(!f.row.dragStarted());
}

void tst_AlignmentWidgets::pressNearPointGrabsIt_data()
{
    QTest::addColumn<int>("at");
    // One sample to either side still counts as near, so all three presses must grab the point at
    // 5.
    QTest::newRow("on it") << 5;
    QTest::newRow("left of it") << 4;
    QTest::newRow("right of it") << 6;
}

void tst_AlignmentWidgets::pressNearPointGrabsIt()
{
    QFETCH(int, at);
    RowFixture f;
    f.data.addAlignmentPoint(5, LumDiffProfile::Current);
    QSignalSpy added(&f.row, &AlignmentMetricViewTimeGlyph::addAlignmentPoint);
    QCOMPARE(f.row.sampleIndexOfNearbyAlignmentPoint(RowFixture::xOf(at)), 5);
    f.press(at);
    QCOMPARE(added.count(), 0);
    // The press takes on the point's sample, not the one under the pointer: pressing at 4 or 6
    // still gives 5, so a drag starts from the point.
    QCOMPARE(f.row.pressSample(), 5);
    f.row.updateCursor(QPoint(RowFixture::xOf(at), 20), Qt::NoModifier, Qt::NoButton);
    QCOMPARE(f.row.cursor().shape(), Qt::SplitHCursor);
}

void tst_AlignmentWidgets::pressAwayAddsAPoint()
{
    RowFixture f;
    f.data.addAlignmentPoint(5, LumDiffProfile::Current);
    QSignalSpy added(&f.row, &AlignmentMetricViewTimeGlyph::addAlignmentPoint);
    f.row.updateCursor(QPoint(RowFixture::xOf(2), 20), Qt::NoModifier, Qt::NoButton);
    QCOMPARE(f.row.cursor().shape(), Qt::DragCopyCursor);
    // Sample 2 is three away from the point at 5, too far to grab it. The row asks for a new point
    // through its signal and remembers 2 as pressed, although nothing in the fixture answers that
    // signal.
    f.press(2);
    QCOMPARE(added.count(), 1);
    QCOMPARE(added.at(0).at(0).toInt(), 2);
    QCOMPARE(added.at(0).at(1).value<LumDiffProfile>(), LumDiffProfile::Current);
    QCOMPARE(f.row.pressSample(), 2);
}

void tst_AlignmentWidgets::rightPressDeletes_data()
{
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("at");
    QTest::addColumn<int>("deleted");
    QTest::newRow("right near") << int(Qt::RightButton) << 6 << 5;
    QTest::newRow("right with left held") << int(Qt::RightButton | Qt::LeftButton) << 5 << 5;
    // A negative expected sample means that no delete signal may come: sample 1 is too far from
    // the point at 5.
    QTest::newRow("right away") << int(Qt::RightButton) << 1 << -1;
}

void tst_AlignmentWidgets::rightPressDeletes()
{
    QFETCH(int, buttons);
    QFETCH(int, at);
    QFETCH(int, deleted);
    RowFixture f;
    f.data.addAlignmentPoint(5, LumDiffProfile::Current);
    QSignalSpy removed(&f.row, &AlignmentMetricViewTimeGlyph::deleteAlignmentPoint);
    QSignalSpy added(&f.row, &AlignmentMetricViewTimeGlyph::addAlignmentPoint);
    f.press(at, Qt::MouseButtons(buttons));
    QCOMPARE(added.count(), 0);
    QCOMPARE(removed.count(), deleted < 0 ? 0 : 1);
    if (deleted >= 0)
        QCOMPARE(removed.at(0).at(0).toInt(), deleted);
    // A right press leaves no pressed sample behind, even with the left button held, so no drag
    // can start from it.
    QCOMPARE(f.row.pressSample(), -1);
}

void tst_AlignmentWidgets::restrictedSpotAddsNothing()
{
    // A point at the baseline's last sample pairs it with current sample
    // 16: no point may go after that on the current side.
    RowFixture f(20, 5);
    f.data.addAlignmentPoint(4, LumDiffProfile::Baseline);
    QCOMPARE(f.data.getAllAlignmentPointsSortedByUserSelection().first()->getCurrentSample(), 16);
    // Follows the insertion so that the new point is taken into account before sample 18 is tried.
    f.data.updateRestrictPlacement();
    QVERIFY(f.data.isAlignmentPointPlacementRestricted(18, LumDiffProfile::Current));
    QSignalSpy added(&f.row, &AlignmentMetricViewTimeGlyph::addAlignmentPoint);
    f.press(18);
    QCOMPARE(added.count(), 0);
    // The refused spot is not remembered as pressed either, unlike the free spot in
    // pressAwayAddsAPoint().
    QCOMPARE(f.row.pressSample(), -1);
    f.row.updateCursor(QPoint(RowFixture::xOf(18), 20), Qt::NoModifier, Qt::NoButton);
    QCOMPARE(int(f.row.cursor().shape()), 14);
}

void tst_AlignmentWidgets::dragReachesNeighbourButNotPast()
{
    RowFixture f;
    f.data.addAlignmentPoint(3, LumDiffProfile::Current);
    f.data.addAlignmentPoint(6, LumDiffProfile::Current);
    QSignalSpy moved(&f.row, &AlignmentMetricViewTimeGlyph::updateAlignmentPoint);
    QSignalSpy finished(&f.row, &AlignmentMetricViewTimeGlyph::updateAlignmentPointFinished);
    f.press(3);
    f.move(4);
    QVERIFY(f.row.dragStarted());
    QCOMPARE(f.row.dragSample(), 4);
    // Past the neighbour: refused, the point stays where it was last put.
    f.move(7);
    QCOMPARE(f.row.dragSample(), 4);
    // Onto the neighbour's sample: allowed.
    f.move(6);
    QCOMPARE(f.row.dragSample(), 6);
    // Three moves but two signals, as the refused one to 7 sends none. Each signal starts from
    // where the point was last put, so the steps read 3 to 4 and then 4 to 6, not 3 to 6.
    QCOMPARE(moved.count(), 2);
    QCOMPARE(moved.at(0).at(0).toInt(), 3);
    QCOMPARE(moved.at(0).at(1).toInt(), 4);
    QCOMPARE(moved.at(1).at(0).toInt(), 4);
    QCOMPARE(moved.at(1).at(1).toInt(), 6);
    f.release(6);
    QCOMPARE(finished.count(), 1);
    // The finish signal carries the final sample, and the release then clears the drag and the
    // press.
    QCOMPARE(finished.at(0).at(0).toInt(), 6);
    QCOMPARE(f.row.dragSample(), -1);
    QCOMPARE(f.row.pressSample(), -1);
    QVERIFY(!f.row.dragStarted());
}

void tst_AlignmentWidgets::refusedFirstStepMovesNothing()
{
    RowFixture f;
    f.data.addAlignmentPoint(3, LumDiffProfile::Current);
    f.data.addAlignmentPoint(6, LumDiffProfile::Current);
    QSignalSpy moved(&f.row, &AlignmentMetricViewTimeGlyph::updateAlignmentPoint);
    QSignalSpy finished(&f.row, &AlignmentMetricViewTimeGlyph::updateAlignmentPointFinished);
    f.press(3);
    // The first step would pass the neighbour at 6. Unlike a refusal in the middle of a drag, it
    // leaves the later step to 4 without effect too, though 4 lies before the neighbour, and the
    // release has nothing to finish.
    f.move(8);
    f.move(4);
    f.release(4);
    QCOMPARE(moved.count(), 0);
    QCOMPARE(finished.count(), 0);
}

void tst_AlignmentWidgets::clickWithoutMoveDoesNotFinish()
{
    RowFixture f;
    f.data.addAlignmentPoint(5, LumDiffProfile::Current);
    QSignalSpy moved(&f.row, &AlignmentMetricViewTimeGlyph::updateAlignmentPoint);
    QSignalSpy finished(&f.row, &AlignmentMetricViewTimeGlyph::updateAlignmentPointFinished);
    QSignalSpy cursor(&f.row, &AbstractMetricViewGraph::userChangedSampleCursorTimeMs);
    f.press(5);
    // A move within the pressed sample does not count as a drag, so neither a move nor a finish is
    // reported for the point.
    f.move(5);
    f.release(5);
    QCOMPARE(moved.count(), 0);
    QCOMPARE(finished.count(), 0);
    // A move still places the sample cursor at the start of its sample.
    QCOMPARE(cursor.count(), 1);
    // Ten samples over 1000 ms are 100 ms each, so sample 5 starts at 500. Pixel 58 would be 580
    // ms by plain scaling, yet it gives 500 as well, because times snap to the start of their
    // sample.
    QCOMPARE(cursor.at(0).at(0).toLongLong(), 500);
    QCOMPARE(f.row.displayTimeAt(RowFixture::xOf(5) + 3), 500);
}

void tst_AlignmentWidgets::wheelDoesNothing()
{
    RowFixture f;
    const qint64 start = f.row.visibleDisplayTimeMsStart();
    const qint64 end = f.row.visibleDisplayTimeMsEnd();
    // One ordinary wheel notch, 120 units. The row must accept it, as an ignored wheel event would
    // go on to the parent widget, while its visible range stays as it was.
    QWheelEvent wheel(QPointF(50, 20), QPointF(50, 20), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(f.row.viewport(), &wheel);
    QVERIFY(wheel.isAccepted());
    QCOMPARE(f.row.visibleDisplayTimeMsStart(), start);
    QCOMPARE(f.row.visibleDisplayTimeMsEnd(), end);
}

void tst_AlignmentWidgets::connectorWithoutDataDrawsNothing()
{
    AlignmentGlyphLineConnector connector(nullptr);
    QVERIFY(connector.testAttribute(Qt::WA_TransparentForMouseEvents));
    QVERIFY(connector.testAttribute(Qt::WA_TranslucentBackground));
    connector.resize(100, 6);
    connector.setVisibleSamples(0, 9, 0, 9, true);
    connector.resetVisibleSamples();
    // Resetting the visible samples does not clear the selection flag that setVisibleSamples() was
    // given as its last argument.
    QVERIFY(connector.inSelection());
    QVERIFY(!connector.grab().isNull());
    QVERIFY(connector.connections().isEmpty());
    // For 10 and 20 the result is 5, half of the smaller.
    QCOMPARE(connector.calculateAlignmentPointWidth(10, 20), 5);
}

void tst_AlignmentWidgets::connectorLinesAreRed()
{
    LumDiffData data(10, 10, 1000, 1000);
    data.addAlignmentPoint(2, LumDiffProfile::Current);
    // The parent is declared before the connector so that the connector is destroyed first and
    // leaves the parent's child list; otherwise the parent would try to delete an object on the
    // stack.
    QWidget parent;
    parent.resize(100, 6);
    AlignmentGlyphLineConnector connector(&parent);
    connector.resize(100, 6);
    connector.setLumDiffData(&data);
    connector.resetVisibleSamples();
    QVERIFY(!connector.inSelection());
    // Grabbing paints the widget at once without showing it, and the connections are read after
    // that.
    const QImage picture = connector.grab().toImage();
    QCOMPARE(connector.connections(), (QList<QPair<int, int>> {{20, 20}}));
    // Sample width 10: the line runs 5 pixels into its sample, 6.5 wide.
    QCOMPARE(QColor(picture.pixel(25, 3)), QColor(QStringLiteral("#FF0000")));
    // Away from the line the picture stays fully transparent.
    QCOMPARE(qAlpha(picture.pixel(60, 3)), 0);
}

void tst_AlignmentWidgets::connectorScalesWholeSides()
{
    // A baseline of 10000 ms beside a current profile of 16000 ms.
    LumDiffData data(16, 10, 16000, 10000);
    data.addAlignmentPoint(9, LumDiffProfile::Baseline);
    data.addAlignmentPoint(5, LumDiffProfile::Baseline);
    AlignmentGlyphLineConnector connector(nullptr);
    connector.resize(160, 6);
    connector.setLumDiffData(&data);
    connector.resetVisibleSamples();
    // Each side is scaled against the longer one: the baseline gets 0.625 of the 160 pixels, which
    // is 100, and the current side gets all of them.
    QCOMPARE(connector.baselineScalingFactor(), 10000.0 / 16000.0);
    QCOMPARE(connector.currentScalingFactor(), 1.0);
    connector.grab();
    QCOMPARE(connector.connections().size(), 2);
    for (const auto &connection : connector.connections())
        QVERIFY2(connection.first < 160 * 10000 / 16000,
                 qPrintable(QString::number(connection.first)));
    // The baseline's last sample at 9/10 of its 100 pixels, the other at
    // half; the newest point first.
    QCOMPARE(connector.connections().first().first, 90);
    QCOMPARE(connector.connections().last().first, 50);
}

void tst_AlignmentWidgets::connectorSkipsPointsOutsideVisibleRange()
{
    LumDiffData data(10, 10, 1000, 1000);
    data.addAlignmentPoint(2, LumDiffProfile::Current);
    data.addAlignmentPoint(7, LumDiffProfile::Current);
    AlignmentGlyphLineConnector connector(nullptr);
    connector.resize(100, 6);
    connector.setLumDiffData(&data);
    // Only the first halves are shown: the factors are 1 and the point at
    // 7 has no line.
    connector.setVisibleSamples(0, 4, 0, 4, true);
    QVERIFY(connector.inSelection());
    QCOMPARE(connector.baselineScalingFactor(), 1.0);
    connector.grab();
    // Five visible samples share 100 pixels, 20 each, so the point at 2 sits at 40 on both sides.
    QCOMPARE(connector.connections(), (QList<QPair<int, int>> {{40, 40}}));
    // One side zoomed, the other whole: still no scaling.
    connector.setVisibleSamples(0, 9, 0, 4, true);
    QCOMPARE(connector.currentScalingFactor(), 1.0);
    connector.grab();
    // The baseline shows ten samples of 10 pixels and the current side five of 20, so sample 2 is
    // at 20 and at 40. The point at 7 is within the baseline's range but not the current one, and
    // a line needs both ends visible.
    QCOMPARE(connector.connections(), (QList<QPair<int, int>> {{20, 40}}));
}

// Supplies the main function with the application object that widgets need. The moc output is
// included below because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(tst_AlignmentWidgets)
#include "tst_alignmentwidgets.moc"
