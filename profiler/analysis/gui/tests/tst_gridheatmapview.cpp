/*
 * Checks GridHeatmapView by giving it small grids and reading back grabbed pixels, the selected
 * cell and the itemSelectionChanged signals. Scene coordinates count cells, with the row as x and
 * the column as y, so (1.5, 0.5) is the middle of row 1, column 0. Tests that need real geometry
 * take a shown view of fixed size from shownView(); the others construct an unshown one. The grid
 * is declared after the view and so is destroyed first, which means the view has to cope with a
 * model that disappears.
 */
#include "profiler/analysis/gui/gridheatmapview.h"

#include <QApplication>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QScrollBar>
#include <QWheelEvent>
#include <QtTest>

// The heat-map view: colours, the picture of a grid, selecting with clicks,
// dragging, zooming and switching models.
class TestGridHeatmapView : public QObject
{
    Q_OBJECT

private slots:
    void colourTable();
    void topValueColourAndLegend();
    void legendSubsetSizes_data();
    void legendSubsetSizes();
    void pixelIsRowThenColumn();
    void clickSelectsAndDeselects();
    void otherCellReportsInvalidThenIndex();
    void dragNeverSelects();
    void modelSwitchKeepsZoomScrollAndCell();
    void zeroWheelZoomsOut();
    void wheelStepsAccumulate();
    void zoomLimits();
    void cellOutsideGridIsIgnored();
    void secondSelectionReplacesFirst();
    void largeGridDrawsBlocks();
    void largeGridZoomedInDrawsCells();
    void noModelShowsNothing();
};

namespace {

using Model = GridHeatmapView::Model;

// A square model that tests can write to. The tests fill it before they call setModel(), and cells
// never set are drawn with the first colour of the table.
class Grid : public Model
{
public:
    Grid(quint32 side, unsigned char maxValue)
        : Model(side, side, maxValue)
    {
    }
    // Writes through the reference that findOrInsert() returns, so the value lands in the model
    // itself.
    void set(quint32 row, quint32 column, unsigned char value) { findOrInsert(row, column) = value; }
};

// A shown view of a fixed size, framed by nothing, so that its viewport
// is the whole widget.
std::unique_ptr<GridHeatmapView> shownView(int side = 200)
{
    // A QVERIFY cannot stand in a function that returns a value, so a view that is not exposed
    // comes back as null and the caller checks it.
    auto view = std::make_unique<GridHeatmapView>();
    view->setFrameStyle(QFrame::NoFrame);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->resize(side, side);
    view->show();
    if (!QTest::qWaitForWindowExposed(view.get()))
        return nullptr;
    return view;
}

// Grabs the viewport anew on each call, so it sees the current zoom and scroll position. The alpha
// byte is forced to 255 because the grabbed image need not carry one, while the entries of the
// colour table do.
QRgb pixelAtCell(GridHeatmapView &view, double x, double y)
{
    const QImage image = view.viewport()->grab().toImage();
    const QPoint point = view.mapFromScene(QPointF(x, y));
    return image.pixel(point) | 0xff000000u;
}

// Maps the cell position with the current transform and clicks the viewport, which is where a
// graphics view receives its mouse events.
void click(GridHeatmapView &view, double x, double y)
{
    const QPoint point = view.mapFromScene(QPointF(x, y));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, point);
}

} // namespace

void TestGridHeatmapView::colourTable()
{
    GridHeatmapView view;
    const QVector<QRgb> &colours = view.colourTable();
    QCOMPARE(colours.size(), 201);
    QCOMPARE(colours.at(0), QRgb(0xff440154));
    QCOMPARE(colours.at(1), QRgb(0xff3e4989));
    QCOMPARE(colours.at(200), QRgb(0xfffde725));
    // Opaque entries are also what lets pixelAtCell() compare its values with the table directly.
    for (QRgb colour : colours)
        QCOMPARE(qAlpha(colour), 255);
}

void TestGridHeatmapView::topValueColourAndLegend()
{
    auto view = shownView();
    QVERIFY(view);
    Grid grid(2, 1);
    grid.set(1, 1, 1);
    view->setModel(&grid);
    // The top value is painted with entry 199, one before the end, although the legend below
    // finishes with entry 200.
    QCOMPARE(pixelAtCell(*view, 1.5, 1.5), view->colourTable().at(199));
    QCOMPARE(pixelAtCell(*view, 0.5, 0.5), view->colourTable().at(0));
    // For a maximum of 1 the legend has two colours, the two ends of the table.
    QCOMPARE(view->getColourTableSubset(1),
             (QVector<QRgb> {view->colourTable().at(0), view->colourTable().at(200)}));
}

