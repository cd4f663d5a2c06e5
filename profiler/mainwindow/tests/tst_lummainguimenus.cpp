/*
 * Runs a LUMMainGUI on the shared main window and checks how its menus, docks and source editors
 * react as the program moves between phases. Some tests emit the phase signals by hand, which
 * needs no profile; others call showExploreWidgets() with a generated profile and wait for
 * explorePhaseStarted. Entries of the Window menu are brought up to date when it is about to show,
 * so tests emit aboutToShow before they read them. Profiles belong to the test, while the
 * selection is given a bare pointer, so several tests set it back to null before the profile is
 * destroyed.
 */
#include "profiler/mainwindow/lummaingui.h"

#include "common/config/kivconfig.h"
#include "common/config/lumconfig.h"
#include "common/editor/codeeditorbasewidget.h"
#include "common/editor/editormanager.h"
#include "common/editor/tests/editortestsupport.h"
#include "common/mainwindow/featuredockwidget.h"
#include "common/mainwindow/mainwindow.h"
#include "common/mainwindow/toggleaction.h"
#include "common/run/kivrun.h"
#include "common/startup/zorvanetool.h"
#include "profiler/mainwindow/lineinformationwidget.h"
#include "profiler/mainwindow/lumfilemenu.h"
#include "profiler/samples/optimisationremark.h"
#include "profiler/session/lumargparser.h"
#include "profiler/timelines/panel/metricview.h"
#include "profiler/timelines/profilerdataselection.h"
#include "profiler/views/instructionsperlinedatamodel.h"
#include "profiler/views/lineinformationpanel.h"
#include "profiler/views/lumcodeeditor.h"
#include "shapedprofile.h"
#include "testing/profilegenerator.h"

#include <QLabel>
#include <QMenuBar>
#include <QXmlStreamReader>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Overrides nothing. init() registers one and the same object as the profiler instance and as the
// current tool.
class ProfilerStandIn : public ZorvaneTool
{
};

// Compares the whole text, mnemonic ampersand included, and does not look into submenus. The null
// result for an absent entry is used by tests to show that an entry has gone.
QAction *entry(const QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// Finds a top-level title in the same exact way. Its menu() then leads to the entries below it.
QAction *menuBarEntry(const QString &title)
{
    for (QAction *action : MainWindow::getWindow()->menuBar()->actions()) {
        if (action->text() == title)
            return action;
    }
    return nullptr;
}

} // namespace

// The profiler's menus: their places, what is usable outside exploration,
// the File menu's phase rules and the Compiler Remarks entries.
class TestLUMMainGUIMenus : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void profilerMenusSitBeforeWindow();
    void beforeExploreTheProfileEntriesAreOff();
    void exploreTurnsTheMenusOn();
    void fileMenuPhases_data();
    void fileMenuPhases();
    void fileMenuFollowsTheWindow();
    void defaultLayoutOutsideExploreChangesNothing();
    void defaultLayoutInExploreResetsTheTimeline();
    void defaultLayoutInExploreShowsTheOpeningDocks();
    void remarksOffHidesKindsKeepingChecks();
    void hiddenPassStaysUncheckedAfterAReload();
    void missingSourcesPageNamesSupport();
    void embeddedRemarksCannotBeEdited();
    void sourcesOpenInTheProfilerSourceView();
    void runDialogReachesTheFileMenu();
    void cancelledUnsavedChangesQuestionKeepsTheProfile();
    void dockTogglesFollowTheirDocks();
    void selectedLinesToggleFollowsTheLineDock();
    void lineDockComesBackFromTheWindowMenu_data();
    void lineDockComesBackFromTheWindowMenu();
    void closingEverySourceEmptiesTheLineDock();
    void lineDockOfferedWhileAProfileIsOpen_data();
    void lineDockOfferedWhileAProfileIsOpen();
    void stacksToggleFollowsTheViewMode_data();
    void stacksToggleFollowsTheViewMode();

private:
    // Returns null when the file can't be written or no profiler editor shows it, so callers check
    // the result before using it.
    LUMCodeEditor *openSource(const QString &name);
    // A profile with samples on lines 2 and 3 of a source, that source open
    // in the source view, and its line dock brought up by line 3.
    LUMCodeEditor *openSampledSource(std::unique_ptr<ProfilerData> &profile);

    // Besides the config's paths, the source files written by openSource() and openSampledSource()
    // lie in here.
    std::unique_ptr<QTemporaryDir> mConfigDir;
    std::unique_ptr<KIVConfig> mConfig;
    std::unique_ptr<LUMArgParser> mParser;
    std::unique_ptr<LUMMainGUI> mLogic;
    // A plain member that lives as long as the test object, so the registered pointer stays valid
    // through each test until cleanup() takes it back.
    ProfilerStandIn mTool;
    // The tool that was current before the test, which cleanup() makes current again.
    ZorvaneTool *mPreviousTool = nullptr;
};

void TestLUMMainGUIMenus::init()
{
    mPreviousTool = ZorvaneTool::currentTool();
    // Registered before the config, the parser and the logic are built, so that they are created
    // with the profiler as the current tool.
    MainGUI::setProfilerToolInstance(&mTool);
    ZorvaneTool::setCurrentTool(&mTool);
    mConfigDir = std::make_unique<QTemporaryDir>();
    mConfig = std::make_unique<KIVConfig>(mConfigDir->filePath(QStringLiteral("system")),
                                          mConfigDir->filePath(QStringLiteral("user")));
    mParser = std::make_unique<LUMArgParser>(QStringList {QStringLiteral("strix")},
                                             Platform::Other);
    mParser->parseAll();
    mLogic = std::make_unique<LUMMainGUI>(*MainWindow::getWindow(), mParser.get());
    mLogic->init();
    // The tests look up titles in the menu bar and entries in its menus, so the bar is built here,
    // after init().
    mLogic->initMenuBar();
}

