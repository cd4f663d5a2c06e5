/*
 * Drives the GPU kernel and GPU memory transfer stack views over tiny call trees and checks which
 * rows open, what gets selected and announced, and how columns, copied text and titles come out. A
 * tree starts as text, is parsed into samples, merged under a root by Kernels or Transfers, and
 * reaches the view as a raw pointer, so the fixture keeps ownership. Tests find rows by function
 * and line through rowOf, because row numbers depend on sorting. Column visibility is shared
 * between views through the configuration, which is why init builds a fresh one before each test.
 */
#include "common/config/kivconfig.h"
#include "common/config/lumconfig.h"
#include "common/projectfiles/projectfilesindex.h"
#include "common/widgets/tests/cuttexts.h"
#include "profiler/categories/multisamplegpumemorytransferpsvmodelrootitem.h"
#include "profiler/categories/multisamplegpupsvmodelrootitem.h"
#include "profiler/views/lumgpumemorytransferparallelstackview.h"
#include "profiler/views/lumgpumemorytransferparallelstackviewmodel.h"
#include "profiler/views/lumgpuparallelstackview.h"
#include "profiler/views/lumgpuparallelstackviewmodel.h"
#include "profiler/views/lumparallelstackview.h"
#include "profiler/views/lumparallelstackviewmodel.h"
#include "testing/gpumemorytransfertext.h"
#include "testing/samplestext.h"

#include <QDockWidget>
#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <vector>

using KernelModel = LUMGpuParallelStackViewModel;
using TransferModel = LUMGpuMemoryTransferParallelStackViewModel;

namespace {

// Keeps a merged kernel tree together with the samples it was built from. The root is built from
// raw Sample pointers and the view receives a raw pointer to the root, so this object has to stay
// alive while a view is asked about its rows.
struct Kernels
{
    // With the default fraction of 0 no child counts as too small, so none is gathered into a
    // group row and each function in the text can be found as a row of its own.
    explicit Kernels(const QString &samples, double fraction = 0)
    {
        // The whole text, line breaks included, is a single list entry and therefore one sample,
        // which makes the index range passed to the root 0 to 0.
        const QList<Sample *> list = SamplesText::gpuSamples({samples}, owner);
        root = std::make_unique<MultiSampleGpuPSVModelRootItem>(1, true, list, 0, list.size() - 1,
                                                                nullptr);
        // The view gets the tree only after this step, which applies the fraction to the merged
        // rows.
        root->restructure(fraction, nullptr);
    }

    // Declared before root on purpose of lifetime: members are destroyed in reverse order, so the
    // tree goes first and never points to samples that are already gone.
    std::vector<std::unique_ptr<Sample>> owner;
    std::unique_ptr<MultiSampleGpuPSVModelRootItem> root;
};

// The counterpart of Kernels for memory transfers. Its text is read by a different parser that
// also knows hits, bytes, calls and time, and its fraction is fixed at 0, so small transfers keep
// their own rows.
struct Transfers
{
    explicit Transfers(const QString &samples)
    {
        const QList<Sample *> list = GpuMemoryTransferText::samples({samples}, owner);
        root = std::make_unique<MultiSampleGpuMemoryTransferPSVModelRootItem>(
            1, list, 0, list.size() - 1, nullptr);
        root->restructure(0, nullptr);
    }

    std::vector<std::unique_ptr<Sample>> owner;
    std::unique_ptr<MultiSampleGpuMemoryTransferPSVModelRootItem> root;
};

// The first row below parent, depth first, whose frame is of the function
// at the line (any line when it is 0).
QModelIndex rowOf(const ParallelStackView &view, const QString &function, int line = 0,
                  const QModelIndex &parent = QModelIndex())
{
    const QAbstractItemModel *model = view.model();
    // A row is tested before its descendants are searched, so the outermost match of a branch
    // wins. When a function occurs on several lines, pass the line, or the result depends on the
    // current sort order.
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        const PSVModelItem *item = view.modelItem(index);
        if (item && item->position().function == function
            && (line == 0 || item->position().line == line))
            return index;
        // An invalid result from the recursion means nothing matched in that branch, and the
        // search goes on with the next sibling. The same invalid index is what callers get when
        // the whole tree has no match.
        const QModelIndex below = rowOf(view, function, line, index);
        if (below.isValid())
            return below;
    }
    return QModelIndex();
}

