/*
 * Checks in what order the figure columns of the call-tree model put their rows and what text the
 * cells show. A test turns a short text fixture into samples, builds a root item over them, hands
 * that root to a LUMParallelStackViewModel and reads the rows back through the ordinary item-model
 * calls. The power test does without the model and calls the column function on the tree's nodes.
 * Samples, root and model are handed on as plain pointers, so the declaration order inside a test
 * matters: what is pointed to is declared before its user and destroyed after it.
 */
#include "profiler/categories/applicationactivitycategoryphylum.h"
#include "profiler/categories/cputimeglyphdata.h"
#include "profiler/categories/externalcodesettings.h"
#include "profiler/categories/librarytabmodel.h"
#include "profiler/categories/multisamplepsvmodelprogress.h"
#include "profiler/categories/multisamplepsvmodelrootitem.h"
#include "profiler/views/lumparallelstackviewcolumns.h"
#include "profiler/samples/linemetrics.h"
#include "profiler/views/lumparallelstackviewmodel.h"
#include "testing/samplestext.h"

#include <QFontMetrics>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// A merged tree whose small children are gathered into a group row.
struct Grouped
{
    // Takes one string per sample, merges the range from index 0 to the last sample into one tree
    // and restructures it, which leaves a root ready for setPsvData. The list must not be empty,
    // since the last index would then be -1.
    explicit Grouped(const QStringList &perSample)
    {
        const QList<Sample *> list = SamplesText::samples(perSample, owner);
        root.reset(new MultiSamplePSVModelRootItem(1, list, 0, list.size() - 1, {}, {}, nullptr));
        // The core count can scale hits down: in the power test two cores for five threads leave
        // 0.4 of a hit each. 1000 is far above the 22 and 44 counts of the two fixtures built this
        // way, so the counts written in the text stand as they are.
        root->setCoresPerProcess(1000);
        // The hits come first because the restructuring after it works on calculated hits,
        // gathering rows by how small they are.
        root->calculateCategorisedHits(nullptr, nullptr);
        root->restructureAfterCalculatingHits(3, QStringLiteral("1"),
                                              ExternalCodeContext::take(nullptr),
                                              DataScope::Threads, nullptr, false, false);
    }

    // Declared before root so that it is destroyed after it: root was built from plain pointers to
    // these samples.
    std::vector<std::unique_ptr<Sample>> owner;
    std::unique_ptr<MultiSamplePSVModelRootItem> root;
};

// caller has no self time, so its self key is below the group's.
const QStringList groupedFixture {
    QStringLiteral("main@m.c:1>big@a.c:5 ac=10\n"
                   "main@m.c:1>caller@a.c:7>deep@a.c:9 ac=10\n"
                   "main@m.c:1>tiny@b.c:2 ac=1\n"
                   "main@m.c:1>small@b.c:3 ac=1"),
};

// Gives the column 0 texts of the direct children in the model's current row order, so the
// position of a name in the list is its row after sorting. Deeper levels are left out.
QStringList childNames(const QAbstractItemModel &model, const QModelIndex &parent)
{
    QStringList names;
    for (int row = 0; row < model.rowCount(parent); ++row)
        names << model.index(row, 0, parent).data().toString();
    return names;
}

// Ties among siblings in every figure, MPI time in two of them, and a group.
const QStringList tiedFixture {
    QStringLiteral("main@m.c:1>big@a.c:5 ac=10\n"
                   "main@m.c:1>twin@a.c:6 ac=10\n"
                   "main@m.c:1>caller@a.c:7>deep@a.c:9 ac=10\n"
                   "main@m.c:1>sender@a.c:8>MPI_Send ac=4\n"
                   "main@m.c:1>other@a.c:11>MPI_Send ac=4\n"
                   "main@m.c:1>same@a.c:12>MPI_Send ac=4\n"
                   "main@m.c:1>tiny@b.c:2 ac=1\n"
                   "main@m.c:1>small@b.c:3 ac=1"),
};

using Compare = ParallelStackViewModel::ColumnCompareFunction;

