/*
 * Checks the model behind the GPU kernel view without a view: its cells, tooltips, fonts, column
 * widths and sort orders. Built turns text into samples and a merged root, setPsvData hands that
 * root to the model, and the tests read the cells back through the Qt item roles. The sort tests
 * compare the model with a separate stable sort of the same nodes, so the expected order does not
 * come from the model. Fonts depend on the configuration, which init creates anew before each
 * test.
 */
#include "common/config/editorconfig.h"
#include "common/config/kivconfig.h"
#include "common/projectfiles/projectfilesindex.h"
#include "profiler/categories/multisamplegpupsvmodelrootitem.h"
#include "profiler/profile/profilerdata.h"
#include "profiler/timelines/profilerdataselection.h"
#include "profiler/views/lumgpuparallelstackviewcolumns.h"
#include "profiler/views/lumgpuparallelstackviewmodel.h"
#include "testing/samplestext.h"

#include <QAbstractItemModelTester>
#include <QFontMetrics>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <vector>

using Model = LUMGpuParallelStackViewModel;

namespace {

// A merged GPU tree of one sample per entry; children below the fraction of
// the capacity are gathered into a group row.
struct Built
{
    // The capacity is the number of processes times the number of samples. With one entry, 100
    // processes and a fraction of 0.1, it is 100, and children below 10 are gathered; with the
    // defaults it is 1 and nothing is gathered.
    explicit Built(const QStringList &perSample, int processes = 1, double fraction = 0)
    {
        const QList<Sample *> list = SamplesText::gpuSamples(perSample, owner);
        root = std::make_unique<MultiSampleGpuPSVModelRootItem>(processes, true, list, 0,
                                                                list.size() - 1, nullptr);
        root->restructure(fraction, nullptr);
    }

    // Has to stay above root, so that the samples are destroyed after the tree that was built from
    // their pointers.
    std::vector<std::unique_ptr<Sample>> owner;
    std::unique_ptr<MultiSampleGpuPSVModelRootItem> root;
};

// A profile that records only how its GPU was profiled.
std::unique_ptr<ProfilerData> gpuProfile(bool cuda, bool pcSampling, bool rocm)
{
    // Only the three flags vary, for CUDA, its PC sampling and ROCm; the remaining arguments are
    // fixed filler that the message tests do not look at.
    auto profile = std::make_unique<ProfilerData>(
        1, QStringLiteral("/work/a.out"), QDateTime(), 1, 0,
        QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC), 1,
        QDateTime::fromSecsSinceEpoch(1700000002, Qt::UTC), ProfilerData::SamplerRanToEnd,
        QString(), ProfilerData::SharedSampler, ProfilerData::SharedWrapper, MetricDefinitions(),
        QStringLiteral("login1"), QSet<QString>(), ProfilerData::GpuProfilingEnabled,
        pcSampling ? ProfilerData::CudaPcSamplingOn : ProfilerData::CudaPcSamplingOff,
        ProfilerData::CudaMemcpyAnalysisOff,
        cuda ? ProfilerData::CudaUsed : ProfilerData::CudaNotUsed,
        rocm ? ProfilerData::RocmUsed : ProfilerData::RocmNotUsed, IOSummary(),
        ProfilerData::OmpRegionsUncertain, QSet<OmpRuntime>(), QString(),
        QHash<QString, QString>());
    profile->addSample(new Sample);
    return profile;
}

// The first row below parent, depth first, whose frame is of the function
// (a line's row is named after the calls on it, so not by its own name).
QModelIndex rowNamed(const Model &model, const QString &name,
                     const QModelIndex &parent = QModelIndex())
{
    // Parents are compared before their children, and that matters for saxpy: the kernel and the
    // lines below it have the same function name, and callers expect the kernel's row.
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        const PSVModelItem *item = model.modelItem(index);
        if (item && item->position().function == name)
            return index;
        const QModelIndex below = rowNamed(model, name, index);
        if (below.isValid())
            return below;
    }
    return QModelIndex();
}

// Uses the displayed texts, unlike rowNamed. The sort tests count these names or print them when a
// check fails.
QStringList childNames(const QAbstractItemModel &model, const QModelIndex &parent)
{
    QStringList names;
    for (int row = 0; row < model.rowCount(parent); ++row)
        names << model.index(row, 0, parent).data().toString();
    return names;
}

