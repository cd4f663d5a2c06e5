/*
 * Tests MDATable from the outside: each test builds its own table, changes it through the public
 * calls and then reads back scroll bars, geometry, the current cell or what was painted. Painting
 * is examined in two ways, as pixels of a grabbed viewport and as the texts that PaintRecorder
 * reports with their positions. Tests that look at pixels set their palette colours for the active
 * and the inactive group alike, so the result does not hang on whether the window got activated.
 * They also move the current cell and clear the selection first, as both change how a cell looks.
 */
#include "gui-util/mdatable.h"
#include "gui-util/mdatableheader.h"
#include "paintrecorder.h"

#include <QApplication>
#include <QClipboard>
#include <QMessageBox>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

namespace {

QPoint cellCentre(const MDATable &table, qint64 row, qint64 col)
{
    return table.cellGeometry(row, col).center();
}

// Grabs the whole viewport anew on each call, so it shows the table's present state. Where several
// pixels of one state are needed, the tests grab once and read that image instead.
QColor pixel(MDATable &table, const QPoint &p)
{
    return table.viewport()->grab().toImage().pixelColor(p);
}

// Matches the highlight colour (0, 0, 200) that spreadSheetFocus sets, with some slack: red and
// green up to 19 and blue from 189 to 211 still count.
bool isHighlight(const QColor &c)
{
    return c.red() < 20 && c.green() < 20 && qAbs(c.blue() - 200) < 12;
}

QStringList textsOf(const QVector<PaintRecorder::Text> &texts)
{
    QStringList out;
    for (const auto &t : texts)
        out << t.text;
    return out;
}

} // namespace

class tst_MDATable : public QObject
{
    Q_OBJECT

private slots:
    void scrollClampWithHugeRowCount();
    void hugeHiddenSpanScrollsAtOnce();
    void emptyTablePaintsBase();
    void hidingCurrentRow();
    void hidingCurrentColumn();
    void adjustColumnWidthDefault();
    void sizeHintSmallTable();
    void headersSetMargins();
    void paintsVisibleCellsOnly();
    void validRegionShowsDisabled();
    void validRegionNotTruncated();
    void spreadSheetFocus();
    void sparsePaintAtTheEnd();
    void cellTextsAndGrid();
    void overlongValuesElided_data();
    void overlongValuesElided();
    void cellTextFollowsFont();
    void absurdSizes();
};

// 10^12 rows of 20 pixels would need 2 * 10^13 pixels, far more than an int can hold, so the
// table's height stops at MaxCoordinate and the rows beyond it cannot be reached by scrolling.
void tst_MDATable::scrollClampWithHugeRowCount()
{
    MDATable table;
    table.setSparse(true);
    table.setNumRows(1000000000000LL);
    table.setNumCols(10);
    table.setRowHeight(20);
    table.resize(400, 300);
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    const int vh = table.viewport()->height();
    QCOMPARE(table.verticalScrollBar()->maximum(), int(MDATableHeader::MaxCoordinate) - vh);
    QCOMPARE(table.verticalScrollBar()->singleStep(), 20);
    QCOMPARE(table.verticalScrollBar()->pageStep(), 200);
    table.verticalScrollBar()->setValue(table.verticalScrollBar()->maximum());
    // Scrolled to the end, the lowest viewport pixel is coordinate MaxCoordinate - 1, and dividing
    // by the row height gives its row. The next check pins the number: row 107372543 starts at
    // 2147450860, just under the int limit of 2147483647.
    QCOMPARE(table.rowAt(vh - 1), qint64((MDATableHeader::MaxCoordinate - 1) / 20));
    QCOMPARE(table.rowAt(vh - 1), qint64(107372543));
    QCOMPARE(table.tableSize().height(), int(MDATableHeader::MaxCoordinate));
    table.viewport()->grab(); // painting at the clamp must work
}

