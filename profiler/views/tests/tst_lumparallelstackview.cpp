#include "common/config/kivconfig.h"
#include "common/config/lumconfig.h"
#include "debugger/responses/psvmodelitem.h"
#include "common/utils/fileutil.h"
#include "profiler/views/lumparallelstackview.h"
#include "profiler/views/lumparallelstackviewmodel.h"
#include "common/projectfiles/projectfilesindex.h"
#include "profiler/categories/externalcodesettings.h"
#include "profiler/categories/projectfilesqueries.h"
#include "profiler/categories/librarytabmodel.h"
#include "profiler/categories/multisamplepsvmodelprogress.h"
#include "profiler/categories/multisamplepsvmodelrootitem.h"
#include "profiler/profile/profilerdata.h"
#include "profiler/samples/linemetrics.h"
#include "profiler/timelines/profilerdataselection.h"
#include "testing/envsetting.h"
#include "testing/profilegenerator.h"
#include "testing/samplestext.h"

#include <QHeaderView>
#include <QMenu>
#include <QTemporaryDir>
#include <QXmlStreamWriter>
#include <QScrollBar>
#include <QFontMetrics>
#include <QtTest>

#include <memory>
#include <vector>

using Model = LUMParallelStackViewModel;

namespace {

std::unique_ptr<LUMParallelStackView>
makeView(PsvMode::Enum mode, TimeGlyphMode::Enum glyphMode = TimeGlyphMode::SelfAndChildHits)
{
    return std::make_unique<LUMParallelStackView>(nullptr, nullptr, nullptr, nullptr,
                                                  DataScope::Threads, mode, glyphMode);
}

// The titles of the shown columns: the function column's first, then the
// others left to right.
QStringList visibleTitles(const LUMParallelStackView &view)
{
    QStringList titles;
    const int function = ParallelStackViewModel::FUNCTION_NAME_COLUMN;
    if (!view.isColumnHidden(function))
        titles << view.model()->headerData(function, Qt::Horizontal).toString();
    const QHeaderView *head = view.header();
    for (int visual = 0; visual < head->count(); ++visual) {
        const int column = head->logicalIndex(visual);
        if (column != function && !view.isColumnHidden(column))
            titles << view.model()->headerData(column, Qt::Horizontal).toString();
    }
    return titles;
}

QAction *entry(const QMenu &menu, const QString &text)
{
    for (QAction *action : menu.actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

QStringList texts(const QMenu &menu)
{
    QStringList list;
    for (QAction *action : menu.actions()) {
        if (!action->isSeparator())
            list << action->text();
    }
    return list;
}

// A merged tree of samples written as text.
struct Built
{
    explicit Built(const QString &samples,
                   const ExternalCodeContext &context = ExternalCodeContext::take(nullptr))
    {
        build(SamplesText::samples({samples}, owner), context);
    }
    explicit Built(const QList<Sample *> &list) { build(list, ExternalCodeContext::take(nullptr)); }

    void build(const QList<Sample *> &list, const ExternalCodeContext &context)
    {
        root.reset(new MultiSamplePSVModelRootItem(1, list, 0, list.size() - 1, {}, {}, nullptr));
        root->setCoresPerProcess(1000);
        root->calculateCategorisedHits(nullptr, nullptr);
        root->restructureAfterCalculatingHits(0, QStringLiteral("1"), context, DataScope::Threads,
                                              nullptr, false, false);
    }

    std::vector<std::unique_ptr<Sample>> owner;
    std::unique_ptr<MultiSamplePSVModelRootItem> root;
};

// External code kept in the tree and flagged: the files below /app are the
// project's, every other file is external.
ExternalCodeContext projectUnderApp()
{
    ExternalCodeContext context;
    context.settings.includeExternalInPsv = true;
    context.settings.treatNoDebugAsExternal = false;
    context.files = ProjectFilesQueries([](const QString &) { return QString(); },
                                        [](const QString &path) {
                                            return path.startsWith(QLatin1String("/app/"));
                                        });
    return context;
}

// The first row below parent whose frame is of the function.
QModelIndex rowNamed(const LUMParallelStackView &view, const QString &name,
                     const QModelIndex &parent = QModelIndex())
{
    const QAbstractItemModel *model = view.model();
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        const PSVModelItem *item = view.modelItem(index);
        if (item && item->position().function == name)
            return index;
        const QModelIndex below = rowNamed(view, name, index);
        if (below.isValid())
            return below;
    }
    return QModelIndex();
}

// The widths of the view's columns, hidden ones as 0.
QList<int> columnWidths(const LUMParallelStackView &view)
{
    QList<int> widths;
    for (int column = 0; column < view.header()->count(); ++column)
        widths << view.header()->sectionSize(column);
    return widths;
}

// The width of the shown columns that do not stretch.
int unstretchedWidth(const LUMParallelStackView &view)
{
    int width = 0;
    for (int column = 0; column < view.header()->count(); ++column) {
        if (!view.isColumnHidden(column)
            && view.header()->sectionResizeMode(column) != QHeaderView::Stretch)
            width += view.header()->sectionSize(column);
    }
    return width;
}

} // namespace

class tst_LUMParallelStackView : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void defaultsShowTheColumnsOfEachKind_data();
    void defaultsShowTheColumnsOfEachKind();
    void mpiToggleChangesEveryViewButTheLibraryList();
    void energyTogglesStoreNothing();
    void powerUnavailableDisablesTheMetricsEntries();
    void libraryListMenuHasNoColumnEntriesOfRows();
    void otherGroupsAreIgnored();
    void disabledPaletteSparesThreadsAndRegions();
    void hotChildrenOpenAboveTheFactor_data();
    void hotChildrenOpenAboveTheFactor();
    void mpiThreadsStayClosedProgramsAndThreadEntriesOpen();
    void positionsFromElsewhereSelectWithoutAnnouncing();
    void rowWithoutLocalFileAnnouncesItsOwnPosition();
    void rowWithoutLocalFileAnnouncesItsNearestLocalCaller();
    void hottestFrameIsTheBusiestVisibleLine();
    void hottestFrameAnnouncedWhereItIsCurrentAlready();
    void hottestFrameFallsBackToExternalCode_data();
    void hottestFrameFallsBackToExternalCode();
    void copyIndentsFunctionsAfterATab();
    void csvHasDepthAndPositionsAfterTheFunction();
    void writtenTextIsThatOfTheListedRows_data();
    void writtenTextIsThatOfTheListedRows();
    void everyColumnKindWritesTheTextOfItsCells_data();
    void everyColumnKindWritesTheTextOfItsCells();
    void csvIsWrittenAsBefore();
    void selfTimeHeadsAsSelf();
    void stacksWriteNoMetricElements();
    void functionsWriteTheirEnergyAsMetrics();
    void newTreeShowsTheSourceColumnAsAFreshView();
    void narrowViewShowsTheSourceRowsWhole();

private:
    std::unique_ptr<QTemporaryDir> mDir;
    std::unique_ptr<KIVConfig> mConfig;
};