const QStringList kernels {
    QStringLiteral("app>saxpy>saxpy@k.cu:12 none=6 mem_dep=2\n"
                   "app>saxpy>saxpy@k.cu:14 mem_dep=1 sync=1\n"
                   "app>daxpy none=4\n"
                   "app>?? none=0.0005"),
};

using Node = MultiSampleGpuPSVModelItem;
using Compare = ParallelStackViewModel::ColumnCompareFunction;

// These three are ordinary functions because figureOrder takes their address as a template
// argument. They supply the figure behind the Breakdown, Selected and Blocked column, in that
// order.
double stallTotal(const Node &node) { return node.sumOfStallHits(); }
double selectedCount(const Node &node) { return node.stalls().value(GpuProfilerStallReason::none); }
double blockedCount(const Node &node) { return node.sumBlockingStalls(); }

// The comparisons of a figure column, ascending and descending.
QPair<Compare, Compare> comparisonsOf(int column)
{
    namespace C = LUMGpuColumns;
    // Each pair holds the ascending comparison first and the descending one second. The descending
    // one is a comparison of its own, not the ascending result reversed, since reversing would
    // also turn around rows that tie.
    switch (column) {
    case Model::TIME_COLUMN:
        return {&C::figureOrder<Node, double, &stallTotal, true>,
                &C::figureOrder<Node, double, &stallTotal, false>};
    case Model::COMPUTE_COLUMN:
        return {&C::figureOrder<Node, double, &selectedCount, true>,
                &C::figureOrder<Node, double, &selectedCount, false>};
    // Stands for the Blocked column; the only caller passes no column beyond the three figures.
    default:
        return {&C::figureOrder<Node, double, &blockedCount, true>,
                &C::figureOrder<Node, double, &blockedCount, false>};
    }
}

// Kernels and lines alike in one figure or another, and a group.
const QStringList tiedKernels {
    QStringLiteral("app>k1>k1@k.cu:1 none=20 mem_dep=5\n"
                   "app>k1>k1@k.cu:2 none=20 mem_dep=5\n"
                   "app>k1>k1@k.cu:3 none=10 mem_dep=15\n"
                   "app>k2 none=20 mem_dep=10\n"
                   "app>k3 none=10 mem_dep=20\n"
                   "app>k4 none=30\n"
                   "app>t1 none=1\n"
                   "app>t2 mem_dep=1"),
};

} // namespace

// As in other Qt tests, the slots run one by one, and those with a _data partner run once per row,
// each run between its own init and cleanup.
class tst_LUMGpuParallelStackViewModel : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void columnsInTheirOrder();
    void treeUnderTheTester();
    void sharesAreEmptyAtZeroAndFloored();
    void groupRowIsTheSmallestFigure_data();
    void groupRowIsTheSmallestFigure();
    void figureOrderIsTheStableOrderOfTheComparisons_data();
    void figureOrderIsTheStableOrderOfTheComparisons();
    void unnamedSortLastAndPositionsByLine();
    void programMessages_data();
    void programMessages();
    void sourceAndPositionCells();
    void tooltips_data();
    void tooltips();
    void groupTooltipCountsItsItems_data();
    void groupTooltipCountsItsItems();
    void sourceFontFollowsTheEditorFamily();
    void timeModeShowsTimes();

private:
    // Declared before mConfig, whose files lie in this directory, so that even without cleanup the
    // directory would be removed last.
    std::unique_ptr<QTemporaryDir> mDir;
    std::unique_ptr<KIVConfig> mConfig;
};

void tst_LUMGpuParallelStackViewModel::init()
{
    mDir = std::make_unique<QTemporaryDir>();
    // Both paths point into an empty directory, so the tests neither read nor change the settings
    // of the user who runs them.
    mConfig = std::make_unique<KIVConfig>(mDir->filePath(QStringLiteral("system.config")),
                                          mDir->filePath(QStringLiteral("user.config")));
}

void tst_LUMGpuParallelStackViewModel::cleanup()
{
    mConfig.reset();
    mDir.reset();
}