// Hiding nearly 10^12 rows in one call has to work on the span as a whole; visiting the rows one
// at a time would keep the test from ever finishing in reasonable time.
void tst_MDATable::hugeHiddenSpanScrollsAtOnce()
{
    MDATable table;
    table.setSparse(true);
    table.setNumRows(1000000000000LL);
    table.setNumCols(4);
    table.setRowHeight(20);
    table.setColumnWidth(60); // wide enough for the text looked for
    table.resize(400, 300);
    table.show();
    table.hideRows(5, 999999999990LL);
    // Rows 0 to 4 and 999999999991 to 999999999999 remain, 5 + 9 = 14 rows.
    QCOMPARE(table.tableSize().height(), 14 * 20);
    // At 280 pixels the remaining rows may fit the viewport entirely, in which case the maximum is
    // 0 and not negative.
    QCOMPARE(table.verticalScrollBar()->maximum(), std::max(0, 14 * 20 - table.viewport()->height()));
    // The five rows before the span fill pixels 0 to 99, so pixel 100 belongs to the first row
    // after it.
    QCOMPARE(table.rowAt(5 * 20), qint64(999999999991LL));
    // This is the tenth visible row, at pixels 180 to 199, so it is in view without scrolling.
    table.setText(999999999995LL, 1, QStringLiteral("tail"));
    QVERIFY(textsOf(PaintRecorder::record(table.viewport())).contains(QStringLiteral("tail")));
}

void tst_MDATable::emptyTablePaintsBase()
{
    MDATable table;
    table.resize(200, 150);
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    const QImage image = table.viewport()->grab().toImage();
    const QColor base = table.viewport()->palette().color(QPalette::Base);
    // Every seventh pixel in both directions is enough to notice a stray grid line or cell and
    // spares most of the slow pixel comparisons.
    for (int y = 0; y < image.height(); y += 7) {
        for (int x = 0; x < image.width(); x += 7)
            QCOMPARE(image.pixelColor(x, y), base);
    }
}

// When the current row gets hidden, the next visible row below becomes current; if there is none,
// the nearest visible one above does. The column stays as it was.
void tst_MDATable::hidingCurrentRow()
{
    MDATable table(6, 3);
    table.setCurrentCell(2, 1);
    table.hideRow(3);
    // Row 3 is hidden already, so the search that starts from row 2 has to pass over it and ends
    // at 4.
    table.hideRow(2);
    QCOMPARE(table.currentRow(), qint64(4));
    QCOMPARE(table.currentColumn(), qint64(1));
    table.setCurrentCell(5, 1);
    // Row 5 is the last one, so the current row goes back up to 4.
    table.hideRow(5);
    QCOMPARE(table.currentRow(), qint64(4));
    table.showRows(0, 5);
    table.setCurrentCell(1, 0);
    // The whole span has to be hidden before a new row is looked for; stopping at row 2 would
    // leave a hidden row current.
    table.hideRows(1, 4);
    QCOMPARE(table.currentRow(), qint64(5));
}

// The same rule for columns: hiding 2 moves on to 3, and hiding 4 and 5 at the right end falls
// back to 3.
void tst_MDATable::hidingCurrentColumn()
{
    MDATable table(3, 6);
    table.setCurrentCell(1, 2);
    table.hideColumn(2);
    QCOMPARE(table.currentColumn(), qint64(3));
    table.setCurrentCell(1, 5);
    table.hideColumns(4, 5);
    QCOMPARE(table.currentColumn(), qint64(3));
}

// No cell has a text to measure, so the adjusted width is the fixed 20 pixels, even though the
// column was wider before.
void tst_MDATable::adjustColumnWidthDefault()
{
    MDATable table(3, 3);
    table.setColumnWidth(55);
    table.adjustColumnWidth();
    QCOMPARE(table.columnWidth(), 20);
}

void tst_MDATable::sizeHintSmallTable()
{
    MDATable table(3, 3);
    table.setRowHeight(20);
    table.setColumnWidth(30);
    // The hint is 5 pixels larger than the cells in each direction: 3 * 30 + 5 = 95 and 3 * 20 + 5
    // = 65. tableSize counts the cells alone.
    QCOMPARE(table.sizeHint(), QSize(95, 65));
    QCOMPARE(table.tableSize(), QSize(90, 60));
}

