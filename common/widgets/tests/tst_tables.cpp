/*
 * Covers byte sizes as text, the thresholds, and the table, tree and side bar widgets. Sizes are
 * checked in both directions, number to text and text to number, and the sortable table relies on
 * the same kinds of text when it orders rows by value. The table tests fill items, sort and read
 * the rows back in display order, with a signal spy counting real sorts. The side bar is rendered
 * into an image and judged by single pixels.
 */
#include "common/config/memorythreshold.h"
#include "common/widgets/humanbytes.h"
#include "common/widgets/readonlyselectiontreewidget.h"
#include "common/widgets/sidebarwidget.h"
#include "common/widgets/sortabletable.h"

#include <QImage>
#include <QRandomGenerator>
#include <QtTest>

#include <limits>

class tst_Tables : public QObject
{
    Q_OBJECT

private slots:
    void humanBytes_data();
    void humanBytes();
    void fromHumanBytes_data();
    void fromHumanBytes();
    void thresholds();
    void itemBytes();
    void sortsByValue_data();
    void sortsByValue();
    void sameOrderOtherColumnKeepsRows();
    void mixedTextsSortSafely();
    void readOnlySelection();
    void sideBarPaints_data();
    void sideBarPaints();
};

// Units grow by 1000. Plain bytes have no decimals, larger units have two.
void tst_Tables::humanBytes_data()
{
    QTest::addColumn<quint64>("bytes");
    QTest::addColumn<QString>("text");

    QTest::newRow("0") << quint64(0) << "0 B";
    QTest::newRow("999") << quint64(999) << "999 B";
    QTest::newRow("1000") << quint64(1000) << "1.00 kB";
    QTest::newRow("1500") << quint64(1500) << "1.50 kB";
    QTest::newRow("1234567") << quint64(1234567) << "1.23 MB";
    // 999994 bytes are 999.994 kB and round down to 999.99. One byte more would round to 1000.00
    // kB, so the next unit has to be used: 1.00 MB.
    QTest::newRow("999994") << quint64(999994) << "999.99 kB";
    QTest::newRow("999995") << quint64(999995) << "1.00 MB";
    QTest::newRow("999999999") << quint64(999999999) << "1.00 GB";
    QTest::newRow("2000000") << quint64(2000000) << "2.00 MB";
    // The largest 64-bit number, 18446744073709551615, is about 18.45 times 10 to the power of 18.
    QTest::newRow("largest") << std::numeric_limits<quint64>::max() << "18.45 EB";
}

void tst_Tables::humanBytes()
{
    QFETCH(quint64, bytes);
    QFETCH(QString, text);
    // The test method has the same name and hides the free function, hence the leading colons.
    QCOMPARE(::humanBytes(bytes), text);
}

// A valid text is a number, one blank and a unit. Anything malformed or negative gives 0, so a
// result of 0 can't be told from a real "0 B"; anything too large gives the highest quint64.
void tst_Tables::fromHumanBytes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<quint64>("bytes");

    QTest::newRow("999 B") << "999 B" << quint64(999);
    QTest::newRow("1.00 kB") << "1.00 kB" << quint64(1000);
    QTest::newRow("1.50 kB") << "1.50 kB" << quint64(1500);
    QTest::newRow("2.25 MB") << "2.25 MB" << quint64(2250000);
    QTest::newRow("2 MB") << "2 MB" << quint64(2000000);
    QTest::newRow("12 B") << "12 B" << quint64(12);
    QTest::newRow("empty") << "" << quint64(0);
    QTest::newRow("B alone") << "B" << quint64(0);
    QTest::newRow("no blank") << "1.5kB" << quint64(0);
    QTest::newRow("three parts") << "1.5 kB extra" << quint64(0);
    QTest::newRow("not bytes") << "1.5 kg" << quint64(0);
    QTest::newRow("not a number") << "x kB" << quint64(0);
    // Prefixes depend on letter case: "kB" is known, "KB" is not.
    QTest::newRow("unknown prefix KB") << "1 KB" << quint64(0);
    QTest::newRow("unknown prefix XB") << "1 XB" << quint64(0);
    QTest::newRow("negative") << "-5 B" << quint64(0);
    QTest::newRow("negative kB") << "-1.5 kB" << quint64(0);
    QTest::newRow("not a number nan") << "nan B" << quint64(0);
    // 18 EB still fits below the limit of about 18.45 EB; 18.5 EB does not and is cut to the
    // maximum instead of wrapping round.
    QTest::newRow("exa fits") << "18 EB" << quint64(18000000000000000000ULL);
    QTest::newRow("exa saturates") << "18.5 EB" << std::numeric_limits<quint64>::max();
    QTest::newRow("zetta saturates") << "1 ZB" << std::numeric_limits<quint64>::max();
    QTest::newRow("yotta saturates") << "1 YB" << std::numeric_limits<quint64>::max();
    QTest::newRow("infinite saturates") << "inf B" << std::numeric_limits<quint64>::max();
}

