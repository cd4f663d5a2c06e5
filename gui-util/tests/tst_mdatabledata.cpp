/*
 * Checks the data side of MDATable without ever showing it: which cells hold an item, what a
 * change of counts or of store does to items and to the current cell, and how selections are
 * clipped, counted and removed. The slots build their own tables, so no table state passes from
 * one to the next. Several run twice, once with the dense and once with the sparse store. Where a
 * call is expected to print a warning, the message is announced to QtTest just before it. Spies
 * are made after the setup they should not count, or cleared before the step under test.
 */
#include "gui-util/mdatable.h"

#include <QSignalSpy>
#include <QtTest>

#include <sys/resource.h>

// The tests that hold for both stores take this table.
static void addStoreRows()
{
    // The name and type here must match QFETCH(bool, sparse) in the tests, since QtTest looks the
    // value up by both.
    QTest::addColumn<bool>("sparse");
    QTest::newRow("dense") << false;
    QTest::newRow("sparse") << true;
}

// QtTest runs each private slot as a test. A slot whose name ends in _data runs before the slot it
// is named after and supplies its rows, so the two names have to be changed together.
class tst_MDATableData : public QObject
{
    Q_OBJECT

private slots:
    void lazyDenseStore();
    void setTextCreatesThenReplaces();
    void alignment_data();
    void alignment();
    void columnCountChange_data();
    void columnCountChange();
    void rowCountChangeMovesCurrent();
    void takeItemHandsBack_data();
    void takeItemHandsBack();
    void settingAHeldItemMovesIt_data();
    void settingAHeldItemMovesIt();
    void sparseKeysNeverCollide();
    void denseRefusedWhenTooLarge_data();
    void denseRefusedWhenTooLarge();
    void denseTableGrowsIntoSparse();
    void largeDenseTableStaysSmall();
    void sparseBackToDense();
    void sparseCountChangeDropsEarlierItems();
    void selectCells_data();
    void selectCells();
    void addSelectionRules();
    void selectionTestsWithoutSelections();
    void removeSelectionSignals();
    void rowAndColumnSelected();
    void clearDataKeepsLayout();
    void clearResetsEverything();
};

void tst_MDATableData::lazyDenseStore()
{
    MDATable table(4, 5);
    // Both loops go one step past each edge. Rows -1 and 4 and columns -1 and 5 lie outside a 4 by
    // 5 table and must give null, just like the empty cells inside it.
    for (qint64 r = -1; r <= 4; ++r) {
        for (qint64 c = -1; c <= 5; ++c)
            QVERIFY(!table.item(r, c));
    }
    // Null and empty strings compare equal here, so what counts is that a cell without an item
    // reads as no text.
    QCOMPARE(table.text(2, 2), QString());
    table.setText(3, 4, QStringLiteral("x"));
    QCOMPARE(table.text(3, 4), QStringLiteral("x"));
    // Writing one cell must not create items in the others.
    QVERIFY(!table.item(0, 0));
    // Cells are numbered row by row, so (3, 4) is 4 + 5 * 3 = 19, the last of the 20 cells.
    QCOMPARE(table.indexOf(3, 4), qint64(4 + 5 * 3));
}

void tst_MDATableData::setTextCreatesThenReplaces()
{
    MDATable table(3, 3);
    table.setText(1, 1, QStringLiteral("first"));
    MDATableItem *item = table.item(1, 1);
    QVERIFY(item);
    QCOMPARE(item->row(), qint64(1));
    QCOMPARE(item->col(), qint64(1));
    QVERIFY(item->isEnabled());
    table.setText(1, 1, QStringLiteral("second"));
    // The pointer is the same as before: a second setText changes the item in place, so a pointer
    // a caller already holds still refers to the cell's item.
    QCOMPARE(table.item(1, 1), item);
    QCOMPARE(item->text(), QStringLiteral("second"));
    // The key follows the text, so it has to change with the second setText too.
    QCOMPARE(item->key(), QStringLiteral("second"));
    QCOMPARE(item->rtti(), 0);
}

