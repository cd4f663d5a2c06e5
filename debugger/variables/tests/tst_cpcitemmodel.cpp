/*
 * Checks a paged item model that knows its layout of pages before it has their rows, together with
 * the sorting proxy placed on top of it. The tests set up pages with an estimated row count, read
 * cells to provoke page requests, then deliver pages by hand through setPageData and compare the
 * resulting rows, headers and roles. A page has to exist in the layout, through clear or
 * setPageCount, before its data is accepted. No state is shared between tests: where a model is
 * needed it is local to its test, often watched by Qt's model tester, which fails the test when
 * the item model contract is broken.
 */
#include "debugger/variables/cpcitemmodel.h"

#include <QAbstractItemModelTester>
#include <QBrush>
#include <QFont>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Turns a list of ranks and ranges such as "0-1,5" into a set, so that expected values can be
// written the way the rank column shows them. An empty text stands for the empty set.
CompactSet<int> set(const QString &text)
{
    CompactSet<int> ranks;
    ranks.parseRanges(text);
    return ranks;
}

// Row i carries the prefix followed by i as its value and the single rank i, so a cell reveals
// both its page, through the prefix, and its position in that page.
QList<CPCVariableData> rows(int count, const QString &prefix = QStringLiteral("v"))
{
    QList<CPCVariableData> list;
    for (int i = 0; i < count; ++i)
        list.append(CPCVariableData(prefix + QString::number(i), CompactSet<int>(i)));
    return list;
}

} // namespace

// Qt Test runs the private slots in order of declaration. A slot ending in _data fills the table
// for the slot of the same name, which then runs once per row, so the two names must stay in step.
class tst_CPCItemModel : public QObject
{
    Q_OBJECT

private slots:
    void freshAndClearedModelsAreEmpty();
    void pagesAreAskedForOnceAndReplaceTheirEstimate();
    void rowsAndPages_data();
    void rowsAndPages();
    void headersFollowTheMode();
    void pointerRowsAreMarked_data();
    void pointerRowsAreMarked();
    void longRankListsAreCut();
    void rankColumnSortsByRanges_data();
    void rankColumnSortsByRanges();
    void valueColumnSortsNaturally();
    void sortingByTextAsksForEveryPage();
    void threadModelColumnFollowsItsPage();
};

void tst_CPCItemModel::freshAndClearedModelsAreEmpty()
{
    CPCItemModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.pageCount(), 0);
    QVERIFY(!model.hasMissingPages());
    // The full flag is raised first so that the check below shows clear taking it back.
    model.setFull(true);
    model.clear();
    // A cleared model differs from a fresh one: it has one page with an estimate of no rows, still
    // to be fetched, whereas the fresh model has no page and so nothing missing.
    QCOMPARE(model.pageCount(), 1);
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(!model.isFull());
    QVERIFY(model.hasMissingPages());
    QCOMPARE(model.columnCount(), 3);
}