void TestGridHeatmapView::legendSubsetSizes_data()
{
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("classes");
    QTest::addColumn<int>("colours");
    QTest::newRow("one value") << 1 << 21 << 2;
    // One colour for zero and one for each of the 20 values make 21.
    QTest::newRow("twenty buckets") << 20 << 21 << 21;
    // Here the result is one larger than the 21 asked for.
    QTest::newRow("200 buckets") << 200 << 21 << 22;
    // A maximum of 0 still gives the two end colours, so a legend has a first and a last entry to
    // use.
    QTest::newRow("no value") << 0 << 21 << 2;
}

void TestGridHeatmapView::legendSubsetSizes()
{
    QFETCH(int, maximum);
    QFETCH(int, classes);
    QFETCH(int, colours);
    GridHeatmapView view;
    // The model's maximum is an unsigned char, so a row of the table must not go beyond 255.
    Grid grid(1, (unsigned char)maximum);
    view.setModel(&grid);
    const QVector<QRgb> subset = view.getColourTableSubset(classes);
    QCOMPARE(subset.size(), colours);
    // Whatever the size, the subset has to start and finish with the ends of the full table.
    QCOMPARE(subset.first(), view.colourTable().first());
    QCOMPARE(subset.last(), view.colourTable().last());
}

void TestGridHeatmapView::pixelIsRowThenColumn()
{
    auto view = shownView();
    QVERIFY(view);
    Grid grid(2, 200);
    grid.set(1, 0, 200); // row 1, column 0
    view->setModel(&grid);
    // One cell off the diagonal is set, so exchanging row and column would make both comparisons
    // fail.
    QCOMPARE(pixelAtCell(*view, 1.5, 0.5), view->colourTable().at(199));
    QCOMPARE(pixelAtCell(*view, 0.5, 1.5), view->colourTable().at(0));
}

void TestGridHeatmapView::clickSelectsAndDeselects()
{
    auto view = shownView();
    QVERIFY(view);
    Grid grid(1, 20);
    view->setModel(&grid);
    QSignalSpy spy(view.get(), &GridHeatmapView::itemSelectionChanged);
    click(*view, 0.5, 0.5);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).value<QModelIndex>(), grid.index(0, 0));
    QVERIFY(view->hasSelectedSquare());
    // A second click on the selected cell takes the selection back and reports it with an invalid
    // index.
    click(*view, 0.5, 0.5);
    QCOMPARE(spy.count(), 2);
    QVERIFY(!spy.at(1).at(0).value<QModelIndex>().isValid());
    QVERIFY(!view->hasSelectedSquare());
}

void TestGridHeatmapView::otherCellReportsInvalidThenIndex()
{
    auto view = shownView();
    QVERIFY(view);
    Grid grid(2, 20);
    view->setModel(&grid);
    click(*view, 0.5, 0.5);
    // Created after the first click, so that the two signals counted below both come from the move
    // to the other cell: first an invalid index for the old one, then the new index.
    QSignalSpy spy(view.get(), &GridHeatmapView::itemSelectionChanged);
    click(*view, 1.5, 0.5);
    QCOMPARE(spy.count(), 2);
    QVERIFY(!spy.at(0).at(0).value<QModelIndex>().isValid());
    QCOMPARE(spy.at(1).at(0).value<QModelIndex>(), grid.index(1, 0));
    QCOMPARE(view->selectedCell(), QPoint(1, 0));
}

void TestGridHeatmapView::dragNeverSelects()
{
    auto view = shownView();
    QVERIFY(view);
    Grid grid(4, 20);
    view->setModel(&grid);
    QSignalSpy spy(view.get(), &GridHeatmapView::itemSelectionChanged);
    const QPoint start = view->mapFromScene(QPointF(0.5, 0.5));
    const QPoint end = view->mapFromScene(QPointF(2.5, 2.5));
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, start);
    // Built by hand so that the event reports the left button as held, which is what makes it a
    // drag.
    QMouseEvent move(QEvent::MouseMove, end, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &move);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, end);
    QCOMPARE(spy.count(), 0);
    QVERIFY(!view->hasSelectedSquare());
    // The next plain click selects again.
    click(*view, 2.5, 2.5);
    QCOMPARE(spy.count(), 1);
}

