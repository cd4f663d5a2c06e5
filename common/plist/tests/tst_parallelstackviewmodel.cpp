// The merged stack tree's item model: rows, sorting, filtering, lookup,
// widths, tool tips and the disabling delegate.

#include "common/plist/parallelstackviewitemdelegate.h"
#include "common/plist/parallelstackviewmodel.h"

#include "stacktree.h"

#include <QAbstractItemModelTester>
#include <QImage>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <QtTest>

namespace {
// Builds metrics for the application's default font on each call. The models measure with these
// and the tests compute their expected widths with them, so both sides agree on whatever font the
// machine has.
QFontMetrics metrics()
{
    return QFontMetrics(QFont());
}

// The function texts of the rows under parent, in row order.
QStringList rowTexts(const QAbstractItemModel &model, const QModelIndex &parent = QModelIndex())
{
    QStringList texts;
    for (int row = 0; row < model.rowCount(parent); ++row)
        texts << model.index(row, 0, parent).data().toString();
    return texts;
}

// Hides every frame whose function starts with "hidden".
class FilteringModel : public ParallelStackViewModel
{
public:
    using ParallelStackViewModel::ParallelStackViewModel;

protected:
    // Returning true keeps the frame. The match is on the start of the function name and is
    // case-sensitive, so "hiddenA" and "hiddenTop" are dropped. The model applies this only while
    // it is sorted, as filterOnlyWhileSorted() checks.
    bool filter(const PSVModelItem *item) const override
    {
        return !item->position().function.startsWith(QLatin1String("hidden"));
    }
};

// Yields the line as an int, which ScaledWidthModel turns into pixels. A frame without a line
// gives a negative number, not an empty value, so it still takes part in comparisons and
// measuring.
QVariant lineData(const PSVModelItem *item, const PSVModelItem *, const ParallelStackViewModel *)
{
    return item->position().line;
}

// A QPoint has no text form the base model can measure, so each cell read for its width logs one
// warning and counts as 0 wide.
QVariant pointData(const PSVModelItem *, const PSVModelItem *, const ParallelStackViewModel *)
{
    return QPoint(1, 2);
}

// Counts direct children only, so a leaf gives 0 and the scaled width of a column is ten times the
// largest fan-out in the tree.
QVariant countData(const PSVModelItem *item, const PSVModelItem *, const ParallelStackViewModel *)
{
    return item->childCount();
}

// Cells of the counted column, read so far.
int countedReads = 0;

// Gives the same values as countData() but leaves a trace of each read, so a test can tell whether
// a column was measured at all and whether a second request was answered from a stored width.
QVariant countedData(const PSVModelItem *item, const PSVModelItem *, const ParallelStackViewModel *)
{
    ++countedReads;
    return item->childCount();
}

// Numbers are as wide as ten pixels per unit; texts as measured.
class ScaledWidthModel : public ParallelStackViewModel
{
public:
    using ParallelStackViewModel::ParallelStackViewModel;

    // Replaces the font-dependent width of numbers with a computable one: a cell holding 2 is 20
    // pixels wide on any machine.
    int getTextWidth(const QVariant &value, const QFontMetrics &metrics) const override
    {
        if (value.userType() == QMetaType::Int)
            return 10 * value.toInt();
        // Strings and points go on to the base class, which is also where the warning for a QPoint
        // comes from.
        return ParallelStackViewModel::getTextWidth(value, metrics);
    }
};

// The custom check for the delegate tests. It accepts any item, so a row's debug information is
// the only thing that varies between cases with the check set.
bool alwaysTrue(const PSVModelItem *)
{
    return true;
}
// The line column's order, counting the comparisons and the keys read; a
// frame without a line has no key.
int lineComparisons = 0;
// The column callbacks are plain functions without state of their own, so the counts live at file
// scope. They carry over between data rows, and a test must zero them before the sort it wants to
// count.
int lineKeysRead = 0;

// Strict, so two frames on the same line are less in neither direction and their order is left to
// the sort, which is expected to keep the tree's order.
bool lineLessThan(const PSVModelItem *a, const PSVModelItem *b)
{
    ++lineComparisons;
    return a->position().line < b->position().line;
}

// A comparison of its own and not the negation of lineLessThan(): negating would report equal
// lines as ordered both ways, which a sort does not allow, and ties would no longer keep the
// tree's order.
bool lineGreaterThan(const PSVModelItem *a, const PSVModelItem *b)
{
    ++lineComparisons;
    return a->position().line > b->position().line;
}

bool lineKey(const PSVModelItem *item, ParallelStackViewModel::SortKey &key)
{
    ++lineKeysRead;
    key.value = item->position().line;
    return item->position().line >= 0;
}
} // namespace

