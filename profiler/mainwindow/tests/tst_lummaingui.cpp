/*
 * Builds LUMMainGUI on the shared main window with different command lines and settings, and
 * checks what it allows at startup, the actions and menus it makes, and the workflow it runs. The
 * usual order is to set the configuration, parse the arguments, construct the logic and then call
 * init(), which creates the actions and the workflow. Signals show how the parts are joined:
 * selection to action, workflow to window, exceptions to the shell. Each test gets its own
 * configuration directory, and the window is destroyed after it. The last tests check which
 * summary and argument applier the profiler supplies.
 */
#include "profiler/mainwindow/lummaingui.h"

#include "common/config/kivconfig.h"
#include "common/config/lumconfig.h"
#include "common/mainwindow/mainwindow.h"
#include "common/protocol/exception.h"
#include "common/utils/suiteenv.h"
#include "common/startup/apply/lumargumentapplier.h"
#include "common/startup/interactivetoolargparser.h"
#include "common/startup/zorvanetool.h"
#include "profiler/analysis/gui/profilerconfigsummary.h"
#include "profiler/mainwindow/lumpreloads.h"
#include "profiler/session/lumargparser.h"
#include "profiler/session/lumworkflow.h"
#include "profiler/timelines/profilerdataselection.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// The profiler's interactive command line.
class Parser : public InteractiveToolArgParser
{
public:
    // The given arguments follow the program name. mInteractive is set before the body runs, so
    // parseAll() can already ask isInteractive() and get the right answer.
    explicit Parser(const QStringList &arguments, bool interactive = true)
        : InteractiveToolArgParser(QStringList {QStringLiteral("strix")} + arguments,
                                   Platform::Other)
        , mInteractive(interactive)
    {
        parseAll();
    }
    bool isInteractive() const override { return mInteractive; }

private:
    bool mInteractive;
};

// Finds an action by its object name, which is the class name and the member name joined by "::".
// Returns null if there is none, so callers test the result first.
QAction *actionNamed(const QObject &logic, const char *member)
{
    return logic.findChild<QAction *>(QStringLiteral("LUMMainGUI::") + QLatin1String(member));
}

// Matches the full text, including the & that marks the shortcut letter. Returns the first match
// or null.
QAction *menuEntry(QMenu *menu, const QString &text)
{
    const QList<QAction *> entries = menu->actions();
    for (QAction *entry : entries)
        if (entry->text() == text)
            return entry;
    return nullptr;
}

} // namespace

class TestLUMMainGUI : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void neverAttachesAtStartup();
    void runDialogOnlyWithoutProfileTarget_data();
    void runDialogOnlyWithoutProfileTarget();
    void initLeavesExploreActionsOff_data();
    void initLeavesExploreActionsOff();
    void regionsFocusedActionFollowsSelection();
    void profileTargetStartsInExplore_data();
    void profileTargetStartsInExplore();
    void newWorkflowReplacesOld();
    void forksAreReported();
    void profilerCommandLineGetsTheProfilerApplier();
    void workflowExceptionsReachTheShellOnce();
    void autoSessions_data();
    void autoSessions();
    void configSummaryIsTheProfilers();

private:
    // The command line is applied to the process's configuration.
    std::unique_ptr<QTemporaryDir> mConfigDir;
    // Declared after the directory, so it is destroyed first. cleanup() keeps to the same order.
    std::unique_ptr<KIVConfig> mConfig;
};

// QtTest calls this before every test, and before each row of a data-driven one, so a mode stored
// by one row is not seen by the next.
void TestLUMMainGUI::init()
{
    mConfigDir = std::make_unique<QTemporaryDir>();
    mConfig = std::make_unique<KIVConfig>(mConfigDir->filePath(QStringLiteral("system")),
                                          mConfigDir->filePath(QStringLiteral("user")));
}

void TestLUMMainGUI::cleanup()
{
    // The window is destroyed while the configuration is still there, and the configuration before
    // the directory that holds its paths.
    MainWindow::destroyWindow();
    mConfig.reset();
    mConfigDir.reset();
}