void tst_Tables::fromHumanBytes()
{
    QFETCH(QString, text);
    QFETCH(quint64, bytes);
    QCOMPARE(humanBytesToULongLong(text), bytes);
}

// Percentages run from 1 to 99, with 0 and 100 outside.
void tst_Tables::thresholds()
{
    QVERIFY(!isThresholdPercentage(0));
    QVERIFY(isThresholdPercentage(1));
    QVERIFY(isThresholdPercentage(99));
    QVERIFY(!isThresholdPercentage(100));
    // 0 is no percentage but counts as a gigabyte value.
    QVERIFY(isThresholdGigabyte(0));
    QVERIFY(isThresholdGigabyte(1000000000LL));
    QVERIFY(isThresholdGigabyte(5000000000LL));
    QVERIFY(!isThresholdGigabyte(1500000000LL));
    // This is no whole multiple of 1000000000 and must still be accepted, although 1500000000 is
    // refused. The rule is therefore more than a test for divisibility.
    QVERIFY(isThresholdGigabyte(999999999000001LL));
}

void tst_Tables::itemBytes()
{
    SortableTableItem item;
    // One call sets both the number and its text, 1500 and "1.50 kB".
    item.setBytes(2, 1500);
    QCOMPARE(item.text(2), QStringLiteral("1.50 kB"));
    QCOMPARE(item.bytes(2), quint64(1500));
    // A column without a number, one past the end and a negative one all give 0.
    QCOMPARE(item.bytes(0), quint64(0));
    QCOMPARE(item.bytes(7), quint64(0));
    QCOMPARE(item.bytes(-1), quint64(0));
    // A plain text must drop the stored number, or the column would go on reporting 1500 bytes
    // under "n/a".
    item.setText(2, "n/a");
    QCOMPARE(item.bytes(2), quint64(0));
    QCOMPARE(item.text(2), QStringLiteral("n/a"));
}

// Plain text order would fail in the first three rows: "1.50 kB" and "2.00 MB" would come before
// "999 B", "0x1f" (31) before "0xa" (10), and "10" before "9". The last row mixes a number with
// words and falls back to text order.
void tst_Tables::sortsByValue_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("sorted");

    QTest::newRow("bytes") << QStringList {"1.50 kB", "999 B", "2.00 MB"}
                           << QStringList {"999 B", "1.50 kB", "2.00 MB"};
    QTest::newRow("hex") << QStringList {"0x1f", "0xa", "0x2"}
                         << QStringList {"0x2", "0xa", "0x1f"};
    QTest::newRow("integers") << QStringList {"10", "9", "-3"} << QStringList {"-3", "9", "10"};
    QTest::newRow("texts") << QStringList {"n/a", "7", "b"} << QStringList {"7", "b", "n/a"};
}

void tst_Tables::sortsByValue()
{
    QFETCH(QStringList, texts);
    QFETCH(QStringList, sorted);

    SortableTable table;
    table.setColumnCount(1);
    for (const QString &text : texts) {
        // The table as parent takes the item in as its next row and owns it.
        auto *item = new SortableTableItem(&table);
        item->setText(0, text);
    }
    QSignalSpy changed(&table, &SortableTable::orderChanged);
    table.sortItems(0, Qt::AscendingOrder);
    QCOMPARE(changed.count(), 1);
    QStringList shown;
    for (int i = 0; i < table.topLevelItemCount(); ++i)
        shown << table.topLevelItem(i)->text(0);
    QCOMPARE(shown, sorted);

    // Without the table's keys, the items compare alike.
    SortableTableItem a;
    SortableTableItem b;
    a.setText(0, sorted.first());
    b.setText(0, sorted.last());
    // Checked both ways round, since a sort needs a strict order: if a comes before b, b must not
    // come before a.
    QVERIFY(a < b);
    QVERIFY(!(b < a));
}

// A new column with an unchanged direction must neither move rows nor emit the signal; a change of
// direction sorts by the column now chosen.
void tst_Tables::sameOrderOtherColumnKeepsRows()
{
    SortableTable table;
    table.setColumnCount(2);
    const QList<QStringList> rows = {{"2", "a"}, {"1", "c"}, {"3", "b"}};
    for (const QStringList &row : rows) {
        auto *item = new SortableTableItem(&table);
        item->setText(0, row.at(0));
        item->setText(1, row.at(1));
    }
    QSignalSpy changed(&table, &SortableTable::orderChanged);
    table.header()->setSortIndicator(0, Qt::AscendingOrder);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(table.topLevelItem(0)->text(0), QStringLiteral("1"));
    table.header()->setSortIndicator(1, Qt::AscendingOrder);
    QCOMPARE(changed.count(), 1);
    // Sorting by the second column would have put "a", the row with "2", on top. The row with "1"
    // still being first shows that no sort took place.
    QCOMPARE(table.topLevelItem(0)->text(0), QStringLiteral("1"));
    table.header()->setSortIndicator(1, Qt::DescendingOrder);
    QCOMPARE(changed.count(), 2);
    // Descending order on the second column starts with "c".
    QCOMPARE(table.topLevelItem(0)->text(1), QStringLiteral("c"));
}

