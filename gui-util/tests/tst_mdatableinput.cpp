/*
 * Sends mouse, keyboard, wheel and context menu events to a shown MDATable and checks the current
 * cell, the selection, the signals and the clipboard afterwards. Most tests go through a Fixture,
 * whose fixed row and column sizes turn cells into pixel positions; tests with a trillion rows
 * build their own sparse table. Mouse and wheel events go to the viewport, key events to the table
 * itself. The clipboard and the cursor position belong to the whole process and outlive a test,
 * unlike the tables.
 */
#include "gui-util/mdatable.h"

#include <QClipboard>
#include <QMessageBox>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Holds one shown table together with shorthands for sending input to it and for reading its state
// back in a form that QCOMPARE can take.
struct Fixture
{
    explicit Fixture(qint64 rows = 10, qint64 cols = 10)
        : table(rows, cols)
    {
        // Tests rely on these sizes. Ten rows end at y 200 and ten columns at x 300, which leaves
        // empty room inside the 400 by 300 table for presses beyond the last row.
        table.setRowHeight(20);
        table.setColumnWidth(30);
        table.resize(400, 300);
        table.show();
    }
    // The point is in viewport coordinates and nothing is scrolled here, so the cell has to be in
    // view for a click to reach it.
    QPoint centre(qint64 row, qint64 col) const { return table.cellGeometry(row, col).center(); }
    void click(qint64 row, qint64 col, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::mouseClick(table.viewport(), Qt::LeftButton, mods, centre(row, col));
    }
    void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // Keys travel as int because the test data stores them that way.
        QTest::keyClick(&table, Qt::Key(k), mods);
    }
    // Gives top, left, bottom and right of the current selection whether or not it is active, so
    // tests check isActive() separately where it matters.
    QList<qint64> bounds() const
    {
        const MDATableSelection s = table.getCurrentSelection();
        return {s.topRow(), s.leftCol(), s.bottomRow(), s.rightCol()};
    }
    // The row comes first, then the column, as in Cell.
    QPair<qint64, qint64> current() const { return {table.currentRow(), table.currentColumn()}; }

    MDATable table;
};

using Cell = QPair<qint64, qint64>;

} // namespace

class tst_MDATableInput : public QObject
{
    Q_OBJECT

private slots:
    void pressOutsideCells_data();
    void pressOutsideCells();
    void pressOnDisabledItem();
    void shiftClickSelectsRectangle();
    void pressInsideSelectionThenRelease();
    void clickSignals();
    void doubleClick();
    void returnWalksSelection();
    void returnWithoutSelectionMovesDown();
    void tabSkipsHiddenAndDisabled();
    void backtabAllHidden();
    void arrowKeys_data();
    void arrowKeys();
    void shiftArrowsExtend();
    void pageKeys();
    void keysJumpHugeHiddenSpans();
    void wheelScrolls();
    void dragOutsideScrolls();
    void copySelection();
    void copyQuotesCsv();
    void copyRefusesHugeSelection();
    void keyboardContextMenu();
    void mouseContextMenu();
};

void tst_MDATableInput::pressOutsideCells_data()
{
    QTest::addColumn<QPoint>("offset"); // from the centre of cell (0, 3)
    QTest::addColumn<Cell>("expected");
    // The centre of row 0 is at about y 10, so this press is at about 260, below the end of the
    // rows at 200. It counts for the last row, 9.
    QTest::newRow("below last row") << QPoint(0, 250) << Cell(9, 3);
    // About 10 - 15 = -5, above the first row, which counts for row 0.
    QTest::newRow("above first row") << QPoint(0, -15) << Cell(0, 3);
}

void tst_MDATableInput::pressOutsideCells()
{
    QFETCH(QPoint, offset);
    QFETCH(Cell, expected);
    Fixture f(10, 10);
    f.table.setColumnWidth(30);
    QSignalSpy pressed(&f.table, &MDATable::pressed);
    QTest::mousePress(f.table.viewport(), Qt::LeftButton, {}, f.centre(0, 3) + offset);
    QCOMPARE(f.current(), expected);
    QCOMPARE(pressed.count(), 1);
    // The signal carries the row after it was brought into the table, not a value for the empty
    // area.
    QCOMPARE(pressed.at(0).at(0).toLongLong(), expected.first);
    QCOMPARE(f.bounds(), (QList<qint64>{expected.first, 3, expected.first, 3}));
    // While the button is down, even a selection of one cell is active.
    QVERIFY(f.table.getCurrentSelection().isActive());
}