void tst_LUMGpuParallelStackViewModel::columnsInTheirOrder()
{
    Model model(nullptr, nullptr);
    QStringList titles;
    for (int column = 0; column < model.columnCount(); ++column)
        titles << model.headerData(column, Qt::Horizontal).toString();
    QCOMPARE(titles, (QStringList {"GPU Kernels", "Breakdown", "Selected", "Blocked", "Source",
                                   "Position"}));
    // The function column is logical column 0, as the titles above show, yet the view is to
    // display it fourth, after the three figures.
    QCOMPARE(model.visualIndexOfFunctionColumn(), 3);
    QVERIFY(!model.hasMaxTextWidthForColumns());
    QCOMPARE(model.timeGlyphDelegate().objectName(),
             QStringLiteral("LUMGpuParallelStackViewModel::mTimeGlyphDelegate"));
    // The breakdown column is as wide as its delegate asks for, while a figure column is eight
    // letters M wide whatever it contains.
    QCOMPARE(model.getColumnWidth(Model::TIME_COLUMN, QFontMetrics(QFont())),
             model.timeGlyphDelegate().suggestedWidth());
    QCOMPARE(model.getColumnWidth(Model::COMPUTE_COLUMN, QFontMetrics(QFont())),
             QFontMetrics(QFont()).horizontalAdvance(QStringLiteral("MMMMMMMM")));
    QCOMPARE(model.timeDisplayMode(), TimeDisplayMode::Percentage);
}

void tst_LUMGpuParallelStackViewModel::treeUnderTheTester()
{
    Built built(kernels, 1, 0.2);
    Model model(nullptr, nullptr);
    // Attached before the model has any data, so that it follows the arrival of each tree, every
    // sort and the final removal, and reports broken indexes or signals as test failures.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setPsvData(built.root.get(), true, QFontMetrics(QFont()));
    QVERIFY(model.rowCount() > 0);
    for (int column = 0; column < model.columnCount(); ++column) {
        // Sorting moves rows below several parents at once, which is where parent and child
        // indexes could stop agreeing.
        model.sort(column, Qt::AscendingOrder);
        model.sort(column, Qt::DescendingOrder);
    }
    // Replaces a filled tree by one made from an empty text and then by none. After the null root
    // the model must have no rows left.
    const Built empty({QString()});
    model.setPsvData(empty.root.get(), true, QFontMetrics(QFont()));
    model.setPsvData(nullptr, true, QFontMetrics(QFont()));
    QCOMPARE(model.rowCount(), 0);
}

void tst_LUMGpuParallelStackViewModel::sharesAreEmptyAtZeroAndFloored()
{
    Built built(kernels);
    Model model(nullptr, nullptr);
    model.setPsvData(built.root.get(), true, QFontMetrics(QFont()));
    const QModelIndex daxpy = rowNamed(model, QStringLiteral("daxpy"));
    QVERIFY(daxpy.isValid());
    // One process over one sample: the capacity is 1.
    QCOMPARE(daxpy.siblingAtColumn(Model::COMPUTE_COLUMN).data().toString(),
             QStringLiteral("400.0%"));
    // A figure of zero leaves the cell blank instead of showing 0.0%.
    QCOMPARE(daxpy.siblingAtColumn(Model::BLOCKED_COLUMN).data().toString(), QString());
    const QModelIndex unknown = rowNamed(model, QStringLiteral("??"));
    // 0.0005 of 1 is 0.05%, which would round to a misleading figure, so anything above zero but
    // below the smallest step is shown as a limit.
    QCOMPARE(unknown.siblingAtColumn(Model::COMPUTE_COLUMN).data().toString(),
             QStringLiteral("<0.1%"));
    const QModelIndex kernel = rowNamed(model, QStringLiteral("saxpy"));
    // The 4 blocked samples come from both lines together: 3 for mem_dep and 1 for sync.
    QCOMPARE(kernel.siblingAtColumn(Model::BLOCKED_COLUMN).data().toString(),
             QStringLiteral("400.0%"));
}

void tst_LUMGpuParallelStackViewModel::groupRowIsTheSmallestFigure_data()
{
    QTest::addColumn<int>("column");
    // Relies on the figure columns being numbered without a gap, from Breakdown through Selected
    // to Blocked.
    for (int column = Model::TIME_COLUMN; column <= Model::BLOCKED_COLUMN; ++column)
        QTest::addRow("column %d", column) << column;
}