// Header lines are added after the table is shown, so the viewport has to be moved aside at that
// moment and not just at the first layout.
void tst_MDATable::headersSetMargins()
{
    MDATable table(4, 4);
    table.resize(300, 200);
    table.show();
    table.setLeftHeaderLines(1);
    table.setLeftHeaderLineNameAndBounds(0, QStringLiteral("i"), 0, 3);
    table.setTopHeaderLines(2);
    auto *left = table.findChild<MDATableHeader *>(QStringLiteral("left table header"));
    // The header along the top is registered under this object name; the lookup depends on the
    // exact string and gives null if it changes.
    auto *top = table.findChild<MDATableHeader *>(QStringLiteral("right table header"));
    QVERIFY(left && top);
    QVERIFY(left->fixedExtent() >= 40);
    // The viewport starts right after the frame and the header, with no gap and no overlap.
    QCOMPARE(table.viewport()->geometry().left() - table.frameWidth(), left->fixedExtent());
    QCOMPARE(table.viewport()->geometry().top() - table.frameWidth(), top->fixedExtent());
    QCOMPARE(left->geometry().width(), left->fixedExtent());
    QCOMPARE(top->geometry().left(), table.frameWidth() + left->fixedExtent());
}

void tst_MDATable::paintsVisibleCellsOnly()
{
    MDATable table(50, 3);
    table.setRowHeight(20);
    table.setColumnWidth(40);
    table.resize(300, 200);
    table.show();
    for (int r = 0; r < 50; ++r)
        table.setText(r, 1, QStringLiteral("r%1").arg(r));
    table.hideRow(1);
    // With r1 hidden, each later row moves up by one: r2 is painted at pixel 20, while r40 would
    // start at 39 * 20 = 780, far below the 200 pixel window.
    const QStringList texts = textsOf(PaintRecorder::record(table.viewport()));
    QVERIFY(texts.contains(QStringLiteral("r0")));
    QVERIFY(!texts.contains(QStringLiteral("r1")));
    QVERIFY(texts.contains(QStringLiteral("r2")));
    QVERIFY(!texts.contains(QStringLiteral("r40")));
    // At most about ten rows of 20 pixels fit in the window and one column has texts, so 15 leaves
    // room for partly visible rows but not for painting all 49.
    QVERIFY(texts.size() < 15);
}

// Inside a valid region a cell without an item is painted in the disabled base colour. An item
// decides for itself, by whether it is enabled; cells outside the region keep the normal base
// colour.
void tst_MDATable::validRegionShowsDisabled()
{
    MDATable table(5, 5);
    QPalette pal = table.palette();
    pal.setColor(QPalette::Disabled, QPalette::Base, QColor(200, 0, 0));
    pal.setColor(QPalette::Active, QPalette::Base, QColor(255, 255, 255));
    pal.setColor(QPalette::Inactive, QPalette::Base, QColor(255, 255, 255));
    table.setPalette(pal);
    table.setShowGrid(false);
    table.resize(300, 200);
    table.show();
    table.clearSelection();
    // Puts the current cell in the far corner, so that no focus marking falls on the sampled
    // cells.
    table.setCurrentCell(4, 4);
    table.clearSelection();
    table.addValidRegion(QRegion(0, 0, 2, 1)); // columns 0-1 of row 0
    table.setText(0, 1, QStringLiteral("1"));
    QCOMPARE(pixel(table, cellCentre(table, 0, 0)), QColor(200, 0, 0));
    QCOMPARE(pixel(table, cellCentre(table, 1, 0) + QPoint(0, 0)), QColor(255, 255, 255));
    // Sampled near the corner, since the text "1" could cover the pixel at the centre.
    QCOMPARE(pixel(table, table.cellGeometry(0, 1).topLeft() + QPoint(1, 1)), QColor(255, 255, 255));
    table.item(0, 1)->setEnabled(false);
    QCOMPARE(pixel(table, table.cellGeometry(0, 1).topLeft() + QPoint(1, 1)), QColor(200, 0, 0));
}