// The comparisons of the stacks' figure columns, as a stable sort uses them.
QPair<Compare, Compare> comparisonsOf(int column)
{
    namespace C = LUMParallelStackViewColumns;
    // The scope is a template argument and so has to be a constant. The test that uses these
    // comparisons builds its model with the same Threads scope.
    constexpr DataScope::Enum T = DataScope::Threads;
    // The first of each pair serves ascending order, the second descending. The test's table hands
    // in columns 1 to 6, so the default case stands for column 6.
    switch (column) {
    case 1:
        return {&C::combinedLessThan<T>, &C::combinedGreaterThan<T>};
    case 2:
        return {&C::selfLessThan<T>, &C::selfGreaterThan<T>};
    case 3:
        return {&C::childLessThan<T>, &C::childGreaterThan<T>};
    case 4:
        return {&C::mpiLessThan<T>, &C::mpiGreaterThan<T>};
    case 5:
        return {&C::overheadLessThan<T>, &C::overheadGreaterThan<T>};
    default:
        return {&C::regionsLessThan<T>, &C::regionsGreaterThan<T>};
    }
}

} // namespace

class tst_LUMParallelStackViewColumns : public QObject
{
    Q_OBJECT

private slots:
    // QtTest finds a table by the test's name plus _data, wherever it is declared. A test that is
    // renamed without its table loses its rows, and QFETCH then has nothing to fetch.
    void insignificantGroupSortsSmallest_data();
    void rowTextsAreThoseOfTheGlyphsAndCategories_data();
    void rowTextsAreThoseOfTheGlyphsAndCategories();
    void insignificantGroupSortsSmallest();
    void figureOrderIsTheStableOrderOfTheComparisons_data();
    void figureOrderIsTheStableOrderOfTheComparisons();
    void powerOfLessThanAHitIsEmpty();
    void libraryChildShowsAndSortsWhatTheLibraryTakesBeyondTheRow();
};

// Makes 12 rows, six columns in both orders. The order travels as an int because the streamed
// values must have exactly the type given to addColumn.
void tst_LUMParallelStackViewColumns::insignificantGroupSortsSmallest_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("order");
    QTest::addColumn<bool>("first");

    for (int column = 1; column <= 6; ++column) {
        QTest::addRow("column %d ascending", column) << column << int(Qt::AscendingOrder) << true;
        QTest::addRow("column %d descending", column) << column << int(Qt::DescendingOrder)
                                                      << false;
    }
}

void tst_LUMParallelStackViewColumns::insignificantGroupSortsSmallest()
{
    QFETCH(int, column);
    QFETCH(int, order);
    QFETCH(bool, first);
    // Declared before the model, which gets a plain pointer to its root, so the model is gone
    // before the tree is.
    Grouped built(groupedFixture);
    LUMParallelStackViewModel model(nullptr, nullptr, DataScope::Threads, PsvMode::Stacks,
                                    TimeGlyphMode::SelfAndChildHits);
    model.setPsvData(built.root.get(), true, QFontMetrics(QFont()));
    model.sort(column, Qt::SortOrder(order));
    const QModelIndex main = model.index(0, 0);
    const QStringList names = childNames(model, main);
    // Four functions are called from main, but tiny and small share the group row, which leaves
    // big, the caller's line and the group.
    QCOMPARE(names.size(), 3);
    // As the smallest row the group stands at 0 in ascending order and at the last row, 2, in
    // descending order.
    const int group = first ? 0 : names.size() - 1;
    QVERIFY2(names.at(group).contains(QStringLiteral("other")), qPrintable(names.join(',')));
    const QModelIndex groupIndex = model.index(group, 0, main);
    const auto *node = MultiSamplePSVModelItem::fromItem(model.modelItem(groupIndex));
    QVERIFY(node && node->isInsignificantGroupItem());
    // The group row has no source and no position.
    QVERIFY(!model.index(group, 8, main).data().isValid());
    // Compared as a string, this cell may be invalid or hold an empty text: both read as an empty
    // QString.
    QCOMPARE(model.index(group, 9, main).data().toString(), QString());
    // Self time is the telling case. The group gathers 2 hits of self time and the caller has 0,
    // so an order by the figure alone would put the caller before the group.
    if (column == 2 && order == Qt::AscendingOrder) {
        // The caller's line (named after the call on it), with no self time,
        // comes right after the group and shows an empty cell.
        QCOMPARE(names.at(1), QStringLiteral("deep"));
        QCOMPARE(model.index(1, 2, main).data().toString(), QString());
        QVERIFY(!model.index(1, 3, main).data().toString().isEmpty());
    }
}