void tst_LUMGpuParallelStackViewModel::groupRowIsTheSmallestFigure()
{
    QFETCH(int, column);
    // Capacity 100: below 10 samples a kernel is insignificant.
    Built built({QStringLiteral("app>big none=50 mem_dep=30\napp>t1 none=1\napp>t2 mem_dep=2")}, 100,
                0.1);
    Model model(nullptr, nullptr);
    model.setPsvData(built.root.get(), true, QFontMetrics(QFont()));
    const QModelIndex program = model.index(0, 0);
    model.sort(column, Qt::AscendingOrder);
    QStringList names = childNames(model, program);
    QCOMPARE(names.size(), 2);
    // Recognises the group by its node and not by its text, so the test does not depend on the
    // wording of that row.
    const auto groupAt = [&](int row) {
        const auto *node = dynamic_cast<const MultiSampleGpuPSVModelItem *>(
            model.modelItem(model.index(row, 0, program)));
        return node && node->isInsignificantGroupItem();
    };
    // Being the smallest, the group comes first in ascending order and last in descending order,
    // whichever figure is sorted by.
    QVERIFY2(groupAt(0), qPrintable(names.join(',')));
    model.sort(column, Qt::DescendingOrder);
    QVERIFY(groupAt(1));
}

void tst_LUMGpuParallelStackViewModel::figureOrderIsTheStableOrderOfTheComparisons_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("order");
    for (int column = Model::TIME_COLUMN; column <= Model::BLOCKED_COLUMN; ++column) {
        QTest::addRow("column %d ascending", column) << column << int(Qt::AscendingOrder);
        QTest::addRow("column %d descending", column) << column << int(Qt::DescendingOrder);
    }
}

// Every node's rows as a stable sort by the column's comparison puts them,
// ties in the tree's own order and the group the smallest.
void tst_LUMGpuParallelStackViewModel::figureOrderIsTheStableOrderOfTheComparisons()
{
    QFETCH(int, column);
    QFETCH(int, order);
    // The limit is 5 of 100, so t1 and t2 go into the group. There are ties for each figure: k2,
    // k3 and k4 have 30 samples in total, and the first two lines of k1 agree in both selected
    // (20) and blocked (5).
    Built built(tiedKernels, 100, 0.05);
    Model model(nullptr, nullptr);
    model.setPsvData(built.root.get(), true, QFontMetrics(QFont()));
    model.sort(column, Qt::SortOrder(order));
    const QPair<Compare, Compare> compare = comparisonsOf(column);
    const Compare sorting = order == Qt::AscendingOrder ? compare.first : compare.second;
    int ties = 0;
    bool group = false;
    // A stack of parents still to be checked replaces recursion, because the QCOMPARE and QVERIFY
    // macros return from the function they stand in. It starts with the invalid index, the parent
    // of the top rows.
    std::vector<QModelIndex> work {QModelIndex()};
    while (!work.empty()) {
        const QModelIndex parent = work.back();
        work.pop_back();
        // The invalid index has no item in the model, so the root itself supplies the children for
        // the top level.
        const PSVModelItem *node = parent.isValid() ? model.modelItem(parent) : built.root.get();
        std::vector<PSVModelItem *> expected;
        for (int i = 0; i < node->childCount(); ++i)
            expected.push_back(node->childAt(i));
        // Starts from the order of the children in the tree, so rows that compare equal must
        // appear in the model in just that order. An unstable sort would leave their order open.
        std::stable_sort(expected.begin(), expected.end(), sorting);
        QCOMPARE(model.rowCount(parent), int(expected.size()));
        for (int row = 0; row < model.rowCount(parent); ++row) {
            const QModelIndex index = model.index(row, 0, parent);
            // Compares the node pointers, because two rows may well show the same text.
            QVERIFY2(model.modelItem(index) == expected[size_t(row)],
                     qPrintable(childNames(model, parent).join(',')));
            // The list is already sorted, so if the earlier row does not come strictly before the
            // later one, the two are equal for this figure.
            if (row > 0 && !sorting(expected[size_t(row - 1)], expected[size_t(row)]))
                ++ties;
            const auto *gpu = dynamic_cast<const Node *>(expected[size_t(row)]);
            group = group || (gpu && gpu->isInsignificantGroupItem());
            work.push_back(index);
        }
    }
    // Without these two checks the test could pass on data that has no ties or no group, and would
    // then say nothing about either.
    QVERIFY(ties > 0);
    QVERIFY(group);
}