// Rows 2^32 apart are different rows also for the valid region.
void tst_MDATable::validRegionNotTruncated()
{
    MDATable table;
    table.setSparse(true);
    table.setNumRows(qint64(1) << 40);
    table.setNumCols(4);
    QPalette pal = table.palette();
    pal.setColor(QPalette::Disabled, QPalette::Base, QColor(200, 0, 0));
    pal.setColor(QPalette::Active, QPalette::Base, QColor(255, 255, 255));
    pal.setColor(QPalette::Inactive, QPalette::Base, QColor(255, 255, 255));
    table.setPalette(pal);
    table.resize(300, 200);
    table.show();
    table.clearSelection();
    // Arguments run first row, first column, last row, last column, unlike the QRegion form, where
    // x is the column. Cut to 32 bits, these rows would become 0 to 5 and cell (2, 2) would
    // wrongly turn red.
    table.addValidRegion(qint64(1) << 32, 0, (qint64(1) << 32) + 5, 3);
    QCOMPARE(pixel(table, cellCentre(table, 2, 2)), QColor(255, 255, 255));
    // Adding the low rows now does colour the same cell, which shows that the check before did not
    // pass merely because regions have no effect.
    table.addValidRegion(0, 0, 5, 3);
    QCOMPARE(pixel(table, cellCentre(table, 2, 2)), QColor(200, 0, 0));
}

void tst_MDATable::spreadSheetFocus()
{
    MDATable table(5, 5);
    QPalette pal = table.palette();
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(group, QPalette::Base, QColor(255, 255, 255));
        pal.setColor(group, QPalette::Highlight, QColor(0, 0, 200));
    }
    table.setPalette(pal);
    table.setShowGrid(false);
    table.setRowHeight(20);
    table.setColumnWidth(30);
    table.resize(300, 200);
    table.show();
    table.activateWindow();
    table.setFocus();
    // The base-coloured current cell depends on the table having focus, so the test waits for it
    // before looking at pixels.
    QTRY_VERIFY_WITH_TIMEOUT(table.hasFocus(), 10000);
    table.selectCells(1, 1, 1, 1);
    table.setCurrentCell(1, 1);
    QVERIFY(table.isSelected(1, 1, false));

    const QRect g = table.cellGeometry(1, 1);
    // Follow style: selected (the style's focus frame may tint it a little).
    QVERIFY(isHighlight(pixel(table, g.center())));
    // In this style the current cell is marked by a black outline two pixels wide instead of the
    // highlight. On the left it covers the cell's first pixel and the last one of its neighbour;
    // at the bottom it takes the cell's own last two rows.
    table.setFocusStyle(MDATable::SpreadSheet);
    const QImage image = table.viewport()->grab().toImage();
    QCOMPARE(image.pixelColor(g.center()), QColor(255, 255, 255));
    QCOMPARE(image.pixelColor(g.left(), g.center().y()), QColor(Qt::black));
    QCOMPARE(image.pixelColor(g.left() - 1, g.center().y()), QColor(Qt::black));
    QCOMPARE(image.pixelColor(g.left() + 1, g.center().y()), QColor(255, 255, 255));
    QCOMPARE(image.pixelColor(g.center().x(), g.bottom() - 1), QColor(Qt::black));
    QCOMPARE(image.pixelColor(g.center().x(), g.bottom()), QColor(Qt::black));

    // In a larger selection the other cells show as selected; the current
    // cell keeps the base colour while the table has focus.
    table.clearSelection();
    table.selectCells(1, 1, 2, 2);
    QVERIFY(isHighlight(pixel(table, table.cellGeometry(2, 2).center())));
    QCOMPARE(pixel(table, g.center()), QColor(255, 255, 255));
}

