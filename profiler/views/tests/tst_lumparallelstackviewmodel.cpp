/*
 * Checks LUMParallelStackViewModel through its item-model interface: column counts, header titles,
 * cell contents, sort order, scope filtering and searches. A test that needs rows builds a merged
 * tree from text with Built, creates a model with makeModel, passes it the raw root pointer
 * through setPsvData and finds rows by function name with rowNamed. In those tests Built is
 * declared before the model, so the tree outlives the model that points to it. Tests of headers,
 * column counts and the display mode run on a model without data.
 */
#include "profiler/categories/cputimeglyphdata.h"
#include "profiler/categories/externalcodesettings.h"
#include "profiler/categories/multisamplepsvmodelrootitem.h"
#include "profiler/views/lumparallelstackviewmodel.h"
#include "testing/envsetting.h"
#include "testing/samplestext.h"

#include <QAbstractItemModelTester>
#include <QFontMetrics>
#include <QSignalSpy>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

// A merged tree of samples written as text.
struct Built
{
    explicit Built(const QStringList &perSample)
    {
        // The whole list is merged, from its first to its last index; a single text gives the
        // range 0 to 0.
        const QList<Sample *> list = SamplesText::samples(perSample, owner);
        root.reset(new MultiSamplePSVModelRootItem(1, list, 0, list.size() - 1, {}, {}, nullptr));
        // Percentages are taken of this capacity: with one sample, ac=3 comes to 0.3%.
        root->setCoresPerProcess(1000);
        // Named and ordered as the profile's trees are, nothing grouped.
        root->calculateCategorisedHits(nullptr, nullptr);
        // The threshold of 0 is what keeps small rows apart. The fixture's stacks have 1 to 3 hits
        // out of 1000, so with a threshold they could end up in a group row and lookups by
        // function name would find something else.
        root->restructureAfterCalculatingHits(0, QStringLiteral("1"),
                                              ExternalCodeContext::take(nullptr),
                                              DataScope::Threads, nullptr, false, false);
    }

    // Holds the samples the tree is merged from. Members are destroyed in reverse order of
    // declaration, so root goes first and the samples after it; swapping the two would free the
    // samples while the tree still exists.
    std::vector<std::unique_ptr<Sample>> owner;
    std::unique_ptr<MultiSamplePSVModelRootItem> root;
};

// The adjacent literals join into one string, so this is one sample with five stacks and 8 hits.
// Merged, main has four child rows: solve at a.c:12, f at b.c:9, f at b.c:10 and the unnamed
// frame. The first two stacks share the solve row, which therefore has 3 hits of its own and 1 in
// g.
const QStringList fixture {
    QStringLiteral("main>solve@a.c:12%libm.so ac=3\n"
                   "main>solve@a.c:12>g@a.c:20%libm.so ac=1\n"
                   "main>f@b.c:9 ac=2\n"
                   "main>f@b.c:10 ac=1\n"
                   "main>?? ac=1"),
};

// Passes neither a profile nor a project files index, so getProfile is null and positions appear
// as the samples spell them. The model is a QObject and cannot be copied, hence the pointer.
std::unique_ptr<LUMParallelStackViewModel> makeModel(DataScope::Enum scope, PsvMode::Enum mode,
                                                     TimeGlyphMode::Enum glyphMode)
{
    return std::make_unique<LUMParallelStackViewModel>(nullptr, nullptr, scope, mode, glyphMode);
}

// Reads the function from the tree node and not from the cell text, because in Stacks mode the
// first column shows the calls on the line: the row of solve displays g. An index without a node
// gives an empty string.
QString functionOf(const LUMParallelStackViewModel &model, const QModelIndex &index)
{
    const MultiSamplePSVModelItem *node = MultiSamplePSVModelItem::fromItem(model.modelItem(index));
    return node ? node->position().function : QString();
}

// The first row below parent whose frame is of the function; rows of a call
// tree are named after the calls on their line.
QModelIndex rowNamed(const LUMParallelStackViewModel &model, const QString &name,
                     const QModelIndex &parent = QModelIndex())
{
    // Tests a row, then everything below it, then its next sibling. Which of several rows with the
    // same function is found therefore depends on the current sort order, and a row hidden by the
    // scope is not found at all.
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        if (functionOf(model, index) == name)
            return index;
        const QModelIndex below = rowNamed(model, name, index);
        if (below.isValid())
            return below;
    }
    return QModelIndex();
}

} // namespace