void tst_MDATableInput::pressOnDisabledItem()
{
    Fixture f;
    f.table.setText(4, 4, QStringLiteral("off"));
    // Only an item can be disabled, so the text is set first to create one.
    f.table.item(4, 4)->setEnabled(false);
    // Puts the current cell at a known place, so that the press below can be seen not to move it.
    f.click(1, 1);
    QSignalSpy pressed(&f.table, &MDATable::pressed);
    QSignalSpy current(&f.table, &MDATable::currentChanged);
    QSignalSpy selection(&f.table, &MDATable::selectionChanged);
    QSignalSpy dbl(&f.table, &MDATable::doubleClicked);
    QTest::mousePress(f.table.viewport(), Qt::LeftButton, {}, f.centre(4, 4));
    // A press on a disabled item is still reported, but it changes neither the current cell nor
    // the selection.
    QCOMPARE(pressed.count(), 1);
    QCOMPARE(current.count(), 0);
    QCOMPARE(selection.count(), 0);
    QCOMPARE(f.current(), Cell(1, 1));
    QTest::mouseDClick(f.table.viewport(), Qt::LeftButton, {}, f.centre(4, 4));
    QCOMPARE(dbl.count(), 0);
}

void tst_MDATableInput::shiftClickSelectsRectangle()
{
    Fixture f;
    f.click(2, 3);
    QSignalSpy selection(&f.table, &MDATable::selectionChanged);
    f.click(5, 1, Qt::ShiftModifier);
    // The rectangle spans the anchor (2, 3) and the clicked cell (5, 1): rows 2 to 5 and columns 1
    // to 3. The clicked cell left of the anchor is handled by swapping the columns, and it becomes
    // the current cell.
    QCOMPARE(f.bounds(), (QList<qint64>{2, 1, 5, 3}));
    QVERIFY(f.table.getCurrentSelection().isActive());
    QCOMPARE(f.current(), Cell(5, 1));
    // Press and release together may signal the change just once.
    QCOMPARE(selection.count(), 1);
    QVERIFY(f.table.isSelected(4, 2));
    QVERIFY(!f.table.isSelected(6, 2));
}

void tst_MDATableInput::pressInsideSelectionThenRelease()
{
    Fixture f;
    f.table.selectCells(1, 1, 4, 4);
    QSignalSpy selection(&f.table, &MDATable::selectionChanged);
    QTest::mousePress(f.table.viewport(), Qt::LeftButton, {}, f.centre(2, 2));
    // Pressing inside an active selection leaves it alone at first; it is the release at the same
    // place that reduces it to the clicked cell.
    QCOMPARE(f.bounds(), (QList<qint64>{1, 1, 4, 4}));
    QCOMPARE(selection.count(), 0);
    QTest::mouseRelease(f.table.viewport(), Qt::LeftButton, {}, f.centre(2, 2));
    QVERIFY(selection.count() >= 1);
    QCOMPARE(f.table.numSelections(), 1);
    QCOMPARE(f.bounds(), (QList<qint64>{2, 2, 2, 2}));
    // After the release the record of (2, 2) stays as the current selection but is no longer
    // active, so it does not count as a real selection.
    QVERIFY(!f.table.getCurrentSelection().isActive());
}

void tst_MDATableInput::clickSignals()
{
    Fixture f;
    QSignalSpy clicked(&f.table, &MDATable::clicked);
    f.click(3, 2);
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(clicked.at(0).at(0).toLongLong(), qint64(3));
    QCOMPARE(clicked.at(0).at(1).toLongLong(), qint64(2));
    QCOMPARE(clicked.at(0).at(2).toInt(), int(Qt::LeftButton));
    // The position is in viewport coordinates, unlike the one contextMenuRequested carries, which
    // is global.
    QCOMPARE(clicked.at(0).at(3).toPoint(), f.centre(3, 2));
}