void tst_MDATableData::alignment_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("horizontal");
    QTest::newRow("integer") << "42" << int(Qt::AlignRight);
    QTest::newRow("float") << "-1.5e3" << int(Qt::AlignRight);
    QTest::newRow("word") << "abc" << int(Qt::AlignLeft);
    QTest::newRow("empty") << "" << int(Qt::AlignLeft);
    // A number at the start is not enough; the text as a whole has to read as one to be set to the
    // right.
    QTest::newRow("number and word") << "12 apples" << int(Qt::AlignLeft);
}

void tst_MDATableData::alignment()
{
    QFETCH(QString, text);
    QFETCH(int, horizontal);
    // The item has no table and lives on the stack, so its alignment has to come from the text
    // alone.
    MDATableItem item(nullptr, text);
    QCOMPARE(item.alignment(), horizontal | int(Qt::AlignVCenter));
}

void tst_MDATableData::columnCountChange_data()
{
    addStoreRows();
}

// Dense items keep their cells across a count change when the cells still
// exist; sparse ones are all dropped.
void tst_MDATableData::columnCountChange()
{
    QFETCH(bool, sparse);
    MDATable table;
    table.setSparse(sparse);
    table.setNumRows(2);
    table.setNumCols(3);
    table.setText(1, 0, QStringLiteral("stays"));
    table.setText(0, 2, QStringLiteral("goes"));
    // The index of this cell depends on the column count: 1 + 3 * 1 = 4 with three columns, 1 + 2
    // * 1 = 3 with two. A dense store that did not move its items on the change would lose it or
    // show it elsewhere.
    table.setText(1, 1, QStringLiteral("moves?"));
    QSignalSpy selSpy(&table, &MDATable::selectionChanged);
    table.setNumCols(2);
    QCOMPARE(table.numCols(), qint64(2));
    if (sparse) {
        QVERIFY(!table.item(1, 0));
        QVERIFY(!table.item(1, 1));
    } else {
        QCOMPARE(table.text(1, 0), QStringLiteral("stays"));
        QCOMPARE(table.item(1, 0)->row(), qint64(1));
        QCOMPARE(table.text(1, 1), QStringLiteral("moves?"));
    }
    // Column 2 exists again, but the item dropped when it went away must not come back with it.
    table.setNumCols(3);
    QVERIFY(!table.item(0, 2));
    QVERIFY(selSpy.count() >= 1); // the selection at the current cell went
}

void tst_MDATableData::rowCountChangeMovesCurrent()
{
    MDATable table(10, 4);
    table.setCurrentCell(8, 2);
    QSignalSpy spy(&table, &MDATable::currentChanged);
    // Row 8 no longer exists, so the current cell moves to the last row, 4, and keeps its column.
    // That is announced once.
    table.setNumRows(5);
    QCOMPARE(table.currentRow(), qint64(4));
    QCOMPARE(table.currentColumn(), qint64(2));
    QCOMPARE(spy.count(), 1);
    // Without rows there is no current cell, so the column becomes -1 as well although the table
    // still has four.
    table.setNumRows(0);
    QCOMPARE(table.currentRow(), qint64(-1));
    QCOMPARE(table.currentColumn(), qint64(-1));
    // The first rows to appear make (0, 0) current; the earlier column 2 is not remembered.
    table.setNumRows(3);
    QCOMPARE(table.currentRow(), qint64(0));
    QCOMPARE(table.currentColumn(), qint64(0));
}

void tst_MDATableData::takeItemHandsBack_data()
{
    addStoreRows();
}