QModelIndex selectedRow(const QTreeView &view)
{
    // Qt reports a row here only if all of its columns are selected. Selections made in these
    // tests therefore need the Rows flag, otherwise this helper would return an invalid index.
    const QModelIndexList rows = view.selectionModel()->selectedRows(0);
    return rows.isEmpty() ? QModelIndex() : rows.first();
}

QAction *entry(const QMenu &menu, const QString &text)
{
    // The text is compared exactly and the result is null if no entry has it, so a renamed menu
    // entry shows up in the tests that use this helper.
    for (QAction *action : menu.actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

IndexEntry tagged(const QString &name, int line)
{
    IndexEntry e;
    e.name = name;
    // The display text is what the view is expected to announce, not the plain name: the tag solve
    // gives "solve()", and the tag operator() gives "operator()()".
    e.displayText = name + QStringLiteral("()");
    e.line = line;
    e.type = IndexEntry::TypeFunction;
    return e;
}

} // namespace

// Qt Test runs the private slots as tests, with init and cleanup around each of them and around
// each data row. A slot ending in _data supplies the rows for the slot of the same name.
class tst_LUMGpuParallelStackView : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void hotChildrenOpenAboveTheFactor_data();
    void hotChildrenOpenAboveTheFactor();
    void newTreeOpensHotChainsSilently();
    void transferTreeOpensEveryTopRow();
    void collapsingAParentSelectsIt();
    void kernelWithoutLinesAnnouncesItsFunction_data();
    void kernelWithoutLinesAnnouncesItsFunction();
    void rowWithoutLocalFileAnnouncesItsOwnPosition();
    void positionsFromCallTreesAreIgnored();
    void positionToggleFollowsEveryView();
    void copyIndentsAndCsvHasDepth();
    void tabTitleIsTheDocks();
    void columnsInTheirVisualOrder();
    void transferColumnsShowTheirTextWhole();

private:
    // Holds the two configuration files of mConfig and serves as the project directory in the
    // kernel announcement test. It has to exist for as long as mConfig does.
    std::unique_ptr<QTemporaryDir> mDir;
    std::unique_ptr<KIVConfig> mConfig;
};

void tst_LUMGpuParallelStackView::init()
{
    mDir = std::make_unique<QTemporaryDir>();
    mConfig = std::make_unique<KIVConfig>(mDir->filePath(QStringLiteral("system.config")),
                                          mDir->filePath(QStringLiteral("user.config")));
}

void tst_LUMGpuParallelStackView::cleanup()
{
    // Torn down in the reverse order of init, so the configuration is gone before the directory
    // with its files is deleted.
    mConfig.reset();
    mDir.reset();
}

void tst_LUMGpuParallelStackView::hotChildrenOpenAboveTheFactor_data()
{
    QTest::addColumn<int>("share");
    QTest::addColumn<bool>("opens");
    // The two rows enclose the threshold: a child with 80% of its parent's samples must stay
    // closed, one with 90% must open. The exact limit between them is not pinned down here.
    QTest::newRow("90% opens") << 90 << true;
    QTest::newRow("80% stays closed") << 80 << false;
}