void tst_MDATableInput::doubleClick()
{
    Fixture f(3, 3);
    QSignalSpy dbl(&f.table, &MDATable::doubleClicked);
    QTest::mouseDClick(f.table.viewport(), Qt::LeftButton, {}, f.centre(1, 2));
    QCOMPARE(dbl.count(), 1);
    QCOMPARE(dbl.at(0).at(0).toLongLong(), qint64(1));
    // Beside the last row the row is reported as -1.
    QTest::mouseDClick(f.table.viewport(), Qt::LeftButton, {}, f.centre(2, 1) + QPoint(0, 40));
    // The centre of row 2 is at about y 50, so 40 more is 90, past the end of the three rows at
    // 60. A single press there would be moved to the last row, but a double click is not.
    QCOMPARE(dbl.count(), 2);
    QCOMPARE(dbl.at(1).at(0).toLongLong(), qint64(-1));
    QCOMPARE(dbl.at(1).at(1).toLongLong(), qint64(1));
    QTest::mouseDClick(f.table.viewport(), Qt::RightButton, {}, f.centre(1, 1));
    // A double click with the right button is not reported, so the count stays at 2.
    QCOMPARE(dbl.count(), 2);
}

void tst_MDATableInput::returnWalksSelection()
{
    Fixture f;
    f.table.setCurrentCell(0, 0);
    f.table.selectCells(0, 0, 2, 1);
    // Within an active selection Return moves the current cell down the rows and leaves the
    // selection as it is.
    f.key(Qt::Key_Return);
    QCOMPARE(f.current(), Cell(1, 0));
    f.key(Qt::Key_Return);
    QCOMPARE(f.current(), Cell(2, 0));
    // Enter on the keypad acts like Return. From the last selected row it goes back to the first
    // row of the same column, not on to column 1.
    f.key(Qt::Key_Enter);
    QCOMPARE(f.current(), Cell(0, 0));
    QCOMPARE(f.bounds(), (QList<qint64>{0, 0, 2, 1}));
}

void tst_MDATableInput::returnWithoutSelectionMovesDown()
{
    Fixture f(3, 3);
    f.table.hideRow(1);
    // This leaves just the inactive record of the current cell, so Return moves through the whole
    // table, and from row 0 it lands on 2 because row 1 is hidden.
    f.table.setCurrentCell(0, 1);
    f.key(Qt::Key_Return);
    QCOMPARE(f.current(), Cell(2, 1));
    f.key(Qt::Key_Return); // wraps to the first row of the next column
    QCOMPARE(f.current(), Cell(0, 2));
}

void tst_MDATableInput::tabSkipsHiddenAndDisabled()
{
    Fixture f(3, 6);
    f.table.hideColumn(1);
    f.table.setText(0, 2, QStringLiteral("x"));
    f.table.item(0, 2)->setEnabled(false);
    f.table.setCurrentCell(0, 0);
    // Column 1 is hidden and the item in column 2 is disabled, so column 3 is the first that can
    // be reached. Backtab passes over the same two on its way back.
    f.key(Qt::Key_Tab);
    QCOMPARE(f.current(), Cell(0, 3));
    f.key(Qt::Key_Backtab);
    QCOMPARE(f.current(), Cell(0, 0));
    f.table.setCurrentCell(0, 5);
    // In the last column Tab stays where it is and does not go on to the next row.
    f.key(Qt::Key_Tab);
    QCOMPARE(f.current(), Cell(0, 5));
}

void tst_MDATableInput::backtabAllHidden()
{
    Fixture f(3, 6);
    f.table.setCurrentCell(1, 3);
    f.table.hideColumns(0, 2);
    f.key(Qt::Key_Backtab);
    // With columns 0 to 2 hidden, no column is left before column 3. The search then ends at
    // column -1 while the row is kept.
    QCOMPARE(f.current(), Cell(1, -1));
}

