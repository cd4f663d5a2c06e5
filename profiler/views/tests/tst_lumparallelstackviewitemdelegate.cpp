/*
 * Checks what the item delegate paints in the cells of the call trees: figures left out in
 * expanded rows, positions shortened at their start and names drawn in a category's colour. Most
 * tests paint one cell of a small standard model into an image and compare it with an untouched
 * image, with a plain QStyledItemDelegate or with a colour searched for pixel by pixel. One test
 * instead shows the real views over trees made from text fixtures and grabs their cells from the
 * viewport. The standard model is built anew before every test run, so a test may change its items
 * freely.
 */
#include "common/config/kivconfig.h"
#include "common/config/lumconfig.h"
#include "profiler/categories/applicationactivitycategoryphylum.h"
#include "profiler/categories/cputimeglyphdatacategoryinfo.h"
#include "profiler/categories/externalcodesettings.h"
#include "profiler/categories/multisamplegpumemorytransferpsvmodelrootitem.h"
#include "profiler/categories/multisamplegpupsvmodelrootitem.h"
#include "profiler/categories/multisamplepsvmodelrootitem.h"
#include "profiler/glyphs/view/timeglyphdelegate.h"
#include "profiler/views/lumgpumemorytransferparallelstackview.h"
#include "profiler/views/lumgpuparallelstackview.h"
#include "profiler/views/lumparallelstackview.h"
#include "profiler/views/lumparallelstackviewitemdelegate.h"
#include "testing/gpumemorytransfertext.h"
#include "testing/samplestext.h"

#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

// Travels through the test table as an int. The view test picks the first two kinds by name and
// takes any other value for TransferTree.
enum TreeKind { CallTree, KernelTree, TransferTree };

// A call tree of each kind, as the profile window gives them to its views.
struct Trees
{
    // Builds all three trees, though a test row shows only one of them. The function names in the
    // fixtures, such as main, init, app and k, are what the test table uses to find its rows.
    Trees()
    {
        // main spends its time in an MPI call, a loop of its own and a
        // leaf.
        const QList<Sample *> cpu = SamplesText::samples(
            {QStringLiteral("main@m.c:1>solve@s.c:5>MPI_Send@p.c:9 ac=3 am=3\n"
                            "main@m.c:1>solve@s.c:5 ac=1 am=1\n"
                            "main@m.c:1>init@s.c:20 ac=1 am=1")},
            owner);
        calls.reset(new MultiSamplePSVModelRootItem(1, cpu, 0, cpu.size() - 1, {}, {}, nullptr));
        calls->setCoresPerProcess(1000);
        // Calculates the hits before the tree is restructured, as the next call builds on them.
        calls->calculateCategorisedHits(nullptr, nullptr);
        calls->restructureAfterCalculatingHits(0, QStringLiteral("1"),
                                               ExternalCodeContext::take(nullptr),
                                               DataScope::Threads, nullptr, false, false);
        const QList<Sample *> gpu
            = SamplesText::gpuSamples({QStringLiteral("app>k>a@k.cu:10 none=50 mem_dep=40\n"
                                                      "app>k>b@k.cu:11 none=5 sync=5")},
                                      owner);
        kernels = std::make_unique<MultiSampleGpuPSVModelRootItem>(1, true, gpu, 0, gpu.size() - 1,
                                                                   nullptr);
        kernels->restructure(0, nullptr);
        // Both transfers are called from the same main but on different lines, 12 and 30, so main
        // has something below it to expand.
        const QList<Sample *> copies = GpuMemoryTransferText::samples(
            {QStringLiteral("app>main@c.cu:3>cudaMemcpy@c.cu:12 hits=250 bytes=268000000 "
                            "calls=144 time=1.06\n"
                            "app>main@c.cu:3>cudaMemcpy@c.cu:30 hits=50 bytes=4000 calls=2 "
                            "time=0.5")},
            owner);
        transfers = std::make_unique<MultiSampleGpuMemoryTransferPSVModelRootItem>(
            1, copies, 0, copies.size() - 1, nullptr);
        transfers->restructure(0, nullptr);
    }