void tst_LUMParallelStackViewColumns::figureOrderIsTheStableOrderOfTheComparisons_data()
{
    // Runs the same 12 column and order pairs. The table's third column, first, is registered too
    // but not fetched here.
    insignificantGroupSortsSmallest_data();
}

void tst_LUMParallelStackViewColumns::figureOrderIsTheStableOrderOfTheComparisons()
{
    QFETCH(int, column);
    QFETCH(int, order);
    Grouped built(tiedFixture);
    LUMParallelStackViewModel model(nullptr, nullptr, DataScope::Threads, PsvMode::Stacks,
                                    TimeGlyphMode::SelfAndChildHits);
    model.setPsvData(built.root.get(), true, QFontMetrics(QFont()));
    model.sort(column, Qt::SortOrder(order));
    const QPair<Compare, Compare> compare = comparisonsOf(column);
    // Descending order has a comparison of its own and is not the ascending result reversed.
    // Reversing would also turn tied rows round, while a stable sort by the greater-than
    // comparison keeps them in tree order both ways.
    const Compare sorting = order == Qt::AscendingOrder ? compare.first : compare.second;
    // Every node's rows: its children as a stable sort by the column's
    // comparison puts them, ties in the tree's own order.
    int ties = 0;
    // The invalid index stands for the root, which has no row of its own, so its node is taken
    // from built instead of the model. The order in which parents are visited is of no matter, as
    // each is checked by itself.
    std::vector<QModelIndex> work {QModelIndex()};
    while (!work.empty()) {
        const QModelIndex parent = work.back();
        work.pop_back();
        const PSVModelItem *node = parent.isValid() ? model.modelItem(parent) : built.root.get();
        std::vector<PSVModelItem *> expected;
        for (int i = 0; i < node->childCount(); ++i)
            expected.push_back(node->childAt(i));
        std::stable_sort(expected.begin(), expected.end(), sorting);
        // Has to pass before the loop, which uses the model's row numbers to index expected.
        QCOMPARE(model.rowCount(parent), int(expected.size()));
        for (int row = 0; row < model.rowCount(parent); ++row) {
            const QModelIndex index = model.index(row, 0, parent);
            QVERIFY2(model.modelItem(index) == expected[size_t(row)],
                     qPrintable(childNames(model, parent).join(',')));
            // The rows are sorted by now, so a row that does not sort before its successor equals
            // it. By MPI time, for example, sender, other and same are tied with 4 hits each.
            if (row > 0 && !sorting(expected[size_t(row - 1)], expected[size_t(row)]))
                ++ties;
            work.push_back(index);
        }
    }
    // Without a tie any correct sort would give the expected order, and the test would say nothing
    // about stability.
    QVERIFY(ties > 0);
}

// Five sleeping threads share the process's two spare cores: 0.4 of a hit
// each. The power per hit counts whole hits: solve's 0.4 makes none, so its
// cell is empty; other's 1.6 make one, so its 2 W stand whole.
void tst_LUMParallelStackViewColumns::powerOfLessThanAHitIsEmpty()
{
    std::vector<std::unique_ptr<Sample>> owner;
    // The single string makes a single sample, which is why the root below spans index 0 to 0.
    const QList<Sample *> list = SamplesText::samples(
        {QStringLiteral("main@m.c:1>solve@a.c:5 sc=1\nmain@m.c:1>other@a.c:6 sc=4")}, owner);
    MultiSamplePSVModelRootItem root(1, list, 0, 0, {}, {}, nullptr);
    const auto power = [](double watts) {
        LineMetrics metrics;
        metrics.setMetric(QStringLiteral("rapl_power"), SampleValue(watts));
        return metrics;
    };
    MultiSamplePSVModelItem &solve = SamplesText::nodeAt(root, QStringLiteral("main>solve"));
    MultiSamplePSVModelItem &other = SamplesText::nodeAt(root, QStringLiteral("main>other"));
    solve.mergeActiveCoreLineMetrics(power(1));
    other.mergeActiveCoreLineMetrics(power(2));
    // Two cores for 1 + 4 threads give 2 / 5 = 0.4 per thread: solve gets 1 * 0.4 and other 4 *
    // 0.4 = 1.6.
    root.setCoresPerProcess(2);
    root.calculateCategorisedHits(nullptr, nullptr);
    constexpr DataScope::Enum T = DataScope::Threads;
    QCOMPARE(solve.getTotalSelfHits(T), 0.4);
    QCOMPARE(other.getTotalSelfHits(T), 1.6);
    namespace C = LUMParallelStackViewColumns;
    // Dividing by the fractional hits would show 2.5 W for solve and 1.25 W for other, so the
    // empty cell and the 2.0 W tell the two ways of counting apart.
    QVERIFY(!C::selfPowerData<T>(&solve, &root, nullptr).isValid());
    QCOMPARE(C::selfPowerData<T>(&other, &root, nullptr).toString(), QStringLiteral("2.0 W"));
}