// Each test builds its own tree from text, one call path per line with frames joined by ";" and
// written as function@file:line. Equal leading frames merge into one node. The model is given a
// bare pointer to a tree that the test holds, and the tests then read rows, widths or tips back
// through the model.
class TestParallelStackViewModel : public QObject
{
    Q_OBJECT

private slots:
    void modelWithoutData();
    // Qt Test pairs a slot with the one of the same name plus "_data" and runs the test once for
    // each row added there, so the two names must change together.
    void modelTester_data();
    void modelTester();
    void sortOrder_data();
    void sortOrder();
    void nonTransitiveOrderStaysSafe();
    void sortKeysAreReadOncePerRow_data();
    void sortKeysAreReadOncePerRow();
    void filterOnlyWhileSorted();
    void findItem_data();
    void findItem();
    void depthOf();
    void toolTips_data();
    void toolTips();
    void columns();
    void widths();
    void widthsOfRepeatedValues();
    void widthsOnDemand();
    void delegateBehaviour_data();
    void delegateBehaviour();
    void badInput();
};

// Queries a model that was never given a tree. They must answer with empty results and defaults,
// without needing a root item.
void TestParallelStackViewModel::modelWithoutData()
{
    ParallelStackViewModel model;
    // The tester follows the model's signals and checks rows, parents and indexes on them,
    // reporting trouble as a test failure. It is attached first so that later changes to the model
    // are watched from the start.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(!model.hasChildren());
    // The flag is false until setPsvData() passes true.
    QVERIFY(!model.isAllRanks());
    QVERIFY(!model.findItem(framePosition(QStringLiteral("main"))).isValid());
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Function"));
    // Measuring is on by default, so a model without cells is 0 wide and not the 80 given when
    // measuring is off.
    QCOMPARE(model.getMaxTextWidthForColumn(0), 0);
}

// Column -1 stands for no sorting. The order travels as an int and is cast back in the test.
void TestParallelStackViewModel::modelTester_data()
{
    QTest::addColumn<int>("sortColumn");
    QTest::addColumn<int>("order");
    QTest::newRow("unsorted") << -1 << int(Qt::AscendingOrder);
    QTest::newRow("ascending") << 0 << int(Qt::AscendingOrder);
    QTest::newRow("descending") << 0 << int(Qt::DescendingOrder);
    QTest::newRow("by line") << 1 << int(Qt::DescendingOrder);
}

// Walks one model through sorting before it has data, filling, sorting by another column, emptying
// and refilling, with the tester checking each step. The tree mixes merged prefixes, unknown
// frames and a branch the filter hides.
void TestParallelStackViewModel::modelTester()
{
    QFETCH(int, sortColumn);
    QFETCH(int, order);
    const auto tree = stackTree(QStringLiteral(
            "main@m.c:3;solve@s.c:10;MPI_Recv\n"
            "main@m.c:3;solve@s.c:12;MPI_Send\n"
            "main@m.c:3;io@i.c:4\n"
            "start;??;??\n"
            "hidden;deep"));
    FilteringModel model;
    model.addColumn(QStringLiteral("Line"), &lineData, nullptr, 40);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Sorting comes before the data, so setPsvData() has to build its rows under an order that is
    // already chosen.
    model.sort(sortColumn, Qt::SortOrder(order));
    model.setPsvData(tree.get(), true, metrics());
    // Switches to a different column in each case: -1 and 1 go to column 0, and 0 goes to column
    // 1.
    model.sort(sortColumn == 0 ? 1 : 0, Qt::AscendingOrder);
    // A null tree empties the model, and the same tree is then set again, so rows and indexes of
    // the first fill must not linger.
    model.setPsvData(nullptr, true, metrics());
    model.setPsvData(tree.get(), false, metrics());
    QVERIFY(!model.isAllRanks());
    // The model is still sorted here, so the filter drops the "hidden" branch and leaves main and
    // start.
    QVERIFY(model.rowCount() >= 2);
}