// Qt Test runs the private slots in order of declaration and takes the rows for a test from the
// slot with the same name plus _data. The class has no fields: each test makes its own model, so
// no test relies on what an earlier one left behind.
class tst_LUMParallelStackViewModel : public QObject
{
    Q_OBJECT

private slots:
    void columnsFollowTheEnergyLevel_data();
    void columnsFollowTheEnergyLevel();
    void titlesFollowTheGlyphMode_data();
    void titlesFollowTheGlyphMode();
    void regionsFocusHeadsAndSortsByRegions();
    void treeUnderTheTester();
    void mainThreadScopeHidesRowsWithoutMainThreadHits();
    void figuresAndPositions();
    void unnamedFunctionsSortLast_data();
    void unnamedFunctionsSortLast();
    void sameFileSortsByLine();
    void findItemWithLibrary();
    void badScopeLeavesTheFirstColumn();
    void displayModeIsPercentageUntilSet();
};

// Without energy there are 8 columns, or 10 for Stacks. In Functions mode the level adds 4 when
// one of its parts, separated by a vertical bar, is exactly the word function; another case or a
// longer word adds nothing. Modes are stored as int, which QVariant knows already, and are cast
// back in the test.
void tst_LUMParallelStackViewModel::columnsFollowTheEnergyLevel_data()
{
    QTest::addColumn<QByteArray>("level");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("columns");

    QTest::newRow("functions, unset") << QByteArray() << int(PsvMode::Functions) << 8;
    QTest::newRow("functions, function") << QByteArray("function") << int(PsvMode::Functions)
                                         << 12;
    QTest::newRow("functions, one of two") << QByteArray("gpu|function")
                                           << int(PsvMode::Functions) << 12;
    QTest::newRow("functions, other case") << QByteArray("Function") << int(PsvMode::Functions)
                                           << 8;
    QTest::newRow("functions, longer word") << QByteArray("functions")
                                            << int(PsvMode::Functions) << 8;
    // The energy level has no effect outside Functions mode. In Stacks mode, columns 8 and 9 are
    // already taken by the function and its position.
    QTest::newRow("stacks, function") << QByteArray("function") << int(PsvMode::Stacks) << 10;
    QTest::newRow("stacks, unset") << QByteArray() << int(PsvMode::Stacks) << 10;
    QTest::newRow("libraries, function") << QByteArray("function") << int(PsvMode::Libraries)
                                         << 8;
    QTest::newRow("entry points") << QByteArray() << int(PsvMode::LibraryEntryPoints) << 8;
}

void tst_LUMParallelStackViewModel::columnsFollowTheEnergyLevel()
{
    QFETCH(QByteArray, level);
    QFETCH(int, mode);
    QFETCH(int, columns);
    // Set before the model is made, so the level is in place whenever the model reads it. Being
    // declared first, it also outlives the model.
    const EnvSetting setting("STRIX_ENERGY_METRIC_LEVEL", level);
    const auto model = makeModel(DataScope::OpenMP, PsvMode::Enum(mode), TimeGlyphMode::SelfHits);
    QCOMPARE(model->columnCount(), columns);
    // The four energy columns follow the eight regular ones and so occupy 8 to 11. Checking the
    // first and the last title fixes both ends of the block.
    if (columns == 12) {
        QCOMPARE(model->headerData(8, Qt::Horizontal).toString(), QStringLiteral("Self CPU energy"));
        QCOMPARE(model->headerData(11, Qt::Horizontal).toString(),
                 QStringLiteral("Child CPU power"));
    }
    // These indexes are the same for each mode in the table. The position column is reported as 9
    // even where the model has only 8 columns, so the index alone does not prove that the column
    // exists.
    QCOMPARE(model->visualIndexOfFunctionColumn(), 6);
    QCOMPARE(model->positionColumnIndex(), 9);
    QVERIFY(!model->hasMaxTextWidthForColumns());
}