void tst_LUMParallelStackView::init()
{
    mDir = std::make_unique<QTemporaryDir>();
    mConfig = std::make_unique<KIVConfig>(mDir->filePath(QStringLiteral("system.config")),
                                          mDir->filePath(QStringLiteral("user.config")));
}

void tst_LUMParallelStackView::cleanup()
{
    mConfig.reset();
    mDir.reset();
}

void tst_LUMParallelStackView::defaultsShowTheColumnsOfEachKind_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QByteArray>("level");
    QTest::addColumn<bool>("power");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<int>("functionVisual");

    QTest::newRow("stacks") << int(PsvMode::Stacks) << QByteArray() << false
                            << QStringList {"Function(s) on line", "Total core time", "MPI",
                                            "Overhead", "Source", "Position", "Library"}
                            << 6;
    QTest::newRow("functions") << int(PsvMode::Functions) << QByteArray() << false
                               << QStringList {"Function", "Self time", "Child", "Total", "MPI",
                                               "Overhead", "Library"}
                               << 6;
    QTest::newRow("functions with power")
        << int(PsvMode::Functions) << QByteArray("function") << true
        << QStringList {"Function", "Self time", "Child", "Total", "MPI", "Overhead",
                        "Self CPU energy", "Child CPU energy", "Self CPU power", "Child CPU power",
                        "Library"}
        << 6;
    QTest::newRow("libraries") << int(PsvMode::Libraries) << QByteArray() << false
                               << QStringList {"Self time", "Total", "Child", "Library"} << 6;
    QTest::newRow("entry points") << int(PsvMode::LibraryEntryPoints) << QByteArray() << false
                                  << QStringList {"Function", "Total core time", "MPI",
                                                  "Overhead"}
                                  << 6;
}

void tst_LUMParallelStackView::defaultsShowTheColumnsOfEachKind()
{
    QFETCH(int, mode);
    QFETCH(QByteArray, level);
    QFETCH(bool, power);
    QFETCH(QStringList, titles);
    QFETCH(int, functionVisual);

    const EnvSetting setting("STRIX_ENERGY_METRIC_LEVEL", level);
    // The functions dock counts self hits in its glyphs; the others total hits.
    auto view = makeView(PsvMode::Enum(mode), mode == PsvMode::Functions
                                                  ? TimeGlyphMode::SelfHits
                                                  : TimeGlyphMode::SelfAndChildHits);
    view->setCpuPowerAvailable(power, false);
    QCOMPARE(view->header()->visualIndex(ParallelStackViewModel::FUNCTION_NAME_COLUMN),
             functionVisual);
    QCOMPARE(visibleTitles(*view), titles);
}

void tst_LUMParallelStackView::mpiToggleChangesEveryViewButTheLibraryList()
{
    auto first = makeView(PsvMode::Stacks);
    auto second = makeView(PsvMode::Functions);
    auto libraries = makeView(PsvMode::Libraries);
    QVERIFY(!second->isColumnHidden(Model::MPI_COLUMN));

    QMenu menu;
    first->populateContextMenu(menu, nullptr);
    QAction *mpi = entry(menu, QStringLiteral("Show MPI column"));
    QVERIFY(mpi);
    QVERIFY(mpi->isCheckable());
    QVERIFY(mpi->isChecked());
    QVERIFY(mpi->shortcut().isEmpty());
    mpi->trigger();

    QVERIFY(first->isColumnHidden(Model::MPI_COLUMN));
    QVERIFY(!mConfig->getLUMConfig()->getPsvMpiColumnVisible());
    QTRY_VERIFY(second->isColumnHidden(Model::MPI_COLUMN));
    QVERIFY(libraries->isColumnHidden(Model::MPI_COLUMN));

    QMenu again;
    first->populateContextMenu(again, nullptr);
    entry(again, QStringLiteral("Show MPI column"))->trigger();
    QVERIFY(mConfig->getLUMConfig()->getPsvMpiColumnVisible());
    QTRY_VERIFY(!second->isColumnHidden(Model::MPI_COLUMN));
    QVERIFY(libraries->isColumnHidden(Model::MPI_COLUMN));
}

void tst_LUMParallelStackView::energyTogglesStoreNothing()
{
    const EnvSetting setting("STRIX_ENERGY_METRIC_LEVEL", "function");
    auto view = makeView(PsvMode::Functions);
    auto other = makeView(PsvMode::Functions);
    view->setCpuPowerAvailable(true, false);
    other->setCpuPowerAvailable(true, false);
    QVERIFY(!view->isColumnHidden(Model::SELF_CPU_ENERGY_COLUMN));

    QSignalSpy stored(mConfig->getLUMConfig(), &LUMConfig::lumConfigChanged);
    QMenu menu;
    view->populateContextMenu(menu, nullptr);
    QAction *metrics = entry(menu, QStringLiteral("Metrics"));
    QVERIFY(metrics && metrics->menu());
    QAction *selfEnergy = entry(*metrics->menu(), QStringLiteral("Show self CPU energy column"));
    QVERIFY(selfEnergy);
    QVERIFY(selfEnergy->isEnabled());
    QVERIFY(selfEnergy->icon().isNull());
    selfEnergy->trigger();

    QVERIFY(view->isColumnHidden(Model::SELF_CPU_ENERGY_COLUMN));
    QVERIFY(!other->isColumnHidden(Model::SELF_CPU_ENERGY_COLUMN));
    QCOMPARE(stored.count(), 0);
}