void TestLUMMainGUI::neverAttachesAtStartup()
{
    Parser parser({});
    LUMMainGUI logic(*MainWindow::getWindow(), &parser);
    QVERIFY(!logic.allowAttachOnStartup());
    QVERIFY(logic.allowManualLaunchOnStartup());
}

void TestLUMMainGUI::runDialogOnlyWithoutProfileTarget_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("runDialog");

    QTest::newRow("no target") << QStringList() << true;
    QTest::newRow("program") << QStringList {QStringLiteral("./solver")} << true;
    QTest::newRow("profile") << QStringList {QStringLiteral("run.lum")} << false;
    // One argument with a space in it, not two: the suffix is looked for at the end of the whole
    // string.
    QTest::newRow("profile with arguments")
        << QStringList {QStringLiteral("/tmp/old run.lum")} << false;
    // The name has to end in the suffix. Here .lum is followed by .txt, so the target counts as a
    // program and the dialog stays allowed.
    QTest::newRow("suffix only inside the name")
        << QStringList {QStringLiteral("run.lum.txt")} << true;
}

void TestLUMMainGUI::runDialogOnlyWithoutProfileTarget()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, runDialog);

    Parser parser(arguments);
    // The result is not used. The call is made for its effect on the parser, before the logic asks
    // about the target.
    parser.canAutoLoad(QStringLiteral("lum"));
    LUMMainGUI logic(*MainWindow::getWindow(), &parser);
    QCOMPARE(logic.allowRunDialogOnStartup(), runDialog);

    // The parser may be null, and the dialog is then allowed.
    LUMMainGUI withoutCommandLine(*MainWindow::getWindow(), nullptr);
    QVERIFY(withoutCommandLine.allowRunDialogOnStartup());
}

void TestLUMMainGUI::initLeavesExploreActionsOff_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("unit");

    // Mode 0 stands for percentages, so no unit is expected to be checked. The other rows pair a
    // stored mode with the text of its unit entry.
    QTest::newRow("percentages") << 0 << QString();
    QTest::newRow("auto") << 1 << QStringLiteral("&Auto");
    QTest::newRow("hours") << 4 << QStringLiteral("&Hours");
    QTest::newRow("milliseconds") << 7 << QStringLiteral("M&illiseconds");
}