// The siblings to sort are separated by "|", and the expected rows are their displayed texts
// joined by ",".
void TestParallelStackViewModel::sortOrder_data()
{
    QTest::addColumn<QString>("frames");
    QTest::addColumn<QString>("ascending");
    QTest::addColumn<QString>("descending");
    // Only the named frames swap places when the order turns. The frame with a file but no
    // function, then the wholly unknown one, stay at the end both ways.
    QTest::newRow("unknown frames last")
            << "??|beta@b.c:2|@x.c:3|alpha@a.c:9" << "alpha (a.c:9),beta (b.c:2),(x.c:3),??"
            << "beta (b.c:2),alpha (a.c:9),(x.c:3),??";
    QTest::newRow("source first")
            << "zeta@z.c:1|alpha|mid@m.c:0" << "zeta (z.c:1),alpha,mid (m.c)"
            << "zeta (z.c:1),mid (m.c),alpha";
    // Within one file the line decides, not the name: 5, 12, 30 gives g, h, f. "./a.c" and "a.c"
    // are the same file here and h is shown without the "./".
    QTest::newRow("one file by line")
            << "f@a.c:30|g@a.c:5|h@./a.c:12" << "g (a.c:5),h (a.c:12),f (a.c:30)"
            << "f (a.c:30),h (a.c:12),g (a.c:5)";
    // The names are no tie-breaker: "second" stays ahead of "first" on the same line, and the
    // descending order does not turn ties round.
    QTest::newRow("ties keep merge order")
            << "second@a.c:5|first@a.c:5|third@a.c:5"
            << "second (a.c:5),first (a.c:5),third (a.c:5)"
            << "second (a.c:5),first (a.c:5),third (a.c:5)";
    // A missing function name outweighs file and line, so "(u.c:4)" stays last although its line
    // is the smaller one.
    QTest::newRow("unnamed after named")
            << "@u.c:4|named@n.c:9" << "named (n.c:9),(u.c:4)" << "named (n.c:9),(u.c:4)";
}

// Puts the frames below one "top" node, sorts both ways and then turns sorting off again, all on
// the same model, so each order has to be built from the tree and not from the rows left by the
// previous one.
void TestParallelStackViewModel::sortOrder()
{
    QFETCH(QString, frames);
    QFETCH(QString, ascending);
    QFETCH(QString, descending);
    QString text;
    // The shared "top" prefix merges, which makes the listed frames siblings in the order given.
    for (const QString &frame : frames.split(QLatin1Char('|')))
        text += QStringLiteral("top;") + frame + QLatin1Char('\n');
    const auto tree = stackTree(text);
    ParallelStackViewModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setPsvData(tree.get(), true, metrics());
    model.sort(0, Qt::AscendingOrder);
    const QModelIndex top = model.index(0, 0);
    QCOMPARE(rowTexts(model, top).join(QLatin1Char(',')), ascending);
    model.sort(0, Qt::DescendingOrder);
    // The index of "top" is fetched anew, since a plain QModelIndex must not be relied on after
    // the model has been rearranged.
    QCOMPARE(rowTexts(model, model.index(0, 0)).join(QLatin1Char(',')), descending);
    // Unsorted rows come in merge order.
    model.sort(-1);
    // The expected texts are taken from the tree's own children with the model's text function, so
    // nothing depends on the row mapping under test.
    QStringList merged;
    for (const PSVModelItem *child : tree->childAt(0)->children())
        merged << ParallelStackViewModel::functionNameData(child, nullptr, &model).toString();
    QCOMPARE(rowTexts(model, model.index(0, 0)), merged);
}

// Below main the lines are a 3, b 1, c 3, d 2, which gives b, d, a, c when ascending. Below other,
// x is 5, z is 4 and y has no line; its negative number places it before both.
void TestParallelStackViewModel::sortKeysAreReadOncePerRow_data()
{
    QTest::addColumn<int>("order");
    QTest::addColumn<QStringList>("keyed");
    QTest::addColumn<QStringList>("keyless");
    // Equal lines keep the tree's order both ways.
    QTest::newRow("ascending") << int(Qt::AscendingOrder)
                               << QStringList {"b", "d", "a", "c"}
                               << QStringList {"y", "z", "x"};
    QTest::newRow("descending") << int(Qt::DescendingOrder)
                                << QStringList {"a", "c", "d", "b"}
                                << QStringList {"x", "z", "y"};
}