void tst_LUMParallelStackView::powerUnavailableDisablesTheMetricsEntries()
{
    const EnvSetting setting("STRIX_ENERGY_METRIC_LEVEL", "function");
    auto view = makeView(PsvMode::Functions);
    view->setCpuPowerAvailable(false, true);
    QVERIFY(!view->isCpuPowerAvailable());
    for (int column : {Model::SELF_CPU_ENERGY_COLUMN, Model::CHILD_CPU_ENERGY_COLUMN,
                       Model::SELF_CPU_POWER_COLUMN, Model::CHILD_CPU_POWER_COLUMN})
        QVERIFY(view->isColumnHidden(column));

    QMenu menu;
    view->populateContextMenu(menu, nullptr);
    QAction *metrics = entry(menu, QStringLiteral("Metrics"));
    QVERIFY(metrics && metrics->menu());
    const QList<QAction *> entries = metrics->menu()->actions();
    QCOMPARE(entries.size(), 4);
    const QImage warning = QIcon(QStringLiteral(":/codedoc/warning.xpm")).pixmap(16).toImage();
    for (QAction *action : entries) {
        QVERIFY(!action->isEnabled());
        QVERIFY(!action->icon().isNull());
        QCOMPARE(action->icon().pixmap(16).toImage(), warning);
    }

    // Only the functions view with energy columns has the entries at all.
    auto stacks = makeView(PsvMode::Stacks);
    stacks->setCpuPowerAvailable(true, true);
    QVERIFY(!stacks->isCpuPowerAvailable());
    QMenu stacksMenu;
    stacks->populateContextMenu(stacksMenu, nullptr);
    QVERIFY(!entry(stacksMenu, QStringLiteral("Metrics")));
}

void tst_LUMParallelStackView::libraryListMenuHasNoColumnEntriesOfRows()
{
    auto view = makeView(PsvMode::Libraries);
    QMenu menu;
    view->populateContextMenu(menu, nullptr);
    QCOMPARE(texts(menu), QStringList());

    // The settings never bring back what the library list hides.
    mConfig->getLUMConfig()->setPsvMpiColumnVisible(true);
    mConfig->getLUMConfig()->setPsvRegionsTimeColumnVisible(true);
    QTest::qWait(0);
    for (int column : {Model::MPI_COLUMN, Model::OMP_OVERHEAD_COLUMN, Model::REGIONS_TIME_COLUMN,
                       int(ParallelStackViewModel::FUNCTION_NAME_COLUMN)})
        QVERIFY(view->isColumnHidden(column));

    auto stacks = makeView(PsvMode::Stacks);
    QMenu stacksMenu;
    stacks->populateContextMenu(stacksMenu, nullptr);
    QCOMPARE(texts(stacksMenu),
             (QStringList {"Show self time column", "Show child time column", "Show MPI column",
                           "Show OpenMP overhead column", "Show source code column",
                           "Show library column", "Show position column"}));
}

void tst_LUMParallelStackView::otherGroupsAreIgnored()
{
    auto view = makeView(PsvMode::Stacks);
    view->showMpiColumn(false);
    QVERIFY(view->isColumnHidden(Model::MPI_COLUMN));
    QMetaObject::invokeMethod(view.get(), "configChanged", Q_ARG(QString, QStringLiteral("editor")));
    QVERIFY(view->isColumnHidden(Model::MPI_COLUMN));
    QMetaObject::invokeMethod(view.get(), "configChanged", Q_ARG(QString, LUMConfig::PROFILER_PSV));
    QVERIFY(!view->isColumnHidden(Model::MPI_COLUMN));
}

void tst_LUMParallelStackView::disabledPaletteSparesThreadsAndRegions()
{
    QVERIFY(!LUMParallelStackView::useDisabledPalette(nullptr));
    PSVModelItem withFile(Position(QStringLiteral("f"), QStringLiteral("a.c"), 3, 0, 0));
    QVERIFY(!LUMParallelStackView::useDisabledPalette(&withFile));
    PSVModelItem noLine(Position(QStringLiteral("f"), QStringLiteral("a.c"), 0, 0, 0));
    QVERIFY(LUMParallelStackView::useDisabledPalette(&noLine));
    PSVModelItem noFile(Position(QStringLiteral("f"), QString(), 3, 0, 0));
    QVERIFY(LUMParallelStackView::useDisabledPalette(&noFile));
}

void tst_LUMParallelStackView::hotChildrenOpenAboveTheFactor_data()
{
    QTest::addColumn<int>("hot");
    QTest::addColumn<bool>("opened");
    QTest::newRow("86 of 100") << 86 << true;
    QTest::newRow("85 of 100") << 85 << false;
}

void tst_LUMParallelStackView::hotChildrenOpenAboveTheFactor()
{
    QFETCH(int, hot);
    QFETCH(bool, opened);
    const Built tree(QStringLiteral("main@m.c:1>f@a.c:5>h@a.c:7 ac=%1\n"
                                    "main@m.c:1>g@b.c:6>k@b.c:8 ac=%2")
                         .arg(hot)
                         .arg(100 - hot));
    auto view = makeView(PsvMode::Stacks);
    QCOMPARE(view->expansionPolicyFactor(), 0.85);
    view->setPsvData(tree.root.get());
    const QModelIndex main = rowNamed(*view, QStringLiteral("main"));
    QVERIFY(main.isValid());
    view->collapse(main);
    view->expand(main);
    const QModelIndex f = rowNamed(*view, QStringLiteral("f"), main);
    QVERIFY(f.isValid());
    QCOMPARE(view->isExpanded(f), opened);
    QVERIFY(!view->isExpanded(rowNamed(*view, QStringLiteral("g"), main)));
    // The hottest child of the expanded row is selected.
    QCOMPARE(view->currentIndex().siblingAtColumn(0), f);
}

// The MPI thread, a thread's entry that carries most of the time, stays
// closed; a program node and another thread's entry open however few their
// hits.
void tst_LUMParallelStackView::mpiThreadsStayClosedProgramsAndThreadEntriesOpen()
{
    const Built tree(QStringLiteral("main@m.c:1>comm#mpi_thread>poll@p.c:3 ac=90\n"
                                    "main@m.c:1>worker#thread>spin ac=5\n"
                                    "main@m.c:1>app#program>run ac=5"));
    auto view = makeView(PsvMode::Stacks);
    view->setPsvData(tree.root.get());
    const QModelIndex main = rowNamed(*view, QStringLiteral("main"));
    QVERIFY(main.isValid());
    view->collapse(main);
    view->expand(main);
    const QModelIndex comm = rowNamed(*view, QStringLiteral("comm"), main);
    const QModelIndex worker = rowNamed(*view, QStringLiteral("worker"), main);
    const QModelIndex app = rowNamed(*view, QStringLiteral("app"), main);
    QVERIFY(comm.isValid() && worker.isValid() && app.isValid());
    QVERIFY(!view->isExpanded(comm));
    QVERIFY(view->isExpanded(worker));
    QVERIFY(view->isExpanded(app));
}