void TestLUMMainGUIMenus::cleanup()
{
    // The logic was given a reference to the window and a pointer to the parser, so it is
    // destroyed before either of them.
    mLogic.reset();
    MainWindow::destroyWindow();
    mParser.reset();
    mConfig.reset();
    mConfigDir.reset();
    ZorvaneTool::setCurrentTool(mPreviousTool);
    MainGUI::setProfilerToolInstance(nullptr);
}

void TestLUMMainGUIMenus::profilerMenusSitBeforeWindow()
{
    QStringList titles;
    for (const QAction *action : MainWindow::getWindow()->menuBar()->actions())
        titles << action->text();
    // indexOf() gives -1 for a missing title, so the check for at least 3 also covers a window
    // without that menu. With &Window at index 5, entries 2, 3 and 4 are compared.
    const int window = titles.indexOf(QStringLiteral("&Window"));
    QVERIFY2(window >= 3, qPrintable(titles.join(QLatin1Char(' '))));
    QCOMPARE(titles.mid(window - 3, 3),
             QStringList({QStringLiteral("&Metrics"), QStringLiteral("&Reports"),
                          QStringLiteral("&Compiler Remarks")}));
    QCOMPARE(titles.first(), QStringLiteral("&File"));
    QCOMPARE(mLogic->lumFileMenu()->objectName(), QStringLiteral("SessionMenu"));
    // Separators are written as a dash, so their places are compared along with the texts.
    QStringList reports;
    for (const QAction *action : mLogic->reportsMenu()->actions())
        reports << (action->isSeparator() ? QStringLiteral("-") : action->text());
    QCOMPARE(reports, QStringList({QStringLiteral("-"),
                                   QStringLiteral("View &HTML Yardstick in browser"),
                                   QStringLiteral("View &Text Yardstick in dialog"),
                                   QStringLiteral("&Export Yardstick..."), QStringLiteral("-")}));
}

void TestLUMMainGUIMenus::beforeExploreTheProfileEntriesAreOff()
{
    for (const QString &title : {QStringLiteral("&Metrics"), QStringLiteral("&Reports"),
                                 QStringLiteral("&Compiler Remarks")}) {
        QVERIFY(menuBarEntry(title));
        QVERIFY2(!menuBarEntry(title)->isEnabled(), qPrintable(title));
    }
    QVERIFY(!mLogic->processesAndCoresAction()->isEnabled());
    QMenu *window = menuBarEntry(QStringLiteral("&Window"))->menu();
    // Stands for the user opening the menu, without a popup that would wait for input.
    emit window->aboutToShow();
    QVERIFY(!entry(window, QStringLiteral("&Take Screenshot"))->isEnabled());
    QVERIFY(!entry(window, QStringLiteral("Stacks"))->isEnabled());
    // The entry may be absent, and its state is checked only when it exists.
    if (QAction *files = entry(window, QStringLiteral("P&roject Files")))
        QVERIFY(!files->isEnabled());
}

void TestLUMMainGUIMenus::exploreTurnsTheMenusOn()
{
    // Only the signal is sent and no profile is shown, so this covers the connections from the
    // phase to the menus, in both directions.
    emit mLogic->explorePhaseStarted();
    for (const QString &title : {QStringLiteral("&Metrics"), QStringLiteral("&Reports"),
                                 QStringLiteral("&Compiler Remarks")})
        QVERIFY2(menuBarEntry(title)->isEnabled(), qPrintable(title));
    QVERIFY(mLogic->lumFileMenu()->saveAction()->isEnabled());
    emit mLogic->explorePhaseFinished();
    QVERIFY(!menuBarEntry(QStringLiteral("&Reports"))->isEnabled());
    QVERIFY(!mLogic->lumFileMenu()->saveAction()->isEnabled());
}

// The expected state has three places, each a letter when enabled and a dash when not. LP- means
// that loading and the profile entries are on and the metrics are off.
void TestLUMMainGUIMenus::fileMenuPhases_data()
{
    QTest::addColumn<bool>("brisk");
    QTest::addColumn<QStringList>("phases");
    // Load, profile entries (save, export, close, restart), metrics.
    QTest::addColumn<QString>("enabled");
    QTest::newRow("fresh") << false << QStringList() << QStringLiteral("L-M");
    // A brisk menu never offers Load: this row and the exploring one differ from their normal
    // counterparts in the first place only.
    QTest::newRow("brisk") << true << QStringList() << QStringLiteral("--M");
    QTest::newRow("run dialog") << false << QStringList {QStringLiteral("run dialog")}
                                << QStringLiteral("--M");
    QTest::newRow("run dialog closed")
            << false << QStringList {QStringLiteral("run dialog"), QStringLiteral("no run dialog")}
            << QStringLiteral("L-M");
    QTest::newRow("exploring") << false << QStringList {QStringLiteral("explore")}
                               << QStringLiteral("LP-");
    QTest::newRow("brisk exploring") << true << QStringList {QStringLiteral("explore")}
                                     << QStringLiteral("-P-");
    QTest::newRow("initiating") << false << QStringList {QStringLiteral("initiating")}
                                << QStringLiteral("---");
    // The running session keeps Load off even though a profile is explored. Without the session
    // the same phase gives LP-.
    QTest::newRow("running, exploring")
            << false << QStringList {QStringLiteral("started"), QStringLiteral("explore")}
            << QStringLiteral("-P-");
    // A session that has run its course leads back to the state of the fresh row, so no phase
    // leaves anything behind.
    QTest::newRow("session over")
            << false
            << QStringList {QStringLiteral("initiating"), QStringLiteral("started"),
                            QStringLiteral("finished")}
            << QStringLiteral("L-M");
    QTest::newRow("loading") << false << QStringList {QStringLiteral("loading")}
                             << QStringLiteral("---");
    QTest::newRow("loaded") << false
                            << QStringList {QStringLiteral("loading"), QStringLiteral("loaded")}
                            << QStringLiteral("L-M");
}