// The functions of the rows under parent, in row order.
static QStringList rowFunctions(const ParallelStackViewModel &model, const QModelIndex &parent)
{
    // Reads the function from the item behind each row, so the names come without the file and
    // line that the displayed text adds.
    QStringList functions;
    for (int row = 0; row < model.rowCount(parent); ++row)
        functions << model.modelItem(model.index(row, 0, parent))->position().function;
    return functions;
}

// Sorts by a column that has both comparison functions and a key function, then checks the rows
// and how often each function was called. main's children all have keys; other's do not.
void TestParallelStackViewModel::sortKeysAreReadOncePerRow()
{
    QFETCH(int, order);
    const auto tree = stackTree(QStringLiteral(
        "main@m.c:1;a@f.c:3\nmain@m.c:1;b@f.c:1\nmain@m.c:1;c@f.c:3\nmain@m.c:1;d@f.c:2\n"
        "other@m.c:2;x@f.c:5\nother@m.c:2;y\nother@m.c:2;z@f.c:4"));
    ParallelStackViewModel model;
    // The column has to supply both directions as well as the key, because siblings without a full
    // set of keys fall back on the comparisons.
    model.addColumn(QStringLiteral("Line"), &lineData, nullptr, 10, &lineLessThan,
                    &lineGreaterThan, &lineKey);
    model.setPsvData(tree.get(), true, metrics());
    // Cleared after the tree is set, so that only the work of the sort below is counted.
    lineComparisons = 0;
    lineKeysRead = 0;
    // Column 0 is the function column the model brings along, so the added one is column 1.
    model.sort(1, Qt::SortOrder(order));
    // main, other and their seven rows: one key each.
    QCOMPARE(lineKeysRead, 9);
    const QStringList top = rowFunctions(model, QModelIndex());
    const QStringList sortedTop = order == Qt::AscendingOrder ? QStringList {"main", "other"}
                                                              : QStringList {"other", "main"};
    QCOMPARE(top, sortedTop);
    // The two top rows trade places with the order, so main and other are looked up by name.
    const QModelIndex main = model.index(top.indexOf(QStringLiteral("main")), 0);
    const QModelIndex other = model.index(top.indexOf(QStringLiteral("other")), 0);
    QTEST(rowFunctions(model, main), "keyed");
    QTEST(rowFunctions(model, other), "keyless");
    // Only other's rows, one of them without a key, were compared: three
    // rows take at most three comparisons.
    QVERIFY2(lineComparisons > 0 && lineComparisons <= 3,
             qPrintable(QString::number(lineComparisons)));
    // After sorting, a child's index must still lead back to its parent and carry its sorted row
    // number.
    QCOMPARE(model.parent(model.index(2, 0, main)), main);
    QCOMPARE(model.index(2, 0, main).row(), 2);
}

void TestParallelStackViewModel::nonTransitiveOrderStaysSafe()
{
    // Frames of several files whose function-name and line orders disagree.
    QString text;
    for (int i = 0; i < 300; ++i) {
        text += QStringLiteral("top;f%1@%2.c:%3\n")
                        .arg((i * 7919) % 300)
                        .arg(i % 3)
                        .arg((i * 31) % 97 + 1);
    }
    const auto tree = stackTree(text);
    ParallelStackViewModel model;
    model.setPsvData(tree.get(), true, metrics());
    model.sort(0, Qt::AscendingOrder);
    QCOMPARE(model.rowCount(model.index(0, 0)), tree->childAt(0)->childCount());
    model.sort(0, Qt::DescendingOrder);
    QCOMPARE(model.rowCount(model.index(0, 0)), tree->childAt(0)->childCount());
}