void tst_LUMParallelStackView::positionsFromElsewhereSelectWithoutAnnouncing()
{
    const Built tree(QStringLiteral("main@m.c:1>f@a.c:5 ac=3\nmain@m.c:1>g@b.c:6 ac=1"));
    auto view = makeView(PsvMode::Stacks);
    view->setPsvData(tree.root.get());
    view->setCurrentIndex(QModelIndex());
    QSignalSpy announced(view.get(), &LUMParallelStackView::selectedPositionChanged);
    // Announced positions carry no column.
    PSVModelItem *gItem = view->modelItem(rowNamed(*view, QStringLiteral("g")));
    QVERIFY(gItem);
    Position unplaced = gItem->position();
    unplaced.column = -1;
    gItem->setPosition(unplaced);

    view->setSelectedPosition(QStringLiteral("g"), QStringLiteral("b.c"), 6, 0);
    QVERIFY(!view->currentIndex().isValid());

    view->setSelectedPosition(QStringLiteral("g"), QStringLiteral("b.c"), 6, 1);
    const QModelIndex g = rowNamed(*view, QStringLiteral("g"));
    QVERIFY(g.isValid());
    QCOMPARE(view->currentIndex().siblingAtColumn(0), g);
    QCOMPARE(announced.count(), 0);

    view->setSelectedPosition(QStringLiteral("nowhere"), QStringLiteral("z.c"), 3, 1);
    QVERIFY(!view->currentIndex().isValid());
    QCOMPARE(announced.count(), 0);
}

void tst_LUMParallelStackView::rowWithoutLocalFileAnnouncesItsOwnPosition()
{
    const Built tree(QStringLiteral("main>f@a.c:5 ac=3\nmain>g ac=1"));
    auto view = makeView(PsvMode::Stacks);
    view->setPsvData(tree.root.get());
    QSignalSpy announced(view.get(), &LUMParallelStackView::selectedPositionChanged);

    view->itemSelected(rowNamed(*view, QStringLiteral("f")));
    QCOMPARE(announced.count(), 1);
    QCOMPARE(announced.at(0).at(0).toString(), QStringLiteral("f"));
    QCOMPARE(announced.at(0).at(1).toString(), QStringLiteral("a.c"));
    QCOMPARE(announced.at(0).at(2).toInt(), 5);
    QCOMPARE(announced.at(0).at(3).toInt(), 0);

    // Neither the row nor any caller has a file: nothing to show.
    view->itemSelected(rowNamed(*view, QStringLiteral("g")));
    QCOMPARE(announced.count(), 1);
    view->itemSelected(QModelIndex());
    QCOMPARE(announced.count(), 1);
}