void TestLUMMainGUIMenus::fileMenuPhases()
{
    QFETCH(bool, brisk);
    QFETCH(QStringList, phases);
    QFETCH(QString, enabled);
    // The menu stands on its own here and its phase methods are called directly.
    // fileMenuFollowsTheWindow() covers how the window's signals reach it.
    LUMFileMenu menu(nullptr, brisk, nullptr);
    // The phases are applied in row order to the same menu. A name has to match one of these texts
    // exactly, since others are passed over without an error.
    for (const QString &phase : phases) {
        if (phase == QLatin1String("run dialog"))
            menu.runDialogShowing();
        else if (phase == QLatin1String("no run dialog"))
            menu.runDialogHiding();
        else if (phase == QLatin1String("explore"))
            menu.explorePhaseStarted();
        else if (phase == QLatin1String("initiating"))
            menu.sessionInitiating();
        else if (phase == QLatin1String("started"))
            menu.sessionStarted();
        else if (phase == QLatin1String("finished"))
            menu.sessionFinished();
        else if (phase == QLatin1String("loading"))
            menu.loadProfilePhaseStarted();
        else if (phase == QLatin1String("loaded"))
            menu.loadProfilePhaseFinished();
    }
    QString state;
    state += menu.loadAction()->isEnabled() ? QLatin1Char('L') : QLatin1Char('-');
    // Save stands for the whole group of profile entries, and the loop below makes sure that the
    // other three agree with it.
    const bool profile = menu.saveAction()->isEnabled();
    for (const QAction *action : {menu.exportJsonAction(), menu.closeAction(),
                                  menu.restartAction()})
        QCOMPARE(action->isEnabled(), profile);
    state += profile ? QLatin1Char('P') : QLatin1Char('-');
    state += menu.cpuMetricsAction()->isEnabled() ? QLatin1Char('M') : QLatin1Char('-');
    QCOMPARE(state, enabled);
    QVERIFY(menu.quitAction()->isEnabled());
    // Without this role Qt may move an action into the application menu on macOS because of its
    // text.
    QCOMPARE(menu.cpuMetricsAction()->menuRole(), QAction::NoRole);
}

void TestLUMMainGUIMenus::fileMenuFollowsTheWindow()
{
    LUMFileMenu *menu = mLogic->lumFileMenu();
    QVERIFY(menu->loadAction()->isEnabled());
    emit mLogic->loadProfilePhaseStarted();
    QVERIFY(!menu->loadAction()->isEnabled());
    // Load isn't checked between the two phases. The point is that a session starting right after
    // a finished load switches it off again.
    emit mLogic->loadProfilePhaseFinished();
    emit mLogic->sessionInitiating();
    QVERIFY(!menu->loadAction()->isEnabled());
    // Ends the session without sessionStarted having been sent, so Load also has to come back
    // after a session that got no further than initiating.
    emit mLogic->sessionTerminated();
    QVERIFY(menu->loadAction()->isEnabled());
}

void TestLUMMainGUIMenus::defaultLayoutOutsideExploreChangesNothing()
{
    MainWindow *window = MainWindow::getWindow();
    QDockWidget *dock = mLogic->metricsDock();
    QVERIFY(dock);
    // Puts the dock in a known area, so that a layout reset which moved it would be noticed.
    window->addDockWidget(Qt::BottomDockWidgetArea, dock);
    // The version number is written into the saved bytes, so both calls have to use the same one
    // for the comparison to hold.
    const QByteArray before = window->saveState(LUMMainGUI::ExploreWindowStateVersion);
    LUMConfig *config = mConfig->getLUMConfig();
    // Any height other than the default would do, since a reset would show as the default value
    // coming back.
    const int height = LUMConfig::defaultNormalMetricGraphHeight() + 7;
    config->setNormalMetricGraphHeight(height);
    mLogic->resetWindowLayout();
    QCOMPARE(window->saveState(LUMMainGUI::ExploreWindowStateVersion), before);
    QCOMPARE(window->dockWidgetArea(dock), Qt::BottomDockWidgetArea);
    QCOMPARE(config->getNormalMetricGraphHeight(), height);
}

void TestLUMMainGUIMenus::defaultLayoutInExploreResetsTheTimeline()
{
    const std::unique_ptr<ProfilerData> profile = shapedProfile(ProfileShape());
    // The spy is set up before the call so that it can't miss the signal, whether that comes
    // during the call or later from the event loop.
    QSignalSpy started(mLogic.get(), &LUMMainGUI::explorePhaseStarted);
    QVERIFY(mLogic->showExploreWidgets(profile.get(), nullptr));
    QTRY_COMPARE(started.count(), 1);
    LUMConfig *config = mConfig->getLUMConfig();
    config->setNormalMetricGraphHeight(LUMConfig::defaultNormalMetricGraphHeight() + 7);
    // The same call as in the test outside exploration, but now the changed height must go back to
    // the default.
    mLogic->resetWindowLayout();
    QCOMPARE(config->getNormalMetricGraphHeight(), LUMConfig::defaultNormalMetricGraphHeight());
}