void tst_MDATableData::takeItemHandsBack()
{
    QFETCH(bool, sparse);
    MDATable table;
    table.setSparse(sparse);
    table.setNumRows(3);
    table.setNumCols(3);
    auto *item = new MDATableItem(&table, QStringLiteral("mine"));
    table.setItem(2, 1, item);
    QCOMPARE(table.item(2, 1), item);
    // takeItem empties the cell without deleting the item and resets its position to -1, -1. From
    // here the caller owns it, which is why the test deletes it.
    table.takeItem(item);
    QVERIFY(!table.item(2, 1));
    QCOMPARE(item->row(), qint64(-1));
    QCOMPARE(item->col(), qint64(-1));
    delete item;
    // Null must be accepted; the test passes if the call simply returns.
    table.takeItem(nullptr);
}

void tst_MDATableData::settingAHeldItemMovesIt_data()
{
    addStoreRows();
}

// Setting an item the table already holds, at its own cell or another,
// neither frees it nor leaves it in two cells.
void tst_MDATableData::settingAHeldItemMovesIt()
{
    QFETCH(bool, sparse);
    MDATable table(4, 4);
    table.setSparse(sparse);
    auto *item = new MDATableItem(&table, QStringLiteral("v"));
    table.setItem(1, 1, item);
    // A setItem that freed the cell's old item before storing the new one would leave a dangling
    // pointer here, because both are the same object.
    table.setItem(1, 1, item);
    QCOMPARE(table.item(1, 1), item);
    QCOMPARE(table.text(1, 1), QStringLiteral("v"));
    table.setItem(2, 3, item);
    QCOMPARE(table.item(2, 3), item);
    QCOMPARE(table.item(1, 1), nullptr);
    QCOMPARE(item->row(), qint64(2));
    QCOMPARE(item->col(), qint64(3));
    // This makes a new item in the cell the first one left. If the old cell still referred to the
    // moved item, the text at (2, 3) would change to "w".
    table.setText(1, 1, QStringLiteral("w"));
    QCOMPARE(table.text(2, 3), QStringLiteral("v"));

    MDATable other(4, 4);
    other.setSparse(sparse);
    // Placing the item in another table takes it out of the first, otherwise two tables would hold
    // the same pointer.
    other.setItem(0, 0, item);
    QCOMPARE(other.item(0, 0), item);
    QCOMPARE(table.item(2, 3), nullptr);
}

// Cells whose row x columns + column would wrap around 64 bits are
// distinct cells.
void tst_MDATableData::sparseKeysNeverCollide()
{
    MDATable table;
    table.setSparse(true);
    table.setNumRows(8);
    table.setNumCols(qint64(1) << 62);
    table.setText(0, 0, QStringLiteral("a"));
    // With 2^62 columns, 4 * 2^62 is 2^64, which wraps to 0 in 64 bits. A key made of row *
    // columns + column would therefore put this text into cell (0, 0).
    table.setText(4, 0, QStringLiteral("b"));
    table.setText(7, (qint64(1) << 62) - 1, QStringLiteral("c"));
    QCOMPARE(table.text(0, 0), QStringLiteral("a"));
    QCOMPARE(table.text(4, 0), QStringLiteral("b"));
    QCOMPARE(table.text(7, (qint64(1) << 62) - 1), QStringLiteral("c"));
}

// A sparse table refuses to go dense when the dense store would be too
// large, whether its cell count overflows or its cell pointers alone would
// take gigabytes.
void tst_MDATableData::denseRefusedWhenTooLarge_data()
{
    QTest::addColumn<qint64>("rows");
    QTest::addColumn<qint64>("cols");
    // 10^12 rows of 10^6 columns are 10^18 cells, which fits a qint64 but is far above 2^31.
    QTest::newRow("beyond 2^31 cells") << qint64(1000000000000LL) << qint64(1000000);
    // 50000 * 40000 is 2,000,000,000 and so still below 2^31 = 2,147,483,648. The count alone
    // would let it pass, and the refusal has to come from the memory the store would need.
    QTest::newRow("beyond the memory budget") << qint64(50000) << qint64(40000);
}