// Going to the last cell scrolls both bars to their ends, yet currentRow keeps the full 64-bit
// number although its pixel position is beyond what the scroll bar can express. Scrolling back
// must then bring the first cell into view again.
void tst_MDATable::sparsePaintAtTheEnd()
{
    MDATable table;
    table.setSparse(true);
    table.setNumRows(1000000000000LL);
    table.setNumCols(1000000);
    table.setColumnWidth(60); // wide enough for the text looked for
    table.resize(500, 400);
    table.show();
    table.setCurrentCell(999999999999LL, 999999);
    QCOMPARE(table.currentRow(), qint64(999999999999LL));
    QCOMPARE(table.verticalScrollBar()->value(), table.verticalScrollBar()->maximum());
    QCOMPARE(table.horizontalScrollBar()->value(), table.horizontalScrollBar()->maximum());
    table.setText(0, 0, QStringLiteral("origin"));
    table.verticalScrollBar()->setValue(0);
    table.horizontalScrollBar()->setValue(0);
    QVERIFY(textsOf(PaintRecorder::record(table.viewport())).contains(QStringLiteral("origin")));
}

namespace {

// The columns of a cell that hold something other than the base colour,
// grid excluded.
QPair<int, int> inkColumns(const QImage &image, const QRect &cell, const QColor &base)
{
    // -1 means that no ink was found, so an empty cell gives {-1, -1}.
    int first = -1, last = -1;
    // QRect's right() and bottom() are the last pixels inside the rectangle. Stopping before them
    // leaves out the grid line drawn there.
    for (int x = cell.left(); x < cell.right(); ++x) {
        for (int y = cell.top(); y < cell.bottom(); ++y) {
            if (image.pixelColor(x, y) != base) {
                if (first < 0)
                    first = x;
                last = x;
                // One differing pixel settles a column. With ink in columns 4, 5 and 9 the result
                // is {4, 9}; gaps between letters do not matter.
                break;
            }
        }
    }
    return {first, last};
}

// A shown table with known colours and cell sizes: white base, black text, cells of 60 by 20
// pixels.
struct TextTable
{
    TextTable()
    {
        QPalette pal = table.palette();
        for (auto group : {QPalette::Active, QPalette::Inactive}) {
            pal.setColor(group, QPalette::Base, Qt::white);
            pal.setColor(group, QPalette::Text, Qt::black);
            // Mid is the grid colour that cellTextsAndGrid expects when the style names none. It
            // is green so that it cannot be taken for text or base.
            pal.setColor(group, QPalette::Mid, QColor(0, 160, 0));
        }
        table.setPalette(pal);
        table.setRowHeight(20);
        table.setColumnWidth(60);
        table.resize(400, 200);
        table.show();
        table.setCurrentCell(2, 3); // away from the cells looked at
        table.clearSelection();
    }
    // Constructed before the constructor's body runs, which can therefore use it at once.
    MDATable table{3, 4};
};

} // namespace