// The docks the profile opened with come back, not those of the window
// before any profile, and the Metrics dock is fitted to its rows again.
void TestLUMMainGUIMenus::defaultLayoutInExploreShowsTheOpeningDocks()
{
    MainWindow *window = MainWindow::getWindow();
    // A dock counts as visible only while the window around it is shown, so the window is given a
    // fixed size and exposed first.
    window->resize(1200, 800);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    const std::unique_ptr<ProfilerData> profile = shapedProfile(ProfileShape());
    QSignalSpy started(mLogic.get(), &LUMMainGUI::explorePhaseStarted);
    QVERIFY(mLogic->showExploreWidgets(profile.get(), nullptr));
    QTRY_COMPARE(started.count(), 1);
    // By the time the phase has started, a layout for exploring must have been recorded.
    QVERIFY(!mLogic->exploreWindowState().isEmpty());
    QDockWidget *metrics = mLogic->metricsDock();
    QDockWidget *functions = mLogic->functionsDock();
    // The two docks are checked differently: isVisible() wants the metrics on screen, while
    // isHidden() only tells whether the functions dock was hidden explicitly.
    QTRY_VERIFY(metrics->isVisible() && !functions->isHidden());
    // Both docks are hidden by hand, so that finding them again later can only be the work of the
    // reset.
    window->setDockWidgetVisible(functions, false);
    window->setDockWidgetVisible(metrics, false);
    QVERIFY(metrics->isHidden() && functions->isHidden());

    // Created only now, so that fitting requests from opening the profile are not counted and the
    // final check concerns the reset alone.
    QSignalSpy fit(mLogic->metricView(), &MetricView::requestAdjustHeight);
    mLogic->resetWindowLayout();
    QVERIFY(metrics->isVisible());
    QVERIFY(!functions->isHidden());
    QVERIFY(fit.count() > 0);
}

void TestLUMMainGUIMenus::remarksOffHidesKindsKeepingChecks()
{
    QMenu *menu = mLogic->compilerRemarksMenu();
    QVERIFY(menu->toolTipsVisible());
    QAction *enabled = entry(menu, QStringLiteral("&Enabled"));
    QVERIFY(enabled);
    const QVector<RemarkKind> kinds = OptimisationRemark::remarkTypes();
    QVERIFY(!kinds.isEmpty());
    QAction *firstKind = entry(menu, OptimisationRemark::remarkKindToString(kinds.first()));
    QVERIFY(firstKind);
    // The setting may start out either way. Triggering only when it is off gives the rest of the
    // test a known starting point.
    if (!enabled->isChecked())
        enabled->trigger();
    QVERIFY(mConfig->getLUMConfig()->compilerRemarksEnabled());
    QVERIFY(firstKind->isVisible());
    // Unchecking a kind adds it to the hidden kinds in the config, and the entry itself stays in
    // the menu.
    firstKind->trigger();
    QVERIFY(!firstKind->isChecked());
    QVERIFY(mConfig->getLUMConfig()->compilerRemarkKindHidden().contains(kinds.first()));
    // The menu has no pass entries until an editor's passes are reported, which this call does by
    // hand.
    mLogic->updateOptimisationPasses({QStringLiteral("loop-vectorize")});
    QAction *pass = entry(menu, QStringLiteral("loop-vectorize"));
    QVERIFY(pass && pass->isVisible());

    // Switching remarks off touches visibility only. The kinds and passes disappear, while this
    // switch and the build directories entry remain, or the user could not turn remarks back on.
    enabled->trigger();
    QVERIFY(!mConfig->getLUMConfig()->compilerRemarksEnabled());
    QVERIFY(!firstKind->isVisible());
    QVERIFY(!pass->isVisible());
    QVERIFY(entry(menu, QStringLiteral("&Enabled"))->isVisible());
    QVERIFY(entry(menu, QStringLiteral("Edit &Build Directories..."))->isVisible());
    // The check marks are as they were: the kind unchecked above is still unchecked, and the pass
    // that was never touched is still checked.
    enabled->trigger();
    QVERIFY(firstKind->isVisible());
    QVERIFY(!firstKind->isChecked());
    QVERIFY(pass->isChecked());
}

void TestLUMMainGUIMenus::hiddenPassStaysUncheckedAfterAReload()
{
    mConfig->getLUMConfig()->setCompilerRemarksEnabled(true);
    mLogic->updateOptimisationPasses({QStringLiteral("inline"), QStringLiteral("Licm"),
                                      QStringLiteral("gvn")});
    QMenu *menu = mLogic->compilerRemarksMenu();
    QStringList names;
    for (const QAction *action : menu->actions()) {
        // Pass entries are told apart from the menu's other entries by the string they carry as
        // data.
        if (action->data().type() == QVariant::String)
            names << action->text();
    }
    // The order is case-sensitive: the capital L sorts before g and i, so Licm comes first
    // although it was given second.
    QCOMPARE(names, QStringList({QStringLiteral("Licm"), QStringLiteral("gvn"),
                                 QStringLiteral("inline")}));
    // Unchecking writes the name to the config, which is how the choice can outlast the menu entry
    // when the list is rebuilt.
    entry(menu, QStringLiteral("gvn"))->trigger();
    QVERIFY(mConfig->getLUMConfig()->optimisationPassHidden().contains(QStringLiteral("gvn")));
    // Another editor reports its passes: the menu lists those only.
    mLogic->updateOptimisationPasses({QStringLiteral("gvn"), QStringLiteral("sroa")});
    QVERIFY(!entry(menu, QStringLiteral("inline")));
    // A pass that is found among the hidden names comes back unchecked, and one not seen before,
    // like sroa, starts checked.
    QVERIFY(!entry(menu, QStringLiteral("gvn"))->isChecked());
    QVERIFY(entry(menu, QStringLiteral("sroa"))->isChecked());
}

void TestLUMMainGUIMenus::missingSourcesPageNamesSupport()
{
    // Only the opening, the support link and the closing are fixed here, so the wording between
    // them can change freely.
    const QString page = mLogic->getFindingFilesText();
    QVERIFY(page.startsWith(QStringLiteral("<html><body style=\"font-family:sans-serif;\">")));
    QVERIFY(page.contains(QStringLiteral("<a href=\"https://tavrel.example/support\">support</a>")));
    QVERIFY(page.endsWith(QStringLiteral("<p>Tavrel</p></body></html>")));
}