void tst_LUMGpuParallelStackViewModel::unnamedSortLastAndPositionsByLine()
{
    Built built({QStringLiteral("app>k>zeta@b.cu:30 none=1\napp>k>alpha@a.cu:9 none=1\n"
                                "app>k>alpha@a.cu:7 none=1\napp>k>?? none=9\n"
                                "app>k>beta none=5")});
    Model model(nullptr, nullptr);
    model.setPsvData(built.root.get(), true, QFontMetrics(QFont()));
    // This index is kept over several sorts. That works because k is the program's only kernel, so
    // its own row number does not change while the lines below it move.
    const QModelIndex kernel = rowNamed(model, QStringLiteral("k"));
    // Reads the rows afresh at every call, so each use shows the order after the latest sort. The
    // function is taken from the frame, since the displayed name of a line is that of the calls on
    // it.
    const auto positions = [&] {
        QStringList list;
        for (int row = 0; row < model.rowCount(kernel); ++row) {
            const QModelIndex index = model.index(row, 0, kernel);
            list << model.modelItem(index)->position().function + QLatin1Char('@')
                    + index.siblingAtColumn(Model::POSITION_COLUMN).data().toString();
        }
        return list;
    };
    model.sort(Model::POSITION_COLUMN, Qt::AscendingOrder);
    QCOMPARE(positions(), (QStringList {"alpha@a.cu:7", "alpha@a.cu:9", "zeta@b.cu:30", "beta@",
                                        "??@"}));
    model.sort(Model::POSITION_COLUMN, Qt::DescendingOrder);
    QCOMPARE(positions(), (QStringList {"zeta@b.cu:30", "alpha@a.cu:9", "alpha@a.cu:7", "beta@",
                                        "??@"}));
    model.sort(0, Qt::DescendingOrder);
    QCOMPARE(positions().last(), QStringLiteral("??@"));
    QCOMPARE(positions().at(3), QStringLiteral("beta@"));
}

void tst_LUMGpuParallelStackViewModel::programMessages_data()
{
    QTest::addColumn<bool>("profile");
    QTest::addColumn<bool>("cuda");
    QTest::addColumn<bool>("pcSampling");
    QTest::addColumn<bool>("rocm");
    QTest::addColumn<QString>("message");

    // The other flags have no effect here, because the profile is built but not given to the
    // selection.
    QTest::newRow("no profile") << false << false << false << false << "GPU: No data";
    // CUDA is in use in this row and the next; PC sampling alone decides which of the two messages
    // appears.
    QTest::newRow("kernel analysis") << true << true << true << false
                                     << "GPU: all functions in kernels are inlined";
    QTest::newRow("cuda") << true << true << false << false
                          << "GPU: line-level information requires compilation with -lineinfo & "
                             "CUDA kernel analysis to be enabled";
    QTest::newRow("rocm") << true << false << false << true
                          << "GPU: line-level information is not available for ROCm kernels";
    QTest::newRow("none") << true << false << false << false << "GPU: no kernels detected";
}

void tst_LUMGpuParallelStackViewModel::programMessages()
{
    QFETCH(bool, profile);
    QFETCH(bool, cuda);
    QFETCH(bool, pcSampling);
    QFETCH(bool, rocm);
    QFETCH(QString, message);
    ProfilerDataSelection selection;
    const std::unique_ptr<ProfilerData> data = gpuProfile(cuda, pcSampling, rocm);
    // The selection gets a plain pointer, and data keeps owning the profile until the test ends.
    if (profile)
        selection.setProfilerData(data.get());
    Built built(kernels);
    Model model(&selection, nullptr);
    model.setPsvData(built.root.get(), true, QFontMetrics(QFont()));
    // The message stands in the source cell of the program row, which has no source line of its
    // own.
    const QModelIndex program = model.index(0, Model::SOURCE_LINE_COLUMN);
    QCOMPARE(program.data().toString(), message);
    // The cell may be too narrow for the advice; its tip holds it whole.
    QVERIFY(program.data(Qt::ToolTipRole).toString().contains(message.toHtmlEscaped()));
    // The tip is HTML, so the & in the CUDA message has to be looked for in its escaped form. The
    // function cell of the same row must not carry the advice.
    QVERIFY(!model.index(0, 0).data(Qt::ToolTipRole).toString().contains(message.toHtmlEscaped()));
    // Italics set the message apart from real source text, so the kernel's row below must not have
    // them.
    QVERIFY(program.data(Qt::FontRole).value<QFont>().italic());
    QVERIFY(!model.index(0, 0, model.index(0, 0)).siblingAtColumn(Model::SOURCE_LINE_COLUMN)
                 .data(Qt::FontRole).value<QFont>().italic());
}