void tst_CPCItemModel::pagesAreAskedForOnceAndReplaceTheirEstimate()
{
    CPCItemModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy asked(&model, &CPCItemModel::requestPage);
    QSignalSpy arrived(&model, &CPCItemModel::newData);
    model.setPageCount(3, 40);
    // Requests set off by the change of layout, reads by the tester included, are dropped so that
    // the counts below start at zero.
    asked.clear();
    QCOMPARE(model.rowCount(), 120);
    // With 40 rows estimated per page, row 45 falls into page 1 (rows 40 to 79). The cell has no
    // value yet, and reading it is what triggers the request.
    QVERIFY(!model.index(45, 1).data().isValid());
    QCOMPARE(asked.count(), 1);
    QCOMPARE(asked.at(0).at(0).toInt(), 1);
    // Row 70 lies in page 1 too, whose request is already out, so three more reads add no signal.
    for (int column = 0; column < 3; ++column)
        model.index(70, column).data();
    QCOMPARE(asked.count(), 1);
    model.setPageData(1, rows(7));
    // The 7 real rows take the place of page 1's estimate of 40: 40 + 7 + 40 = 87. Page 1 still
    // begins at row 40, which puts its last row at 46.
    QCOMPARE(model.rowCount(), 87);
    QCOMPARE(arrived.count(), 1);
    QCOMPARE(arrived.at(0).at(0).toInt(), 1);
    QCOMPARE(model.index(40, 1).data().toString(), QString("v0"));
    QCOMPARE(model.index(46, 1).data().toString(), QString("v6"));
    QCOMPARE(model.index(46, 2).data().toString(), QString("6"));
    QVERIFY(model.hasMissingPages());
    QCOMPARE(model.missingPages(), set("0,2"));
    // An arrived page is never asked for again.
    asked.clear();
    model.index(41, 1).data();
    QCOMPARE(asked.count(), 0);
    model.setPageData(0, rows(2, "a"));
    // An empty answer is a valid one. Page 2 counts as arrived with no rows, which leaves 2 + 7 +
    // 0 = 9 rows.
    model.setPageData(2, {});
    QVERIFY(!model.hasMissingPages());
    QCOMPARE(model.rowCount(), 9);
    QStringList texts;
    for (const CPCVariableData &row : model.getVariableDataList())
        texts << row.value;
    QCOMPARE(texts, (QStringList {"a0", "a1", "v0", "v1", "v2", "v3", "v4", "v5", "v6"}));
    // A page the layout lacks is refused.
    model.setPageData(5, rows(3));
    QCOMPARE(model.rowCount(), 9);
}

// The layout used here has 0, 5, 0 and 3 rows in pages 0 to 3. Row 5 is the first one after page 1
// and skips the empty page 2, landing at the start of page 3. Row 10 is past the 8 rows, so it
// gives the page count, 4, and the distance from the end, 10 - 8 = 2.
void tst_CPCItemModel::rowsAndPages_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("inPage");
    QTest::newRow("first") << 0 << 1 << 0;
    QTest::newRow("end of a page") << 4 << 1 << 4;
    QTest::newRow("past an empty page") << 5 << 3 << 0;
    QTest::newRow("last") << 7 << 3 << 2;
    QTest::newRow("past the end") << 10 << 4 << 2;
}

void tst_CPCItemModel::rowsAndPages()
{
    QFETCH(int, row);
    CPCItemModel model;
    // Pages 0 and 2 receive no data and keep their estimate of zero rows, so for the mapping they
    // are as good as empty.
    model.setPageCount(4, 0);
    model.setPageData(1, rows(5));
    model.setPageData(3, rows(3));
    int inPage = -1;
    QTEST(model.rowToPage(row, &inPage), "page");
    QTEST(inPage, "inPage");
    QCOMPARE(model.pageToRow(0), 0);
    // Pages 2 and 3 share the first row 5, because page 2 adds no rows. The way from page to row
    // is therefore not reversible for an empty page.
    QCOMPARE(model.pageToRow(2), 5);
    QCOMPARE(model.pageToRow(3), 5);
    // Pages outside the layout are clamped: one past the end gives the total row count, a negative
    // one gives row 0.
    QCOMPARE(model.pageToRow(9), 8);
    QCOMPARE(model.pageToRow(-1), 0);
}

void tst_CPCItemModel::headersFollowTheMode()
{
    CPCItemModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The spy stores signal arguments as QVariant, which needs the orientation type registered
    // before the spy is created.
    qRegisterMetaType<Qt::Orientation>();
    QSignalSpy headers(&model, &QAbstractItemModel::headerDataChanged);
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QString("Location"));
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QString("Values"));
    QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QString("Processes"));
    QVERIFY(!model.headerData(3, Qt::Horizontal).isValid());
    QVERIFY(!model.headerData(1, Qt::Vertical).isValid());
    QVERIFY(!model.headerData(1, Qt::Horizontal, Qt::ToolTipRole).isValid());
    model.setMode(CPCMode::AcrossThreads);
    QCOMPARE(model.getMode(), 1);
    QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QString("Threads"));
    QCOMPARE(headers.count(), 1);
    // Without a session there is no column of OpenMP threads.
    QCOMPARE(model.columnCount(), 3);
    // A number outside the known modes leaves both the mode and the header text as they were.
    model.setMode(CPCMode(7));
    QCOMPARE(model.getMode(), 1);
    QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QString("Threads"));
}