void TestLUMMainGUI::initLeavesExploreActionsOff()
{
    QFETCH(int, mode);
    QFETCH(QString, unit);

    // Stored before the logic is built, so that init() finds it.
    mConfig->getLUMConfig()->setTimeDisplayMode(mode);
    Parser parser({});
    LUMMainGUI logic(*MainWindow::getWindow(), &parser);
    QList<int> modes;
    // Connected before init() in order to record the modes announced while it runs.
    connect(&logic, &LUMMainGUI::timeDisplayModeChanged,
            [&modes](TimeDisplayMode::Enum changed) { modes.append(changed); });
    logic.init();

    QCOMPARE(logic.objectName(), QStringLiteral("LUMMainGUI"));
    for (const char *member :
         {"mMainThreadOnlyAction", "mThreadsViewAction", "mOpenMPViewAction",
          "mProgramDetailsAction", "mMpiCallMetricsAction", "mThreadAffinityAdvisorAction",
          "mMpiCommMatrixAction"}) {
        QAction *action = actionNamed(logic, member);
        QVERIFY2(action, member);
        QVERIFY2(!action->isEnabled(), member);
    }
    QAction *openMP = actionNamed(logic, "mOpenMPViewAction");
    // An exclusive group keeps one of its three view actions checked at a time.
    QVERIFY(openMP->actionGroup() && openMP->actionGroup()->isExclusive());
    QCOMPARE(openMP->actionGroup()->actions().size(), 3);
    QCOMPARE(openMP->actionGroup()->actions().first(), openMP);

    QAction *regions = actionNamed(logic, "mRegionsViewEnabledAction");
    QVERIFY(regions);
    QVERIFY(regions->isEnabled());
    QVERIFY(regions->isCheckable());
    QVERIFY(!regions->isChecked());
    QCOMPARE(regions->text(), QStringLiteral("&Regions Focused View"));
    QCOMPARE(regions->shortcut(), QKeySequence(QStringLiteral("Ctrl+R")));

    QAction *timeDisplay = logic.timeDisplayModeAction();
    QVERIFY(timeDisplay);
    QCOMPARE(timeDisplay->text(), QStringLiteral("Time display mode"));
    // The action is checked for a time unit and unchecked for percentages.
    QCOMPARE(timeDisplay->isChecked(), mode != 0);
    QMenu *menu = logic.timeDisplayModeMenu();
    QVERIFY(menu);
    QCOMPARE(timeDisplay->menu(), menu);
    // The menu is a child of the window, not of the logic object, so it is the window that deletes
    // it as a parent.
    QCOMPARE(menu->parent(), MainWindow::getWindow());
    QAction *percentages = menuEntry(menu, QStringLiteral("&Percentages"));
    QVERIFY(percentages);
    QCOMPARE(percentages->isChecked(), mode == 0);
    // Counts the entries left once percentages and the separators are skipped.
    int units = 0;
    for (QAction *entry : menu->actions()) {
        if (entry == percentages || entry->isSeparator())
            continue;
        ++units;
        QVERIFY(entry->isCheckable());
        // Text and stored number have to agree on the checked entry. For mode 4 that is the entry
        // "&Hours" carrying 4; for mode 0 both comparisons are false for every unit.
        QCOMPARE(entry->isChecked(), entry->text() == unit);
        QCOMPARE(entry->isChecked(), entry->data().toInt() == mode);
    }
    QCOMPARE(units, 7);
    QCOMPARE(menu->actions().at(2)->isSeparator(), true);

    // Every view made during init hears the configured mode last.
    QVERIFY(!modes.isEmpty());
    QCOMPARE(modes.last(), mode);

    // Percentages toggles the display action.
    percentages->trigger();
    // From mode 4 the action was checked and is now off; from mode 0 it was off and is now
    // checked.
    QCOMPARE(timeDisplay->isChecked(), mode == 0);
}

void TestLUMMainGUI::regionsFocusedActionFollowsSelection()
{
    Parser parser({});
    LUMMainGUI logic(*MainWindow::getWindow(), &parser);
    logic.init();
    QAction *regions = actionNamed(logic, "mRegionsViewEnabledAction");
    ProfilerDataSelection *selection = logic.profilerDataSelection();
    QVERIFY(regions && selection);
    QCOMPARE(selection->objectName(), QStringLiteral("LUMMainGUI::mProfilerDataSelection"));
    QCOMPARE(selection->parent(), &logic);

    // The link is tested both ways: the action switches the selection on, then switching the
    // selection off clears the action's check mark.
    regions->trigger();
    QVERIFY(selection->isRegionsFocusedTimeGlyphModeEnabled());
    selection->setRegionsFocusedTimeGlyphModeEnabled(false);
    QVERIFY(!regions->isChecked());
}

void TestLUMMainGUI::profileTargetStartsInExplore_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("explore");

    // Only the target ending in .lum leads to the explore phase; a program or no target goes
    // straight to configuration.
    QTest::newRow("profile") << QStringList {QStringLiteral("run.lum")} << true;
    QTest::newRow("program") << QStringList {QStringLiteral("./solver")} << false;
    QTest::newRow("nothing") << QStringList() << false;
}