// The index finds the files of main and of f, not of g: a row of g
// announces f, the nearest caller whose file is here, not main.
void tst_LUMParallelStackView::rowWithoutLocalFileAnnouncesItsNearestLocalCaller()
{
    const QString main = mDir->filePath(QStringLiteral("m.c"));
    const QString a = mDir->filePath(QStringLiteral("a.c"));
    for (const QString &path : {main, a}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    ProjectFilesIndex index;
    QVERIFY(index.addLocalFiles({"/build/m.c", "/build/a.c"}, {main, a}));
    const Built tree(QStringLiteral("main@/build/m.c:1>f@/build/a.c:5>g@/build/b.c:7 ac=3"));
    LUMParallelStackView view(nullptr, nullptr, &index, nullptr, DataScope::Threads,
                              PsvMode::Stacks, TimeGlyphMode::SelfAndChildHits);
    view.setPsvData(tree.root.get());
    QSignalSpy announced(&view, &LUMParallelStackView::selectedPositionChanged);

    view.itemSelected(rowNamed(view, QStringLiteral("g")));
    QCOMPARE(announced.count(), 1);
    QCOMPARE(announced.at(0).at(0).toString(), QStringLiteral("f"));
    QCOMPARE(announced.at(0).at(1).toString(), QStringLiteral("/build/a.c"));
    QCOMPARE(announced.at(0).at(2).toInt(), 5);

    // A row whose own file is here announces itself.
    view.itemSelected(rowNamed(view, QStringLiteral("main")));
    QCOMPARE(announced.count(), 2);
    QCOMPARE(announced.at(1).at(0).toString(), QStringLiteral("main"));
    QCOMPARE(announced.at(1).at(1).toString(), QStringLiteral("/build/m.c"));
    QCOMPARE(announced.at(1).at(2).toInt(), 1);
}

void tst_LUMParallelStackView::hottestFrameIsTheBusiestVisibleLine()
{
    const Built tree(QStringLiteral("main@m.c:1>f@a.c:5 ac=3\nmain@m.c:1>g@b.c:6 ac=5"));
    auto view = makeView(PsvMode::Stacks);
    view->setPsvData(tree.root.get());
    view->expandAll();
    view->selectHottestFrame();
    QCOMPARE(view->currentIndex().siblingAtColumn(0), rowNamed(*view, QStringLiteral("g")));
}

// A profile loaded again keeps the view's current row; its hottest frame is
// announced all the same, so that the window shows its source.
void tst_LUMParallelStackView::hottestFrameAnnouncedWhereItIsCurrentAlready()
{
    const Built tree(QStringLiteral("main@m.c:1>f@a.c:5 ac=3\nmain@m.c:1>g@b.c:6 ac=5"));
    auto view = makeView(PsvMode::Stacks);
    view->setPsvData(tree.root.get());
    view->expandAll();
    QSignalSpy announced(view.get(), &LUMParallelStackView::selectedPositionChanged);
    view->selectHottestFrame();
    QCOMPARE(announced.count(), 1);
    QCOMPARE(view->currentIndex().siblingAtColumn(0), rowNamed(*view, QStringLiteral("g")));
    view->selectHottestFrame();
    QCOMPARE(announced.count(), 2);
    QCOMPARE(announced.at(1).at(0).toString(), QStringLiteral("g"));
    QCOMPARE(announced.at(1).at(2).toInt(), 6);
}

void tst_LUMParallelStackView::hottestFrameFallsBackToExternalCode_data()
{
    QTest::addColumn<QString>("samples");
    QTest::addColumn<QString>("hottest");
    // Project code wins over hotter external code.
    QTest::newRow("project code") << "main@/usr/m.c:1>f@/app/a.c:5 ac=3\n"
                                     "main@/usr/m.c:1>g@/usr/b.c:6 ac=5"
                                  << "f";
    // With none, the hottest external frame.
    QTest::newRow("external code only") << "main@/usr/m.c:1>f@/usr/a.c:5 ac=3\n"
                                           "main@/usr/m.c:1>g@/usr/b.c:6 ac=5"
                                        << "g";
}

void tst_LUMParallelStackView::hottestFrameFallsBackToExternalCode()
{
    QFETCH(QString, samples);
    QFETCH(QString, hottest);
    const Built tree(samples, projectUnderApp());
    auto view = makeView(PsvMode::Stacks);
    view->setPsvData(tree.root.get());
    view->expandAll();
    const MultiSamplePSVModelItem *g
        = MultiSamplePSVModelItem::fromItem(view->modelItem(rowNamed(*view, QStringLiteral("g"))));
    QVERIFY(g && g->isExternal());
    view->setCurrentIndex(QModelIndex());
    view->selectHottestFrame();
    QCOMPARE(view->currentIndex().siblingAtColumn(0), rowNamed(*view, hottest));
}

void tst_LUMParallelStackView::copyIndentsFunctionsAfterATab()
{
    const Built tree(QStringLiteral("main@m.c:1>f@a.c:5>g@a.c:7 ac=3"));
    auto view = makeView(PsvMode::Stacks);
    view->setPsvData(tree.root.get());
    view->collapseAll();
    const QList<QStringList> lines = view->toStringLines(false, false, false, false);
    QCOMPARE(lines.size(), 4);
    const int function = lines.first().indexOf(QStringLiteral("Function(s) on line"));
    QVERIFY(function >= 0);
    QCOMPARE(lines.first().indexOf(QStringLiteral("depth")), -1);
    // Rows are named after the calls on their line.
    const QStringList names {view->model()->stringAt(rowNamed(*view, QStringLiteral("main"))),
                             view->model()->stringAt(rowNamed(*view, QStringLiteral("f"))),
                             view->model()->stringAt(rowNamed(*view, QStringLiteral("g")))};
    QVERIFY(!names.first().isEmpty());
    QCOMPARE(lines.at(1).at(function), QStringLiteral("\t") + names.at(0));
    QCOMPARE(lines.at(2).at(function), QStringLiteral("\t  ") + names.at(1));
    QCOMPARE(lines.at(3).at(function), QStringLiteral("\t    ") + names.at(2));
    for (const QStringList &line : lines)
        QCOMPARE(line.size(), lines.first().size());
}

void tst_LUMParallelStackView::csvHasDepthAndPositionsAfterTheFunction()
{
    const Built tree(QStringLiteral("main@m.c:1>f@a.c:5>g@a.c:7 ac=3"));
    auto view = makeView(PsvMode::Stacks);
    view->setPsvData(tree.root.get());
    const QList<QStringList> lines = view->toStringLines(false, true, false, false);
    QCOMPARE(lines.size(), 4);
    const QStringList head = lines.first();
    QCOMPARE(head.first(), QStringLiteral("depth"));
    const int function = head.indexOf(QStringLiteral("Function(s) on line"));
    QCOMPARE(head.at(function + 1), QStringLiteral("Position"));
    QCOMPARE(head.at(function + 2), QStringLiteral("Source"));
    QCOMPARE(head.indexOf(QStringLiteral("Position")), head.lastIndexOf(QStringLiteral("Position")));
    QCOMPARE(lines.at(1).first(), QStringLiteral("0"));
    QCOMPARE(lines.at(2).first(), QStringLiteral("1"));
    QCOMPARE(lines.at(3).first(), QStringLiteral("2"));
    QCOMPARE(lines.at(3).at(function),
             view->model()->stringAt(rowNamed(*view, QStringLiteral("g"))));
    // The text written row by row is the text of the listed rows.
    QCOMPARE(view->toString(true), FileUtil::flatten(lines, true));
    QCOMPARE(view->toString(false),
             FileUtil::flatten(view->toStringLines(false, false, false, false), false));

    // A hidden column leaves header and rows alike.
    view->setColumnHidden(Model::POSITION_COLUMN, true);
    const QList<QStringList> fewer = view->toStringLines(false, true, false, false);
    QCOMPARE(fewer.first().indexOf(QStringLiteral("Position")), -1);
    QCOMPARE(fewer.at(3).size(), head.size() - 1);
    QVERIFY(view->toStringLines(true, true, false, false).first().contains(QStringLiteral("Position")));
}

void tst_LUMParallelStackView::writtenTextIsThatOfTheListedRows_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("csv");
    QTest::addColumn<bool>("allColumns");
    QTest::addColumn<bool>("sorted");
    const QPair<const char *, PsvMode::Enum> modes[] = {{"stacks", PsvMode::Stacks},
                                                        {"functions", PsvMode::Functions},
                                                        {"libraries", PsvMode::Libraries}};
    for (const auto &mode : modes) {
        for (const bool csv : {true, false}) {
            for (const bool all : {false, true})
                QTest::addRow("%s, %s, %s", mode.first, csv ? "csv" : "copy",
                              all ? "all columns" : "shown columns")
                    << int(mode.second) << csv << all << true;
        }
    }
    QTest::newRow("stacks, csv, unsorted") << int(PsvMode::Stacks) << true << false << false;
}

// The text written cell by cell is the text of the rows as listed, quotes
// doubled in CSV, whatever the columns, and the positions as written.
void tst_LUMParallelStackView::writtenTextIsThatOfTheListedRows()
{
    QFETCH(int, mode);
    QFETCH(bool, csv);
    QFETCH(bool, allColumns);
    QFETCH(bool, sorted);
    // A file name with "%1" in it, and a function name with quotes.
    auto *sample = new Sample;
    auto *top = new LUMPSVModelItem(Position(QStringLiteral("main"), QStringLiteral("m.c"), 1, -1, 0),
                                    0, 0, 1, 0, QString());
    auto *quoted = new LUMPSVModelItem(
        Position(QStringLiteral("say\"hi\""), QStringLiteral("a%1.c"), 5, -1, 0), 3, 0, 1, 0,
        QString());
    quoted->addChild(new LUMPSVModelItem(Position(QStringLiteral("g"), QStringLiteral("a.c"), 7,
                                                  -1, 0),
                                         2, 0, 1, 0, QString()));
    top->addChild(quoted);
    top->addChild(new LUMPSVModelItem(Position(QStringLiteral("f"), QStringLiteral("a.c"), 6, -1, 0),
                                      1, 0, 1, 0, QString()));
    sample->psv()->addChild(top);
    std::vector<std::unique_ptr<Sample>> owner;
    owner.emplace_back(sample);
    const Built tree(QList<Sample *> {sample});
    auto view = makeView(PsvMode::Enum(mode));
    view->setPsvData(tree.root.get());
    if (!sorted)
        view->model()->sort(-1);
    const QList<QStringList> lines = view->toStringLines(allColumns, csv, false, false);
    QVERIFY(lines.size() > 3);
    QCOMPARE(view->toString(csv, allColumns), FileUtil::flatten(lines, csv));
    if (mode == PsvMode::Stacks) {
        const int position = lines.first().indexOf(QStringLiteral("Position"));
        QVERIFY(position > 0);
        QCOMPARE(lines.at(2).at(position), QStringLiteral("a%1.c:5"));
        const QString text = view->toString(csv, allColumns);
        QVERIFY2(text.contains(csv ? QStringLiteral("\"say\"\"hi\"\", f\",") : QStringLiteral("\tsay\"hi\", f,")),
                 qPrintable(text));
    }
}