void tst_MDATableData::denseRefusedWhenTooLarge()
{
    QFETCH(qint64, rows);
    QFETCH(qint64, cols);
    MDATable table;
    table.setSparse(true);
    table.setNumRows(rows);
    table.setNumCols(cols);
    table.setText(rows - 1, cols - 1, QStringLiteral("far"));
    // The message has to be announced before the call that prints it, and the test fails if it
    // does not come. The expression needs to match only part of the text.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("stays sparse"));
    table.setSparse(false);
    QVERIFY(table.isSparse());
    // A refused switch must leave the sparse items as they were.
    QCOMPARE(table.text(rows - 1, cols - 1), QStringLiteral("far"));
}

void tst_MDATableData::denseTableGrowsIntoSparse()
{
    MDATable table(3, 3);
    table.setText(1, 2, QStringLiteral("kept"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("switching to sparse mode"));
    // 10^10 rows of 3 columns are 3 * 10^10 cells, too many for the dense store, so the table
    // changes store by itself. Unlike setSparse(true), this change carries the existing items
    // over.
    table.setNumRows(10000000000LL);
    QVERIFY(table.isSparse());
    QCOMPARE(table.text(1, 2), QStringLiteral("kept"));
    // The last row number does not fit 32 bits, so it has to stay 64 bits wide all the way to the
    // store.
    table.setText(9999999999LL, 0, QStringLiteral("last"));
    QCOMPARE(table.text(9999999999LL, 0), QStringLiteral("last"));
}

// Peak resident size of this process so far, in bytes.
static qint64 peakResidentBytes()
{
    struct rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return qint64(usage.ru_maxrss) * 1024; // kilobytes on Linux
}

// 2 * 10^9 cells fit a 32-bit count, but their dense store would take
// 16 GB: the table keeps its cells sparsely from the first write on.
void tst_MDATableData::largeDenseTableStaysSmall()
{
    // The peak does not go down again, so the difference also shows a large block that was filled
    // and then freed before the second reading.
    const qint64 before = peakResidentBytes();
    MDATable table(50000, 40000);
    // Creating the table does not switch the store yet; the first write does.
    QVERIFY(!table.isSparse());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("switching to sparse mode"));
    table.setText(49999, 39999, QStringLiteral("corner"));
    QVERIFY(table.isSparse());
    QCOMPARE(table.text(49999, 39999), QStringLiteral("corner"));
    QVERIFY(!table.item(0, 0));
    const qint64 grown = peakResidentBytes() - before;
    QVERIFY2(grown < 100 * 1024 * 1024, qPrintable(QStringLiteral("grew by %1 bytes").arg(grown)));
}

void tst_MDATableData::sparseBackToDense()
{
    MDATable table;
    table.setSparse(true);
    table.setNumRows(4);
    table.setNumCols(4);
    table.setText(3, 3, QStringLiteral("z"));
    table.setText(0, 1, QStringLiteral("y"));
    // Sixteen cells are well within the limits, so the switch is accepted and the items move into
    // the dense store.
    table.setSparse(false);
    QVERIFY(!table.isSparse());
    QCOMPARE(table.text(3, 3), QStringLiteral("z"));
    QCOMPARE(table.text(0, 1), QStringLiteral("y"));
}

// Items placed while the table was dense stay out of sight once it is
// sparse, and a count change drops them as it drops every sparse item.
void tst_MDATableData::sparseCountChangeDropsEarlierItems()
{
    MDATable table(2, 3);
    table.setText(1, 0, QStringLiteral("dense"));
    table.setSparse(true);
    QVERIFY(!table.item(1, 0));
    table.setNumRows(4);
    QVERIFY(!table.item(1, 0));
    QCOMPARE(table.text(1, 0), QString());
    // Back in dense mode the items placed there earlier could show again. That (1, 0) is still
    // empty proves the item was dropped and not merely hidden.
    table.setSparse(false);
    QVERIFY(!table.item(1, 0));
}

