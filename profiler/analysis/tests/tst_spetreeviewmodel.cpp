/*
 * Checks the table view of sampled positions in two layers: SPETreeViewModel turns a borrowed
 * SPEModelRootItem into six columns, and SPESortFilterProxyModel sorts those rows. A test builds a
 * root from table text, hands it to the model with setSPEModel, and puts the proxy on top where
 * order matters. Row order in the unsorted model is not fixed, so rows are looked up by content or
 * sorted first. Colours come from a shared settings object, which initTestCase creates before the
 * other tests run.
 */
#include "profiler/analysis/speglyphdata.h"
#include "profiler/analysis/spemodelitem.h"
#include "profiler/analysis/spesortfilterproxymodel.h"
#include "profiler/analysis/spetreeviewmodel.h"
#include "profiler/analysis/tests/spefixture.h"

#include <QAbstractItemModelTester>
#include <QFontMetrics>
#include <QtTest>

using spefixture::table;

namespace {

// The proxy sorts only by the columns it is given; this set opens all six.
const QSet<int> AllColumns {0, 1, 2, 3, 4, 5};

// The column's texts of the proxy's top rows in order.
QStringList column(const QAbstractItemModel &model, int c, const QModelIndex &parent = {})
{
    QStringList texts;
    for (int row = 0; row < model.rowCount(parent); ++row)
        texts << model.index(row, c, parent).data().toString();
    return texts;
}

} // namespace

class tst_SPETreeViewModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void passesTheModelTester();
    void cellTexts();
    void header();
    void noRoot();
    void sortByFunction_data();
    void sortByFunction();
    void sortByPosition();
    void sortGroupsBySum();
    void equalCountsInPositionOrder_data();
    void equalCountsInPositionOrder();
    void unsortableColumn();
    void findItemGivesGroupRow();
    void columnWidths();
    void colourFromScheme();

private:
    // Shared by the tests of this class; one that changes the scheme has to put the full styles
    // back.
    std::unique_ptr<spefixture::Settings> mSettings;
};

void tst_SPETreeViewModel::initTestCase()
{
    mSettings = std::make_unique<spefixture::Settings>();
}

void tst_SPETreeViewModel::passesTheModelTester()
{
    SPEModelRootItem tree(0, table("f /p/a.c 3 1\nf /p/a.c 7 2\ng /p/b.c 4 3\n?? - 0 1\n"),
                          SPEModelRootItem::Tree);
    SPETreeViewModel model;
    // Attached while the model is still empty, so the tester also follows each change of root:
    // tree, flat and null.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setSPEModel(&tree);
    SPESortFilterProxyModel proxy(AllColumns);
    QAbstractItemModelTester proxyTester(&proxy,
                                         QAbstractItemModelTester::FailureReportingMode::QtTest);
    proxy.setSourceModel(&model);
    // Columns 0, 2 and 4 are sorted upwards and 1, 3 and 5 downwards, with the tester watching
    // each reordering.
    for (int c = 0; c < 6; ++c)
        proxy.sort(c, c % 2 ? Qt::DescendingOrder : Qt::AscendingOrder);
    SPEModelRootItem flat(0, table("a /x.c 1 1\n"), SPEModelRootItem::Flat);
    model.setSPEModel(&flat);
    QCOMPARE(model.rowCount(), 1);
    // Null detaches the model from its root, which it does not own; flat is destroyed before the
    // model at the end of this test.
    model.setSPEModel(nullptr);
    QCOMPARE(model.rowCount(), 0);
}