// Numbers on the right, words on the left, overlong texts cut at their cell,
// grid on the right and bottom edge of every cell.
void tst_MDATable::cellTextsAndGrid()
{
    TextTable t;
    MDATable &table = t.table;
    table.setText(0, 0, QStringLiteral("42"));
    table.setText(0, 1, QStringLiteral("abc"));
    table.setText(1, 0, QStringLiteral("WWWWWWWWWWWWWWWWWWWW"));
    const QImage image = table.viewport()->grab().toImage();
    const QColor base(Qt::white);

    const QRect number = table.cellGeometry(0, 0);
    const auto numberInk = inkColumns(image, number, base);
    // The cell covers pixels 0 to 59, so the number's ink has to begin after 30 and end by 57, two
    // pixels clear of the grid line.
    QVERIFY(numberInk.first > number.left() + number.width() / 2);
    QVERIFY(numberInk.second <= number.right() - 2);

    const QRect word = table.cellGeometry(0, 1);
    const auto wordInk = inkColumns(image, word, base);
    QVERIFY(wordInk.first >= word.left() + 2);
    QVERIFY(wordInk.first < word.left() + 6);

    // The long text is cut with an ellipsis inside its cell's text margin.
    const QRect longCell = table.cellGeometry(1, 0);
    const auto longInk = inkColumns(image, longCell, base);
    QVERIFY(longInk.second <= longCell.right() - 2);
    // Eliding drops whole characters, so the visible text may end short of the margin, but by no
    // more than the width of one W. A larger gap would mean that too much was cut.
    QVERIFY(longInk.second >= longCell.right() - 2 - table.fontMetrics().horizontalAdvance(QLatin1Char('W')));
    const QRect next = table.cellGeometry(1, 1);
    // The cell to the right is empty and must stay so: the long text does not run on into it.
    QCOMPARE(inkColumns(image, next, base).first, -1);
    bool cut = false;
    for (const PaintRecorder::Text &t : PaintRecorder::record(table.viewport())) {
        if (longCell.contains(t.pos.toPoint()))
            cut = t.text.endsWith(QChar(0x2026)) && t.text.startsWith(QStringLiteral("WW"));
    }
    QVERIFY(cut);

    QStyleOption option;
    option.initFrom(&table);
    const int hint = table.style()->styleHint(QStyle::SH_Table_GridLineColor, &option, &table);
    // The hint is a colour packed into an int, with -1 for none. An opaque colour has its top bit
    // set and so is negative, which is why the test is for -1 and not for any value below 0.
    const QColor grid = hint != -1 ? QColor::fromRgba(QRgb(hint)) : QColor(0, 160, 0);
    QVERIFY(grid != base && grid.alpha() == 255); // a grid that shows
    for (const QPoint &p : {QPoint(next.right(), next.top()), QPoint(next.right(), next.bottom()),
                            QPoint(next.left(), next.bottom()), QPoint(next.center().x(), next.bottom()),
                            QPoint(next.right(), next.center().y())})
        QCOMPARE(image.pixelColor(p), grid);
    // One pixel in from the corner is base again, so the grid line is a single pixel wide.
    QCOMPARE(image.pixelColor(next.right() - 1, next.bottom() - 1), base);

    // A changed text is drawn anew.
    table.setText(0, 1, QStringLiteral("abcdefgh"));
    const QImage after = table.viewport()->grab().toImage();
    // The longer text reaches further right in the same cell; a layout kept from the old text
    // would leave the ink where it was.
    QVERIFY(inkColumns(after, word, base).second > wordInk.second);
}

void tst_MDATable::overlongValuesElided_data()
{
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<int>("width"); // 0: the table's default
    const QStringList numbers{"9.63558", "42", "-7", "3.14159265358979", "-123456789.125", "1e-300", "0"};
    QTest::newRow("numbers, default width") << numbers << 0;
    QTest::newRow("numbers, 35 pixels") << numbers << 35;
    QTest::newRow("numbers, 60 pixels") << numbers << 60;
    QTest::newRow("words") << QStringList{"abc", "abcdefghijklmnopqrstuvwxyz", "WWWWWWWW", "x"} << 60;
    QTest::newRow("lines") << QStringList{"12345678\n1", "a\nbcdefghijklmnop"} << 60;
}