void tst_LUMParallelStackViewModel::titlesFollowTheGlyphMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("glyphMode");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("figure");

    // In Stacks mode column 1 shows the time the glyph mode selects and column 2 the other figure:
    // total core time goes with Self, self time with Total. The Libraries row asks for total and
    // still gets Self time and Total, so the glyph mode does not change the titles there. Qt Test
    // stores plain literals as QString, which matches the column types.
    QTest::newRow("stacks, total") << int(PsvMode::Stacks) << int(TimeGlyphMode::SelfAndChildHits)
                                   << "Function(s) on line" << "Total core time" << "Self";
    QTest::newRow("stacks, self") << int(PsvMode::Stacks) << int(TimeGlyphMode::SelfHits)
                                  << "Function(s) on line" << "Self time" << "Total";
    QTest::newRow("functions, self") << int(PsvMode::Functions) << int(TimeGlyphMode::SelfHits)
                                     << "Function" << "Self time" << "Total";
    QTest::newRow("libraries, total") << int(PsvMode::Libraries)
                                      << int(TimeGlyphMode::SelfAndChildHits) << "Function"
                                      << "Self time" << "Total";
}

void tst_LUMParallelStackViewModel::titlesFollowTheGlyphMode()
{
    QFETCH(int, mode);
    QFETCH(int, glyphMode);
    QFETCH(QString, first);
    QFETCH(QString, time);
    QFETCH(QString, figure);
    const auto model =
        makeModel(DataScope::Threads, PsvMode::Enum(mode), TimeGlyphMode::Enum(glyphMode));
    QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), first);
    QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), time);
    QCOMPARE(model->headerData(2, Qt::Horizontal).toString(), figure);
    // The titles from here on do not vary with the mode or the glyph mode, so they need no column
    // in the table.
    QCOMPARE(model->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Child"));
    QCOMPARE(model->headerData(7, Qt::Horizontal).toString(), QStringLiteral("Library"));
}

void tst_LUMParallelStackViewModel::regionsFocusHeadsAndSortsByRegions()
{
    const auto model = makeModel(DataScope::Threads, PsvMode::Stacks,
                                 TimeGlyphMode::SelfAndChildHits);
    // The arguments of headerDataChanged are orientation, first section and last section.
    // Arguments 1 and 2 both being 1 mean that just the time column is announced, and the absence
    // of a reset lets attached views keep their selection and expanded rows.
    QSignalSpy headers(model.get(), &QAbstractItemModel::headerDataChanged);
    QSignalSpy resets(model.get(), &QAbstractItemModel::modelReset);
    model->setRegionsFocusedTimeGlyphModeEnabled(true);
    QCOMPARE(headers.count(), 1);
    QCOMPARE(headers.at(0).at(1).toInt(), 1);
    QCOMPARE(headers.at(0).at(2).toInt(), 1);
    QCOMPARE(resets.count(), 0);
    QCOMPARE(model->headerData(1, Qt::Horizontal).toString(),
             QStringLiteral("Total core time in selected regions"));
    // While regions are focused, a request to sort by the time column is redirected to column 6,
    // and sortColumn reports that one. With the focus off the same request stays at column 1. The
    // test sorts again after switching, since the redirect is applied when sort is called.
    model->sort(1, Qt::DescendingOrder);
    QCOMPARE(model->sortColumn(), 6);
    model->setRegionsFocusedTimeGlyphModeEnabled(false);
    QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Total core time"));
    model->sort(1, Qt::DescendingOrder);
    QCOMPARE(model->sortColumn(), 1);
}