void tst_SPETreeViewModel::cellTexts()
{
    SPEModelRootItem tree(3, table("f /p/a.c 12 2.25 libf.so\nf - 0 1\n- - 0 1\n"
                                   "g /p/gone.c 4 1\n",
                                   QStringLiteral("n"), QStringLiteral("Walks")),
                          SPEModelRootItem::Flat);
    QStringList lines;
    for (int line = 1; line <= 12; ++line)
        lines << QStringLiteral("x = 1;");
    tree.addSourceLines(spefixture::sourceLines({{QStringLiteral("/p/a.c"), lines}}));
    SPETreeViewModel model;
    model.setSPEModel(&tree);
    // Keys join function and line: f12, f0, g4, and a bare 0 for the row with neither function nor
    // file.
    QMap<QString, QModelIndex> byText;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row, 0);
        const SPEModelItem *item = model.modelItem(index);
        QCOMPARE(item->rowInParent(), row);
        byText.insert(item->position().function + QString::number(item->position().line), index);
    }
    const auto cell = [&](const QString &key, int c, int role = Qt::DisplayRole) {
        const QModelIndex first = byText.value(key);
        return model.index(first.row(), c).data(role);
    };
    QCOMPARE(cell("f12", 0).toString(), QStringLiteral("f"));
    QCOMPARE(cell("f12", 2).toString(), QStringLiteral("a.c:12"));
    QCOMPARE(cell("f12", 3).toString(), QStringLiteral("x = 1;"));
    // 2.25 is shown with one decimal, the half rounded up.
    QCOMPARE(cell("f12", 4).toString(), QStringLiteral("2.3"));
    QCOMPARE(cell("f12", 5).toString(), QStringLiteral("libf.so"));
    // The bar column hands out the row's count together with the largest one of the table, so a
    // bar can be scaled without asking the model again. Here both are 2.25, since the other rows
    // have 1.
    const SPEGlyphData glyph = cell("f12", 1).value<SPEGlyphData>();
    QCOMPARE(glyph.hits.to_double(), 2.25);
    QCOMPARE(glyph.maxHits.to_double(), 2.25);
    QCOMPARE(glyph.tableDisplayName, QStringLiteral("Walks"));
    QCOMPARE(QMetaType::type("SPEGlyphData"), qMetaTypeId<SPEGlyphData>());
    QCOMPARE(cell("f12", 1, Qt::DecorationRole).value<QColor>(), spefixture::styleColour(73));
    QVERIFY(!cell("f12", 0, Qt::DecorationRole).isValid());
    QVERIFY(!cell("f12", 0, Qt::ToolTipRole).isValid());
    QCOMPARE(cell("f12", 3, Qt::FontRole).value<QFont>().pointSize(), QFont().pointSize() + 1);
    QCOMPARE(cell("f12", 4, Qt::FontRole).value<QFont>(), QFont());

    // No file gives an empty position, and the source column says why, with the function's name in
    // front if there is one.
    QCOMPARE(cell("f0", 2).toString(), QString());
    QCOMPARE(cell("f0", 3).toString(), QStringLiteral("f (no debug info)"));
    QCOMPARE(cell("0", 3).toString(), QStringLiteral("(no debug info)"));
    QVERIFY(cell("g4", 3).toString().contains(QStringLiteral("needs regenerating")));
    // Without any source text for a row with file and line.
    SPEModelRootItem unread(0, table("g /p/gone.c 4 1\n"), SPEModelRootItem::Flat);
    model.setSPEModel(&unread);
    // This root never went through addSourceLines, so the model forms a text from the path,
    // whereas the tree above already held a notice for the same file.
    QCOMPARE(model.index(0, 3).data().toString(),
             QStringLiteral("Source file not found: /p/gone.c"));
    // Back to tree, since unread is destroyed before the model.
    model.setSPEModel(&tree);
    QCOMPARE(model.flags(model.index(0, 2)), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    QVERIFY(!model.index(0, 6).isValid());
    QVERIFY(!model.index(model.rowCount(), 0).isValid());
    QVERIFY(!model.data(model.index(0, 0).sibling(0, 7)).isValid());
}

void tst_SPETreeViewModel::header()
{
    SPETreeViewModel model;
    QCOMPARE(column(model, 0), QStringList());
    const QStringList expected {"Function", "", "Position", "Source", "Samples", "Library"};
    for (int c = 0; c < 6; ++c)
        QCOMPARE(model.headerData(c, Qt::Horizontal).toString(), expected.at(c));
    QCOMPARE(model.headerData(1, Qt::Vertical).toInt(), 2);
    QCOMPARE(model.columnCount(), 6);
}

void tst_SPETreeViewModel::noRoot()
{
    SPETreeViewModel model;
    // Each of these calls has to cope without a root: no rows, no children, invalid indexes and a
    // null item.
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(!model.hasChildren());
    QVERIFY(!model.index(0, 0).isValid());
    QVERIFY(!model.modelItem(QModelIndex()));
    QVERIFY(!model.findItem(Position("f", "/a.c", 1, -1, 0)).isValid());
}

void tst_SPETreeViewModel::sortByFunction_data()
{
    QTest::addColumn<int>("order");
    QTest::addColumn<QStringList>("functions");

    // Named before "" and "??", with file and line before without.
    const QStringList ascending {"beta@1", "zeta@2", "alpha@0", "@3", "??@5", "??@0"};
    QStringList descending = ascending;
    std::reverse(descending.begin(), descending.end());
    QTest::newRow("ascending") << int(Qt::AscendingOrder) << ascending;
    QTest::newRow("descending") << int(Qt::DescendingOrder) << descending;
}