void TestGridHeatmapView::modelSwitchKeepsZoomScrollAndCell()
{
    auto view = shownView();
    QVERIFY(view);
    // The bars are needed here, as a range to scroll in is part of what the switch has to keep.
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    Grid first(40, 20);
    Grid second(40, 20);
    view->setModel(&first);
    // Fitting has to be off, or the view could scale the picture to its size again and undo the
    // zoom set below.
    view->mFitInView = false;
    view->scale(4, 4);
    view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->maximum() / 2);
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum() / 3);
    view->createSelectedSquare(QPoint(3, 4));
    const QTransform transform = view->transform();
    const int h = view->horizontalScrollBar()->value();
    const int v = view->verticalScrollBar()->value();
    // Values of 0 would match after a reset too, so the test first makes sure that the view really
    // is scrolled.
    QVERIFY(h > 0 && v > 0);
    QSignalSpy spy(view.get(), &GridHeatmapView::itemSelectionChanged);
    view->setModel(&second);
    QCOMPARE(view->transform(), transform);
    QCOMPARE(view->horizontalScrollBar()->value(), h);
    QCOMPARE(view->verticalScrollBar()->value(), v);
    QCOMPARE(view->selectedCell(), QPoint(3, 4));
    QCOMPARE(spy.count(), 1);
    const QModelIndex index = spy.at(0).at(0).value<QModelIndex>();
    // The cell is selected again in the new model with a single signal. The index must belong to
    // the second grid, as one from the first would point into a model no longer shown.
    QCOMPARE(index.model(), &second);
    QCOMPARE(index, second.index(3, 4));
}

void TestGridHeatmapView::zeroWheelZoomsOut()
{
    GridHeatmapView view;
    // Both deltas are null, as in a wheel event without movement. It counts as a zoom out and
    // schedules -3.
    QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(view.viewport(), &wheel);
    QCOMPARE(view.scheduledZoom(), -3.0);
    QCOMPARE(view.zoomDivisor(), 1500.0);
}

void TestGridHeatmapView::wheelStepsAccumulate()
{
    GridHeatmapView view;
    const auto turn = [&view](int angle) {
        QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, angle), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view.viewport(), &wheel);
    };
    // Angles are in eighths of a degree and a step is 120, so 3600 gives 30.
    turn(120 * 30); // 30 steps of 15 degrees: one eighth of a degree each
    const double first = view.scheduledZoom();
    QCOMPARE(first, 30.0);
    turn(120 * 30);
    QCOMPARE(view.scheduledZoom(), 60.0);
    // Turning back drops what was scheduled: the result is -30, not 60 - 30 = 30.
    turn(-120 * 30);
    QCOMPARE(view.scheduledZoom(), -30.0);
}

void TestGridHeatmapView::zoomLimits()
{
    auto view = shownView();
    QVERIFY(view);
    Grid grid(10, 20);
    view->setModel(&grid);
    // At 51 zooming in has no further effect, and at 0.009 zooming out has none. rationedScale()
    // is called directly, so the test need not wait for the scheduled step.
    view->setTransform(QTransform::fromScale(51, 51));
    view->zoomInClicked();
    view->rationedScale();
    QCOMPARE(view->transform().m11(), 51.0);
    view->setTransform(QTransform::fromScale(0.009, 0.009));
    view->zoomOutClicked();
    view->rationedScale();
    QCOMPARE(view->transform().m11(), 0.009);
    // Zooming out of a zoomed view that is smaller than the view fits it.
    view->setTransform(QTransform::fromScale(5, 5));
    view->mFitInView = false;
    view->zoomOutClicked();
    view->rationedScale();
    QVERIFY(view->mFitInView);
    // At scale 5 the 10 cells take 50 of the view's 200 pixels, so the zoom out turns into a fit,
    // which makes the scale larger than before.
    QVERIFY(view->transform().m11() > 10);
    // The opposite case: at 40 there is still room to zoom in, so the scale grows and fitting
    // stays off.
    view->mFitInView = false;
    view->setTransform(QTransform::fromScale(40, 40));
    view->zoomInClicked();
    view->rationedScale();
    QVERIFY(view->transform().m11() > 40);
    QVERIFY(!view->mFitInView);
}

void TestGridHeatmapView::cellOutsideGridIsIgnored()
{
    GridHeatmapView view;
    Grid grid(3, 20);
    view.setModel(&grid);
    QSignalSpy spy(&view, &GridHeatmapView::itemSelectionChanged);
    // A grid of side 3 has rows 0 to 2, so 3 is the first one past the end and -1 the first before
    // the start. Both calls must leave no square and raise no signal.
    view.createSelectedSquare(QPoint(3, 0));
    view.createSelectedSquare(QPoint(-1, 0));
    QCOMPARE(spy.count(), 0);
    QVERIFY(!view.hasSelectedSquare());
}