// Every kind of tree of one profile: stacks with MPI, OpenMP overhead,
// libraries, sleeping threads, quotes, "%1" and frames without names or
// files; an insignificant group; the energy of the functions.
struct EveryKind
{
    EveryKind()
    {
        ProfileGenerator::Options options;
        options.samples = 4;
        options.runtimeMs = 10000;
        profile = ProfileGenerator::profile(options);
        selection.setProfilerData(profile.get());
        const QList<Sample *> list = SamplesText::samples(
            {QStringLiteral("main@m.c:1%app>sender@a.c:8>MPI_Send ac=40 am=4\n"
                            "main@m.c:1%app>solve@a.c:12%libm.so ac=900 am=2\n"
                            "main@m.c:1%app>solve@a.c:12%libm.so>g@a.c:20%libm.so ac=1\n"
                            "main@m.c:1%app>GOMP_barrier ac=25 sc=5\n"
                            "main@m.c:1%app>say\"hi\"@q%1.c:5 ac=7 sc=3 am=1\n"
                            "main@m.c:1%app>?? ac=3\n"
                            "main@m.c:1%app>tiny@t.c:2 ac=1\n"
                            "main@m.c:1%app>nofile ac=2"),
             QStringLiteral("main@m.c:1%app>solve@a.c:12%libm.so ac=500 sm=1\n"
                            "main@m.c:1%app>put@p.c:3%libc.so ac=60\n"
                            "main@m.c:1%app>other@o.c:3>g@a.c:20%libm.so ac=5")},
            owner);
        root.reset(new MultiSamplePSVModelRootItem(1, list, 0, list.size() - 1, {}, {}, nullptr));
        root->setCoresPerProcess(2000);
        const auto power = [](double watts) {
            LineMetrics metrics;
            metrics.setMetric(QStringLiteral("rapl_power"), SampleValue(watts));
            return metrics;
        };
        SamplesText::nodeAt(*root, QStringLiteral("main>solve")).mergeActiveCoreLineMetrics(power(5));
        SamplesText::nodeAt(*root, QStringLiteral("main>solve>g")).mergeActiveCoreLineMetrics(power(0.01));
        SamplesText::nodeAt(*root, QStringLiteral("main>sender")).mergeActiveCoreLineMetrics(power(2));
        MultiSamplePSVModelRootItem *omp = nullptr;
        MultiSamplePSVModelRootItem *flat = nullptr;
        LibraryTabModel *libraries = nullptr;
        MultiSamplePSVModelProgress progress;
        root->restructure(0.001, ExternalCodeContext::take(nullptr), DataScope::Threads, &omp,
                          &flat, &libraries, nullptr, &progress);
        regions.reset(omp);
        functions.reset(flat);
        tab.reset(libraries);
    }

    PSVModelItem *tree(PsvMode::Enum mode) const
    {
        switch (mode) {
        case PsvMode::Stacks:
            return root.get();
        case PsvMode::Functions:
            return functions.get();
        case PsvMode::Libraries:
            return tab->libraryModel();
        case PsvMode::LibraryEntryPoints:
            return tab->libraryEntryPointModel(QStringLiteral("libm.so"));
        }
        return nullptr;
    }

    std::unique_ptr<ProfilerData> profile;
    ProfilerDataSelection selection;
    std::vector<std::unique_ptr<Sample>> owner;
    std::unique_ptr<MultiSamplePSVModelRootItem> root;
    std::unique_ptr<MultiSamplePSVModelRootItem> regions;
    std::unique_ptr<MultiSamplePSVModelRootItem> functions;
    std::unique_ptr<LibraryTabModel> tab;
};

void tst_LUMParallelStackView::everyColumnKindWritesTheTextOfItsCells_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("scope");
    QTest::addColumn<int>("glyphMode");
    QTest::addColumn<int>("displayMode");
    QTest::addColumn<bool>("regionsFocused");
    const QPair<const char *, PsvMode::Enum> modes[] = {
        {"stacks", PsvMode::Stacks},
        {"functions", PsvMode::Functions},
        {"libraries", PsvMode::Libraries},
        {"entry points", PsvMode::LibraryEntryPoints}};
    for (const auto &mode : modes) {
        for (const int display : {0, 1, 6, 7})
            QTest::addRow("%s, display mode %d", mode.first, display)
                << int(mode.second) << int(DataScope::Threads)
                << int(TimeGlyphMode::SelfAndChildHits) << display << false;
        QTest::addRow("%s, main threads, self", mode.first)
            << int(mode.second) << int(DataScope::MainThreadOnly) << int(TimeGlyphMode::SelfHits)
            << 0 << false;
        QTest::addRow("%s, stretched, regions focused", mode.first)
            << int(mode.second) << int(DataScope::OpenMP) << int(TimeGlyphMode::SelfAndChildHits)
            << 1 << true;
    }
    // Without figure columns the source and position columns stand at 1
    // and 2: their texts are theirs, not the glyph's.
    QTest::newRow("stacks, no such scope") << int(PsvMode::Stacks) << 7
                                           << int(TimeGlyphMode::SelfAndChildHits) << 0 << true;
    QTest::newRow("stacks, no such scope, unfocused")
        << int(PsvMode::Stacks) << 7 << int(TimeGlyphMode::SelfAndChildHits) << 0 << false;
}