void tst_MDATableData::selectCells_data()
{
    QTest::addColumn<QList<qint64>>("args");
    QTest::addColumn<QList<qint64>>("bounds"); // top, left, bottom, right
    QTest::newRow("forward") << QList<qint64>{2, 2, 5, 5} << QList<qint64>{2, 2, 5, 5};
    // The first corner is the anchor. An end above and left of it is not swapped with it; the
    // selection shrinks to the anchor cell (5, 5).
    QTest::newRow("backward") << QList<qint64>{5, 5, 2, 2} << QList<qint64>{5, 5, 5, 5};
    // In a table of 10 by 10, row -3 becomes 0 and both 50s become 9, while column 8 is in range
    // and stays.
    QTest::newRow("clamped") << QList<qint64>{-3, 8, 50, 50} << QList<qint64>{0, 8, 9, 9};
}

void tst_MDATableData::selectCells()
{
    QFETCH(QList<qint64>, args);
    QFETCH(QList<qint64>, bounds);
    MDATable table(10, 10);
    QSignalSpy spy(&table, &MDATable::selectionChanged);
    table.selectCells(args[0], args[1], args[2], args[3]);
    QVERIFY(spy.count() >= 1);
    const MDATableSelection sel = table.getCurrentSelection();
    QVERIFY(sel.isActive());
    // The extra parentheses keep the commas inside the braces from being read as further macro
    // arguments.
    QCOMPARE((QList<qint64>{sel.topRow(), sel.leftCol(), sel.bottomRow(), sel.rightCol()}), bounds);
}

void tst_MDATableData::addSelectionRules()
{
    MDATable table(10, 10);
    QCOMPARE(table.addSelection(MDATableSelection()), -1);
    // A new table may already hold a record for its current cell, so the new index is compared
    // with this count and not with 0.
    const int before = table.numSelections();
    // The bottom row 20 is cut to 9. Rows 1 to 9 then make 9 rows, and columns 1 to 3 make 3.
    const int index = table.addSelection(MDATableSelection(1, 1, 20, 3));
    QCOMPARE(index, before);
    QCOMPARE(table.currentSelection(), index);
    const MDATableSelection sel = table.selection(index);
    QCOMPARE(sel.bottomRow(), qint64(9));
    QCOMPARE(sel.numRows(), qint64(9));
    QCOMPARE(sel.numCols(), qint64(3));
    // An index out of range, on either side, gives an inactive selection with rows of -1 and no
    // failure.
    QVERIFY(!table.selection(99).isActive());
    QCOMPARE(table.selection(-1).topRow(), qint64(-1));

    // An anchor beyond the table is brought inside it as well.
    const MDATableSelection beyond = table.selection(table.addSelection(MDATableSelection(20, 30, 2, 4)));
    // The anchor (20, 30) is brought to (9, 9). The end (2, 4) then lies before it, so the
    // selection shrinks to that one cell.
    QCOMPARE((QList<qint64>{beyond.topRow(), beyond.leftCol(), beyond.bottomRow(), beyond.rightCol()}),
             (QList<qint64>{9, 9, 9, 9}));
    QVERIFY(!table.isSelected(10, 10, false));
}

void tst_MDATableData::selectionTestsWithoutSelections()
{
    MDATable table(5, 5);
    table.clearSelection();
    QCOMPARE(table.numSelections(), 0);
    // With no record left, not even the current cell counts as selected.
    QVERIFY(!table.isSelected(table.currentRow(), table.currentColumn(), true));
    table.setCurrentCell(3, 3); // makes an inactive record at (3, 3)
    QCOMPARE(table.numSelections(), 1);
    QVERIFY(table.isSelected(3, 3, true));
    // The last argument decides whether an inactive one-cell record counts: with true (3, 3) is
    // selected, with false it is not.
    QVERIFY(!table.isSelected(3, 3, false));
}