    // Holds the samples of all three trees and is declared first, so it is destroyed last, after
    // the trees built from plain pointers to them.
    std::vector<std::unique_ptr<Sample>> owner;
    std::unique_ptr<MultiSamplePSVModelRootItem> calls;
    std::unique_ptr<MultiSampleGpuPSVModelRootItem> kernels;
    std::unique_ptr<MultiSampleGpuMemoryTransferPSVModelRootItem> transfers;
};

// The first row, depth first, whose frame is of the function.
QModelIndex rowOf(const ParallelStackView &view, const QString &function,
                  const QModelIndex &parent = QModelIndex())
{
    // Looks at a row before the rows below it, so of two rows with the same function on one path
    // the upper one is found. It searches the model and not the screen, so collapsed rows are
    // found too. An invalid index means that there is no such row, and callers have to check for
    // it.
    const QAbstractItemModel *model = view.model();
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        const PSVModelItem *item = view.modelItem(index);
        if (item && item->position().function == function)
            return index;
        const QModelIndex below = rowOf(view, function, index);
        if (below.isValid())
            return below;
    }
    return QModelIndex();
}

// Nothing painted: one colour over the whole cell.
bool isBlank(const QImage &image)
{
    // Compares with the first pixel, so the colour itself is of no matter. An even selection
    // background would count as blank as well, which is why the view test clears the selection
    // first.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != image.pixel(0, 0))
                return false;
    return true;
}

} // namespace

class tst_LUMParallelStackViewItemDelegate : public QObject
{
    Q_OBJECT

private slots:
    // initTestCase and cleanupTestCase run once around the whole class, while init runs before
    // each test function and before each row of its table.
    void initTestCase();
    void cleanupTestCase();
    void init();
    void expandedRowsLeaveFiguresBlank_data();
    void expandedRowsLeaveFiguresBlank();
    void callTreesLeaveFiguresOfExpandedRowsBlank_data();
    void callTreesLeaveFiguresOfExpandedRowsBlank();
    void leafRowsKeepFigures();
    void positionLosesItsStart();
    void mpiNamesTakeTheMpiColour_data();
    void mpiNamesTakeTheMpiColour();
    void namesTakeTheirCategoryColour();
    void destroyedGlyphDelegateSwitchesColouringOff();
    void invalidIndexPaintsPlainly();

private:
    // The defaults describe a collapsed, unselected cell that is wide enough for the short texts.
    // Tests add State_Open or State_Selected through extra.
    QImage paint(const QStyledItemDelegate &delegate, const QModelIndex &index,
                 QStyle::State extra = {}, Qt::TextElideMode elide = Qt::ElideRight,
                 int width = 160) const;
    bool hasColour(const QImage &image, const QColor &colour) const;

    std::unique_ptr<QStandardItemModel> mModel;
    // Declared before mConfig, so the directory is removed only after the configuration that was
    // given paths in it is gone.
    QTemporaryDir mDir;
    std::unique_ptr<KIVConfig> mConfig;
};

void tst_LUMParallelStackViewItemDelegate::initTestCase()
{
    QVERIFY(mDir.isValid());
    // Both paths lie in the temporary directory, which keeps the test apart from the settings of
    // whoever runs it.
    mConfig = std::make_unique<KIVConfig>(mDir.filePath(QStringLiteral("system.config")),
                                          mDir.filePath(QStringLiteral("user.config")));
    // Every figure column of the CPU tree shown.
    LUMConfig *lum = mConfig->getLUMConfig();
    QVERIFY(lum);
    // The view test passes over hidden columns, so a figure column that is switched off would drop
    // out of it unnoticed.
    lum->setPsvSelfColumnVisible(true);
    lum->setPsvChildColumnVisible(true);
    lum->setPsvRegionsTimeColumnVisible(true);
}

void tst_LUMParallelStackViewItemDelegate::cleanupTestCase()
{
    mConfig.reset();
}

void tst_LUMParallelStackViewItemDelegate::init()
{
    // One parent row with a child, in the shape of the call trees: the
    // children hang under the first cell only; every cell holds a figure or
    // a name.
    mModel = std::make_unique<QStandardItemModel>(0, 10);
    // The items are created without a parent. appendRow hands the child row to parent[0] and the
    // parent row to the model, which then owns them all.
    QList<QStandardItem *> parent;
    QList<QStandardItem *> child;
    for (int column = 0; column < 10; ++column) {
        parent << new QStandardItem(QStringLiteral("12.3%"));
        child << new QStandardItem(QStringLiteral("4.5%"));
    }
    parent[0]->setText(QStringLiteral("MPI_Send"));
    // The path must be far wider than the 80 pixels the position test allows, or nothing would be
    // shortened there.
    parent[9]->setText(QStringLiteral("/a/very/long/path/to/the/source/file/solver.c:9"));
    child[0]->setText(QStringLiteral("MPI_Send"));
    parent[0]->appendRow(child);
    mModel->appendRow(parent);
}

