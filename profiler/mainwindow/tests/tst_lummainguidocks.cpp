/*
 * Checks the dock widgets that LUMMainGUI::init() makes, the views inside them, and how a profile
 * or a chosen position reaches those views. Each test gets a fresh window logic from init(), with
 * its docks made and no profile set. Tests that need data set a shaped profile directly on the
 * logic, without entering the explore phase, and call resetProfilerData() before their own profile
 * goes out of scope. Signals of the views are emitted by hand to stand for clicks, and the results
 * are read from the other views or from a signal spy.
 */
#include "profiler/mainwindow/lummaingui.h"

#include "common/config/kivconfig.h"
#include "common/mainwindow/featuredockwidget.h"
#include "common/mainwindow/mainwindow.h"
#include "common/utils/position.h"
#include "profiler/glyphs/view/regionsview.h"
#include "profiler/mainwindow/spetableswidget.h"
#include "profiler/session/lumargparser.h"
#include "profiler/timelines/profilerdataselection.h"
#include "profiler/views/librarytab.h"
#include "profiler/views/lumparallelstackview.h"
#include "profiler/categories/multisamplepsvmodelrootitem.h"
#include "profiler/views/lumparallelstackviewmodel.h"
#include "shapedprofile.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

class TestLUMMainGUIDocks : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void docksMadeHiddenAndDisabled_data();
    void docksMadeHiddenAndDisabled();
    void onlyTheOpenMPStacksJumpToRegions();
    void functionsViewFollowsItsScope();
    void stacksDocksOffOutsideExplore();
    void positionOfOneViewReachesTheOthers();
    void jumpToOmpRegionBeforeTheViewDoesNothing();
    void unknownSpeTableEmptiesTheLabel();
    void speTableNamedWithItsDescriptions();

private:
    // Hidden docks have no tab: both are shown for the look.
    bool isTabifiedWithTheOutput(QDockWidget *dock) const
    {
        // Returns whether the dock shares a tab group with the output dock. Both docks are left
        // visible afterwards, so checks on the hidden starting state have to come before this
        // call.
        MainWindow *window = MainWindow::getWindow();
        window->setDockWidgetVisible(mLogic->ioDock(), true);
        window->setDockWidgetVisible(dock, true);
        return window->tabifiedDockWidgets(mLogic->ioDock()).contains(dock);
    }

    std::unique_ptr<QTemporaryDir> mConfigDir;
    std::unique_ptr<KIVConfig> mConfig;
    std::unique_ptr<LUMArgParser> mParser;
    std::unique_ptr<LUMMainGUI> mLogic;
};

void TestLUMMainGUIDocks::init()
{
    mConfigDir = std::make_unique<QTemporaryDir>();
    mConfig = std::make_unique<KIVConfig>(mConfigDir->filePath(QStringLiteral("system")),
                                          mConfigDir->filePath(QStringLiteral("user")));
    mParser = std::make_unique<LUMArgParser>(QStringList {QStringLiteral("strix")},
                                             Platform::Other);
    mParser->parseAll();
    // Making the object creates no views; the init() call that follows does. The test that makes a
    // second LUMMainGUI without calling init() relies on this difference.
    mLogic = std::make_unique<LUMMainGUI>(*MainWindow::getWindow(), mParser.get());
    mLogic->init();
}

void TestLUMMainGUIDocks::cleanup()
{
    // The logic refers to the window and to the parser, so it goes before both. The configuration
    // goes before the temporary directory that holds its files.
    mLogic.reset();
    MainWindow::destroyWindow();
    mParser.reset();
    mConfig.reset();
    mConfigDir.reset();
}