void tst_SPETreeViewModel::sortByFunction()
{
    QFETCH(int, order);
    QFETCH(QStringList, functions);
    // Every count is 1, which leaves the order to names and positions.
    SPEModelRootItem tree(0, table("alpha - 0 1\nbeta /a.c 1 1\nzeta /a.c 2 1\n?? /b.c 5 1\n"
                                   "- /c.c 3 1\n?? - 0 1\n"),
                          SPEModelRootItem::Flat);
    SPETreeViewModel model;
    model.setSPEModel(&tree);
    SPESortFilterProxyModel proxy(AllColumns);
    proxy.setSourceModel(&model);
    proxy.sort(0, Qt::SortOrder(order));
    QStringList got;
    for (int row = 0; row < proxy.rowCount(); ++row) {
        // modelItem() takes indexes of its own model, so the proxy's index has to be mapped back
        // first.
        const SPEModelItem *item = model.modelItem(proxy.mapToSource(proxy.index(row, 0)));
        got << item->position().function + QLatin1Char('@')
                + QString::number(std::max(0, item->position().line));
    }
    QCOMPARE(got, functions);
}

// File names decide first, without their directories: /a/c.c comes last though /a sorts before /q
// and /z. Lines then compare as numbers, 12, 50, 100; as text, 100 would come before 12.
void tst_SPETreeViewModel::sortByPosition()
{
    // "/z//b.c" is the file "/z/b.c" written otherwise.
    SPEModelRootItem tree(0, table("a /z/b.c 100 1\nb /z/b.c 12 1\nc /a/c.c 1 1\nd /q/a.c 50 1\n"
                                   "e /z//b.c 50 1\n"),
                          SPEModelRootItem::Flat);
    SPETreeViewModel model;
    model.setSPEModel(&tree);
    SPESortFilterProxyModel proxy(AllColumns);
    proxy.setSourceModel(&model);
    proxy.sort(2, Qt::AscendingOrder);
    QCOMPARE(column(proxy, 2), QStringList({"a.c:50", "b.c:12", "b.c:50", "b.c:100", "c.c:1"}));
    proxy.sort(2, Qt::DescendingOrder);
    QCOMPARE(column(proxy, 2), QStringList({"c.c:1", "b.c:100", "b.c:50", "b.c:12", "a.c:50"}));
}

void tst_SPETreeViewModel::sortGroupsBySum()
{
    // The sums are f 3, g 2 and h 8. A group's own count is 0, so sorting by that would put f and
    // h together below g.
    SPEModelRootItem tree(0, table("f /a.c 1 1\nf /a.c 2 1\nf /a.c 3 1\ng /b.c 1 2\n"
                                   "h /c.c 1 4\nh /c.c 2 4\n"),
                          SPEModelRootItem::Tree);
    SPETreeViewModel model;
    model.setSPEModel(&tree);
    SPESortFilterProxyModel proxy(AllColumns);
    proxy.setSourceModel(&model);
    proxy.sort(4, Qt::DescendingOrder);
    QCOMPARE(column(proxy, 0), QStringList({"h", "f", "g"}));
    proxy.sort(1, Qt::AscendingOrder);
    QCOMPARE(column(proxy, 0), QStringList({"g", "f", "h"}));
}

void tst_SPETreeViewModel::equalCountsInPositionOrder_data()
{
    QTest::addColumn<int>("sorted");
    QTest::addColumn<int>("order");
    QTest::newRow("samples descending") << 4 << int(Qt::DescendingOrder);
    QTest::newRow("bar descending") << 1 << int(Qt::DescendingOrder);
    QTest::newRow("samples ascending") << 4 << int(Qt::AscendingOrder);
}

void tst_SPETreeViewModel::equalCountsInPositionOrder()
{
    // Entries of one count in the order of their functions and lines, in
    // every run and either way round: the table lists its entries in the
    // order of a hash of their positions, which varies from one process to
    // the next.
    QFETCH(int, sorted);
    QFETCH(int, order);
    // Two ranks' tables merged, as a profile's are.
    QString rows = QStringLiteral("hot /a.c 1 9\n");
    QString others;
    QStringList tied;
    for (int line = 10; line < 42; ++line) {
        (line % 2 ? rows : others) += QStringLiteral("f /a.c %1 3\n").arg(line);
        tied << QStringLiteral("a.c:%1").arg(line);
    }
    PositionMetricTable merged = table(rows);
    merged.addTable(table(others), false);
    SPEModelRootItem tree(0, merged, SPEModelRootItem::Flat);
    SPETreeViewModel model;
    model.setSPEModel(&tree);
    SPESortFilterProxyModel proxy(AllColumns);
    proxy.setSourceModel(&model);
    proxy.sort(sorted, Qt::SortOrder(order));
    QStringList shown = column(proxy, 2);
    QCOMPARE(shown.size(), 33);
    // The row with 9 samples comes first downwards and last, at 32, upwards; taking it out leaves
    // just the ties.
    QCOMPARE(shown.takeAt(order == Qt::DescendingOrder ? 0 : 32), QStringLiteral("a.c:1"));
    // The ties run up by line in both directions, so a descending sort must not simply reverse
    // them.
    QCOMPARE(shown, tied);
}