void tst_CPCItemModel::pointerRowsAreMarked_data()
{
    QTest::addColumn<int>("location");
    QTest::addColumn<QString>("toolTip");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<bool>("italic");
    QTest::newRow("freed heap") << int(PointerLocation::FreedHeap) << "Dangling pointer"
                                << QColor(Qt::darkRed) << true;
    QTest::newRow("null") << int(PointerLocation::NullPointer) << "Pointer"
                          << QColor(Qt::darkBlue) << false;
    QTest::newRow("heap") << int(PointerLocation::Heap) << "Pointer" << QColor(Qt::darkGreen)
                          << false;
    QTest::newRow("stack") << int(PointerLocation::Stack) << "Pointer" << QColor(Qt::black)
                           << false;
    // The invalid colour tells the test to expect no foreground brush at all, rather than a black
    // one as for the stack.
    QTest::newRow("not pointer") << int(PointerLocation::NotPointer) << QString() << QColor()
                                 << false;
}

void tst_CPCItemModel::pointerRowsAreMarked()
{
    QFETCH(int, location);
    QFETCH(QString, toolTip);
    QFETCH(QColor, colour);
    QFETCH(bool, italic);
    CPCItemModel model;
    // A fresh model has no pages and would refuse page 0. Clearing it creates that page.
    model.clear();
    model.setPageData(0, {CPCVariableData("0x10", set("0-3"), PointerLocation::Enum(location))});
    // The marking belongs to the whole row, so the three columns must answer alike for tool tip,
    // brush and font.
    for (int column = 0; column < 3; ++column) {
        const QModelIndex cell = model.index(0, column);
        QCOMPARE(cell.data(Qt::ToolTipRole).toString(), toolTip);
        const QVariant brush = cell.data(Qt::ForegroundRole);
        QCOMPARE(brush.isValid(), colour.isValid());
        if (colour.isValid())
            QCOMPARE(brush.value<QBrush>().color(), colour);
        const QVariant font = cell.data(Qt::FontRole);
        QCOMPARE(font.isValid(), italic);
        if (italic)
            QVERIFY(font.value<QFont>().italic());
        QVERIFY(!cell.data(Qt::DecorationRole).isValid());
    }
    QCOMPARE(model.index(0, 0).data().toString(), PointerLocation::toString(location));
}

void tst_CPCItemModel::longRankListsAreCut()
{
    CPCItemModel model;
    model.clear();
    CompactSet<int> everyOther;
    // Ranks 0, 3, ... 198 make 67 separate ranges, since Range excludes its upper end, and rank
    // 1000 is the 68th. No two ranks touch, so the list cannot be shortened by joining ranges and
    // has to be cut.
    for (int rank = 0; rank < 200; rank += 3)
        everyOther.insertRange(Range<int>(rank, rank + 1));
    everyOther.insertRange(Range<int>(1000, 1001));
    model.setPageData(0, {CPCVariableData("1", everyOther)});
    const QString text = model.index(0, 2).data().toString();
    QVERIFY2(text.startsWith(QLatin1String("0,3,6,")), qPrintable(text));
    QVERIFY2(text.endsWith(QLatin1String("... (68 total)")), qPrintable(text));
    QVERIFY2(text.size() < 50, qPrintable(text));
}