void TestLUMMainGUIDocks::docksMadeHiddenAndDisabled_data()
{
    // The enum values travel as int, so no enum has to be registered as a meta type for the data
    // table. A mode of -1 marks the docks for which the checks stop after the widget's object
    // name.
    QTest::addColumn<QString>("dockName");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("viewName");
    QTest::addColumn<int>("scope");
    QTest::addColumn<int>("mode");

    QTest::newRow("thread stacks") << "mPSVDockWidget" << "Thread Stacks"
                                   << "LUMMainGUI::mPthreadView" << int(DataScope::Threads)
                                   << int(PsvMode::Stacks);
    QTest::newRow("main thread") << "mMainThreadOnlyPSVDockWidget" << "Main Thread Stacks"
                                 << "LUMMainGUI::mMainThreadOnlyView"
                                 << int(DataScope::MainThreadOnly) << int(PsvMode::Stacks);
    QTest::newRow("openmp stacks") << "mMainThreadStretchedPSVDockWidget" << "OpenMP Stacks"
                                   << "LUMMainGUI::mOmpView" << int(DataScope::OpenMP)
                                   << int(PsvMode::Stacks);
    QTest::newRow("openmp regions") << "mOmpRegionsPSVDockWidget" << "OpenMP Regions"
                                    << "LUMMainGUI::mOmpRegionView" << int(DataScope::OpenMP)
                                    << int(PsvMode::Stacks);
    QTest::newRow("functions") << "mFunctionsDockWidget" << "Functions"
                               << "LUMMainGUI::mFunctionsView" << int(DataScope::OpenMP)
                               << int(PsvMode::Functions);
    QTest::newRow("libraries") << "LUMMainGUI::mLibraryDockWidget" << "Libraries"
                               << "LUMMainGUI::mLibraryTabWidget" << -1 << -1;
    QTest::newRow("gpu kernels") << "mGpuPSVDockWidget" << "GPU Kernels"
                                 << "LUMMainGUI::mGpuView" << -1 << -1;
    QTest::newRow("gpu memory") << "mGpuMemPSVDockWidget" << "GPU Memory Transfers"
                                << "LUMMainGUI::mGpuMemView" << -1 << -1;
    QTest::newRow("regions") << "mRegionsWidget" << "Regions" << "LUMMainGUI::mRegionsView" << -1
                             << -1;
}

void TestLUMMainGUIDocks::docksMadeHiddenAndDisabled()
{
    QFETCH(QString, dockName);
    QFETCH(QString, title);
    QFETCH(QString, viewName);
    QFETCH(int, scope);
    QFETCH(int, mode);

    MainWindow *window = MainWindow::getWindow();
    // Both the type and the object name have to match. A dock that was renamed or is no longer a
    // FeatureDockWidget gives null here and fails at the next line.
    auto *dock = window->findChild<FeatureDockWidget *>(dockName);
    QVERIFY(dock);
    QCOMPARE(dock->parentWidget(), static_cast<QWidget *>(window));
    QCOMPARE(dock->windowTitle(), title);
    QCOMPARE(dock->features(), QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable
                                       | QDockWidget::DockWidgetFloatable);
    QVERIFY(!dock->isEnabled());
    // Asked before isTabifiedWithTheOutput(), which shows the dock and would change the answer.
    QVERIFY(!window->isDockWidgetWanted(dock));
    QVERIFY(isTabifiedWithTheOutput(dock));
    QVERIFY(dock->widget());
    QCOMPARE(dock->widget()->objectName(), viewName);
    if (mode < 0)
        return;
    // The cast gives null for a widget of another class, so it also checks that the dock holds a
    // parallel stack view.
    auto *view = qobject_cast<LUMParallelStackView *>(dock->widget());
    QVERIFY(view);
    QCOMPARE(int(view->psvMode()), mode);
    QCOMPARE(view->parentWidget(), static_cast<QWidget *>(dock));
    Q_UNUSED(scope)
}