// The child cell of a library is what the library's calls take outside
// its own code: its total from the entry points on less its own time. libb
// has the larger total and its own time, yet the smaller child time.
void tst_LUMParallelStackViewColumns::libraryChildShowsAndSortsWhatTheLibraryTakesBeyondTheRow()
{
    // With 1000 cores 10 hits are 1.0%. liba has 200 + 100 = 300 hits in total and 200 of its own,
    // which leaves 100 or 10.0%. libb has 100 + 150 + 60 = 310 and 250 of its own, which leaves 60
    // or 6.0%; the call from b to b2 stays inside it.
    std::vector<std::unique_ptr<Sample>> owner;
    const QList<Sample *> list = SamplesText::samples(
        {QStringLiteral("main@m.c:1>a@a.c:1%liba.so ac=200\n"
                        "main@m.c:1>a@a.c:1%liba.so>out@o.c:2 ac=100\n"
                        "main@m.c:1>b@b.c:1%libb.so ac=100\n"
                        "main@m.c:1>b@b.c:1%libb.so>b2@b.c:5%libb.so ac=150\n"
                        "main@m.c:1>b@b.c:1%libb.so>out@o.c:3 ac=60")},
        owner);
    MultiSamplePSVModelRootItem root(1, list, 0, 0, {}, {}, nullptr);
    root.setCoresPerProcess(1000);
    // Output arguments of restructure. They start as null so that the smart pointers below hold
    // either a result or nothing.
    MultiSamplePSVModelRootItem *omp = nullptr;
    MultiSamplePSVModelRootItem *flat = nullptr;
    LibraryTabModel *libraries = nullptr;
    MultiSamplePSVModelProgress progress;
    root.restructure(0.001, ExternalCodeContext::take(nullptr), DataScope::Threads, &omp, &flat,
                     &libraries, nullptr, &progress);
    // Ownership is taken before the first check, because a failing QVERIFY or QCOMPARE returns
    // from the function at once and would leak plain pointers.
    const std::unique_ptr<MultiSamplePSVModelRootItem> regions(omp);
    const std::unique_ptr<MultiSamplePSVModelRootItem> functions(flat);
    const std::unique_ptr<LibraryTabModel> tab(libraries);
    QVERIFY(tab && tab->libraryModel());
    LUMParallelStackViewModel model(nullptr, nullptr, DataScope::Threads, PsvMode::Libraries,
                                    TimeGlyphMode::SelfAndChildHits);
    model.setPsvData(tab->libraryModel(), true, QFontMetrics(QFont()));
    // Library, total, child, in the rows' order.
    const auto rows = [&model] {
        // The model is captured by reference and read at each call, so the same lambda serves both
        // sort orders.
        QStringList texts;
        for (int row = 0; row < model.rowCount(); ++row)
            texts << model.index(row, 7).data().toString() + QLatin1Char(' ')
                         + model.index(row, 2).data().toString() + QLatin1Char(' ')
                         + model.index(row, 3).data().toString();
        return texts;
    };
    model.sort(3, Qt::AscendingOrder);
    // By total liba would come before libb, 30.0% against 31.0%; by child time libb is first with
    // 6.0%. The [other] row holds code without a library: 610 hits less the 160 in out give 45.0%.
    // It is placed by that figure, unlike the group row of the stacks.
    QCOMPARE(rows(), (QStringList {"libb.so 31.0% 6.0%", "liba.so 30.0% 10.0%",
                                   "[other] 61.0% 45.0%"}));
    model.sort(3, Qt::DescendingOrder);
    QCOMPARE(rows(), (QStringList {"[other] 61.0% 45.0%", "liba.so 30.0% 10.0%",
                                   "libb.so 31.0% 6.0%"}));
}