void TestLUMMainGUI::profileTargetStartsInExplore()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, explore);

    Parser parser(arguments);
    parser.canAutoLoad(QStringLiteral("lum"));
    LUMMainGUI logic(*MainWindow::getWindow(), &parser);
    logic.init();
    LUMWorkflow *workflow = logic.getWorkflow();
    QVERIFY(workflow);
    QVERIFY(logic.getLumPreloads());
    QCOMPARE(logic.getLumPreloads()->parent(), &logic);
    QVERIFY(!logic.isEditingAllowed());

    // Exploration without a profile ends at once and falls back to the
    // configuration, which is where every other start begins.
    QSignalSpy explored(workflow, &LUMWorkflow::exploreComplete);
    QSignalSpy configured(workflow, &LUMWorkflow::requestConfiguration);
    QTRY_VERIFY(!configured.isEmpty());
    // Read after the configuration request has arrived. By then the explore phase, if there was
    // one, has ended exactly once.
    QCOMPARE(explored.count(), explore ? 1 : 0);
}

void TestLUMMainGUI::newWorkflowReplacesOld()
{
    Parser parser({});
    LUMMainGUI logic(*MainWindow::getWindow(), &parser);
    logic.init();
    // A QPointer turns null when its object is deleted. The check after initWorkflow() therefore
    // shows that the old workflow is gone by the time the call returns, without waiting for the
    // event loop.
    QPointer<LUMWorkflow> first = logic.getWorkflow();
    logic.initWorkflow();
    QVERIFY(!first);
    LUMWorkflow *second = logic.getWorkflow();
    QVERIFY(second);

    // The new one hears the window's session events.
    QSignalSpy started(second, &LUMWorkflow::enteredExplorePhase);
    emit logic.explorePhaseStarted();
    // A count of 1 also rules out a doubled connection to the window's signal.
    QCOMPARE(started.count(), 1);
}

void TestLUMMainGUI::forksAreReported()
{
    Parser parser({});
    LUMMainGUI logic(*MainWindow::getWindow(), &parser);
    QStringList reports;
    connect(&logic, &MainGUI::reportException, this, [&reports](Exception *error) {
        reports << QStringLiteral("%1 %2").arg(error->getTraceAsNum()).arg(
                error->getMessages().join(QLatin1Char('/')));
    });
    CompactSet<int> ranks;
    // The ranks and the text passed below do not show in the result: the report has its own
    // number, 22006, and a fixed message.
    ranks.insertRange(Range<int>(3, 4));
    logic.handleProcessForked(ranks, QStringLiteral("process 3 forked"));
    QCOMPARE(reports, QStringList {QStringLiteral("22006 LUM does not follow forks")});
}

void TestLUMMainGUI::workflowExceptionsReachTheShellOnce()
{
    Parser parser({});
    LUMMainGUI logic(*MainWindow::getWindow(), &parser);
    logic.init();
    QStringList reports;
    connect(&logic, &MainGUI::reportException, this, [&reports](Exception *error) {
        // The number is copied out while the signal is being handled, since the exception is gone
        // once the emit returns.
        reports << QString::number(error->getTraceAsNum());
    });
    // Handed over with the signal: the controller deletes it after the
    // shell has read it.
    emit logic.getWorkflow()->reportException(new Exception(22001, QStringLiteral("order")));
    // A list with a single entry shows that the exception was passed on, and not twice.
    QCOMPARE(reports, QStringList {QStringLiteral("22001")});
}

void TestLUMMainGUI::autoSessions_data()
{
    QTest::addColumn<QByteArray>("flag");
    QTest::addColumn<bool>("interactive");
    QTest::addColumn<bool>("enabled");

    QTest::newRow("unset") << QByteArray() << true << true;
    // The variable disables the feature, so a false word leaves sessions on. The next row shows
    // that case does not matter.
    QTest::newRow("false word") << QByteArray("0") << true << true;
    QTest::newRow("false word in capitals") << QByteArray("OFF") << true << true;
    QTest::newRow("set") << QByteArray("1") << true << false;
    // A value that is not a false word counts as set, even if it is no known true word.
    QTest::newRow("any other value") << QByteArray("later") << true << false;
    // With the variable unset, a parser that is not interactive is enough to turn sessions off.
    QTest::newRow("without a user") << QByteArray() << false << false;
}