// The text written row by row is the text of each cell as the model gives
// it, for every column of every kind of tree, in every display mode.
void tst_LUMParallelStackView::everyColumnKindWritesTheTextOfItsCells()
{
    QFETCH(int, mode);
    QFETCH(int, scope);
    QFETCH(int, glyphMode);
    QFETCH(int, displayMode);
    QFETCH(bool, regionsFocused);
    const EnvSetting setting("STRIX_ENERGY_METRIC_LEVEL", "function");
    const EveryKind every;
    PSVModelItem *tree = every.tree(PsvMode::Enum(mode));
    QVERIFY(tree);
    LUMParallelStackView view(nullptr, const_cast<ProfilerDataSelection *>(&every.selection),
                              nullptr, nullptr, DataScope::Enum(scope), PsvMode::Enum(mode),
                              TimeGlyphMode::Enum(glyphMode));
    view.setTimeDisplayMode(TimeDisplayMode::Enum(displayMode));
    view.setRegionsFocusedTimeGlyphModeEnabled(regionsFocused);
    view.setPsvData(tree);
    for (const bool csv : {true, false}) {
        for (const bool allColumns : {true, false}) {
            const QList<QStringList> lines = view.toStringLines(allColumns, csv, false, false);
            QVERIFY(lines.size() > 1);
            QCOMPARE(view.toString(csv, allColumns), FileUtil::flatten(lines, csv));
        }
    }
    if (scope == 7) {
        const QList<QStringList> lines = view.toStringLines(true, true, false, false);
        QCOMPARE(lines.first(), (QStringList {"depth", "Source", "Position", "Function(s) on line"}));
        QVERIFY2(lines.at(1).at(1).startsWith(QStringLiteral("source file not found")),
                 qPrintable(lines.at(1).join(QLatin1Char('|'))));
    }
    // The fixture reaches the figures it is meant to: some cells floored,
    // some MPI and some energy.
    const QString all = view.toString(true, true);
    if (mode == PsvMode::Stacks && scope != 7 && displayMode == 0 && !regionsFocused) {
        QVERIFY2(all.contains(QStringLiteral("\"<0.1%\"")), qPrintable(all));
        const int mpi = view.toStringLines(true, true, false, false).first().indexOf(
            QStringLiteral("MPI"));
        QVERIFY(mpi > 0);
        bool someMpi = false;
        for (const QStringList &line : view.toStringLines(true, true, false, false).mid(1))
            someMpi = someMpi || !line.at(mpi).isEmpty();
        QVERIFY(someMpi);
    }
    if (mode == PsvMode::Functions && scope == DataScope::Threads)
        QVERIFY2(all.contains(QStringLiteral(" J\"")) && all.contains(QStringLiteral(" W\"")),
                 qPrintable(all));
}

// The CSV of a small tree, byte for byte as it has always been written.
void tst_LUMParallelStackView::csvIsWrittenAsBefore()
{
    const Built tree(QStringLiteral("main@m.c:1>f@a.c:5>say\"hi\"@b.c:7%lib,\"x\".so ac=3\n"
                                    "main@m.c:1>sender@s.c:2>MPI_Send ac=1\n"
                                    "main@m.c:1>?? ac=1\nmain@m.c:1>tiny@a%1.c:9 ac=1"));
    auto view = makeView(PsvMode::Stacks);
    view->setPsvData(tree.root.get());
    QCOMPARE(view->toString(true, true),
             QStringLiteral(
                 "\"depth\",\"Total core time\",\"Self\",\"Child\",\"MPI\",\"Overhead\",\"Regions\","
                 "\"Library\",\"Function(s) on line\",\"Position\",\"Source\"\n"
                 "\"0\",\"0.6%\",\"\",\"0.6%\",\"0.1%\",\"\",\"\",\"\",\"f, sender, ??, tiny\","
                 "\"m.c:1\",\"source file not found: m.c\"\n"
                 "\"1\",\"0.3%\",\"\",\"0.3%\",\"\",\"\",\"\",\"\",\"say\"\"hi\"\"\",\"a.c:5\","
                 "\"source file not found: a.c\"\n"
                 "\"2\",\"0.3%\",\"0.3%\",\"\",\"\",\"\",\"\",\"lib,\"\"x\"\".so\",\"\",\"b.c:7\","
                 "\"source file not found: b.c\"\n"
                 "\"1\",\"0.1%\",\"\",\"0.1%\",\"0.1%\",\"\",\"\",\"\",\"MPI_Send\",\"s.c:2\","
                 "\"source file not found: s.c\"\n"
                 "\"1\",\"0.1%\",\"0.1%\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"?? (no debug info)\"\n"
                 "\"1\",\"0.1%\",\"0.1%\",\"\",\"\",\"\",\"\",\"1.c:9\",\"\",\"\","
                 "\"tiny (no debug info)\"\n"));
}

void tst_LUMParallelStackView::selfTimeHeadsAsSelf()
{
    auto view = makeView(PsvMode::Functions, TimeGlyphMode::SelfHits);
    QCOMPARE(view->model()->headerData(Model::TIME_COLUMN, Qt::Horizontal).toString(),
             QStringLiteral("Self time"));
    const QStringList head = view->toStringLines(false, true, false, false).first();
    QVERIFY(head.contains(QStringLiteral("Self")));
    QVERIFY(!head.contains(QStringLiteral("Self time")));
}

void tst_LUMParallelStackView::stacksWriteNoMetricElements()
{
    const EnvSetting setting("STRIX_ENERGY_METRIC_LEVEL", "function");
    const Built tree(QStringLiteral("main@m.c:1>f@a.c:5 ac=3"));
    auto view = makeView(PsvMode::Stacks);
    view->setPsvData(tree.root.get());
    QString xml;
    QXmlStreamWriter writer(&xml);
    view->writeExtraXml(view->model()->index(0, 0), writer, true);
    QCOMPARE(xml, QString());
}