void tst_LUMGpuParallelStackView::hotChildrenOpenAboveTheFactor()
{
    QFETCH(int, share);
    QFETCH(bool, opens);
    // a holds 90% of the kernel, c the share of a.
    const Kernels tree(QStringLiteral("app>k>a@k.cu:1>c@k.cu:5 none=%1\n"
                                      "app>k>a@k.cu:1 none=%2\n"
                                      "app>k>b@k.cu:2 none=10\n"
                                      "app>k>a@k.cu:1>c@k.cu:5>d@k.cu:9 none=1")
                           .arg(share * 90 / 100 - 1)
                           .arg(90 - share * 90 / 100));
    LUMGpuParallelStackView view(nullptr, nullptr, nullptr, nullptr);
    view.setPsvData(tree.root.get(), nullptr);
    const QModelIndex kernel = rowOf(view, QStringLiteral("k"));
    QVERIFY(kernel.isValid());
    // A kernel without a line stays closed when a tree comes.
    QVERIFY(view.isExpanded(kernel.parent()));
    QVERIFY(!view.isExpanded(kernel));
    QSignalSpy announced(&view, &LUMGpuCallTreeView::selectedPositionChanged);
    // Opening one row by hand must carry on down the hot chain: a with 90 of 100 opens as well, b
    // with 10 does not, and c depends on the data row.
    view.expand(kernel);
    const QModelIndex a = rowOf(view, QStringLiteral("a"), 1);
    QVERIFY(view.isExpanded(a));
    QVERIFY(!view.isExpanded(rowOf(view, QStringLiteral("b"), 2)));
    QCOMPARE(view.isExpanded(rowOf(view, QStringLiteral("c"), 5)), opens);
    // The opened row stays selected: none of its children outweighs it.
    QCOMPARE(selectedRow(view), kernel);
    Q_UNUSED(announced)
}

void tst_LUMGpuParallelStackView::newTreeOpensHotChainsSilently()
{
    // The kernel has 100 of the program's 120 samples, about 83%, because other takes 20. That is
    // too little to open it, while the program row above it opens.
    const Kernels tree(QStringLiteral("app>k@k.cu:3>a@k.cu:10 none=95\napp>k@k.cu:3>b@k.cu:11 none=5\n"
                                      "app>other none=20"));
    LUMGpuParallelStackView view(nullptr, nullptr, nullptr, nullptr);
    QSignalSpy announced(&view, &LUMGpuCallTreeView::selectedPositionChanged);
    view.setPsvData(tree.root.get(), true);
    const QModelIndex kernel = rowOf(view, QStringLiteral("k"));
    QVERIFY(view.isExpanded(kernel.parent()));
    QVERIFY(!view.isExpanded(kernel));
    // Now a kernel holds 95 of 100 under the program. (Rows named as rows
    // of the tree before keep what the view remembers of them.)
    const Kernels hot(QStringLiteral("app>k2@k.cu:3>a@k.cu:10>c@k.cu:20 none=95\n"
                                     "app>k2@k.cu:3>b@k.cu:11 none=5"));
    // Here k2 has all 100 samples of the program and a has 95 of them, so both open, while b with
    // 5 stays closed. Unlike the kernel in hotChildrenOpenAboveTheFactor, k2 has a line and may
    // therefore open when the tree arrives.
    view.setPsvData(hot.root.get(), true);
    QVERIFY(view.isExpanded(rowOf(view, QStringLiteral("k2"))));
    QVERIFY(view.isExpanded(rowOf(view, QStringLiteral("a"), 10)));
    QVERIFY(!view.isExpanded(rowOf(view, QStringLiteral("b"), 11)));
    // The spy has been watching since before the first tree, so this covers both trees: rows
    // opened by the view itself must neither announce a position nor select anything.
    QCOMPARE(announced.count(), 0);
    QVERIFY(!selectedRow(view).isValid());
}

void tst_LUMGpuParallelStackView::transferTreeOpensEveryTopRow()
{
    // No share decides here: init has only 5 of the 15 hits and must still be open. The two
    // callers are top rows themselves, without a program row above them, hence the row count of 2.
    const Transfers tree(QStringLiteral("main>cudaMemcpy@c.cu:4 hits=10\n"
                                        "init>cudaMemcpy@c.cu:9 hits=5"));
    LUMGpuMemoryTransferParallelStackView view(nullptr, nullptr, nullptr, nullptr);
    view.setPsvData(tree.root.get(), true);
    QVERIFY(view.isExpanded(rowOf(view, QStringLiteral("main"))));
    QVERIFY(view.isExpanded(rowOf(view, QStringLiteral("init"))));
    QCOMPARE(view.model()->rowCount(), 2);
}