void TestLUMMainGUIMenus::embeddedRemarksCannotBeEdited()
{
    // A saved profile with its remarks written into it.
    QByteArray document = ProfileGenerator::profile(ProfileGenerator::Options())
                                  ->toXml(ProfilerData::WriteSavedProfile);
    // This is the offset of the last closing tag, so inserting there makes the remarks the final
    // child of the profile element. The check below catches a document without that tag, where the
    // offset would be -1.
    const int end = document.lastIndexOf("</profile>");
    QVERIFY(end > 0);
    document.insert(end, "<compiler_remarks><item debugPath=\"/src/solver.c\"><remark kind=\"1\" "
                         "file=\"/src/solver.c\" line=\"4\" column=\"7\" message=\"vectorised\" "
                         "passes=\"\" identifiers=\"\"/></item></compiler_remarks>");
    ProfilerData embedded;
    QXmlStreamReader reader(document);
    QString error;
    QVERIFY2(embedded.readXml(reader, &error, nullptr), qPrintable(error));
    QVERIFY(embedded.hasEmbeddedCompilerRemarks());
    // Written out and read in again like the embedded one, so the two profiles differ in their
    // remarks and not in how they came about.
    const std::unique_ptr<ProfilerData> plain
            = ProfileGenerator::readBack(*ProfileGenerator::profile(ProfileGenerator::Options()));

    QAction *edit = entry(mLogic->compilerRemarksMenu(), QStringLiteral("Edit &Build Directories..."));
    QVERIFY(edit);
    // Selecting the profile is enough to update the entry; neither a phase change nor opening the
    // menu is needed.
    QVERIFY(mLogic->profilerDataSelection()->setProfilerData(&embedded));
    QVERIFY(!edit->isEnabled());
    QCOMPARE(edit->toolTip(), QStringLiteral("Compiler remarks have been embedded into this "
                                             "profile and cannot be edited."));
    // The selection is emptied before it is given the second profile, so the entry has to recover
    // from the embedded one.
    mLogic->profilerDataSelection()->setProfilerData(nullptr);
    QVERIFY(mLogic->profilerDataSelection()->setProfilerData(plain.get()));
    QVERIFY(edit->isEnabled());
    // Without a tool tip of its own the action offers its text.
    QVERIFY(!edit->toolTip().contains(QStringLiteral("embedded")));
    // Both profiles are locals of this test, so the selection lets go of them before they are
    // destroyed.
    mLogic->profilerDataSelection()->setProfilerData(nullptr);
}

// Writes a small C file, opens it and finds its editor by debug path. The cast gives null if the
// editor found is not the profiler's own kind.
LUMCodeEditor *TestLUMMainGUIMenus::openSource(const QString &name)
{
    const QString path = writeTestFile(*mConfigDir, name, "int main(void)\n{\n    return 0;\n}\n");
    if (path.isEmpty())
        return nullptr;
    mLogic->newFile(path, path, true);
    for (CodeEditor *editor : mLogic->getEditorManager()->getAllEditors()) {
        if (editor->getDebugPath() == path)
            return qobject_cast<LUMCodeEditor *>(editor);
    }
    return nullptr;
}

void TestLUMMainGUIMenus::sourcesOpenInTheProfilerSourceView()
{
    EditorManager *editors = mLogic->getEditorManager();
    QVERIFY(editors);
    // An empty path must open no editor at all, which the count right after it shows.
    mLogic->newFile(QString(), QString(), true);
    QVERIFY(editors->getAllEditors().isEmpty());

    const std::unique_ptr<ProfilerData> profile
            = ProfileGenerator::readBack(*ProfileGenerator::profile(ProfileGenerator::Options()));
    // The profile is selected before the file is opened, so no later change of selection could
    // bring the editor up to date.
    QVERIFY(mLogic->profilerDataSelection()->setProfilerData(profile.get()));
    LUMCodeEditor *editor = openSource(QStringLiteral("solver.c"));
    QVERIFY(editor);
    // Brought up to date with the selection at once, not on its next change.
    QVERIFY(editor->hasSeenProfile());

    // The passes of the editor that reported last fill the menu.
    mConfig->getLUMConfig()->setCompilerRemarksEnabled(true);
    // Sent by hand in place of a real load of remarks. The menu must be connected to an editor
    // opened through newFile() for the entry to appear.
    emit editor->optimisationPassesLoaded({QStringLiteral("licm")});
    QVERIFY(entry(mLogic->compilerRemarksMenu(), QStringLiteral("licm")));
    mLogic->profilerDataSelection()->setProfilerData(nullptr);
}

void TestLUMMainGUIMenus::runDialogReachesTheFileMenu()
{
    LUMFileMenu *menu = mLogic->lumFileMenu();
    // The caller owns the dialog. It is never shown: its two signals are emitted directly, and
    // Load must go off and come back with them.
    const std::unique_ptr<KIVRun> run(mLogic->createRunDialog(nullptr));
    QVERIFY(run);
    QVERIFY(menu->loadAction()->isEnabled());
    emit run->showing();
    QVERIFY(!menu->loadAction()->isEnabled());
    emit run->hiding();
    QVERIFY(menu->loadAction()->isEnabled());
}