void tst_SPETreeViewModel::unsortableColumn()
{
    SPEModelRootItem tree(0, table("b /a.c 1 1\na /a.c 2 2\n"), SPEModelRootItem::Flat);
    SPETreeViewModel model;
    model.setSPEModel(&tree);
    SPESortFilterProxyModel proxy({4});
    proxy.setSourceModel(&model);
    proxy.sort(4, Qt::AscendingOrder);
    const QStringList sorted = column(proxy, 0);
    proxy.sort(0, Qt::DescendingOrder);
    // Column -1 would send a plain QSortFilterProxyModel back to source order; here it leaves the
    // sort by samples in force, as does column 0, which is not in the set.
    proxy.sort(-1, Qt::DescendingOrder);
    QCOMPARE(column(proxy, 0), sorted);
    QCOMPARE(proxy.sortColumn(), 4);
}

void tst_SPETreeViewModel::findItemGivesGroupRow()
{
    SPEModelRootItem tree(0, table("f /p/a.c 3 1\nf /p/a.c 7 2\ng /p/b.c 4 3\n"),
                          SPEModelRootItem::Tree);
    SPETreeViewModel model;
    model.setSPEModel(&tree);
    // findItem() goes by function and file and ignores the line, so even 999 finds the group,
    // where findChild() on the root needs a line that exists.
    for (int line : {0, 3, 7, 999}) {
        const QModelIndex found = model.findItem(Position("f", "/p//a.c", line, -1, 0));
        QVERIFY(found.isValid());
        QCOMPARE(model.modelItem(found)->childCount(), 2);
    }
    const QModelIndex g = model.findItem(Position("g", "/p/b.c", 1, -1, 0));
    QCOMPARE(model.modelItem(g)->position().line, 4);
    QVERIFY(!model.findItem(Position("g", "/p/a.c", 4, -1, 0)).isValid());
}

void tst_SPETreeViewModel::columnWidths()
{
    // The braces matter: with QFont() in their place this would declare a function instead of an
    // object.
    const QFontMetrics metrics(QFont{});
    QCOMPARE(SPETreeViewModel::getColumnWidth(4, metrics), metrics.horizontalAdvance("MMMMMMM"));
    QCOMPARE(SPETreeViewModel::getColumnWidth(3, metrics), 0);
    QCOMPARE(SPETreeViewModel::getColumnWidth(6, metrics), 0);
    QCOMPARE(SPETreeViewModel::getColumnWidth(-1, metrics), 0);
}

void tst_SPETreeViewModel::colourFromScheme()
{
    SPEModelRootItem llc(0, table("f /a.c 1 1\n", QStringLiteral("com.tavrel.strix.spe.llc-miss")),
                         SPEModelRootItem::Flat);
    SPETreeViewModel model;
    model.setSPEModel(&llc);
    QCOMPARE(model.index(0, 1).data(Qt::DecorationRole).value<QColor>(),
             spefixture::styleColour(56));
    // A new scheme shows once the editor settings are announced; other
    // groups are not the model's.
    mSettings->useScheme({0});
    // An unrelated group must not make the model take up the new scheme, so the old colour stays.
    model.configChanged(QStringLiteral("lum spe table"));
    QCOMPARE(model.index(0, 1).data(Qt::DecorationRole).value<QColor>(),
             spefixture::styleColour(56));
    model.configChanged(EditorConfig::EDITOR);
    // With the reduced scheme the bar falls back to the palette's highlight colour.
    QCOMPARE(model.index(0, 1).data(Qt::DecorationRole).value<QColor>(),
             QGuiApplication::palette().color(QPalette::Active, QPalette::Highlight));
    mSettings->useScheme(spefixture::Settings::fullStyles());
}

// Fonts and the palette need a GUI application, so the main function with one is used here.
QTEST_MAIN(tst_SPETreeViewModel)
#include "tst_spetreeviewmodel.moc"