void TestGridHeatmapView::secondSelectionReplacesFirst()
{
    GridHeatmapView view;
    Grid grid(3, 20);
    view.setModel(&grid);
    view.createSelectedSquare(QPoint(0, 0));
    view.createSelectedSquare(QPoint(2, 1));
    int squares = 0;
    for (QGraphicsItem *item : view.scene()->items()) {
        // The scene may hold other rectangles, so the selection is told apart by its width of 90,
        // measured in the item's own coordinates and not in cells. The comparison adds 1 for a
        // match and 0 otherwise.
        if (auto *rect = qgraphicsitem_cast<QGraphicsRectItem *>(item))
            squares += rect->rect().width() == 90; // the selection's side
    }
    QCOMPARE(squares, 1);
    QCOMPARE(view.selectedCell(), QPoint(2, 1));
}

void TestGridHeatmapView::largeGridDrawsBlocks()
{
    auto view = shownView();
    QVERIFY(view);
    Grid grid(5000, 200);
    for (quint32 row = 4000; row < 5000; ++row) {
        for (quint32 column = 4000; column < 5000; ++column)
            grid.set(row, column, 200);
    }
    view->setModel(&grid);
    // In blocks of 2 by 2 cells, 5000 cells a side need a picture of 2500.
    QCOMPARE(view->blockSize(), 2);
    // The scene is in cells whatever the picture's blocks.
    QCOMPARE(view->scene()->sceneRect(), QRectF(0, 0, 5000, 5000));
    QCOMPARE(pixelAtCell(*view, 4500, 4500), view->colourTable().at(199));
    QCOMPARE(pixelAtCell(*view, 1000, 1000), view->colourTable().at(0));
    QSignalSpy spy(view.get(), &GridHeatmapView::itemSelectionChanged);
    // The last cell has an odd row and column, so it does not start a block. It must still be
    // selected as itself and not as the block's first cell.
    view->createSelectedSquare(QPoint(4999, 4999));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).value<QModelIndex>(), grid.index(4999, 4999));
}

void TestGridHeatmapView::largeGridZoomedInDrawsCells()
{
    auto view = shownView();
    QVERIFY(view);
    Grid grid(5000, 200);
    grid.set(100, 100, 200);
    view->setModel(&grid);
    view->mFitInView = false;
    // At scale 10 the 200 pixels show about 20 cells a side around the one that is set. Its
    // neighbours 101 lie in the same 2 by 2 block, which starts at 100, so a picture drawn in
    // blocks would colour them too.
    view->setTransform(QTransform::fromScale(10, 10));
    view->centerOn(100.5, 100.5);
    // One pixel a cell: the block of four cells does not colour the
    // neighbour of the one cell that holds a value.
    QCOMPARE(pixelAtCell(*view, 100.5, 100.5), view->colourTable().at(199));
    QCOMPARE(pixelAtCell(*view, 101.5, 100.5), view->colourTable().at(0));
    QCOMPARE(pixelAtCell(*view, 100.5, 101.5), view->colourTable().at(0));
    QVERIFY(view->showsCellsFromModel());
}

void TestGridHeatmapView::noModelShowsNothing()
{
    auto view = shownView();
    QVERIFY(view);
    // A null model is a valid argument and leaves an empty grid. The legend still has two colours,
    // and clicks and hovering must not create a square.
    view->setModel(nullptr);
    QCOMPARE(view->getModelRowCount(), 0);
    QCOMPARE(view->getColourTableSubset(21).size(), 2);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
    QMouseEvent move(QEvent::MouseMove, QPoint(20, 20), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &move);
    QVERIFY(!view->hasSelectedSquare());
    QVERIFY(!view->hasHoverSquare());
    // Painting has to work with an empty viewport and no picture.
    view->resize(0, 0);
    view->grab();
    {
        // The grid lives in this inner scope, so it is destroyed while the view still shows it and
        // has a cell selected. No setModel(nullptr) comes first: the view must notice by itself.
        Grid grid(3, 20);
        view->setModel(&grid);
        view->createSelectedSquare(QPoint(1, 1));
    }
    // The model is gone: the view holds no stale picture or cell.
    QCOMPARE(view->getModelRowCount(), 0);
    QVERIFY(view->scene()->items().isEmpty());
    QVERIFY(!view->hasSelectedSquare());
    // One more paint after the model's end, which must not reach into the destroyed grid.
    view->grab();
}

QTEST_MAIN(TestGridHeatmapView)
#include "tst_gridheatmapview.moc"