// A value wider than its column shows its start and an ellipsis, whatever its
// alignment, never a part that reads as another value; where not even the
// ellipsis fits, nothing.
void tst_MDATable::overlongValuesElided()
{
    QFETCH(QStringList, values);
    QFETCH(int, width);
    MDATable table(2, values.size());
    if (width > 0)
        table.setColumnWidth(width);
    if (values.join(QString()).contains(QLatin1Char('\n'))) // two lines must fit
        table.setRowHeight(2 * table.fontMetrics().height() + 4);
    // Leaves room for all columns and more than both rows, so that every value is painted without
    // scrolling.
    table.resize(values.size() * table.columnWidth() + 80, 3 * table.rowHeight() + 60);
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    // Row 0 holds the values, row 1 exists to take the current cell.
    table.setCurrentCell(1, 0); // focus and selection away from the cells looked at
    table.clearSelection();
    for (int c = 0; c < values.size(); ++c)
        table.setText(0, c, values.at(c));
    const QVector<PaintRecorder::Text> painted = PaintRecorder::record(table.viewport());
    const QChar ellipsis(0x2026);
    const QFontMetricsF fm(table.font());
    const qreal textWidth = table.columnWidth() - 4; // 2 pixels in from each side
    int elided = 0;
    for (int c = 0; c < values.size(); ++c) {
        const QRect cell = table.cellGeometry(0, c);
        QStringList shown;
        for (const PaintRecorder::Text &t : painted) {
            if (!cell.contains(t.pos.toPoint()))
                continue;
            shown << t.text;
            // Drawn whole inside the cell, not cut by a clip.
            QVERIFY2(t.pos.x() + fm.horizontalAdvance(t.text) <= cell.right() + 1.5, qPrintable(t.text));
        }
        const QStringList lines = values.at(c).split(QLatin1Char('\n'));
        // A cell's lines may be recorded as one text or one by one; joining and splitting again
        // gives the same list either way.
        QStringList shownLines = shown.join(QLatin1Char('\n')).split(QLatin1Char('\n'));
        // Splitting an empty string yields one empty line. A two-line value that was not drawn at
        // all needs two, or the size check below would fail.
        if (shown.isEmpty()) {
            shownLines.clear();
            for (int i = 0; i < lines.size(); ++i)
                shownLines << QString();
        }
        QCOMPARE(shownLines.size(), lines.size());
        for (int i = 0; i < lines.size(); ++i) {
            const QString &line = shownLines.at(i);
            if (line == lines.at(i))
                continue;
            // An empty line is accepted just where the ellipsis itself is too wide, give or take a
            // pixel. In a 35 pixel column, for example, it has 35 - 4 = 31 pixels.
            if (line.isEmpty()) {
                QVERIFY2(fm.horizontalAdvance(ellipsis) > textWidth - 1, qPrintable(lines.at(i)));
                continue;
            }
            // "9.63558" shown as "9.6" plus an ellipsis passes, as "9.6" starts the value. A text
            // that lost its beginning, or was cut without an ellipsis, fails.
            QVERIFY2(line.endsWith(ellipsis) && lines.at(i).startsWith(line.chopped(1)),
                     qPrintable(values.at(c) + QStringLiteral(" shown as ") + line));
            ++elided;
        }
    }
    // Makes sure that the wide columns really exercised the eliding. The rows with width 0 or 35
    // are left out, because there a value too wide may be drawn as nothing, which is not counted.
    if (width >= 60)
        QVERIFY(elided > 0);

    // Nothing is drawn outside the cells' text margins.
    QPalette pal = table.palette();
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::Text, Qt::black);
    table.setPalette(pal);
    // Without the grid, anything that is not white in a cell of row 0 must come from its text.
    table.setShowGrid(false);
    const QImage image = table.viewport()->grab().toImage();
    for (int c = 0; c < values.size(); ++c) {
        const QRect cell = table.cellGeometry(0, c);
        const auto ink = inkColumns(image, cell, Qt::white);
        if (ink.first == -1)
            continue;
        // One pixel looser than the text margin of 2, since letter shapes may reach slightly past
        // their nominal width.
        QVERIFY(ink.first >= cell.left() + 1);
        QVERIFY(ink.second <= cell.right() - 1);
    }
}