void tst_MDATableInput::arrowKeys_data()
{
    // The target cells depend on what arrowKeys() hides before pressing the key: rows 5 and 6 and
    // column 2. That is why down from row 4 gives 7 and left from column 3 gives 1.
    QTest::addColumn<int>("key");
    QTest::addColumn<Cell>("from");
    QTest::addColumn<Cell>("to");
    QTest::newRow("down") << int(Qt::Key_Down) << Cell(3, 3) << Cell(4, 3);
    QTest::newRow("down at end") << int(Qt::Key_Down) << Cell(9, 3) << Cell(9, 3);
    QTest::newRow("up") << int(Qt::Key_Up) << Cell(3, 3) << Cell(2, 3);
    QTest::newRow("up at top") << int(Qt::Key_Up) << Cell(0, 3) << Cell(0, 3);
    QTest::newRow("left") << int(Qt::Key_Left) << Cell(3, 4) << Cell(3, 3);
    QTest::newRow("left over hidden") << int(Qt::Key_Left) << Cell(3, 3) << Cell(3, 1);
    QTest::newRow("right") << int(Qt::Key_Right) << Cell(3, 9) << Cell(3, 9);
    // Home and End go to the first and the last row and keep the column.
    QTest::newRow("home") << int(Qt::Key_Home) << Cell(7, 3) << Cell(0, 3);
    QTest::newRow("end") << int(Qt::Key_End) << Cell(2, 3) << Cell(9, 3);
    QTest::newRow("down over hidden") << int(Qt::Key_Down) << Cell(4, 0) << Cell(7, 0);
    QTest::newRow("up over hidden") << int(Qt::Key_Up) << Cell(7, 0) << Cell(4, 0);
    QTest::newRow("right over hidden") << int(Qt::Key_Right) << Cell(0, 1) << Cell(0, 3);
}

void tst_MDATableInput::arrowKeys()
{
    QFETCH(int, key);
    QFETCH(Cell, from);
    QFETCH(Cell, to);
    Fixture f;
    f.table.hideRows(5, 6);
    f.table.hideColumn(2);
    f.table.setCurrentCell(from.first, from.second);
    // Made after setCurrentCell, so it counts only what the key press causes.
    QSignalSpy selection(&f.table, &MDATable::selectionChanged);
    f.key(key);
    QCOMPARE(f.current(), to);
    QCOMPARE(f.bounds(), (QList<qint64>{to.first, to.second, to.first, to.second}));
    // The one-cell record of the current cell is not active, so even a key
    // that does not move replaces it.
    QCOMPARE(selection.count(), 1);
}

void tst_MDATableInput::shiftArrowsExtend()
{
    Fixture f;
    f.table.setCurrentCell(2, 2);
    f.key(Qt::Key_Down, Qt::ShiftModifier);
    f.key(Qt::Key_Right, Qt::ShiftModifier);
    QCOMPARE(f.current(), Cell(3, 3));
    // The anchor stays at (2, 2) while the current cell moves on to (3, 3).
    QCOMPARE(f.bounds(), (QList<qint64>{2, 2, 3, 3}));
    QVERIFY(f.table.getCurrentSelection().isActive());
    f.key(Qt::Key_Up, Qt::ShiftModifier);
    f.key(Qt::Key_Up, Qt::ShiftModifier);
    // Two steps up bring the current cell to (1, 3), above the anchor row 2. The rectangle turns
    // over at the anchor and now covers rows 1 to 2.
    QCOMPARE(f.bounds(), (QList<qint64>{1, 2, 2, 3}));
    f.key(Qt::Key_Left); // without Shift, within the selection: kept
    QCOMPARE(f.current(), Cell(1, 2));
    QCOMPARE(f.bounds(), (QList<qint64>{1, 2, 2, 3}));
    f.key(Qt::Key_Left); // outside it: a new one-cell record
    QCOMPARE(f.bounds(), (QList<qint64>{1, 1, 1, 1}));
    // The new record takes the place of the old selection and is not added to it.
    QCOMPARE(f.table.numSelections(), 1);
}