void TestLUMMainGUI::autoSessions()
{
    QFETCH(QByteArray, flag);
    QFETCH(bool, interactive);
    QFETCH(bool, enabled);

    if (flag.isNull())
        qunsetenv("STRIX_DISABLE_AUTO_SESSIONS");
    else
        qputenv("STRIX_DISABLE_AUTO_SESSIONS", flag);
    // The logic reads the setting through the cache, so this has to come between changing the
    // variable and asking.
    discardEnvCache();
    Parser parser({}, interactive);
    LUMMainGUI logic(*MainWindow::getWindow(), &parser);
    QCOMPARE(logic.autoSessionsEnabled(), enabled);
    // cleanup() does not touch the environment, so the variable is removed here for the tests that
    // follow.
    qunsetenv("STRIX_DISABLE_AUTO_SESSIONS");
    discardEnvCache();
}

QTEST_MAIN(TestLUMMainGUI)
void TestLUMMainGUI::configSummaryIsTheProfilers()
{
    Parser parser({});
    LUMMainGUI logic(*MainWindow::getWindow(), &parser);
    logic.init();
    // The current tool is a process-wide pointer and the replacement is a local object. The old
    // pointer is put back before the checks below, since a failing check returns at once and would
    // leave the pointer aimed at a dead object.
    ZorvaneTool *previous = ZorvaneTool::currentTool();
    ZorvaneTool tool;
    ZorvaneTool::setCurrentTool(&tool);
    // Both summaries are made while the local tool is current, and they differ just in the flag.
    // The verbose one lists the input file and the plain one does not.
    const std::unique_ptr<ConfigSummary> verbose = logic.createConfigSummary(true);
    const std::unique_ptr<ConfigSummary> plain = logic.createConfigSummary(false);
    ZorvaneTool::setCurrentTool(previous);
    QVERIFY(dynamic_cast<ProfilerConfigSummary *>(verbose.get()));
    QStringList labels;
    for (const ConfigSummary::Line &line : verbose->toListing())
        labels << line.first;
    // The sampler line needs the window: it is the one that made the summary.
    QVERIFY(labels.contains(QStringLiteral("Tavrel Strix sampler")));
    QVERIFY(labels.contains(QStringLiteral("Input file")));
    QStringList plainLabels;
    for (const ConfigSummary::Line &line : plain->toListing())
        plainLabels << line.first;
    QVERIFY(!plainLabels.contains(QStringLiteral("Input file")));
}

void TestLUMMainGUI::profilerCommandLineGetsTheProfilerApplier()
{
    Parser shared({});
    LUMMainGUI logic(*MainWindow::getWindow(), &shared);
    // The caller owns the returned object. It is declared before the appliers, which receive it as
    // a bare pointer, and so outlives them.
    const std::unique_ptr<FrontendApplicationProperties> properties(
            logic.createFrontendApplicationProperties());
    QVERIFY(properties);
    QCOMPARE(int(properties->applicationPropertiesToProbe()), 51);

    // A parser of the profiler's own type, unlike the shared one above.
    LUMArgParser profiler({QStringLiteral("strix"), QStringLiteral("--no-mpi-matrix")},
                          Platform::Other);
    profiler.parseAll();
    // The later call for the other applier passes the same arguments apart from the parser, so the
    // parser's type is what decides which applier is made.
    const std::unique_ptr<ArgumentApplier> own(logic.createArgumentApplier(
            profiler, mConfig.get(), false, true, properties.get()));
    QVERIFY(dynamic_cast<LUMArgumentApplier *>(own.get()));
    // Another parser gets the shared applier.
    const std::unique_ptr<ArgumentApplier> other(
            logic.createArgumentApplier(shared, mConfig.get(), false, true, properties.get()));
    QVERIFY(other);
    QVERIFY(!dynamic_cast<LUMArgumentApplier *>(other.get()));
}

#include "tst_lummaingui.moc"