// Looks at the same tree before and after sorting. The hidden frames count as rows at first and
// vanish with the sort.
void TestParallelStackViewModel::filterOnlyWhileSorted()
{
    const auto tree = stackTree(QStringLiteral("main;hiddenA;x\nmain;b\nhiddenTop;y"));
    FilteringModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setPsvData(tree.get(), true, metrics());
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.rowCount(model.index(0, 0)), 2);
    model.sort(0, Qt::AscendingOrder);
    QCOMPARE(rowTexts(model), QStringList{QStringLiteral("main")});
    QCOMPARE(rowTexts(model, model.index(0, 0)), QStringList{QStringLiteral("b")});
    // x does not match the filter itself, but it sits below hiddenA. Hiding a frame takes its
    // whole subtree out of the lookup too.
    QVERIFY(!model.findItem(framePosition(QStringLiteral("x"))).isValid());
}

// The modes travel as numbers: 0 searches the whole tree, 1 what is below the start, 2 only its
// direct children and 3 the start itself. An empty "found" means that no match is expected.
void TestParallelStackViewModel::findItem_data()
{
    QTest::addColumn<QString>("frame");
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("found");
    QTest::newRow("whole tree") << "MPI_Recv" << "" << 0 << "MPI_Recv";
    QTest::newRow("self") << "main (m.c:3)" << "main" << 3 << "main (m.c:3)";
    QTest::newRow("self, no match") << "solve (s.c:10)" << "main" << 3 << "";
    QTest::newRow("children only") << "solve (s.c:10)" << "main" << 2 << "solve (s.c:10)";
    QTest::newRow("not below the children") << "MPI_Recv" << "main" << 2 << "";
    QTest::newRow("descendants") << "MPI_Recv" << "main" << 1 << "MPI_Recv";
    QTest::newRow("descendants exclude start") << "main (m.c:3)" << "main" << 1 << "";
}

void TestParallelStackViewModel::findItem()
{
    QFETCH(QString, frame);
    QFETCH(QString, start);
    QFETCH(int, mode);
    const auto tree = stackTree(QStringLiteral(
            "main@m.c:3;solve@s.c:10;MPI_Recv\nmain@m.c:3;other@o.c:1"));
    ParallelStackViewModel model;
    model.setPsvData(tree.get(), true, metrics());
    model.sort(0, Qt::AscendingOrder);
    // The start text only tells whether there is a start. The tree has a single top row, main, and
    // that is the one used.
    const QModelIndex from = start.isEmpty() ? QModelIndex() : model.index(0, 0);
    QString wanted = frame;
    wanted.replace(QStringLiteral(" ("), QStringLiteral("@")).remove(QLatin1Char(')'));
    const QModelIndex found = model.findItem(framePosition(wanted), from,
                                             ParallelStackViewModel::FindItemMode(mode));
    // An invalid index gives no data and so an empty string, which lets failed lookups be compared
    // like the others.
    QTEST(found.data().toString(), "found");
}

// Depth counts the steps up to the top level, so a is 0 and c, two below it, is 2. An invalid
// index also gives 0, so the result alone does not tell it from a top row.
void TestParallelStackViewModel::depthOf()
{
    const auto tree = stackTree(QStringLiteral("a;b;c"));
    ParallelStackViewModel model;
    model.setPsvData(tree.get(), true, metrics());
    const QModelIndex a = model.index(0, 0);
    const QModelIndex c = model.index(0, 0, model.index(0, 0, a));
    QCOMPARE(model.depthOf(a), 0);
    QCOMPARE(model.depthOf(c), 2);
    QCOMPARE(model.depthOf(QModelIndex()), 0);
    QCOMPARE(model.parent(c).parent(), a);
}

// A usable position needs both a file and a line above 0. When either is lacking the tip is the
// fixed text, whatever else is known.
void TestParallelStackViewModel::toolTips_data()
{
    QTest::addColumn<QString>("frame");
    QTest::addColumn<QString>("tip");
    QTest::newRow("file and line") << "f@dir/a.c:7" << "<tt>dir/a.c:7</tt>";
    QTest::newRow("line without file") << "f@:7" << "(no debug info)";
    QTest::newRow("line 0") << "f@a.c:0" << "(no debug info)";
    QTest::newRow("line -1") << "f@a.c:-1" << "(no debug info)";
    QTest::newRow("no position") << "f" << "(no debug info)";
}