void TestLUMMainGUIMenus::cancelledUnsavedChangesQuestionKeepsTheProfile()
{
    const std::unique_ptr<ProfilerData> profile = shapedProfile(ProfileShape());
    QSignalSpy started(mLogic.get(), &LUMMainGUI::explorePhaseStarted);
    QVERIFY(mLogic->showExploreWidgets(profile.get(), nullptr));
    QTRY_COMPARE(started.count(), 1);
    QVERIFY(mLogic->inExplorePhase());
    // Opened only after exploring has begun, so there is an editor to carry the unsaved change
    // into the close request.
    LUMCodeEditor *editor = openSource(QStringLiteral("edited.c"));
    QVERIFY(editor);
    // Real key presses reach the base editor, so the text is marked as changed in the way it would
    // be for a user.
    QTest::keyClicks(editor->getBaseEditor(), QStringLiteral("new "));
    QVERIFY(editor->hasUnsavedChanges());

    // Counts the ends of the phase over both attempts: 0 after Cancel and 1 after Discard.
    QSignalSpy finished(mLogic.get(), &LUMMainGUI::explorePhaseFinished);
    {
        // The answerer lives for this block only, so each close request has its own answer and its
        // own list of titles.
        BoxAnswerer answerer({QMessageBox::Cancel});
        mLogic->onUserRequestedCloseProfileFile();
        QCOMPARE(answerer.titles, QStringList {QStringLiteral("Unsaved Changes")});
    }
    QVERIFY(mLogic->inExplorePhase());
    QCOMPARE(finished.count(), 0);
    // Cancelling must leave everything in place: the phase, the selected profile and the edit.
    QCOMPARE(mLogic->profilerDataSelection()->currentProfilerData(), profile.get());
    QVERIFY(editor->hasUnsavedChanges());

    // Discarding goes on to close the profile.
    {
        // The edit survived the cancelled attempt, so the question comes up again, and exactly
        // once.
        BoxAnswerer answerer({QMessageBox::Discard});
        mLogic->onUserRequestedCloseProfileFile();
        QCOMPARE(answerer.titles.size(), 1);
    }
    QVERIFY(!mLogic->inExplorePhase());
    QCOMPARE(finished.count(), 1);
}

void TestLUMMainGUIMenus::dockTogglesFollowTheirDocks()
{
    QMenu *window = menuBarEntry(QStringLiteral("&Window"))->menu();
    const QStringList texts {QStringLiteral("&OpenMP Regions"), QStringLiteral("&Functions"),
                             QStringLiteral("Li&braries"), QStringLiteral("&GPU Kernels"),
                             QStringLiteral("&GPU Memory Transfers"), QStringLiteral("&Regions"),
                             QStringLiteral("Selected &Line(s)"), QStringLiteral("SPE Tables")};
    // No profile has been shown, so none of the docks is enabled and each toggle has to be greyed.
    emit window->aboutToShow();
    for (const QString &text : texts) {
        QAction *toggle = entry(window, text);
        QVERIFY2(toggle, qPrintable(text));
        QVERIFY2(!toggle->isEnabled(), qPrintable(text));
    }
    // The explore display enables the docks the profile has.
    mLogic->functionsDock()->setEnabled(true);
    // The toggle takes over the dock's enabled state when the menu opens. Libraries stays greyed,
    // which shows that each toggle follows its own dock.
    emit window->aboutToShow();
    QVERIFY(entry(window, QStringLiteral("&Functions"))->isEnabled());
    QVERIFY(!entry(window, QStringLiteral("Li&braries"))->isEnabled());
    mLogic->functionsDock()->setEnabled(false);
    emit window->aboutToShow();
    QVERIFY(!entry(window, QStringLiteral("&Functions"))->isEnabled());
}

void TestLUMMainGUIMenus::selectedLinesToggleFollowsTheLineDock()
{
    QMenu *window = menuBarEntry(QStringLiteral("&Window"))->menu();
    const QString text = QStringLiteral("Selected &Line(s)");
    // Between the regions and the SPE tables.
    QStringList order;
    // Only the three entries of interest are collected, so others may come between them without
    // failing the test.
    for (const QAction *action : window->actions()) {
        if (action->text() == QStringLiteral("&Regions") || action->text() == text
            || action->text() == QStringLiteral("SPE Tables"))
            order << action->text();
    }
    QCOMPARE(order, QStringList({QStringLiteral("&Regions"), text, QStringLiteral("SPE Tables")}));

    QDockWidget *dock = mLogic->lineInformationWidget();
    QVERIFY(dock);
    emit window->aboutToShow();
    // The same action is used to the end of the test, so its state must be updated in place and
    // not by building a new entry.
    QAction *toggle = entry(window, text);
    QVERIFY(toggle);
    QVERIFY(!toggle->isEnabled());
    QVERIFY(!toggle->isChecked());

    // A profile with line figures enables and shows the dock.
    MainWindow::getWindow()->show();
    dock->setEnabled(true);
    MainWindow::getWindow()->setDockWidgetVisible(dock, true);
    // Retried through the event loop, since the dock need not be visible as soon as the call
    // returns.
    QTRY_VERIFY(dock->isVisible());
    emit window->aboutToShow();
    QVERIFY(toggle->isEnabled());
    QVERIFY(toggle->isChecked());
    toggle->trigger();
    QTRY_VERIFY(!dock->isVisible());
    emit window->aboutToShow();
    // Enabled and checked mean different things: the first follows whether the dock is enabled,
    // the second whether it is visible. A hidden dock can therefore still be brought back.
    QVERIFY(toggle->isEnabled());
    QVERIFY(!toggle->isChecked());

    dock->setEnabled(false);
    emit window->aboutToShow();
    QVERIFY(!toggle->isEnabled());
}

// The profile is handed out through the reference because the selection keeps only a pointer to
// it, so the caller has to keep it alive. Null means that some step failed.
LUMCodeEditor *TestLUMMainGUIMenus::openSampledSource(std::unique_ptr<ProfilerData> &profile)
{
    const QString path = writeTestFile(*mConfigDir, QStringLiteral("sampled.c"),
                                       "int main(void)\n{\n    solve();\n    return 0;\n}\n");
    if (path.isEmpty())
        return nullptr;
    ProfileGenerator::Options options;
    options.ranks = 1;
    options.stacks = QStringList {QStringLiteral("main@%1:2;solve@%1:3").arg(path)};
    profile = ProfileGenerator::readBack(*ProfileGenerator::profile(options));
    if (!profile || !mLogic->profilerDataSelection()->setProfilerData(profile.get()))
        return nullptr;
    // As a user meets it: every source closed, then one opened again (by a
    // click on a stack, say).
    LUMCodeEditor *editor = openSource(QStringLiteral("sampled.c"));
    if (!editor)
        return nullptr;
    mLogic->getEditorManager()->closeAll(true);
    mLogic->newFile(path, path, true);
    // Since every source was closed, the reopened one is the active editor and no search by path
    // is needed.
    editor = qobject_cast<LUMCodeEditor *>(mLogic->getEditorManager()->getActiveEditor());
    if (editor)
        editor->jumpTo(3, 0, true);
    return editor;
}