void tst_MDATableData::removeSelectionSignals()
{
    MDATable table(10, 10);
    table.clearSelection();
    QSignalSpy spy(&table, &MDATable::selectionChanged);
    table.clearSelection();
    QCOMPARE(spy.count(), 0);
    // Removing by value signals once even if no selection matches, unlike clearSelection on an
    // empty list just above.
    table.removeSelection(MDATableSelection(1, 1, 2, 2));
    QCOMPARE(spy.count(), 1);
    table.selectCells(0, 0, 1, 1);
    table.selectCells(4, 4, 5, 5);
    spy.clear();
    table.removeSelection(MDATableSelection(0, 0, 1, 1));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(table.numSelections(), 1);
    // The remaining selection moves from index 1 to 0, and the current index has to follow it.
    QCOMPARE(table.currentSelection(), 0);
    // Removing by index sends no signal, so the count below stays at 1. A caller that needs the
    // signal has to remove by value.
    table.removeSelection(0);
    QCOMPARE(table.numSelections(), 0);
    QCOMPARE(table.currentSelection(), -1);
    QCOMPARE(spy.count(), 1);
}

void tst_MDATableData::rowAndColumnSelected()
{
    MDATable table(6, 4);
    table.clearSelection();
    table.selectRow(2);
    QVERIFY(table.isRowSelected(2, true));
    QVERIFY(!table.isRowSelected(3, true));
    // Row 2 crosses column 1, so the column is selected in part. Passing false accepts that;
    // passing true asks for the whole column.
    QVERIFY(table.isColumnSelected(1, false));
    QVERIFY(!table.isColumnSelected(1, true));
    table.selectColumn(3);
    QVERIFY(table.isColumnSelected(3, true));
    // A row outside the table is ignored, leaving the one row and the one column selected above.
    table.selectRow(-5);
    QCOMPARE(table.numSelections(), 2);
}

void tst_MDATableData::clearDataKeepsLayout()
{
    MDATable table(5, 6);
    table.setTopHeaderLines(1);
    table.setTopHeaderLineNameAndBounds(0, QStringLiteral("j"), 0, 5);
    table.setText(1, 1, QStringLiteral("v"));
    table.selectCells(0, 0, 2, 2);
    table.setCurrentCell(4, 4);
    // Items and selections go, while the counts, the current cell and the header lines stay.
    table.clearData();
    QCOMPARE(table.numRows(), qint64(5));
    QCOMPARE(table.numCols(), qint64(6));
    QVERIFY(!table.item(1, 1));
    QCOMPARE(table.numSelections(), 0);
    QCOMPARE(table.currentRow(), qint64(4));
    // The widget is found by its object name, so renaming it breaks this test. The name says
    // right, but it is the header along the top, whose height comes from the top header lines.
    auto *top = table.findChild<QWidget *>(QStringLiteral("right table header"));
    QVERIFY(top);
    QVERIFY(top->sizeHint().height() > 0);
}

void tst_MDATableData::clearResetsEverything()
{
    MDATable table;
    table.setSparse(true);
    table.setNumRows(5);
    table.setNumCols(6);
    table.setLeftHeaderLines(1);
    table.setText(1, 1, QStringLiteral("v"));
    table.hideRow(2);
    QSignalSpy spy(&table, &MDATable::currentChanged);
    table.clear();
    // The current cell ends at -1, -1, yet clear() does not announce this through currentChanged.
    QCOMPARE(spy.count(), 0);
    QVERIFY(!table.isSparse());
    QCOMPARE(table.numRows(), qint64(0));
    QCOMPARE(table.numCols(), qint64(0));
    QVERIFY(!table.isRowHidden(2));
    QCOMPARE(table.currentRow(), qint64(-1));
    QCOMPARE(table.currentColumn(), qint64(-1));
    auto *left = table.findChild<QWidget *>(QStringLiteral("left table header"));
    QCOMPARE(left->sizeHint().width(), 0);
}

// Widgets need the QApplication this macro creates. The moc output is included below because the
// Q_OBJECT class is declared in a source file.
QTEST_MAIN(tst_MDATableData)
#include "tst_mdatabledata.moc"