void TestParallelStackViewModel::toolTips()
{
    QFETCH(QString, frame);
    const auto tree = stackTree(frame);
    ParallelStackViewModel model;
    model.setPsvData(tree.get(), true, metrics());
    const QString shown = model.index(0, 0).data(Qt::ToolTipRole).toString();
    QFETCH(QString, tip);
    // The markup only selects the kind of check: a tip with a position need only contain the path
    // and line, while the fixed text must match exactly.
    if (tip.startsWith(QLatin1String("<tt>")))
        QVERIFY2(shown.contains(QStringLiteral("dir/a.c:7")), qPrintable(shown));
    else
        QCOMPARE(shown, tip);
}

void TestParallelStackViewModel::columns()
{
    ParallelStackViewModel model(nullptr, QStringLiteral("Frame"));
    // The function column cannot be cleared. It stays as column 0, and added columns count from 1.
    model.clearColumns();
    QCOMPARE(model.columnCount(), 1);
    model.addColumn(QStringLiteral("Sample"), &lineData, nullptr, QString());
    // The last argument is either a width in pixels, returned as it is, or a sample text that is
    // measured with the metrics given to getColumnWidth().
    model.addColumn(QStringLiteral("Fixed"), &lineData, nullptr, 33);
    model.addColumn(QStringLiteral("Sized"), &lineData, nullptr, QStringLiteral("0000"));
    QCOMPARE(model.columnCount(), 4);
    QCOMPARE(model.getColumnWidth(1, metrics()), -1);
    QCOMPARE(model.getColumnWidth(2, metrics()), 33);
    QCOMPARE(model.getColumnWidth(3, metrics()), metrics().horizontalAdvance(QStringLiteral("0000")));
    // The function column is sized by a fixed sample name, so its width does not depend on the
    // tree. Here there is none.
    QCOMPARE(model.getColumnWidth(0, metrics()),
             metrics().horizontalAdvance(QStringLiteral("A_long_class_name::some_long_function_name")));
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Frame"));
    QVERIFY(!model.headerData(0, Qt::Vertical).isValid());
    model.clearColumns();
    QCOMPARE(model.columnCount(), 1);
}

void TestParallelStackViewModel::widths()
{
    const auto tree = stackTree(QStringLiteral("short;a_much_longer_function_name"));
    ParallelStackViewModel model;
    model.addColumn(QStringLiteral("Point"), &pointData, nullptr, 10);
    // An expected message must be announced before the call that logs it. Each call covers one
    // message, and a message that never comes fails the test; the tree has two frames and so needs
    // two.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(
            "Unable to determine text width for QVariant contents of type \"QPoint\"")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("QPoint")));
    model.setPsvData(tree.get(), true, metrics());
    QCOMPARE(model.getMaxTextWidthForColumn(0),
             metrics().horizontalAdvance(QStringLiteral("a_much_longer_function_name")));
    QCOMPARE(model.getMaxTextWidthForColumn(1), 0);
    // With measuring off each column answers 80, even the one that had just been measured as wider
    // or as 0.
    model.setCalculateMaxTextWidthForColumns(false);
    QCOMPARE(model.getMaxTextWidthForColumn(0), 80);
    QCOMPARE(model.getMaxTextWidthForColumn(1), 80);
}