void tst_LUMGpuParallelStackViewModel::sourceAndPositionCells()
{
    Built built({QStringLiteral("app>k>f@/src/k.cu:12 none=1\napp>k>g none=1\napp>k>?? none=1\n"
                                "app>k>#@x.cu:0 none=1")});
    Model model(nullptr, nullptr);
    model.setPsvData(built.root.get(), true, QFontMetrics(QFont()));
    const QModelIndex kernel = rowNamed(model, QStringLiteral("k"));
    // The kernel's source cell gives no value at all, which differs from the empty text in the
    // position cell of g further down.
    QVERIFY(!kernel.siblingAtColumn(Model::SOURCE_LINE_COLUMN).data().isValid());
    QVERIFY(kernel.data(Qt::DecorationRole).isValid());
    QVERIFY(model.index(0, 0).data(Qt::DecorationRole).isValid());
    const QModelIndex f = rowNamed(model, QStringLiteral("f"));
    QCOMPARE(f.siblingAtColumn(Model::SOURCE_LINE_COLUMN).data().toString(),
             QStringLiteral("source file not found: /src/k.cu"));
    // The position shows only the file name, while the message about the missing file gives the
    // full path.
    QCOMPARE(f.siblingAtColumn(Model::POSITION_COLUMN).data().toString(),
             QStringLiteral("k.cu:12"));
    QVERIFY(!f.data(Qt::DecorationRole).isValid());
    const QModelIndex g = rowNamed(model, QStringLiteral("g"));
    QCOMPARE(g.siblingAtColumn(Model::SOURCE_LINE_COLUMN).data().toString(),
             QStringLiteral("g (no debug info)"));
    QCOMPARE(g.siblingAtColumn(Model::POSITION_COLUMN).data().toString(), QString());
    const QModelIndex unnamed = rowNamed(model, QString());
    QVERIFY(unnamed.isValid());
    QCOMPARE(unnamed.siblingAtColumn(Model::SOURCE_LINE_COLUMN).data().toString(),
             QStringLiteral("(no debug info)"));
    // The glyph column copies as its utilisation text.
    QCOMPARE(model.stringAt(f.siblingAtColumn(Model::TIME_COLUMN)),
             model.timeGlyphDelegate().timeUtilisationString(
                 f.siblingAtColumn(Model::TIME_COLUMN).data().value<GpuTimeGlyphData>()));
    // An invalid index gives an empty text and must not be dereferenced.
    QCOMPARE(model.stringAt(QModelIndex()), QString());
}

void tst_LUMGpuParallelStackViewModel::tooltips_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("heading");

    // The headings are only the beginning of each tip; the test also demands that more follows.
    QTest::newRow("program") << "app"
                             << "<p><span style=\"white-space: nowrap\">The program "
                                "<tt>app</tt></span></p>";
    QTest::newRow("kernel") << "saxpy"
                            << "<p><span style=\"white-space: nowrap\">The kernel "
                               "<tt>saxpy</tt></span></p>";
    // The full path comes from the project index, which maps a.cu to /src/a.cu.
    QTest::newRow("placed line") << "solve"
                                 << "<p><tt>/src/a.cu:12</tt></p>";
    QTest::newRow("unknown") << "??" << "<p>(no debug info)</p>";
    // The angle brackets must arrive escaped, or they would be taken for a tag in the HTML tip and
    // vanish.
    QTest::newRow("named, no line") << "operator[]<T>"
                                    << "<p>operator[]&lt;T&gt; (no debug info)</p>";
}

void tst_LUMGpuParallelStackViewModel::tooltips()
{
    QFETCH(QString, row);
    QFETCH(QString, heading);
    Built built({QStringLiteral("app>saxpy>solve@a.cu:12 none=1\napp>saxpy>?? none=1\n"
                                "app>saxpy>operator[]<T> none=1")});
    ProjectFilesIndex index;
    index.addFile(QStringLiteral("a.cu"), QStringLiteral("/src/a.cu"));
    Model model(nullptr, &index);
    model.setPsvData(built.root.get(), true, QFontMetrics(QFont()));
    // The program is always the first top row and is taken by its index, whereas the others are
    // searched for by function name.
    const QModelIndex found = row == QLatin1String("app") ? model.index(0, 0)
                                                          : rowNamed(model, row);
    QVERIFY(found.isValid());
    // Read from the position column, not the function column, so this also shows that the tip is
    // available there.
    const QString tip = found.siblingAtColumn(Model::POSITION_COLUMN).data(Qt::ToolTipRole).toString();
    QVERIFY2(tip.startsWith(heading), qPrintable(tip));
    QVERIFY(tip.size() > heading.size());
}