void tst_Tables::mixedTextsSortSafely()
{
    // Texts read as different kinds of number do not make a consistent
    // order; the sort must still stay within its rows.
    const QStringList kinds
        = {"1.50 kB", "0x1f", "0xzz", "12", "n/a", "", "B", "-3", "999 B", "0x", "2 XB", "7"};
    SortableTable table;
    table.setColumnCount(1);
    // A fixed seed gives the same 3000 rows in each run, so a failure can be repeated.
    QRandomGenerator random(4711);
    for (int i = 0; i < 3000; ++i) {
        auto *item = new SortableTableItem(&table);
        item->setText(0, kinds.at(int(random.bounded(kinds.size()))));
    }
    table.sortItems(0, Qt::AscendingOrder);
    table.sortItems(0, Qt::DescendingOrder);
    // The order itself isn't checked, for the reason above; the test is that both sorts finish and
    // no row is lost.
    QCOMPARE(table.topLevelItemCount(), 3000);
}

void tst_Tables::readOnlySelection()
{
    ReadOnlySelectionTreeWidget tree;
    tree.setColumnCount(1);
    for (const char *text : {"a", "b", "c"})
        new QTreeWidgetItem(&tree, QStringList {QString::fromLatin1(text)});
    tree.resize(200, 200);
    tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tree));
    QVERIFY(tree.isSelectionReadOnly());

    // The selection is locked from the start, so it has to be unlocked before the first item can
    // be selected.
    tree.setSelectionReadOnly(false);
    tree.setCurrentItem(tree.topLevelItem(0));
    tree.setSelectionReadOnly(true);
    QCOMPARE(tree.selectedItems(), QList<QTreeWidgetItem *> {tree.topLevelItem(0)});

    // The rectangle is in viewport coordinates, which is why the clicks go to the viewport and not
    // to the tree.
    const QRect second = tree.visualItemRect(tree.topLevelItem(1));
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, second.center());
    QCOMPARE(tree.selectedItems(), QList<QTreeWidgetItem *> {tree.topLevelItem(0)});
    // The lock holds against calls from code as well as against the mouse.
    tree.clearSelection();
    QCOMPARE(tree.selectedItems().size(), 1);

    tree.setSelectionReadOnly(false);
    // The same click as before now moves the selection, so it was the lock that stopped it and not
    // a missed position.
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, second.center());
    QCOMPARE(tree.selectedItems(), QList<QTreeWidgetItem *> {tree.topLevelItem(1)});
}

// The bar is 10 wide and 20 high, so its last column is 9 and its last row 19. Each row names a
// pixel on the edge with the line and one on the opposite edge; the other coordinate is 5, clear
// of the corners.
void tst_Tables::sideBarPaints_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QPoint>("onLine");
    QTest::addColumn<QPoint>("offLine");

    QTest::newRow("north") << int(SideBarWidget::North) << QPoint(5, 0) << QPoint(5, 19);
    QTest::newRow("south") << int(SideBarWidget::South) << QPoint(5, 19) << QPoint(5, 0);
    QTest::newRow("west") << int(SideBarWidget::West) << QPoint(0, 5) << QPoint(9, 5);
    QTest::newRow("east") << int(SideBarWidget::East) << QPoint(9, 5) << QPoint(0, 5);
}

void tst_Tables::sideBarPaints()
{
    QFETCH(int, position);
    QFETCH(QPoint, onLine);
    QFETCH(QPoint, offLine);

    SideBarWidget bar;
    // A new bar has its line in the east but no valid colours, so both have to be set before it is
    // drawn.
    QCOMPARE(bar.linePosition(), SideBarWidget::East);
    QVERIFY(!bar.backgroundColour().isValid());
    QVERIFY(!bar.lineColour().isValid());
    bar.resize(10, 20);
    bar.setLinePosition(SideBarWidget::LinePosition(position));
    bar.setBackgroundColour(Qt::white);
    bar.setLineColour(Qt::red);
    QImage image(bar.size(), QImage::Format_ARGB32);
    // Black is neither of the bar's colours, so a pixel that was never painted fails the
    // comparison.
    image.fill(Qt::black);
    bar.render(&image);
    QCOMPARE(QColor(image.pixel(onLine)), QColor(Qt::red));
    QCOMPARE(QColor(image.pixel(offLine)), QColor(Qt::white));
}

QTEST_MAIN(tst_Tables)
#include "tst_tables.moc"