// Paints one cell into a transparent image, so a delegate that draws nothing leaves it exactly as
// filled. Font and palette are set here to keep the desktop's theme out of the comparisons; the
// text is black unless the delegate chooses another colour.
QImage tst_LUMParallelStackViewItemDelegate::paint(const QStyledItemDelegate &delegate,
                                                   const QModelIndex &index, QStyle::State extra,
                                                   Qt::TextElideMode elide, int width) const
{
    QImage image(width, 20, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, width, 20);
    option.state = QStyle::State_Enabled | QStyle::State_Active | extra;
    option.font = QFont(QStringLiteral("DejaVu Sans"), 9);
    option.textElideMode = elide;
    option.palette.setColor(QPalette::Base, Qt::white);
    option.palette.setColor(QPalette::Text, Qt::black);
    QPainter painter(&image);
    delegate.paint(&painter, option, index);
    return image;
}

// Looks for a single pixel of exactly this colour. rgb() leaves the alpha out, so a partly
// transparent pixel counts by its colour alone.
bool tst_LUMParallelStackViewItemDelegate::hasColour(const QImage &image,
                                                     const QColor &colour) const
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).rgb() == colour.rgb())
                return true;
    return false;
}

// The first value is the delegate's mode as a number: 0 for the CPU tree, 1 for the GPU tree, 2
// for the transfers. Columns 1 to 6, 1 to 3 and 2 to 4 are expected blank, so column 1 keeps its
// content among the transfers.
void tst_LUMParallelStackViewItemDelegate::expandedRowsLeaveFiguresBlank_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("blank");

    for (int column = 0; column < 10; ++column)
        QTest::addRow("cpu %d", column) << 0 << column << (column >= 1 && column <= 6);
    for (int column = 0; column < 7; ++column)
        QTest::addRow("gpu %d", column) << 1 << column << (column >= 1 && column <= 3);
    for (int column = 0; column < 8; ++column)
        QTest::addRow("transfers %d", column) << 2 << column << (column >= 2 && column <= 4);
}

void tst_LUMParallelStackViewItemDelegate::expandedRowsLeaveFiguresBlank()
{
    QFETCH(int, mode);
    QFETCH(int, column);
    QFETCH(bool, blank);
    // The braces are needed: with parentheses the line would be read as the declaration of a
    // function with a parameter called mode.
    LUMParallelStackViewItemDelegate delegate{LUMParallelStackViewItemDelegate::DelegateMode(mode)};
    // Only the cell in column 0 has children in this model. For the other columns the delegate has
    // to find out from the row's first cell that there is something below.
    const QModelIndex index = mModel->index(0, column);
    // Selected too: not even the selection is painted.
    const QImage open = paint(delegate, index, QStyle::State_Open | QStyle::State_Selected);
    // Same size, format and filling as the image paint() starts from, so equality means that not
    // one pixel was touched.
    QImage empty(open.size(), QImage::Format_ARGB32);
    empty.fill(Qt::transparent);
    QCOMPARE(open == empty, blank);
    // Collapsed, every cell shows itself.
    QVERIFY(paint(delegate, index, QStyle::State_Selected) != empty);
}