void tst_LUMParallelStackViewColumns::rowTextsAreThoseOfTheGlyphsAndCategories_data()
{
    QTest::addColumn<int>("scope");
    QTest::addColumn<int>("glyphMode");
    QTest::newRow("threads, self and child") << int(DataScope::Threads)
                                             << int(TimeGlyphMode::SelfAndChildHits);
    QTest::newRow("threads, self") << int(DataScope::Threads) << int(TimeGlyphMode::SelfHits);
}

// The time text is read from the glyph's totals and the MPI and overhead
// sums as wholes: each the same as from the full glyph and per category.
void tst_LUMParallelStackViewColumns::rowTextsAreThoseOfTheGlyphsAndCategories()
{
    QFETCH(int, scope);
    QFETCH(int, glyphMode);
    const auto dataScope = DataScope::Enum(scope);
    Grouped built(tiedFixture);
    LUMParallelStackViewModel model(nullptr, nullptr, dataScope, PsvMode::Stacks,
                                    TimeGlyphMode::Enum(glyphMode));
    model.setPsvData(built.root.get(), true, QFontMetrics(QFont()));
    model.timeGlyphDelegate().sampleDurationMs = 10;
    const auto &phylum = ApplicationActivityCategoryPhylum::instance();
    // Counts over both display modes, so a tree row adds to rows twice. They are there for the
    // closing checks, which make sure that the comparisons met the cases they are about.
    int rows = 0, withTime = 0, withMpi = 0;
    bool group = false;
    for (const TimeDisplayMode::Enum mode :
         {TimeDisplayMode::Percentage, TimeDisplayMode::Auto}) {
        model.setTimeDisplayMode(mode);
        std::vector<QModelIndex> work {QModelIndex()};
        while (!work.empty()) {
            // Walks the whole tree from the root again for each mode, as the texts have to be
            // compared in both.
            const QModelIndex parent = work.back();
            work.pop_back();
            for (int row = 0; row < model.rowCount(parent); ++row) {
                const QModelIndex index = model.index(row, 0, parent);
                work.push_back(index);
                const auto *node = MultiSamplePSVModelItem::fromItem(model.modelItem(index));
                QVERIFY(node);
                group = group || node->isInsignificantGroupItem();
                ++rows;
                const QModelIndex time = index.siblingAtColumn(model.TIME_COLUMN);
                // The model's cell carries the full glyph data. Its text from the delegate is the
                // yardstick for stringAt, which gives the text directly.
                const CpuTimeGlyphData glyph = time.data().value<CpuTimeGlyphData>();
                const QString text = model.stringAt(time);
                QCOMPARE(text, model.timeGlyphDelegate().timeUtilisationString(glyph));
                withTime += !text.isEmpty();
                // Adds up the MPI categories one at a time, to be held against the single figure
                // the node gives for all of them.
                double mpi = 0;
                for (const CategoryRef &c : phylum.mpiCallCategories())
                    mpi += node->getTotalHitsFrom(dataScope, c);
                const double overhead =
                    node->getTotalHitsFrom(dataScope, phylum.OMP_RUNTIME_IN_REGION)
                    + node->getTotalHitsFrom(dataScope, phylum.OMP_RUNTIME_OUT_OF_REGION);
                // Bit for bit, and read twice: the second from the cache.
                for (int pass = 0; pass < 2; ++pass) {
                    QCOMPARE(node->getTotalMpiHits(dataScope), mpi);
                    QCOMPARE(node->getTotalOmpOverheadHits(dataScope), overhead);
                }
                withMpi += mpi > 0;
            }
        }
    }
    // The group row must have been among the rows visited, and below it some MPI time; otherwise
    // the sums would have been compared as zeros only.
    QVERIFY(group);
    QVERIFY(withTime > 0 && withTime <= rows);
    QVERIFY(withMpi > 0);
}

// Provides main with the application object that QFont and QFontMetrics need.
QTEST_MAIN(tst_LUMParallelStackViewColumns)
#include "tst_lumparallelstackviewcolumns.moc"