void tst_LUMParallelStackView::functionsWriteTheirEnergyAsMetrics()
{
    const EnvSetting setting("STRIX_ENERGY_METRIC_LEVEL", "function");
    // Four samples over ten seconds: a watt summed over the samples is 2.5 J.
    ProfileGenerator::Options options;
    options.samples = 4;
    options.runtimeMs = 10000;
    const auto profile = ProfileGenerator::profile(options);
    ProfilerDataSelection selection;
    selection.setProfilerData(profile.get());

    std::vector<std::unique_ptr<Sample>> owner;
    const QList<Sample *> samples
        = SamplesText::samples({QStringLiteral("main@m.c:1>solve@a.c:5>leaf@a.c:9 ac=1")}, owner);
    MultiSamplePSVModelRootItem stacks(1, samples, 0, 0, {}, {}, nullptr);
    stacks.setCoresPerProcess(1000);
    const auto power = [](double watts) {
        LineMetrics metrics;
        metrics.setMetric(QStringLiteral("rapl_power"), SampleValue(watts));
        return metrics;
    };
    SamplesText::nodeAt(stacks, QStringLiteral("main>solve")).mergeActiveCoreLineMetrics(power(5));
    SamplesText::nodeAt(stacks, QStringLiteral("main>solve>leaf"))
        .mergeActiveCoreLineMetrics(power(3));
    stacks.calculateCategorisedHits(nullptr, nullptr);
    MultiSamplePSVModelRootItem functions(1, QList<Sample *>(), 0, 0, {}, {}, nullptr, &stacks);
    functions.setCoresPerProcess(1000);
    stacks.populateFlatModel(MultiSamplePSVModelItem::Functions, &functions, nullptr, nullptr,
                             nullptr);

    LUMParallelStackView view(nullptr, &selection, nullptr, nullptr, DataScope::Threads,
                              PsvMode::Functions, TimeGlyphMode::SelfAndChildHits);
    view.setPsvData(&functions);
    const auto metricsOf = [&](const QString &name) {
        QString xml;
        QXmlStreamWriter writer(&xml);
        view.writeExtraXml(rowNamed(view, name), writer, true);
        return xml;
    };
    // solve's own 5 W and leaf's 3 W below it; power cells write nothing.
    QCOMPARE(metricsOf(QStringLiteral("solve")),
             QStringLiteral("<metric name=\"self_rapl_energy\" unit=\"J\">12.5</metric>"
                            "<metric name=\"child_rapl_energy\" unit=\"J\">7.5</metric>"));
    QCOMPARE(metricsOf(QStringLiteral("leaf")),
             QStringLiteral("<metric name=\"self_rapl_energy\" unit=\"J\">7.5</metric>"));
    // main has no power of its own: its callees' 8 W only.
    QCOMPARE(metricsOf(QStringLiteral("main")),
             QStringLiteral("<metric name=\"child_rapl_energy\" unit=\"J\">20</metric>"));

    // The whole export carries them inside each row's frame.
    QString xml;
    QXmlStreamWriter writer(&xml);
    view.writeXml(writer, true);
    QCOMPARE(xml.count(QStringLiteral("<metric ")), 4);
    QVERIFY(xml.contains(QStringLiteral("<line>5</line></position>"
                                        "<metric name=\"self_rapl_energy\" unit=\"J\">12.5")));
}

// The source column stretches into the room the other columns leave; with
// none left it keeps what it last had. A new tree shows it as a view that
// never had more room does, and still stretches it where there is room.
void tst_LUMParallelStackView::newTreeShowsTheSourceColumnAsAFreshView()
{
    const Built earlier(QStringLiteral("main@m.c:1>f@a.c:5 ac=3"));
    const Built later(QStringLiteral("main@m.c:1>g@b.c:6>k@b.c:8 ac=2"));
    auto used = makeView(PsvMode::Stacks);
    auto fresh = makeView(PsvMode::Stacks);
    QVERIFY(!used->isColumnHidden(Model::SOURCE_LINE_COLUMN));
    const int fixed = unstretchedWidth(*used);
    const int wide = fixed + 400;
    const int narrow = fixed / 2;
    used->setPsvData(earlier.root.get());
    used->resize(wide, 300);
    used->show();
    QVERIFY(QTest::qWaitForWindowExposed(used.get()));
    QTRY_VERIFY(used->columnWidth(Model::SOURCE_LINE_COLUMN) > 300);
    used->resize(narrow, 300);
    fresh->resize(narrow, 300);
    fresh->show();
    QVERIFY(QTest::qWaitForWindowExposed(fresh.get()));
    QTRY_COMPARE(used->viewport()->width(), fresh->viewport()->width());
    QVERIFY(used->columnWidth(Model::SOURCE_LINE_COLUMN) > 300);

    used->setPsvData(later.root.get());
    fresh->setPsvData(later.root.get());
    QTRY_COMPARE(columnWidths(*used), columnWidths(*fresh));

    // Room again: the column fills it.
    used->resize(wide, 300);
    used->setPsvData(earlier.root.get());
    QTRY_COMPARE(unstretchedWidth(*used) + used->columnWidth(Model::SOURCE_LINE_COLUMN),
                 used->viewport()->width());
}

// The columns sized from sample texts are for a view with room: where a
// narrower view has none beside the source rows, they give way down to their
// own rows, so the source reads whole without scrolling sideways; with room
// again they have their sample widths back. A column the user sized keeps
// its width.
void tst_LUMParallelStackView::narrowViewShowsTheSourceRowsWhole()
{
    // Its rows' source: that the files are not found, with their paths.
    const Built tree(QStringLiteral("main@/build/src/m.c:1>f@/build/src/a.c:5 ac=3"));
    LUMParallelStackView view(nullptr, nullptr, nullptr, nullptr, DataScope::Threads,
                              PsvMode::Stacks, TimeGlyphMode::SelfAndChildHits);
    const QList<int> sampleWidths = columnWidths(view);
    const int unstretched = unstretchedWidth(view);
    view.setPsvData(tree.root.get());
    view.expandAll();
    const int source = Model::SOURCE_LINE_COLUMN;
    const QString text = view.model()->index(0, source).data().toString();
    QVERIFY2(text.contains(QStringLiteral("/build/src/m.c")), qPrintable(text));
    const QVariant font = view.model()->index(0, source).data(Qt::FontRole);
    const int sourceWidth = QFontMetrics(font.isValid() ? font.value<QFont>() : view.font())
                                    .horizontalAdvance(text);
    // Room for the source rows only where the sample columns give way.
    view.resize(unstretched + sourceWidth / 2, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTRY_VERIFY(unstretchedWidth(view) < unstretched);
    QTRY_VERIFY(!view.horizontalScrollBar()->isVisible());
    QVERIFY2(view.columnWidth(source) > sourceWidth,
             qPrintable(QStringLiteral("%1 for %2").arg(view.columnWidth(source)).arg(sourceWidth)));
    QCOMPARE(unstretchedWidth(view) + view.columnWidth(source), view.viewport()->width());
    const int position = Model::POSITION_COLUMN;
    QVERIFY(view.columnWidth(position) < sampleWidths.at(position));

    // Room again: the sample widths.
    view.resize(unstretched + 2 * sourceWidth, 300);
    QTRY_COMPARE(unstretchedWidth(view), unstretched);
    QCOMPARE(view.columnWidth(position), sampleWidths.at(position));

    // Sized by the user, a column stays as the user left it.
    view.header()->resizeSection(position, sampleWidths.at(position) + 40);
    view.resize(unstretched + sourceWidth / 2, 300);
    QTRY_VERIFY(unstretchedWidth(view) < unstretched + 40);
    QCOMPARE(view.columnWidth(position), sampleWidths.at(position) + 40);
}

QTEST_MAIN(tst_LUMParallelStackView)
#include "tst_lumparallelstackview.moc"