void tst_LUMParallelStackViewItemDelegate::callTreesLeaveFiguresOfExpandedRowsBlank_data()
{
    QTest::addColumn<int>("tree");
    QTest::addColumn<QString>("function");
    QTest::addColumn<bool>("expanded");
    // The titles of the columns an expanded row leaves to its children.
    QTest::addColumn<QStringList>("blank");
    // Compared with the header texts of the model, so the spelling has to match exactly. Collapsed
    // rows and the leaf get the list as well: nothing is blank there, but the test counts their
    // figures by it.
    const QStringList cpu {"Total", "Self", "Child", "MPI", "Overhead", "Regions"};
    QTest::newRow("call tree, main expanded") << int(CallTree) << "main" << true << cpu;
    QTest::newRow("call tree, main collapsed") << int(CallTree) << "main" << false << cpu;
    QTest::newRow("call tree, a leaf") << int(CallTree) << "init" << false << cpu;
    const QStringList gpu {"Selected", "Blocked"};
    QTest::newRow("kernels, program expanded") << int(KernelTree) << "app" << true << gpu;
    QTest::newRow("kernels, kernel expanded") << int(KernelTree) << "k" << true << gpu;
    QTest::newRow("kernels, kernel collapsed") << int(KernelTree) << "k" << false << gpu;
    const QStringList copies {"Bytes (GB)", "Time spent (s)", "# calls"};
    QTest::newRow("transfers, program expanded") << int(TransferTree) << "app" << true << copies;
    QTest::newRow("transfers, program collapsed") << int(TransferTree) << "app" << false << copies;
    QTest::newRow("transfers, call site expanded") << int(TransferTree) << "main" << true << copies;
}

// What the views paint in each cell of a row, read back from the screen.
void tst_LUMParallelStackViewItemDelegate::callTreesLeaveFiguresOfExpandedRowsBlank()
{
    QFETCH(int, tree);
    QFETCH(QString, function);
    QFETCH(bool, expanded);
    QFETCH(QStringList, blank);
    // Declared before the view, which gets a plain pointer to one of the roots, so the view is
    // destroyed first.
    const Trees trees;
    std::unique_ptr<ParallelStackView> view;
    if (tree == CallTree) {
        // The data is set while the pointer still has the view's own type; afterwards all three
        // kinds are handled through the common base class.
        auto calls = std::make_unique<LUMParallelStackView>(nullptr, nullptr, nullptr, nullptr,
                                                            DataScope::Threads, PsvMode::Stacks,
                                                            TimeGlyphMode::SelfAndChildHits);
        calls->setPsvData(trees.calls.get());
        view = std::move(calls);
    } else if (tree == KernelTree) {
        auto kernels
            = std::make_unique<LUMGpuParallelStackView>(nullptr, nullptr, nullptr, nullptr);
        kernels->setPsvData(trees.kernels.get(), true);
        view = std::move(kernels);
    } else {
        auto copies = std::make_unique<LUMGpuMemoryTransferParallelStackView>(nullptr, nullptr,
                                                                              nullptr, nullptr);
        copies->setPsvData(trees.transfers.get(), true);
        view = std::move(copies);
    }
    // Wide enough for the columns to fit side by side. A cell outside the viewport could not be
    // grabbed, and the check of its rectangle below would fail.
    view->resize(1800, 400);
    view->show();
    // The geometry and the painting of the cells can be relied on only when the window is on the
    // screen.
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    const QModelIndex row = rowOf(*view, function);
    QVERIFY(row.isValid());
    // Sets the state both ways, whatever rows the view opened by itself when it got its data.
    if (expanded) {
        view->expand(row);
        // A row without children would have nothing to leave its figures to, so an expanded case
        // on a leaf would be an error in the table.
        QVERIFY(view->model()->hasChildren(row));
    } else {
        view->collapse(row);
    }
    QCOMPARE(view->isExpanded(row), expanded);
    // No selection and no focus frame on the row: a cell left alone is one
    // colour.
    view->selectionModel()->clear();
    // The tree view opens the ancestors of the row here if they are closed. Without this a row
    // deep in the tree, such as k or init, might have no rectangle.
    view->scrollTo(row);

    const QAbstractItemModel *model = view->model();
    // figures counts the texts in the columns that can go blank, left the texts that must stay
    // visible.
    int figures = 0;
    int left = 0;
    for (int column = 0; column < model->columnCount(); ++column) {
        const QString title = model->headerData(column, Qt::Horizontal).toString();
        // The glyph columns have their own painter.
        if (view->isColumnHidden(column)
            || !dynamic_cast<LUMParallelStackViewItemDelegate *>(
                view->itemDelegateForColumn(column)))
            continue;
        const QModelIndex cell = row.siblingAtColumn(column);
        const QRect rect = view->visualRect(cell);
        QVERIFY2(rect.isValid() && view->viewport()->rect().contains(rect), qPrintable(title));
        // A cell with no text is expected to be one colour in any state, so it counts neither as a
        // figure nor as something left.
        const bool hasText = !cell.data(Qt::DisplayRole).toString().isEmpty();
        const bool leftBlank = expanded && blank.contains(title);
        if (hasText && blank.contains(title))
            ++figures;
        if (hasText && !leftBlank)
            ++left;
        // visualRect gives viewport coordinates, so the viewport is grabbed and not the view,
        // whose origin differs by the header.
        const QImage painted = view->viewport()->grab(rect).toImage();
        // Checks both directions: a cell that should be blank but is painted fails, and so does a
        // text that is missing. For main, expanded, the Total cell has a text and must still be
        // blank; for the leaf init the same column must show it.
        QVERIFY2(
            isBlank(painted) == (leftBlank || !hasText),
            qPrintable(
                QStringLiteral("%1: \"%2\"").arg(title, cell.data(Qt::DisplayRole).toString())));
    }
    // The row has figures to leave out, and keeps its name.
    QVERIFY(figures > 0);
    // An expanded row has to keep at least one text, so a delegate that blanks the whole row does
    // not pass.
    QVERIFY(left > 0);
}