void TestLUMMainGUIMenus::lineDockComesBackFromTheWindowMenu_data()
{
    // The dock can be closed by its own button or through the Window menu, and both ways must end
    // in the same state.
    QTest::addColumn<bool>("closeButton");
    QTest::newRow("window entry") << false;
    QTest::newRow("close button") << true;
}

void TestLUMMainGUIMenus::lineDockComesBackFromTheWindowMenu()
{
    QFETCH(bool, closeButton);
    MainWindow *mainWindow = MainWindow::getWindow();
    mainWindow->show();
    // The dock's visibility is tested throughout, and that depends on a main window that is really
    // on screen.
    QVERIFY(QTest::qWaitForWindowExposed(mainWindow));
    std::unique_ptr<ProfilerData> profile;
    LUMCodeEditor *editor = openSampledSource(profile);
    QVERIFY(editor);
    QDockWidget *dock = mLogic->lineInformationWidget();
    QTRY_VERIFY(dock->isVisible());
    QCOMPARE(dock->windowTitle(), QStringLiteral("Time spent on line 3"));
    QMenu *window = menuBarEntry(QStringLiteral("&Window"))->menu();
    QAction *toggle = entry(window, QStringLiteral("Selected &Line(s)"));
    QVERIFY(toggle);
    // A menu closes before its entry acts, and the source view takes the
    // focus back as it does.
    const auto menuCloses = [editor] { emit editor->editorGainedFocus(editor->getBaseEditor()); };

    if (closeButton) {
        QVERIFY(dock->close());
    } else {
        emit window->aboutToShow();
        QVERIFY(toggle->isEnabled() && toggle->isChecked());
        // The focus signal comes before the trigger, as with a real menu. If regaining focus
        // changed the dock, the toggle would then act on the wrong state.
        menuCloses();
        toggle->trigger();
    }
    QTRY_VERIFY(dock->isHidden());
    // Closed, the dock stays closed, whatever the source view does.
    menuCloses();
    // The cursor moves to the other sampled line while the dock is closed. That must not open it,
    // but the title read further down shows that the move was noticed.
    editor->jumpTo(2, 0, true);
    QVERIFY(dock->isHidden());

    emit window->aboutToShow();
    QVERIFY(toggle->isEnabled());
    QVERIFY(!toggle->isChecked());
    menuCloses();
    toggle->trigger();
    QTRY_VERIFY(dock->isVisible());
    // Another return of focus after the dock is shown must not hide it either.
    menuCloses();
    QVERIFY(dock->isVisible());
    emit window->aboutToShow();
    QVERIFY(toggle->isEnabled() && toggle->isChecked());
    QCOMPARE(dock->windowTitle(), QStringLiteral("Time spent on line 2"));

    // And off again.
    menuCloses();
    toggle->trigger();
    QTRY_VERIFY(dock->isHidden());
    menuCloses();
    QVERIFY(dock->isHidden());
    // The profile is a local of this test, so the selection is emptied first.
    mLogic->profilerDataSelection()->setProfilerData(nullptr);
}

void TestLUMMainGUIMenus::closingEverySourceEmptiesTheLineDock()
{
    MainWindow *mainWindow = MainWindow::getWindow();
    mainWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(mainWindow));
    std::unique_ptr<ProfilerData> profile;
    QVERIFY(openSampledSource(profile));
    // The logic hands out a plain dock, and the cast is needed to reach the panel and its models.
    auto *dock = qobject_cast<LineInformationWidget *>(mLogic->lineInformationWidget());
    QVERIFY(dock);
    QTRY_VERIFY(dock->isVisible());
    QCOMPARE(dock->windowTitle(), QStringLiteral("Time spent on line 3"));
    // Rows must exist beforehand, or finding none after the sources are closed would prove
    // nothing.
    QVERIFY(dock->panel()->overviewModel()->rowCount() > 0);

    // With no editor left there is no line to report, so the title turns general and the file name
    // and all three models are emptied.
    mLogic->getEditorManager()->closeAll(true);
    QVERIFY(!mLogic->getEditorManager()->getActiveEditor());
    QCOMPARE(dock->windowTitle(), QStringLiteral("Time spent on selected lines"));
    QVERIFY(dock->panel()->fileName().isEmpty());
    for (const InstructionsPerLineDataModel *model :
         {dock->panel()->overviewModel(), dock->panel()->instructionsModel(),
          dock->panel()->cudaStallsModel()})
        QCOMPARE(model->rowCount(), 0);
    // Still there to be shown and hidden.
    QVERIFY(dock->isEnabled());
    mLogic->profilerDataSelection()->setProfilerData(nullptr);
}

void TestLUMMainGUIMenus::lineDockOfferedWhileAProfileIsOpen_data()
{
    QTest::addColumn<QStringList>("lineMetrics");
    // As the program starts: the welcome page first, which hides every dock
    // until a profile is shown.
    QTest::addColumn<bool>("welcomeFirst");
    // Whether the dock is expected to be visible on opening. It follows the line metrics alone, so
    // each pair of rows with and without the welcome page agrees.
    QTest::addColumn<bool>("shown");
    const QStringList lineMetrics {QStringLiteral("instr_mem")};
    QTest::newRow("line metrics") << lineMetrics << false << true;
    QTest::newRow("line metrics, after the welcome page") << lineMetrics << true << true;
    QTest::newRow("no line metrics") << QStringList() << false << false;
    QTest::newRow("no line metrics, after the welcome page") << QStringList() << true << false;
}