// Sets are compared range by range, first by start and then by end. "0-1,5" comes before "0-3"
// because both start at 0 and 1 is less than 3, while "0-3" comes before "2" because 0 is less
// than 2. A set that runs out of ranges first is the smaller one, so the empty set leads.
void tst_CPCItemModel::rankColumnSortsByRanges_data()
{
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("right");
    QTest::addColumn<int>("order");
    QTest::newRow("ends later") << "0-1,5" << "0-3" << -1;
    QTest::newRow("starts later") << "0-3" << "2" << -1;
    QTest::newRow("empty first") << "" << "0-1,5" << -1;
    QTest::newRow("runs out first") << "0-1" << "0-1,5" << -1;
    QTest::newRow("equal") << "4,6" << "4,6" << 0;
    QTest::newRow("greater") << "2" << "0-1,5" << 1;
}

void tst_CPCItemModel::rankColumnSortsByRanges()
{
    QFETCH(QString, left);
    QFETCH(QString, right);
    QTEST(CPCSortFilterProxyModel::compareSets(set(left), set(right)), "order");
}

void tst_CPCItemModel::valueColumnSortsNaturally()
{
    CPCItemModel model;
    CPCSortFilterProxyModel proxy;
    proxy.setSourceModel(&model);
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.clear();
    model.setPageData(0, {CPCVariableData("abc", set("2")), CPCVariableData("10", set("0-3")),
                          CPCVariableData("9", set("0-1,5")), CPCVariableData("e", set(""))});
    const auto column = [&proxy](int c) {
        QStringList texts;
        for (int row = 0; row < proxy.rowCount(); ++row)
            texts << proxy.index(row, c).data().toString();
        return texts;
    };
    proxy.sort(1);
    // Digits compare as numbers, which puts 9 before 10 where plain text order would do the
    // opposite, and numbers come before words.
    QCOMPARE(column(1), (QStringList {"9", "10", "abc", "e"}));
    proxy.sort(2);
    // The values now identify the rows while their rank sets decide the order: empty, "0-1,5",
    // "0-3", "2".
    QCOMPARE(column(1), (QStringList {"e", "9", "10", "abc"}));
}

void tst_CPCItemModel::sortingByTextAsksForEveryPage()
{
    CPCItemModel model;
    CPCSortFilterProxyModel proxy;
    proxy.setSourceModel(&model);
    model.setPageCount(4, 3);
    model.setPageData(2, rows(3));
    // The spy is created after page 2 has arrived, so what it records comes from the sort. Sorting
    // by value needs the rows of the pages still missing, 0, 1 and 3.
    QSignalSpy asked(&model, &CPCItemModel::requestPage);
    proxy.sort(1);
    QList<int> pages;
    for (const QList<QVariant> &arguments : asked)
        pages << arguments.at(0).toInt();
    // The order of the requests is left open here. A page asked for twice would still show up as a
    // duplicate.
    std::sort(pages.begin(), pages.end());
    QCOMPARE(pages, (QList<int> {0, 1, 3}));
}

void tst_CPCItemModel::threadModelColumnFollowsItsPage()
{
    CPCItemModel model;
    model.setMode(CPCMode::AcrossThreads);
    model.clear();
    // The thread column is delivered before the page it belongs to, and with other ranks for the
    // same value "5". The page's own ranks, "1-2", must be the ones in column 2, and no row may be
    // added by the early delivery.
    model.setThreadModelColumn(0, {CPCVariableData("5", set("0-1"))});
    model.setPageData(0, {CPCVariableData("5", set("1-2")), CPCVariableData("7", set("3-4"))});
    QCOMPARE(model.index(0, 2).data().toString(), QString("1-2"));
    QCOMPARE(model.rowCount(), 2);
    // The OpenMP column exists only with a session that has such threads.
    QVERIFY(!model.index(0, 3).isValid());
}

// Supplies main with the application object. Because the Q_OBJECT class lives in a source file,
// the generated moc code is included below it, where the class is already complete.
QTEST_MAIN(tst_CPCItemModel)
#include "tst_cpcitemmodel.moc"