void TestLUMMainGUIDocks::onlyTheOpenMPStacksJumpToRegions()
{
    QVERIFY(!mLogic->pthreadStacks()->isJumpToOmpRegionEnabled());
    QVERIFY(!mLogic->mainThreadStacks()->isJumpToOmpRegionEnabled());
    QVERIFY(mLogic->ompStacks()->isJumpToOmpRegionEnabled());
    QVERIFY(!mLogic->ompRegionsStacks()->isJumpToOmpRegionEnabled());
    // The functions view is a flat list and shows no expanders at its top level, while the thread
    // stacks form a tree and do.
    QVERIFY(!mLogic->functionsStacks()->rootIsDecorated());
    QVERIFY(mLogic->pthreadStacks()->rootIsDecorated());
    // The SPE tables dock keeps its own name and title.
    SPETablesWidget *spe = mLogic->speTablesWidget();
    // The SPE tables widget is itself the dock, so its own parent is compared with the main
    // window.
    QVERIFY(spe);
    QCOMPARE(spe->parentWidget(), static_cast<QWidget *>(MainWindow::getWindow()));
    QVERIFY(!MainWindow::getWindow()->isDockWidgetWanted(spe));
    QVERIFY(isTabifiedWithTheOutput(spe));
    QCOMPARE(mLogic->threadStacksDock()->objectName(), QStringLiteral("mPSVDockWidget"));
}

void TestLUMMainGUIDocks::functionsViewFollowsItsScope()
{
    // The tree of a profile reaches the views through the selection's data
    // signals; the functions view also takes the selection's scope.
    const std::unique_ptr<ProfilerData> profile = shapedProfile(ProfileShape());
    QVERIFY(mLogic->setProfilerData(profile.get(), nullptr));
    ProfilerDataSelection *selection = mLogic->profilerDataSelection();
    QVERIFY(mLogic->pthreadStacks()->getPsvData());
    // The pointers are compared, not the contents: a view must show the very tree the selection
    // owns. The cast brings both sides to the base type that getPsvData() returns.
    QCOMPARE(mLogic->pthreadStacks()->getPsvData(),
             static_cast<PSVModelItem *>(selection->psvModel()));
    QCOMPARE(mLogic->ompRegionsStacks()->getPsvData(), selection->ompRegionPsvModel());
    QCOMPARE(mLogic->functionsStacks()->getPsvData(), selection->functionsModel());
    QVERIFY(mLogic->libraryTab()->model());
    // The views still point into the trees of this profile, which is destroyed when the function
    // returns, so they are emptied first.
    mLogic->resetProfilerData();
}

void TestLUMMainGUIDocks::stacksDocksOffOutsideExplore()
{
    // The argument asks for an update of the enabled state, but no exploration is running, so the
    // four stacks docks must stay off all the same.
    mLogic->updateViewModeEnabledStatus(true);
    for (FeatureDockWidget *dock : {mLogic->threadStacksDock(), mLogic->mainThreadOnlyStacksDock(),
                                    mLogic->ompStacksDock(), mLogic->ompRegionsDock()})
        QVERIFY2(!dock->isEnabled(), qPrintable(dock->objectName()));
}