void tst_MDATableInput::pageKeys()
{
    Fixture f(1000, 3);
    // The number of whole rows in view, at the 20 pixels a row that Fixture sets. A viewport 290
    // pixels high, for instance, gives 14.
    const int pageRows = f.table.viewport()->height() / 20;
    f.table.setCurrentCell(0, 0);
    f.key(Qt::Key_PageDown);
    QCOMPARE(f.table.currentRow(), qint64(pageRows));
    // The table has to scroll along, so that the new current row is in view down to its lower
    // edge.
    QVERIFY(f.table.cellGeometry(pageRows, 0).bottom() <= f.table.viewport()->height());
    f.key(Qt::Key_PageUp);
    QCOMPARE(f.table.currentRow(), qint64(0));
    f.table.setCurrentCell(995, 0);
    // A full page from row 995 would go past the end, so the move stops at the last row, 999.
    f.key(Qt::Key_PageDown);
    QCOMPARE(f.table.currentRow(), qint64(999));
}

// Moving over a span of a trillion hidden rows takes one step, not a walk.
void tst_MDATableInput::keysJumpHugeHiddenSpans()
{
    MDATable table;
    // The store is made sparse before the rows are set, since the dense one could not hold this
    // many cells.
    table.setSparse(true);
    table.setNumRows(1000000000000LL);
    table.setNumCols(3);
    table.resize(300, 200);
    table.show();
    // Leaves row 0 and the nine rows from 999999999991 to 999999999999 visible.
    table.hideRows(1, 999999999990LL);
    table.setCurrentCell(0, 0);
    QTest::keyClick(&table, Qt::Key_Down);
    QCOMPARE(table.currentRow(), qint64(999999999991LL));
    QTest::keyClick(&table, Qt::Key_Up);
    QCOMPARE(table.currentRow(), qint64(0));
    QTest::keyClick(&table, Qt::Key_End);
    QCOMPARE(table.currentRow(), qint64(999999999999LL));
    // Hiding the current row moves the current cell off it. There is no row below the last, so it
    // goes up to the nearest visible one.
    table.hideRow(999999999999LL);
    QCOMPARE(table.currentRow(), qint64(999999999998LL));
    table.setCurrentCell(0, 0);
    table.hideRow(0); // everything below row 0 up to the span's end is hidden
    QCOMPARE(table.currentRow(), qint64(999999999991LL));
}

void tst_MDATableInput::wheelScrolls()
{
    Fixture f(1000, 3);
    // The pixel delta is empty and the angle delta of -120 is one notch towards the user, which
    // scrolls down.
    QWheelEvent wheel(QPointF(50, 50), QPointF(f.table.viewport()->mapToGlobal(QPoint(50, 50))), QPoint(),
                      QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(f.table.viewport(), &wheel);
    // One notch moves the scroll bar by the 120 of its angle delta. The thousand rows leave enough
    // room for that.
    QCOMPARE(f.table.verticalScrollBar()->value(), 120);
}

void tst_MDATableInput::dragOutsideScrolls()
{
    Fixture f(1000, 3);
    QTest::mousePress(f.table.viewport(), Qt::LeftButton, {}, f.centre(2, 1));
    const QPoint below(f.centre(2, 1).x(), f.table.viewport()->height() + 30);
    // The event sent below does not move the real cursor, so the cursor is set to the same point
    // to keep the two in agreement.
    QCursor::setPos(f.table.viewport()->mapToGlobal(below));
    // For a move the changed button is NoButton, and the button still held goes into the buttons
    // argument. Without it this would not be a drag.
    QMouseEvent move(QEvent::MouseMove, below, f.table.viewport()->mapToGlobal(below), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(f.table.viewport(), &move);
    // One move event is sent and the scrolling goes on from a timer, so the test has to run the
    // event loop until the bar has moved far enough.
    QTRY_VERIFY_WITH_TIMEOUT(f.table.verticalScrollBar()->value() >= 60, 10000);
    QVERIFY(f.table.getCurrentSelection().isActive());
    // The top stays at the pressed row while the bottom follows the scrolling.
    QCOMPARE(f.table.getCurrentSelection().topRow(), qint64(2));
    QVERIFY(f.table.getCurrentSelection().bottomRow() > 2);
    // Recognises the scroll timer among the table's child timers by its interval of 100 ms, so a
    // change of that interval in the table has to be made here as well.
    const auto autoScrolling = [&f] {
        const auto timers = f.table.findChildren<QTimer *>();
        return std::any_of(timers.begin(), timers.end(), [](QTimer *t) { return t->isActive() && t->interval() == 100; });
    };
    QVERIFY(autoScrolling());
    QTest::mouseRelease(f.table.viewport(), Qt::LeftButton, {}, below);
    // The release must stop the timer, otherwise the table would scroll on with no button held.
    QVERIFY(!autoScrolling());
}

void tst_MDATableInput::copySelection()
{
    Fixture f;
    const char *cells[2][3] = {{"1", "2", "3"}, {"4", "5", "6"}};
    for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 3; ++c)
            f.table.setText(r, c, QString::fromLatin1(cells[r][c]));
    }
    f.table.selectCells(0, 0, 1, 2);
    f.table.copy();
    // Cells are joined by commas and rows by a line break, with no break after the last row.
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("1,2,3\n4,5,6"));
    // Cleared so that the text found after Ctrl+C cannot be left over from copy() above.
    QGuiApplication::clipboard()->clear();
    f.key(Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("1,2,3\n4,5,6"));
}