void tst_LUMGpuParallelStackView::collapsingAParentSelectsIt()
{
    const Kernels tree(QStringLiteral("app>k@k.cu:3>a@k.cu:10>c@k.cu:20 none=95\n"
                                      "app>k@k.cu:3>b@k.cu:11 none=5"));
    LUMGpuParallelStackView view(nullptr, nullptr, nullptr, nullptr);
    view.setPsvData(tree.root.get(), true);
    const QModelIndex c = rowOf(view, QStringLiteral("c"), 20);
    // SelectCurrent together with Rows selects the entire row and makes it current, as a click
    // would. The kernel is collapsed next while the selection sits two levels below it, and the
    // selection must move up to the kernel instead of staying on a hidden row.
    view.selectionModel()->setCurrentIndex(
        c, QItemSelectionModel::SelectCurrent | QItemSelectionModel::Rows);
    const QModelIndex kernel = rowOf(view, QStringLiteral("k"));
    view.collapse(kernel);
    QCOMPARE(selectedRow(view), kernel);
    // The children an expansion closes move nothing: c lies below a, which
    // the expansion closes and opens again, and only the expansion's own
    // choice (the kernel, which no child outweighs) is made current.
    view.selectionModel()->setCurrentIndex(
        c, QItemSelectionModel::SelectCurrent | QItemSelectionModel::Rows);
    // Created after the current index was put back on c, so the single change it counts is the one
    // caused by expanding the kernel.
    QSignalSpy moves(view.selectionModel(), &QItemSelectionModel::currentChanged);
    view.expand(kernel);
    QCOMPARE(moves.count(), 1);
    QCOMPARE(selectedRow(view), kernel);
    QVERIFY(view.isExpanded(rowOf(view, QStringLiteral("a"), 10)));
}

void tst_LUMGpuParallelStackView::kernelWithoutLinesAnnouncesItsFunction_data()
{
    // The columns are the kernel as named in the profile, then the function and line expected in
    // the announcement. An empty function means that nothing may be announced.
    QTest::addColumn<QString>("kernel");
    QTest::addColumn<QString>("function");
    QTest::addColumn<int>("line");

    QTest::newRow("exact name") << "solve(float*, int)" << "solve()" << 7;
    // The tags contain solve and solver_init, which both begin with solv, so a prefix search would
    // wrongly find one.
    QTest::newRow("a longer name is no match") << "solv" << "" << 0;
    // Read as a regular expression or wildcard, the brackets would have a meaning of their own. No
    // tag has this name, so there must be no match.
    QTest::newRow("signs of a pattern") << "operator[]" << "" << 0;
    // The parentheses belong to the name here. Dropping them as an empty argument list would leave
    // "operator", for which there is no tag; in the next row only the second group may be dropped.
    QTest::newRow("call operator") << "operator()" << "operator()()" << 9;
    QTest::newRow("call operator with arguments") << "operator()(float*, int)" << "operator()()"
                                                  << 9;
    // Only a trailing group after a name is an argument list.
    QTest::newRow("anonymous namespace") << "(anonymous namespace)::kern"
                                         << "(anonymous namespace)::kern()" << 11;
    QTest::newRow("anonymous namespace with arguments") << "(anonymous namespace)::kern(int, float)"
                                                        << "(anonymous namespace)::kern()" << 11;
    QTest::newRow("qualified with arguments") << "ns::kern(int, float)"
                                              << "ns::kern()" << 12;
    // Parentheses also occur at the start and inside the template arguments. Only the final (int)
    // goes; cutting at the first parenthesis would leave an empty name.
    QTest::newRow("parentheses in template arguments")
        << "(anonymous namespace)::kern<(anonymous namespace)::T>(int)"
        << "(anonymous namespace)::kern<(anonymous namespace)::T>()" << 13;
    // The const behind the argument list has to be skipped first, or the name would not end in a
    // parenthesis and its arguments would stay.
    QTest::newRow("const member") << "Grid::step() const"
                                  << "Grid::step()" << 14;
    QTest::newRow("lambda's call operator") << "main::{lambda(int)#1}::operator()(int) const"
                                            << "main::{lambda(int)#1}::operator()()" << 15;
    // Ends in a brace, so nothing is removed: the (int) within the braces is part of the name.
    QTest::newRow("lambda") << "main::{lambda(int)#1}"
                            << "main::{lambda(int)#1}()" << 16;
}