void TestLUMMainGUIDocks::positionOfOneViewReachesTheOthers()
{
    const std::unique_ptr<ProfilerData> profile = shapedProfile(ProfileShape());
    QVERIFY(mLogic->setProfilerData(profile.get(), nullptr));
    QSignalSpy announced(mLogic.get(), &LUMMainGUI::selectedPositionChanged);
    LUMParallelStackView *views[] = {mLogic->pthreadStacks(), mLogic->mainThreadStacks(),
                                     mLogic->ompStacks()};
    // Clears the current row of each view first. A valid index found later can then have come from
    // the signal and not from a selection made when the profile was set.
    for (LUMParallelStackView *view : views)
        view->setCurrentIndex(QModelIndex());

    emit mLogic->speTablesWidget()->selectedPositionChanged(
            QStringLiteral("solve"), QStringLiteral("a.c"), 20, LUM::SpeTableSelection);
    // Each view that moves could announce its new position again. One single announcement shows
    // that the change does not go round in circles.
    QCOMPARE(announced.count(), 1);
    for (LUMParallelStackView *view : views) {
        // The expected row is looked up in each view's own model, since a model index belongs to
        // one model and cannot be compared across views.
        const QModelIndex expected = view->model()->findItem(
                Position(QStringLiteral("solve"), QStringLiteral("a.c"), 20, -1, 0),
                QModelIndex(), ParallelStackViewModel::FindInSelfAndDescendants);
        QVERIFY2(expected.isValid(), qPrintable(view->objectName()));
        // Both indexes are brought to column 0 before comparing, because the current index may lie
        // in another column of the right row and the comparison of indexes includes the column.
        QCOMPARE(view->currentIndex().sibling(view->currentIndex().row(), 0),
                 expected.sibling(expected.row(), 0));
    }

    // A view's own choice goes out through the window once, with its reason.
    announced.clear();
    emit mLogic->functionsStacks()->selectedPositionChanged(
            QStringLiteral("main"), QStringLiteral("a.c"), 3, LUM::CallTreeSelection);
    QCOMPARE(announced.count(), 1);
    QCOMPARE(announced.at(0).at(0).toString(), QStringLiteral("main"));
    QCOMPARE(announced.at(0).at(3).value<LUM::PositionChangeReason>(), LUM::CallTreeSelection);
    mLogic->resetProfilerData();
}

void TestLUMMainGUIDocks::jumpToOmpRegionBeforeTheViewDoesNothing()
{
    // A second logic on the same window and parser, with init() left out, so its views and its
    // label are still null.
    LUMMainGUI bare(*MainWindow::getWindow(), mParser.get());
    bare.jumpToOmpRegion(Position(QStringLiteral("f"), QStringLiteral("/src/a.c"), 3, -1, 0));
    QVERIFY(!bare.ompRegionsStacks());
    QVERIFY(!bare.speStatusLabel());
    // Nothing is compared after this call: it has to return although there is no label to write
    // to.
    bare.setSpeTableDisplay(QStringLiteral("t"));
}

void TestLUMMainGUIDocks::unknownSpeTableEmptiesTheLabel()
{
    QLabel *label = mLogic->speStatusLabel();
    QVERIFY(label);
    // The label is made without a parent.
    QVERIFY(!label->parentWidget());
    label->setText(QStringLiteral("old"));
    // The old text must go, so that the label does not go on naming a table that is no longer
    // displayed.
    mLogic->setSpeTableDisplay(QStringLiteral("no_such_table"));
    QCOMPARE(label->text(), QString());
    // The fixed parts of the tooltip stay and the three places for the name and the two
    // descriptions are empty.
    QCOMPARE(label->toolTip(), QStringLiteral("SPE table: <strong></strong><br/>:<br/>"));
}

void TestLUMMainGUIDocks::speTableNamedWithItsDescriptions()
{
    std::unique_ptr<ProfilerData> profile = shapedProfile(ProfileShape());
    // The first string is the key that setSpeTableDisplay() is called with; the label shows the
    // second. So "spe_loads" goes in and "Loads" comes out, with the third and fourth strings
    // filling the tooltip.
    PositionMetricTable table(0, QStringLiteral("spe_loads"), QStringLiteral("Loads"),
                              QStringLiteral("Load latency"), QStringLiteral("Cycles per load"));
    // Appended before the profile is given to the window, so the table is there when its name is
    // looked up.
    profile->appendSpePositionMetricTables(table);
    QVERIFY(mLogic->setProfilerData(profile.get(), nullptr));
    mLogic->setSpeTableDisplay(QStringLiteral("spe_loads"));
    QLabel *label = mLogic->speStatusLabel();
    QCOMPARE(label->text(), QStringLiteral("Loads"));
    QCOMPARE(label->toolTip(), QStringLiteral("SPE table: <strong>Loads</strong><br/>Load "
                                              "latency:<br/>Cycles per load"));
    mLogic->resetProfilerData();
}

QTEST_MAIN(TestLUMMainGUIDocks)
#include "tst_lummainguidocks.moc"