void tst_LUMParallelStackViewItemDelegate::leafRowsKeepFigures()
{
    LUMParallelStackViewItemDelegate delegate{LUMParallelStackViewItemDelegate::Cpu};
    // The child row has nothing below it. State_Open is set all the same, to show that the state
    // alone does not blank a figure: the row needs children too.
    const QModelIndex leaf = mModel->index(0, 2, mModel->index(0, 0));
    // Has to have the size paint() uses by default, 160 by 20. Images of different sizes are
    // unequal whatever they show, and the check would then prove nothing.
    QImage empty(160, 20, QImage::Format_ARGB32);
    empty.fill(Qt::transparent);
    QVERIFY(paint(delegate, leaf, QStyle::State_Open | QStyle::State_Selected) != empty);
}

void tst_LUMParallelStackViewItemDelegate::positionLosesItsStart()
{
    LUMParallelStackViewItemDelegate delegate{LUMParallelStackViewItemDelegate::Cpu};
    QStyledItemDelegate plain;
    const QModelIndex position = mModel->index(0, 9);
    const QImage painted = paint(delegate, position, {}, Qt::ElideRight, 80);
    // The delegate is told to elide on the right yet must paint what a plain one paints when
    // eliding on the left, which keeps the end of the path with the file name and line,
    // solver.c:9.
    QCOMPARE(painted, paint(plain, position, {}, Qt::ElideLeft, 80));
    // Makes sure that the two ways of eliding look different at 80 pixels. If the text fitted, the
    // comparison above would hold for any delegate.
    QVERIFY(painted != paint(plain, position, {}, Qt::ElideRight, 80));

    // In the GPU trees column 9 is no position.
    LUMParallelStackViewItemDelegate gpu{LUMParallelStackViewItemDelegate::Gpu};
    QCOMPARE(paint(gpu, position, {}, Qt::ElideRight, 80),
             paint(plain, position, {}, Qt::ElideRight, 80));
}

void tst_LUMParallelStackViewItemDelegate::mpiNamesTakeTheMpiColour_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("glyphDelegate");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("coloured");

    // The colour needs three things together: the CPU mode, a glyph delegate and the name of an
    // MPI call. Each of the other rows takes one of them away.
    QTest::newRow("cpu") << 0 << true << "MPI_Send" << true;
    QTest::newRow("cpu, no glyph delegate") << 0 << false << "MPI_Send" << false;
    QTest::newRow("cpu, no mpi call") << 0 << true << "solve" << false;
    QTest::newRow("gpu") << 1 << true << "MPI_Send" << false;
    QTest::newRow("transfers") << 2 << true << "MPI_Send" << false;
}