void tst_LUMParallelStackViewModel::treeUnderTheTester()
{
    Built built(fixture);
    const auto model = makeModel(DataScope::Threads, PsvMode::Stacks,
                                 TimeGlyphMode::SelfAndChildHits);
    // Attached before the data arrives, so it watches the model being filled, sorted and switched
    // between scopes and glyph modes, and turns an inconsistent index or signal into a test
    // failure. It is declared after the model and so is destroyed before it.
    QAbstractItemModelTester tester(model.get(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    model->setPsvData(built.root.get(), true, QFontMetrics(QFont()));
    QVERIFY(model->rowCount() > 0);
    model->sort(2, Qt::DescendingOrder);
    // The fixture has no am hits, and this scope hides rows without them, so the tester also sees
    // the tree emptied and filled again. The scope must be back at Threads before solve can be
    // looked up.
    model->setDataScope(DataScope::MainThreadOnly);
    model->setTimeGlyphMode(TimeGlyphMode::SelfHits);
    // The category travels with every cell.
    model->setDataScope(DataScope::Threads);
    const QModelIndex solve = rowNamed(*model, QStringLiteral("solve"));
    QVERIFY(solve.isValid());
    QVERIFY(!solve.sibling(solve.row(), 4).data(Qt::UserRole + 1).value<CategoryRef>().isNull());
}

// The first stack has am=1, which counts for main, solve and inner. The second has ac hits alone,
// so worker and task have no main thread hits and the whole branch must go when the scope narrows,
// then return when it widens.
void tst_LUMParallelStackViewModel::mainThreadScopeHidesRowsWithoutMainThreadHits()
{
    // The worker's threads are none of them main threads.
    Built built({QStringLiteral("main@m.c:1>solve@a.c:5>inner@a.c:7 ac=3 am=1\n"
                                "main@m.c:1>worker@b.c:9>task@b.c:11 ac=2")});
    const auto model = makeModel(DataScope::Threads, PsvMode::Stacks,
                                 TimeGlyphMode::SelfAndChildHits);
    QAbstractItemModelTester tester(model.get(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    model->setPsvData(built.root.get(), true, QFontMetrics(QFont()));
    model->sort(1, Qt::DescendingOrder);
    const Position task(QStringLiteral("task"), QStringLiteral("b.c"), 11, 0, 0);
    // Looks main up on each call, because an index taken before setDataScope may not be valid
    // after it. The names are sorted so that the comparison is about which rows exist and not
    // about their order.
    const auto rowsBelowMain = [&] {
        QStringList names;
        const QModelIndex main = rowNamed(*model, QStringLiteral("main"));
        for (int row = 0; row < model->rowCount(main); ++row)
            names << functionOf(*model, model->index(row, 0, main));
        names.sort();
        return names;
    };
    QCOMPARE(rowsBelowMain(), QStringList({QStringLiteral("solve"), QStringLiteral("worker")}));
    // The same position is searched for again under the narrower scope. findItem has to agree with
    // the visible rows, or a caller would be sent to a row that no view shows.
    QVERIFY(model->findItem(task).isValid());

    // The order chosen stays through the change of scope.
    model->setDataScope(DataScope::MainThreadOnly);
    QCOMPARE(model->sortColumn(), 1);
    QCOMPARE(rowsBelowMain(), QStringList({QStringLiteral("solve")}));
    QVERIFY(rowNamed(*model, QStringLiteral("inner")).isValid());
    // Nothing below a hidden row is reached either.
    QVERIFY(!rowNamed(*model, QStringLiteral("task")).isValid());
    QVERIFY(!model->findItem(task).isValid());

    model->setDataScope(DataScope::Threads);
    QCOMPARE(rowsBelowMain(), QStringList({QStringLiteral("solve"), QStringLiteral("worker")}));
}

void tst_LUMParallelStackViewModel::figuresAndPositions()
{
    Built built(fixture);
    const auto model = makeModel(DataScope::Threads, PsvMode::Stacks,
                                 TimeGlyphMode::SelfAndChildHits);
    model->setPsvData(built.root.get(), true, QFontMetrics(QFont()));
    const QModelIndex solve = rowNamed(*model, QStringLiteral("solve"));
    QVERIFY(solve.isValid());
    QCOMPARE(solve.sibling(solve.row(), 9).data().toString(), QStringLiteral("a.c:12"));
    // A row is named after the calls on its line.
    QCOMPARE(solve.data().toString(), QStringLiteral("g"));
    // Percentage is the display mode until another is set, so the figure ends in a percent sign.
    // Column 1 carries glyph data for a delegate to paint in place of text.
    QVERIFY(solve.sibling(solve.row(), 2).data().toString().endsWith(QLatin1Char('%')));
    QVERIFY(solve.sibling(solve.row(), 1).data().canConvert<CpuTimeGlyphData>());
    QVERIFY(solve.sibling(solve.row(), 1).data(Qt::UserRole + 1).canConvert<CategoryRef>());
    QCOMPARE(solve.sibling(solve.row(), 7).data().toString(), QStringLiteral("libm.so"));
    // solve calls g: its self cell is its own, its child cell g's.
    QVERIFY(!solve.sibling(solve.row(), 3).data().toString().isEmpty());
    // g calls nothing in the fixture, so it has no child time, and the cell is empty where one
    // might expect a zero percentage.
    const QModelIndex g = rowNamed(*model, QStringLiteral("g"));
    QVERIFY(g.isValid());
    QCOMPARE(g.sibling(g.row(), 3).data().toString(), QString());
    // No MPI time is an empty cell.
    QCOMPARE(g.sibling(g.row(), 4).data().toString(), QString());
    QCOMPARE(model->stringAt(g.sibling(g.row(), 9)), QStringLiteral("a.c:20"));
    // An unnamed frame without a position.
    const QModelIndex unknown = rowNamed(*model, QStringLiteral("??"));
    QVERIFY(unknown.isValid());
    QCOMPARE(unknown.sibling(unknown.row(), 9).data().toString(), QString());
    QCOMPARE(unknown.sibling(unknown.row(), 8).data().toString(),
             QStringLiteral("?? (no debug info)"));
    // A time mode shows times: with no selection the sample lasts 0 ms.
    model->setTimeDisplayMode(TimeDisplayMode::Enum(7));
    // The index of solve was taken before the mode changed. Using it here requires
    // setTimeDisplayMode to refresh the cells without resetting the model.
    QVERIFY(solve.sibling(solve.row(), 2).data().toString().endsWith(QStringLiteral("ms")));
}

void tst_LUMParallelStackViewModel::unnamedFunctionsSortLast_data()
{
    QTest::addColumn<int>("order");
    QTest::newRow("ascending") << int(Qt::AscendingOrder);
    QTest::newRow("descending") << int(Qt::DescendingOrder);
}

// Below main the order is f, f, solve, unnamed when ascending and solve, f, f, unnamed when
// descending. The unnamed row stays at the end both times, so a descending sort is not simply the
// ascending one reversed.
void tst_LUMParallelStackViewModel::unnamedFunctionsSortLast()
{
    QFETCH(int, order);
    Built built(fixture);
    const auto model = makeModel(DataScope::Threads, PsvMode::Stacks,
                                 TimeGlyphMode::SelfAndChildHits);
    model->setPsvData(built.root.get(), true, QFontMetrics(QFont()));
    model->sort(0, Qt::SortOrder(order));
    const QModelIndex main = rowNamed(*model, QStringLiteral("main"));
    QVERIFY(main.isValid());
    const int rows = model->rowCount(main);
    QVERIFY(rows >= 3);
    QCOMPARE(functionOf(*model, model->index(rows - 1, 0, main)), QStringLiteral("??"));
    QCOMPARE(functionOf(*model, model->index(0, 0, main)),
             order == Qt::AscendingOrder ? QStringLiteral("f") : QStringLiteral("solve"));
}

// Compared as text, b.c:10 would come before b.c:9, so the line has to be compared as a number.
// The file still takes precedence: a.c:12 sorts before b.c:9 although 12 is greater than 9.
void tst_LUMParallelStackViewModel::sameFileSortsByLine()
{
    Built built(fixture);
    const auto model = makeModel(DataScope::Threads, PsvMode::Stacks,
                                 TimeGlyphMode::SelfAndChildHits);
    model->setPsvData(built.root.get(), true, QFontMetrics(QFont()));
    model->sort(9, Qt::AscendingOrder);
    const QModelIndex main = rowNamed(*model, QStringLiteral("main"));
    QStringList positions;
    for (int row = 0; row < model->rowCount(main); ++row)
        positions << model->index(row, 9, main).data().toString();
    QVERIFY2(positions.indexOf(QStringLiteral("b.c:9")) < positions.indexOf(QStringLiteral("b.c:10")),
             qPrintable(positions.join(QLatin1Char(','))));
    QVERIFY(positions.indexOf(QStringLiteral("a.c:12")) < positions.indexOf(QStringLiteral("b.c:9")));
    model->sort(9, Qt::DescendingOrder);
    positions.clear();
    for (int row = 0; row < model->rowCount(main); ++row)
        positions << model->index(row, 9, main).data().toString();
    QVERIFY(positions.indexOf(QStringLiteral("b.c:10")) < positions.indexOf(QStringLiteral("b.c:9")));
}

void tst_LUMParallelStackViewModel::findItemWithLibrary()
{
    Built built(fixture);
    const auto model = makeModel(DataScope::Threads, PsvMode::Stacks,
                                 TimeGlyphMode::SelfAndChildHits);
    model->setPsvData(built.root.get(), true, QFontMetrics(QFont()));
    const QModelIndex solve = rowNamed(*model, QStringLiteral("solve"));
    const QString lib = QStringLiteral("libm.so");
    using M = ParallelStackViewModel;
    // With the start row included, solve matches at once because it is in libm.so itself.
    QCOMPARE(model->findItemWithLibrary(lib, solve, M::FindInSelfAndDescendants), solve);
    QCOMPARE(model->findItemWithLibrary(lib, solve, M::FindInSelf), solve);
    // Leaving out the start row moves the answer from solve to g, its one child. The search among
    // children below must give the same row.
    const QModelIndex below = model->findItemWithLibrary(lib, solve, M::FindInDescendants);
    QVERIFY(below.isValid());
    QVERIFY(below != solve);
    QCOMPARE(functionOf(*model, below), QStringLiteral("g"));
    QCOMPARE(model->findItemWithLibrary(lib, solve, M::FindInChildren), below);
    const QModelIndex main = rowNamed(*model, QStringLiteral("main"));
    QCOMPARE(model->findItemWithLibrary(lib, main, M::FindInChildren), solve);
    QVERIFY(!model->findItemWithLibrary(lib, main, M::FindInSelf).isValid());
    QVERIFY(!model->findItemWithLibrary(QStringLiteral("libz.so"), QModelIndex(),
                                        M::FindInSelfAndDescendants)
                 .isValid());
    // An invalid index starts the search at the top of the tree. main has no library, so the first
    // match on the way down is solve, ahead of g beneath it.
    QCOMPARE(model->findItemWithLibrary(lib, QModelIndex(), M::FindInSelfAndDescendants), solve);
}

// A scope outside the enumeration costs seven columns in either mode: Stacks drops from 10 to 3
// and Functions from 8 to 1. The model still has to be constructed and report a usable count.
void tst_LUMParallelStackViewModel::badScopeLeavesTheFirstColumn()
{
    const auto stacks = makeModel(DataScope::Enum(7), PsvMode::Stacks, TimeGlyphMode::SelfHits);
    QCOMPARE(stacks->columnCount(), 3);
    const auto functions = makeModel(DataScope::Enum(-1), PsvMode::Functions,
                                     TimeGlyphMode::SelfHits);
    QCOMPARE(functions->columnCount(), 1);
}

// Without a profile the sample duration is 0. Setting the mode must also reach the glyph delegate,
// which keeps its own copy; otherwise the painted column and the text columns would show different
// units.
void tst_LUMParallelStackViewModel::displayModeIsPercentageUntilSet()
{
    const auto model = makeModel(DataScope::Threads, PsvMode::Stacks, TimeGlyphMode::SelfHits);
    QCOMPARE(model->timeDisplayMode(), TimeDisplayMode::Percentage);
    QVERIFY(!model->getProfile());
    QCOMPARE(model->msSampleDuration(), 0);
    model->setTimeDisplayMode(TimeDisplayMode::Enum(3));
    QCOMPARE(model->timeDisplayMode(), TimeDisplayMode::Enum(3));
    QCOMPARE(model->timeGlyphDelegate().timeDisplayMode, TimeDisplayMode::Enum(3));
}

// QTEST_MAIN creates the application object that QFont and QFontMetrics need before the tests run.
// The moc output is included below because the class with Q_OBJECT is defined in this source file
// and not in a header.
QTEST_MAIN(tst_LUMParallelStackViewModel)
#include "tst_lumparallelstackviewmodel.moc"