void tst_LUMGpuParallelStackViewModel::groupTooltipCountsItsItems_data()
{
    QTest::addColumn<QString>("samples");
    QTest::addColumn<QString>("heading");

    // The two rows cover singular and plural, which differ in more than the noun: with several
    // items the sentence says "each".
    QTest::newRow("one") << "app>big none=50\napp>t1 none=1"
                         << "<p><span style=\"white-space: nowrap\"><strong>1</strong> item "
                            "contributing &lt;1% of the total number of warp stall samples"
                            "</span></p>";
    QTest::newRow("three") << "app>big none=50\napp>t1 none=1\napp>t2 none=1\napp>t3 none=1"
                           << "<p><span style=\"white-space: nowrap\"><strong>3</strong> items, "
                              "each contributing &lt;1% of the total number of warp stall "
                              "samples</span></p>";
}

void tst_LUMGpuParallelStackViewModel::groupTooltipCountsItsItems()
{
    QFETCH(QString, samples);
    QFETCH(QString, heading);
    // The limit is 0.1 of 100, that is 10 samples: big with 50 stays a row of its own, and each of
    // the small kernels with 1 is gathered.
    Built built({samples}, 100, 0.1);
    Model model(nullptr, nullptr);
    model.setPsvData(built.root.get(), true, QFontMetrics(QFont()));
    const QModelIndex program = model.index(0, 0);
    QModelIndex group;
    // Looks through all rows under the program, because where the group stands depends on the sort
    // order.
    for (int row = 0; row < model.rowCount(program); ++row) {
        const auto *node = dynamic_cast<const MultiSampleGpuPSVModelItem *>(
            model.modelItem(model.index(row, 0, program)));
        if (node && node->isInsignificantGroupItem())
            group = model.index(row, 0, program);
    }
    QVERIFY(group.isValid());
    const QString tip = group.data(Qt::ToolTipRole).toString();
    QVERIFY2(tip.startsWith(heading), qPrintable(tip));
    // A group stands for several functions and therefore has no source line to show.
    QVERIFY(!group.siblingAtColumn(Model::SOURCE_LINE_COLUMN).data().isValid());
}

void tst_LUMGpuParallelStackViewModel::sourceFontFollowsTheEditorFamily()
{
    Built built(kernels);
    Model model(nullptr, nullptr);
    model.setPsvData(built.root.get(), true, QFontMetrics(QFont()));
    // The model refreshes (a reset) on every change, so the row is found anew.
    const auto kernelFont = [&model] {
        return model.index(0, Model::SOURCE_LINE_COLUMN, model.index(0, 0))
            .data(Qt::FontRole)
            .value<QFont>();
    };
    // Sets a size that must have no effect. Only the family is taken from the editor settings; the
    // size stays one point above the application font, as checked at the end.
    mConfig->getEditorConfig()->setFontSize(40);
    mConfig->getEditorConfig()->setFontFamily(QStringLiteral("Serif Test Family"));
    // The store tells its listeners from the event loop.
    QTRY_COMPARE(kernelFont().family(), QStringLiteral("Serif Test Family"));
    QCOMPARE(kernelFont().pointSize(), QApplication::font().pointSize() + 1);
}

void tst_LUMGpuParallelStackViewModel::timeModeShowsTimes()
{
    Built built(kernels);
    Model model(nullptr, nullptr);
    // Set before there is any data; the model must pass the mode on to its glyph delegate, so that
    // the breakdown and the figures use the same unit.
    model.setTimeDisplayMode(TimeDisplayMode::Enum(6));
    QCOMPARE(model.timeGlyphDelegate().timeDisplayMode, TimeDisplayMode::Enum(6));
    model.setPsvData(built.root.get(), true, QFontMetrics(QFont()));
    // Without a selection the sample duration is 0.
    QCOMPARE(rowNamed(model, QStringLiteral("daxpy")).siblingAtColumn(Model::COMPUTE_COLUMN)
                 .data()
                 .toString(),
             QStringLiteral("0.0s"));
}

// Creates the QApplication whose font the source font test compares with; the .moc file is
// included for the test class declared above.
QTEST_MAIN(tst_LUMGpuParallelStackViewModel)
#include "tst_lumgpuparallelstackviewmodel.moc"