void tst_MDATableInput::copyQuotesCsv()
{
    Fixture f;
    f.table.setText(0, 0, QStringLiteral("a,b"));
    f.table.setText(0, 1, QStringLiteral("say \"hi\""));
    f.table.setText(1, 0, QStringLiteral("two\nlines"));
    // Takes in column 2 and cell (1, 1), which are empty. They still give fields, so the first row
    // ends in one comma and the second in two.
    f.table.selectCells(0, 0, 1, 2);
    f.table.copy();
    // A comma, a quote or a line break puts the field in quotes, and quotes inside it are doubled.
    QCOMPARE(QGuiApplication::clipboard()->text(),
             QStringLiteral("\"a,b\",\"say \"\"hi\"\"\",\n\"two\nlines\",,"));
}

void tst_MDATableInput::copyRefusesHugeSelection()
{
    MDATable table;
    table.setSparse(true);
    table.setNumRows(1000000000000LL);
    table.setNumCols(1000000);
    table.show();
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    // 10^12 rows by 10^6 columns are 10^18 cells, so copy() has to judge by the size of the
    // selection and cannot walk through it.
    table.selectCells(0, 0, 999999999999LL, 999999);
    table.copy();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    // The box is found after copy() has returned, so copy() must open it without waiting for an
    // answer and make it a child of the table. A box that blocked would hang the test here.
    auto *box = table.findChild<QMessageBox *>();
    QVERIFY(box);
    QVERIFY(box->text().contains(QStringLiteral("too many")));
    box->close();
}

void tst_MDATableInput::keyboardContextMenu()
{
    Fixture f;
    f.table.setCurrentCell(3, 4);
    QSignalSpy spy(&f.table, &MDATable::contextMenuRequested);
    QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(0, 0));
    // Sent to the table, since a menu asked for by key has no cell under a pointer. The position
    // (0, 0) in the event is ignored, and the centre of the current cell is used in its place.
    QApplication::sendEvent(&f.table, &event);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toLongLong(), qint64(3));
    QCOMPARE(spy.at(0).at(1).toLongLong(), qint64(4));
    const QRect g = f.table.cellGeometry(3, 4);
    const QPoint centre((g.left() + g.right()) / 2, (g.top() + g.bottom()) / 2);
    QCOMPARE(spy.at(0).at(2).toPoint(), f.table.viewport()->mapToGlobal(centre));
}

void tst_MDATableInput::mouseContextMenu()
{
    Fixture f;
    QSignalSpy spy(&f.table, &MDATable::contextMenuRequested);
    const QPoint p = f.centre(6, 2);
    QContextMenuEvent event(QContextMenuEvent::Mouse, p, f.table.viewport()->mapToGlobal(p));
    QApplication::sendEvent(f.table.viewport(), &event);
    QCOMPARE(spy.count(), 1);
    // The cell comes from the position in the event. The current cell was not moved to (6, 2)
    // beforehand.
    QCOMPARE(spy.at(0).at(0).toLongLong(), qint64(6));
    QCOMPARE(spy.at(0).at(1).toLongLong(), qint64(2));
}

// The clipboard, the cursor and the message box need the QApplication this macro creates.
QTEST_MAIN(tst_MDATableInput)
#include "tst_mdatableinput.moc"