void TestParallelStackViewModel::widthsOfRepeatedValues()
{
    // Frames and counts repeat across the tree; the widest of each column
    // is found wherever it is, through the model's own width function, and
    // every cell that has no width still warns.
    const auto tree = stackTree(QStringLiteral("main;a;wide_function_name\n"
                                               "main;b;a\n"
                                               "main;b;c\n"
                                               "other;a\n"
                                               "other;b;a"));
    ScaledWidthModel model;
    model.addColumn(QStringLiteral("Count"), &countData, nullptr, 10);
    model.addColumn(QStringLiteral("Line"), &lineData, nullptr, 10);
    model.addColumn(QStringLiteral("Point"), &pointData, nullptr, 10);
    // One warning for each node after merging: main, a, wide_function_name, b, a and c, then
    // other, a, b and a, which makes ten. Remembering the widths of repeated values must not
    // swallow any of them.
    for (int i = 0; i < 10; ++i)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("QPoint")));
    model.setPsvData(tree.get(), true, metrics());
    QCOMPARE(model.getMaxTextWidthForColumn(0),
             metrics().horizontalAdvance(QStringLiteral("wide_function_name")));
    // main has two children; b under main has two.
    QCOMPARE(model.getMaxTextWidthForColumn(1), 20);
    // No frame here has a line, so the scaled widths are negative and the maximum stays at its
    // floor of 0.
    QCOMPARE(model.getMaxTextWidthForColumn(2), 0);
    QCOMPARE(model.getMaxTextWidthForColumn(3), 0);

    // A second tree is measured afresh.
    const auto smaller = stackTree(QStringLiteral("x;y"));
    for (int i = 0; i < 2; ++i)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("QPoint")));
    model.setPsvData(smaller.get(), true, metrics());
    QCOMPARE(model.getMaxTextWidthForColumn(0),
             std::max(metrics().horizontalAdvance(QStringLiteral("x")),
                      metrics().horizontalAdvance(QStringLiteral("y"))));
    // x has one child, so the widest count is 10. A 20 would be left over from the first tree.
    QCOMPARE(model.getMaxTextWidthForColumn(1), 10);
}

void TestParallelStackViewModel::widthsOnDemand()
{
    // Measured when first asked for, a column's width is the one measured
    // when the tree is set; a column nobody asks about is never read.
    const auto tree = stackTree(QStringLiteral("main;a;wide_function_name\n"
                                               "main;b;a\n"
                                               "other;a"));
    ScaledWidthModel eager;
    ScaledWidthModel lazy;
    // Both models get the same columns: column 1 and column 2 hold equal values, but only reads of
    // column 2 are counted.
    for (ScaledWidthModel *model : {&eager, &lazy}) {
        model->addColumn(QStringLiteral("Count"), &countData, nullptr, 10);
        model->addColumn(QStringLiteral("Counted"), &countedData, nullptr, 10);
    }
    // Set before the tree, because otherwise setPsvData() would already read the cells.
    lazy.setMeasureWidthsOnDemand(true);
    eager.setPsvData(tree.get(), true, metrics());
    // The eager model has read the counted column while taking its tree, so the count starts again
    // here.
    countedReads = 0;
    lazy.setPsvData(tree.get(), true, metrics());
    QCOMPARE(countedReads, 0);
    // Stops short of column 2: asking for one column's width must not measure the others, which
    // the unchanged count confirms.
    for (int column = 0; column < 2; ++column)
        QCOMPARE(lazy.getMaxTextWidthForColumn(column), eager.getMaxTextWidthForColumn(column));
    QCOMPARE(countedReads, 0);
    QCOMPARE(lazy.getMaxTextWidthForColumn(2), eager.getMaxTextWidthForColumn(2));
    QCOMPARE(lazy.getMaxTextWidthForColumn(2), 20);
    // The first request reads the cells and keeps the result, so asking again must leave the count
    // as it is.
    const int reads = countedReads;
    QVERIFY(reads > 0);
    QCOMPARE(lazy.getMaxTextWidthForColumn(2), 20);
    QCOMPARE(countedReads, reads);

    // A second tree is measured afresh, an empty one is 0 wide.
    const auto smaller = stackTree(QStringLiteral("x;y"));
    lazy.setPsvData(smaller.get(), true, metrics());
    QCOMPARE(lazy.getMaxTextWidthForColumn(2), 10);
    QCOMPARE(lazy.getMaxTextWidthForColumn(0),
             std::max(metrics().horizontalAdvance(QStringLiteral("x")),
                      metrics().horizontalAdvance(QStringLiteral("y"))));
    lazy.setPsvData(nullptr, true, metrics());
    QCOMPARE(lazy.getMaxTextWidthForColumn(0), 0);
    QCOMPARE(lazy.getMaxTextWidthForColumn(2), 0);

    // Turning measuring off answers the default.
    lazy.setPsvData(tree.get(), true, metrics());
    // Column 2 of this tree has not been asked for yet, so the default must win over a pending
    // measurement as well.
    lazy.setCalculateMaxTextWidthForColumns(false);
    QCOMPARE(lazy.getMaxTextWidthForColumn(2), 80);
}