void tst_LUMParallelStackViewItemDelegate::mpiNamesTakeTheMpiColour()
{
    QFETCH(int, mode);
    QFETCH(bool, glyphDelegate);
    QFETCH(QString, name);
    QFETCH(bool, coloured);
    mModel->item(0, 0)->setText(name);
    // Lives longer than the delegate that points to it, being declared first.
    TimeGlyphDelegate glyphs(nullptr);
    LUMParallelStackViewItemDelegate delegate{LUMParallelStackViewItemDelegate::DelegateMode(mode)};
    if (glyphDelegate)
        delegate.setTimeGlyphDelegate(&glyphs);
    const QColor mpi = CpuTimeGlyphDataCategoryInfo::instance().textColourForCategoryId(
        ApplicationActivityCategoryPhylum::instance().MPI_P2P_MAIN_THREAD);
    // If the MPI colour were the black of ordinary text, finding it would not show that the name
    // was coloured.
    QVERIFY(mpi.rgb() != QColor(Qt::black).rgb());
    const QImage image = paint(delegate, mModel->index(0, 0));
    QCOMPARE(hasColour(image, mpi), coloured);
    QVERIFY(hasColour(image, Qt::black) || coloured);
}

void tst_LUMParallelStackViewItemDelegate::namesTakeTheirCategoryColour()
{
    const ApplicationActivityCategoryPhylum &phylum = ApplicationActivityCategoryPhylum::instance();
    const CategoryRef collective = phylum.MPI_COLLECTIVE_MAIN_THREAD;
    // The chosen category must be one that colours names at all, or the check for its colour below
    // could not succeed.
    QVERIFY(collective->useCategoryColourInPSV());
    const QColor colour =
        CpuTimeGlyphDataCategoryInfo::instance().textColourForCategoryId(collective);
    QVERIFY(colour.rgb() != QColor(Qt::black).rgb());
    // This name is no MPI call and stays uncoloured by itself, so the colour found can only come
    // from the category stored under Qt::UserRole + 1.
    mModel->item(0, 0)->setText(QStringLiteral("solve"));
    mModel->item(0, 0)->setData(QVariant::fromValue(collective), Qt::UserRole + 1);
    TimeGlyphDelegate glyphs(nullptr);
    LUMParallelStackViewItemDelegate delegate{LUMParallelStackViewItemDelegate::Cpu};
    delegate.setTimeGlyphDelegate(&glyphs);
    QVERIFY(hasColour(paint(delegate, mModel->index(0, 0)), colour));

    // A value of another kind reads as no category.
    mModel->item(0, 0)->setData(QStringLiteral("collective"), Qt::UserRole + 1);
    // The role now holds a string, which does not convert to a CategoryRef, so the colour seen a
    // moment ago must be gone.
    QVERIFY(!hasColour(paint(delegate, mModel->index(0, 0)), colour));
    QVERIFY(hasColour(paint(delegate, mModel->index(0, 0)), Qt::black));
}

void tst_LUMParallelStackViewItemDelegate::destroyedGlyphDelegateSwitchesColouringOff()
{
    LUMParallelStackViewItemDelegate delegate{LUMParallelStackViewItemDelegate::Cpu};
    const QColor mpi = CpuTimeGlyphDataCategoryInfo::instance().textColourForCategoryId(
        ApplicationActivityCategoryPhylum::instance().MPI_P2P_MAIN_THREAD);
    {
        // The glyph delegate dies at the end of this block while the item delegate lives on and is
        // not told. The first check shows that colouring was on; the one after the block shows
        // that the item delegate no longer uses the destroyed object.
        TimeGlyphDelegate glyphs(nullptr);
        delegate.setTimeGlyphDelegate(&glyphs);
        QVERIFY(hasColour(paint(delegate, mModel->index(0, 0)), mpi));
    }
    QVERIFY(!hasColour(paint(delegate, mModel->index(0, 0)), mpi));
}

void tst_LUMParallelStackViewItemDelegate::invalidIndexPaintsPlainly()
{
    LUMParallelStackViewItemDelegate delegate{LUMParallelStackViewItemDelegate::Cpu};
    QStyledItemDelegate plain;
    // An invalid index has no row and no first cell to ask for children. Even with State_Open the
    // result must therefore match the plain delegate's, pixel for pixel.
    QCOMPARE(paint(delegate, QModelIndex(), QStyle::State_Open),
             paint(plain, QModelIndex(), QStyle::State_Open));
}

// Provides main with the application object, which has to exist before a widget is made or a font
// is used.
QTEST_MAIN(tst_LUMParallelStackViewItemDelegate)
#include "tst_lumparallelstackviewitemdelegate.moc"