// The same text in a larger font takes more room: layouts are kept per font.
void tst_MDATable::cellTextFollowsFont()
{
    TextTable t;
    MDATable &table = t.table;
    table.setText(0, 1, QStringLiteral("abc"));
    const QRect cell = table.cellGeometry(0, 1);
    const auto small = inkColumns(table.viewport()->grab().toImage(), cell, Qt::white);
    QFont font = table.font();
    font.setPointSizeF(font.pointSizeF() * 1.6);
    table.setFont(font);
    // The row grows along with the font, so the taller text has room.
    table.setRowHeight(40);
    const QRect bigCell = table.cellGeometry(0, 1);
    const auto big = inkColumns(table.viewport()->grab().toImage(), bigCell, Qt::white);
    // Compares the widths of the ink and not its position, which would stay at the left margin in
    // both fonts.
    QVERIFY2(big.second - big.first > small.second - small.first,
             qPrintable(QStringLiteral("%1 vs %2").arg(big.second - big.first).arg(small.second - small.first)));
}

// Counts, sizes and bounds at the ends of their types are shown or refused,
// never a crash or an overflow.
void tst_MDATable::absurdSizes()
{
    constexpr qint64 most = std::numeric_limits<qint64>::max();
    MDATable table;
    table.setNumRows(-5);
    QCOMPARE(table.numRows(), qint64(0));
    table.setSparse(true);
    table.setNumRows(most);
    table.setNumCols(most);
    table.setTopHeaderLines(2);
    // This range spans all 2^64 values, so its length does not fit in a qint64; computing last -
    // first + 1 would overflow.
    table.setTopHeaderLineNameAndBounds(0, QStringLiteral("i"), std::numeric_limits<qint64>::min(), most);
    table.setTopHeaderLineNameAndBounds(1, QStringLiteral("j"), 0, most);
    table.setLeftHeaderLines(1);
    table.setLeftHeaderLineNameAndBounds(0, QStringLiteral("k"), most - 10, most);
    table.resize(400, 300);
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    table.setCurrentCell(most, most); // clamped to the last cell
    QCOMPARE(table.currentRow(), most - 1);
    QCOMPARE(table.currentColumn(), most - 1);
    table.setText(most - 1, most - 1, QStringLiteral("last"));
    QCOMPARE(table.text(most - 1, most - 1), QStringLiteral("last"));
    // The store stays sparse: asking for a cell never written gives null and does not create an
    // item.
    QCOMPARE(table.item(most - 1, 0), nullptr);
    // The keys are pressed on the last row, where a step further down would overflow if it were
    // added before the limit is checked.
    QTest::keyClick(&table, Qt::Key_PageDown);
    QTest::keyClick(&table, Qt::Key_Return);
    QTest::keyClick(&table, Qt::Key_Home);
    QCOMPARE(table.currentRow(), qint64(0));
    // Hides every row, and then every column but the first and the last, so the grab has to cope
    // with a table that has no visible cell.
    table.hideRows(0, most - 1);
    table.hideColumns(1, most - 2);
    table.grab();
    table.showRows(0, 10);
    table.selectCells(0, 0, most - 1, most - 1);
    table.copy(); // refused with a message, not attempted
    QCOMPARE(QApplication::clipboard()->text(), QString());
    // copy has returned while its message box is still open as a child of the table, so the test
    // has to find and close it.
    const auto boxes = table.findChildren<QMessageBox *>();
    QCOMPARE(boxes.size(), 1);
    boxes.first()->close();

    // Section sizes stay within what the clamp leaves room for.
    for (int size : {-7, 0, std::numeric_limits<int>::max(), 25}) {
        table.setColumnWidth(size);
        table.setRowHeight(size);
        const int kept = std::clamp(size, 0, int(MDATableHeader::MaxSectionSize));
        QCOMPARE(table.columnWidth(), kept);
        QCOMPARE(table.rowHeight(), kept);
        table.grab();
        QVERIFY(table.columnAt(10) >= -1);
    }

    // A dense table too large for its store stays usable, sparsely.
    MDATable dense(1000000, 1000000);
    dense.setText(999999, 999999, QStringLiteral("x"));
    QCOMPARE(dense.text(999999, 999999), QStringLiteral("x"));
    QVERIFY(dense.isSparse());
}

QTEST_MAIN(tst_MDATable)
#include "tst_mdatable.moc"