// Behaviour 0 disables rows without debug information and ignores the custom check, 1 goes by the
// check alone, 2 disables when either holds and 3 only when both do.
void TestParallelStackViewModel::delegateBehaviour_data()
{
    QTest::addColumn<int>("behaviour");
    QTest::addColumn<bool>("check");
    QTest::addColumn<QString>("frame");
    QTest::addColumn<bool>("disabled");
    QTest::newRow("0 without info") << 0 << false << "f" << true;
    QTest::newRow("0 with info") << 0 << true << "f@a.c:1" << false;
    QTest::newRow("1 check") << 1 << true << "f@a.c:1" << true;
    QTest::newRow("1 no check") << 1 << false << "f" << false;
    QTest::newRow("2 either") << 2 << false << "f" << true;
    QTest::newRow("3 only check") << 3 << true << "f@a.c:1" << false;
    QTest::newRow("3 only no info") << 3 << false << "f" << false;
    QTest::newRow("3 both") << 3 << true << "f" << true;
}

void TestParallelStackViewModel::delegateBehaviour()
{
    QFETCH(int, behaviour);
    QFETCH(bool, check);
    QFETCH(QString, frame);
    const auto tree = stackTree(frame);
    ParallelStackViewModel model;
    model.setPsvData(tree.get(), true, metrics());
    ParallelStackViewItemDelegate delegate;
    // Passing no function means that the check never holds, as the rows with check set to false
    // expect.
    delegate.setCustomDisableCheckFunction(check ? &alwaysTrue : nullptr,
                                           ParallelStackViewItemDelegate::DisableCheckBehaviour(behaviour));
    const QModelIndex index = model.index(0, 0);
    QTEST(delegate.isDisabled(index), "disabled");

    // A disabled row is drawn in the disabled text colour.
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 200, 20);
    // The option says enabled, so the disabled colour can only get into the image through the
    // delegate's own decision.
    option.state = QStyle::State_Enabled | QStyle::State_Active;
    option.palette.setColor(QPalette::Active, QPalette::Text, Qt::black);
    option.palette.setColor(QPalette::Disabled, QPalette::Text, Qt::red);
    QImage image(200, 20, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the image is read, so that all drawing has
        // reached the pixels.
        QPainter painter(&image);
        delegate.paint(&painter, option, index);
    }
    bool red = false;
    for (int y = 0; y < image.height() && !red; ++y) {
        for (int x = 0; x < image.width() && !red; ++x) {
            const QColor c(image.pixel(x, y));
            // Red counts only when nearly pure. A half-covered edge pixel, about 255,128,128 on
            // white, does not qualify, nor do black text or the white ground.
            red = c.red() > 150 && c.green() < 100 && c.blue() < 100;
        }
    }
    QTEST(red, "disabled");
}

// Feeds the model frames without names, a node with 2000 children, requests outside its rows and
// columns, and finally a tree without frames.
void TestParallelStackViewModel::badInput()
{
    ParallelStackViewModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Frames without file or function, and a wide node.
    QString text;
    for (int i = 0; i < 2000; ++i)
        text += QStringLiteral("top;f%1\n").arg(i);
    text += QStringLiteral("@\n;\n??;??\n");
    const auto tree = stackTree(text);
    model.setPsvData(tree.get(), true, metrics());
    model.sort(0, Qt::AscendingOrder);
    QVERIFY(model.rowCount() >= 2);
    // Announced ahead of the index() call for row 5000, which logs this and returns an invalid
    // index.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("Requested row 5000")));
    model.sort(-1);
    QVERIFY(!model.index(5000, 0, model.index(0, 0)).isValid());
    QVERIFY(!model.index(0, 7).isValid());
    QVERIFY(!model.index(-1, 0).isValid());
    QVERIFY(!model.data(QModelIndex()).isValid());
    QCOMPARE(model.flags(model.index(0, 0)), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    // An empty tree.
    PSVModelItem empty;
    // A root without children is different from no root: there are no rows, yet the all-ranks flag
    // is taken over from the call.
    model.setPsvData(&empty, true, metrics());
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(model.isAllRanks());
}

// Creates the application object that fonts and painting need and runs the slots. The moc output
// is included below because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestParallelStackViewModel)
#include "tst_parallelstackviewmodel.moc"