void TestLUMMainGUIMenus::lineDockOfferedWhileAProfileIsOpen()
{
    QFETCH(QStringList, lineMetrics);
    QFETCH(bool, welcomeFirst);
    QFETCH(bool, shown);
    MainWindow *window = MainWindow::getWindow();
    window->resize(1200, 800);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    if (welcomeFirst) {
        mLogic->showWelcomePage();
        QVERIFY(mLogic->isWelcomePageShown());
    }
    ProfileShape shape;
    shape.lineMetrics = lineMetrics;
    const std::unique_ptr<ProfilerData> profile = shapedProfile(shape);
    // Makes sure that the generated profile really has, or lacks, line metrics as the row demands,
    // since the rest builds on it.
    QCOMPARE(profile->hasLineMetrics(), !lineMetrics.isEmpty());
    QSignalSpy started(mLogic.get(), &LUMMainGUI::explorePhaseStarted);
    QVERIFY(mLogic->showExploreWidgets(profile.get(), nullptr));
    QTRY_COMPARE(started.count(), 1);
    // The phase signal can come while the selection is still building its data, so that is waited
    // for before the dock is examined, for up to 30 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(!mLogic->profilerDataSelection()->isBuilding(), 30000);

    // Shown only for a profile with line metrics, and never greyed.
    auto *dock = qobject_cast<LineInformationWidget *>(mLogic->lineInformationWidget());
    QVERIFY(dock);
    QCOMPARE(dock->isVisible(), shown);
    QVERIFY(dock->isEnabled());

    // The Window menu shows and hides it either way.
    QMenu *windowMenu = menuBarEntry(QStringLiteral("&Window"))->menu();
    QAction *toggle = entry(windowMenu, QStringLiteral("Selected &Line(s)"));
    QVERIFY(toggle);
    // Each pass checks the state and then flips it. With shown true the dock is seen on, off and
    // on, and ends up hidden; with shown false it ends up visible.
    for (const bool visible : {shown, !shown, shown}) {
        emit windowMenu->aboutToShow();
        QVERIFY(toggle->isEnabled());
        QCOMPARE(toggle->isChecked(), visible);
        QTRY_COMPARE(dock->isVisible(), visible);
        QVERIFY(dock->isEnabled());
        toggle->trigger();
        QTRY_COMPARE(dock->isVisible(), !visible);
    }

    // Shown, it says what the chosen lines hold, or that none are chosen.
    if (!dock->isVisible()) {
        emit windowMenu->aboutToShow();
        toggle->trigger();
        QTRY_VERIFY(dock->isVisible());
    }
    const LineInformationPanel *panel = dock->panel();
    // Lines count from 1, so a first line below that means no choice, just as a missing file name
    // does. The note must be visible in exactly these cases.
    const bool noLines = panel->fileName().isEmpty() || panel->firstLine() < 1;
    QCOMPARE(panel->noLinesNote()->isVisible(), noLines);
    if (noLines)
        QCOMPARE(panel->noLinesNote()->text(),
                 QStringLiteral("No lines are selected. Select lines in a source view to see "
                                "the time spent on them."));

    // Once exploring ends there is no profile, so the dock goes and its toggle is greyed, unlike
    // the hidden but enabled state met in the loop.
    mLogic->endExplorePhase(true);
    QVERIFY(!dock->isVisible());
    emit windowMenu->aboutToShow();
    QVERIFY(!toggle->isEnabled());
}

void TestLUMMainGUIMenus::stacksToggleFollowsTheViewMode_data()
{
    // The mode travels as an int, which QtTest can store without the enum being registered as a
    // type, and is converted back in the test.
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("dock");
    QTest::newRow("threads") << int(LUMViewMode::Threads) << QStringLiteral("threads");
    QTest::newRow("openmp") << int(LUMViewMode::OpenMP) << QStringLiteral("openmp");
    QTest::newRow("main thread") << int(LUMViewMode::MainThreadOnly) << QStringLiteral("main");
}

void TestLUMMainGUIMenus::stacksToggleFollowsTheViewMode()
{
    QFETCH(int, mode);
    QFETCH(QString, dock);
    // The action has no accessor in use here, so it is found by object name, first below the logic
    // and then below the main window, whichever is its parent.
    auto *stacks = mLogic->findChild<MultiWidgetToggleAction *>(
            QStringLiteral("LUMMainGUI::mStacksToggleAction"));
    if (!stacks)
        stacks = MainWindow::getWindow()->findChild<MultiWidgetToggleAction *>(
                QStringLiteral("LUMMainGUI::mStacksToggleAction"));
    QVERIFY(stacks);
    const QMap<QString, QDockWidget *> docks {
            {QStringLiteral("threads"), mLogic->threadStacksDock()},
            {QStringLiteral("openmp"), mLogic->ompStacksDock()},
            {QStringLiteral("main"), mLogic->mainThreadOnlyStacksDock()}};
    // Setting the mode and refreshing the docks are two steps here, and the toggle is read only
    // after both.
    mLogic->profilerDataSelection()->setViewMode(LUMViewMode::Enum(mode));
    mLogic->updateViewModeEnabledStatus(false);
    // value() gives null for a name missing from the map, and two null docks would compare as
    // equal, so the expected dock is checked first.
    QVERIFY(docks.value(dock));
    QCOMPARE(stacks->currentDock(), docks.value(dock));
}

QTEST_MAIN(TestLUMMainGUIMenus)
#include "tst_lummainguimenus.moc"