void tst_LUMGpuParallelStackView::kernelWithoutLinesAnnouncesItsFunction()
{
    QFETCH(QString, kernel);
    QFETCH(QString, function);
    QFETCH(int, line);
    // A project whose first file defines solver_init, its second solve.
    for (const char *name : {"a_init.cu", "b.cu"}) {
        QFile file(mDir->filePath(QString::fromLatin1(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("__global__ void f() {}\n");
    }
    ProjectFilesIndex index;
    // Recorded paths and local paths are listed in the same order, so each /build path stands
    // beside its local file. The expected announcement holds the local path.
    index.addLocalFiles({QStringLiteral("/build/a_init.cu"), QStringLiteral("/build/b.cu")},
                        {mDir->filePath(QStringLiteral("a_init.cu")),
                         mDir->filePath(QStringLiteral("b.cu"))});
    TagsIndex tags;
    tags[mDir->filePath(QStringLiteral("a_init.cu"))].insert(QStringLiteral("solver_init"),
                                                              tagged(QStringLiteral("solver_init"), 3));
    tags[mDir->filePath(QStringLiteral("b.cu"))].insert(QStringLiteral("solve"),
                                                         tagged(QStringLiteral("solve"), 7));
    tags[mDir->filePath(QStringLiteral("b.cu"))].insert(QStringLiteral("operator()"),
                                                         tagged(QStringLiteral("operator()"), 9));
    // Qualified names, one a line from line 11 on.
    int tagLine = 11;
    for (const char *name : {"(anonymous namespace)::kern", "ns::kern",
                             "(anonymous namespace)::kern<(anonymous namespace)::T>", "Grid::step",
                             "main::{lambda(int)#1}::operator()", "main::{lambda(int)#1}"}) {
        const int line = tagLine++;
        tags[mDir->filePath(QStringLiteral("b.cu"))].insert(QLatin1String(name),
                                                            tagged(QLatin1String(name), line));
    }
    index.setTagsIndex(tags);
    // The kind named, so that a '#' in the kernel's name is part of it.
    const Kernels tree(QStringLiteral("app>%1#cuda none=5").arg(kernel));
    LUMGpuParallelStackView view(nullptr, nullptr, &index, nullptr);
    view.setPsvData(tree.root.get(), true);
    QSignalSpy announced(&view, &LUMGpuCallTreeView::selectedPositionChanged);
    // The row is looked up by the full kernel name, arguments included. It has no file of its own,
    // so what is announced can only come from the tags.
    view.itemSelected(rowOf(view, kernel));
    if (function.isEmpty()) {
        QCOMPARE(announced.count(), 0);
        return;
    }
    QCOMPARE(announced.count(), 1);
    QCOMPARE(announced.at(0).at(0).toString(), function);
    QCOMPARE(announced.at(0).at(1).toString(), mDir->filePath(QStringLiteral("b.cu")));
    QCOMPARE(announced.at(0).at(2).toInt(), line);
    // The last argument is the same 0 that setSelectedPosition disregards in
    // positionsFromCallTreesAreIgnored.
    QCOMPARE(announced.at(0).at(3).toInt(), 0);
}

void tst_LUMGpuParallelStackView::rowWithoutLocalFileAnnouncesItsOwnPosition()
{
    const Transfers tree(QStringLiteral("main>cudaMemcpy@c.cu:4 hits=10\nmain>copy hits=5"));
    LUMGpuMemoryTransferParallelStackView view(nullptr, nullptr, nullptr, nullptr);
    view.setPsvData(tree.root.get(), true);
    QSignalSpy announced(&view, &LUMGpuCallTreeView::selectedPositionChanged);
    view.itemSelected(rowOf(view, QStringLiteral("cudaMemcpy")));
    QCOMPARE(announced.count(), 1);
    QCOMPARE(announced.at(0).at(1).toString(), QStringLiteral("c.cu"));
    QCOMPARE(announced.at(0).at(2).toInt(), 4);
    // Neither the row nor its callers have a file.
    view.itemSelected(rowOf(view, QStringLiteral("copy")));
    // An invalid index must be accepted quietly. The count below stays at 1, which covers this
    // call and the one for copy.
    view.itemSelected(QModelIndex());
    QCOMPARE(announced.count(), 1);
}

void tst_LUMGpuParallelStackView::positionsFromCallTreesAreIgnored()
{
    const Kernels tree(QStringLiteral("app>k@k.cu:3>a@k.cu:10 none=60\n"
                                      "app>k@k.cu:3>b@k.cu:11 none=40"));
    LUMGpuParallelStackView view(nullptr, nullptr, nullptr, nullptr);
    view.setPsvData(tree.root.get(), true);
    QSignalSpy announced(&view, &LUMGpuCallTreeView::selectedPositionChanged);
    // Announced positions carry no column.
    PSVModelItem *b = view.modelItem(rowOf(view, QStringLiteral("b"), 11));
    QVERIFY(b);
    Position noColumn = b->position();
    noColumn.column = -1;
    b->setPosition(noColumn);
    // The two calls differ only in the last argument: with 0 the position is ignored, with 1 the
    // row of b is selected and made current.
    view.setSelectedPosition(QStringLiteral("b"), QStringLiteral("k.cu"), 11, 0);
    QVERIFY(!selectedRow(view).isValid());
    view.setSelectedPosition(QStringLiteral("b"), QStringLiteral("k.cu"), 11, 1);
    QCOMPARE(selectedRow(view), rowOf(view, QStringLiteral("b"), 11));
    QCOMPARE(view.currentIndex(), rowOf(view, QStringLiteral("b"), 11));
    // Selecting a row on request must not announce it again, otherwise views that follow each
    // other would keep passing the same position around.
    QCOMPARE(announced.count(), 0);
    // A position no row has selects nothing.
    view.setSelectedPosition(QStringLiteral("zz"), QStringLiteral("z.cu"), 1, 4);
    QVERIFY(!selectedRow(view).isValid());
    QCOMPARE(announced.count(), 0);
}

void tst_LUMGpuParallelStackView::positionToggleFollowsEveryView()
{
    LUMGpuParallelStackView kernels(nullptr, nullptr, nullptr, nullptr);
    LUMGpuMemoryTransferParallelStackView transfers(nullptr, nullptr, nullptr, nullptr);
    // A stack view that is not about GPUs takes part as well, because all three kinds follow the
    // same setting.
    LUMParallelStackView stacks(nullptr, nullptr, nullptr, nullptr, DataScope::Threads,
                                PsvMode::Stacks, TimeGlyphMode::SelfAndChildHits);
    QVERIFY(!kernels.isColumnHidden(KernelModel::POSITION_COLUMN));
    QVERIFY(!transfers.isColumnHidden(TransferModel::POSITION_COLUMN));
    QVERIFY(!stacks.isColumnHidden(LUMParallelStackViewModel::POSITION_COLUMN));
    QMenu menu;
    kernels.populateContextMenu(menu, nullptr);
    QAction *position = entry(menu, QStringLiteral("Show position column"));
    QVERIFY(position && position->isCheckable() && position->isChecked());
    QVERIFY(position->shortcut().isEmpty());
    QVERIFY(entry(menu, QStringLiteral("Show source code column")));
    position->trigger();
    QVERIFY(kernels.isColumnHidden(KernelModel::POSITION_COLUMN));
    // The view whose menu was used has changed at once, but the others hear of it through the
    // event loop, so they need the waiting form of the check.
    QTRY_VERIFY(transfers.isColumnHidden(TransferModel::POSITION_COLUMN));
    QTRY_VERIFY(stacks.isColumnHidden(LUMParallelStackViewModel::POSITION_COLUMN));
    QVERIFY(!mConfig->getLUMConfig()->getPsvPositionColumnVisible());
    QMenu second;
    transfers.populateContextMenu(second, nullptr);
    // This menu was filled after the change and must show the stored state, although the entry was
    // triggered in another view.
    QVERIFY(!entry(second, QStringLiteral("Show position column"))->isChecked());
    entry(second, QStringLiteral("Show source code column"))->trigger();
    QVERIFY(transfers.isColumnHidden(TransferModel::SOURCE_LINE_COLUMN));
    QTRY_VERIFY(kernels.isColumnHidden(KernelModel::SOURCE_LINE_COLUMN));
}

void tst_LUMGpuParallelStackView::copyIndentsAndCsvHasDepth()
{
    const Kernels tree(QStringLiteral("app>k@k.cu:3>a@k.cu:10 none=60"));
    LUMGpuParallelStackView view(nullptr, nullptr, nullptr, nullptr);
    view.setPsvData(tree.root.get(), true);
    const QList<QStringList> copy = view.toStringLines(false, false, false, false);
    // The copied order puts Position before Source, the reverse of the order on screen that
    // columnsInTheirVisualOrder checks.
    QCOMPARE(copy.first(), (QStringList {"Breakdown", "Selected", "Blocked", "GPU Kernels",
                                         "Position", "Source"}));
    QCOMPARE(copy.size(), 4);
    // Two spaces per level follow the tab, so a at depth 2 has four. Its name is empty because a
    // line's row is named after the calls on it, and a makes none.
    QCOMPARE(copy.at(3).at(3), QStringLiteral("\t    "));
    QCOMPARE(copy.at(3).at(4), QStringLiteral("k.cu:10"));
    QCOMPARE(copy.at(2).at(3), QStringLiteral("\t  k"));
    const QList<QStringList> csv = view.toStringLines(false, true, false, false);
    // The depth becomes a column of its own at the front, which moves the function from index 3 to
    // 4, and the names are no longer indented.
    QCOMPARE(csv.first().first(), QStringLiteral("depth"));
    QCOMPARE(csv.at(3).first(), QStringLiteral("2"));
    QCOMPARE(csv.at(2).at(4), QStringLiteral("k"));
    view.setColumnHidden(KernelModel::POSITION_COLUMN, true);
    // A hidden column is left out, giving 5 fields, unless the first argument is true, which
    // brings it back and gives 6.
    QCOMPARE(view.toStringLines(false, false, false, false).first().size(), 5);
    QCOMPARE(view.toStringLines(true, false, false, false).first().size(), 6);
}

void tst_LUMGpuParallelStackView::tabTitleIsTheDocks()
{
    // The dock named first keeps its name: the view's tab title is the dock's.
    QDockWidget dock(QStringLiteral("GPU Memory Transfers"));
    // Allocated on the heap because the dock is its parent and deletes it.
    auto *view = new LUMGpuMemoryTransferParallelStackView(&dock, nullptr, nullptr, nullptr);
    dock.setWidget(view);
    QCOMPARE(dock.windowTitle(), QStringLiteral("GPU Memory Transfers"));
    QCOMPARE(view->getTabTitle(), QStringLiteral("GPU Memory Transfers"));
    const Transfers tree(QStringLiteral("main>cudaMemcpy@c.cu:4 hits=10"));
    view->setPsvData(tree.root.get(), true);
    QCOMPARE(dock.windowTitle(), QStringLiteral("GPU Memory Transfers"));
    QDockWidget kernelsDock(QStringLiteral("GPU Kernels"));
    // This view lives on the stack although it has a parent. That works because it is declared
    // after the dock and destroyed before it, which takes it off the dock's list of children.
    LUMGpuParallelStackView kernels(&kernelsDock, nullptr, nullptr, nullptr);
    QCOMPARE(kernels.getTabTitle(), QStringLiteral("GPU Kernels"));
    QCOMPARE(kernels.parentWidget(), &kernelsDock);
    LUMGpuParallelStackView alone(nullptr, nullptr, nullptr, nullptr);
    // Without a dock there is no title to take over, and the general one is used.
    QCOMPARE(alone.getTabTitle(), QStringLiteral("Stacks"));
}

void tst_LUMGpuParallelStackView::columnsInTheirVisualOrder()
{
    LUMGpuParallelStackView kernels(nullptr, nullptr, nullptr, nullptr);
    const QHeaderView *head = kernels.header();
    QStringList titles;
    // Walks the positions on screen and maps each to its logical column, since the header moves
    // columns without changing the model's numbering.
    for (int visual = 0; visual < head->count(); ++visual)
        titles << kernels.model()->headerData(head->logicalIndex(visual), Qt::Horizontal).toString();
    QCOMPARE(titles, (QStringList {"Breakdown", "Selected", "Blocked", "GPU Kernels", "Source",
                                   "Position"}));
    QCOMPARE(head->sortIndicatorSection(), 1);
    QCOMPARE(head->sortIndicatorOrder(), Qt::DescendingOrder);
    QCOMPARE(head->sectionResizeMode(KernelModel::SOURCE_LINE_COLUMN), QHeaderView::Stretch);
    QCOMPARE(head->sectionResizeMode(KernelModel::POSITION_COLUMN), QHeaderView::Interactive);
    QCOMPARE(head->sectionResizeMode(KernelModel::COMPUTE_COLUMN), QHeaderView::Fixed);
    LUMGpuMemoryTransferParallelStackView transfers(nullptr, nullptr, nullptr, nullptr);
    QCOMPARE(transfers.header()->sectionResizeMode(TransferModel::BYTES_COLUMN),
             QHeaderView::Interactive);
    // The function column is logical column 0 in both views, but stands at position 4 here and at
    // 3 among the kernels.
    QCOMPARE(transfers.header()->visualIndex(0), 4);
}

// A view narrower than its columns' sample widths, with room for its rows'
// texts: the call sites, figures, source and positions read whole, and so do
// the headers.
void tst_LUMGpuParallelStackView::transferColumnsShowTheirTextWhole()
{
    const Transfers tree(QStringLiteral(
            "main@/home/user/saxpy.cu:40>cudaMemcpy@/home/user/saxpy.cu:52 hits=250 "
            "bytes=1500000000 calls=5 time=2.0\n"
            "main@/home/user/saxpy.cu:40>init@/home/user/saxpy.cu:20>"
            "cudaMemcpy@/home/user/saxpy.cu:24 hits=50 bytes=4000 calls=2 time=0.5"));
    LUMGpuMemoryTransferParallelStackView view(nullptr, nullptr, nullptr, nullptr);
    view.setPsvData(tree.root.get(), true);
    // Opens all levels, so that the rows of the nested copy calls are there when the widths are
    // checked.
    view.expandAll();
    const QString source = view.model()
                                   ->index(0, TransferModel::SOURCE_LINE_COLUMN)
                                   .data()
                                   .toString();
    // Makes sure that the source cell has text naming its file, because an empty cell could never
    // be cut and would prove nothing.
    QVERIFY2(source.contains(QStringLiteral("saxpy.cu")), qPrintable(source));

    cuttexts::checkNarrowViewCutsNoText(view, TransferModel::TIMEGLYPH_COLUMN,
                                        TransferModel::SOURCE_LINE_COLUMN);
}

// Supplies the main function with the QApplication that widgets need. The .moc file has to be
// included below because the class with Q_OBJECT is declared in this source file.
QTEST_MAIN(tst_LUMGpuParallelStackView)
#include "tst_lumgpuparallelstackview.moc"
