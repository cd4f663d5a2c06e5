/*
 * Tests how the profiler's main window logic picks and shows a view mode, and how a profile given
 * to it reaches the selection. The profiles are generated from a small struct of flags, and the
 * command line from a parser built for the test. Typically a test builds a LUMMainGUI on the main
 * window, calls init(), hands it a profile and reads back the selection's mode, the actions or the
 * reported errors. The logic gets plain pointers to the parser and the profile, so the parser is
 * made before it, and a profile that was set is reset out of it before the test returns.
 */
#include "profiler/mainwindow/lummaingui.h"

#include "common/config/kivconfig.h"
#include "common/mainwindow/mainwindow.h"
#include "common/protocol/exception.h"
#include "profiler/categories/multisamplepsvmodelitem.h"
#include "profiler/categories/multisamplepsvmodelrootitem.h"
#include "profiler/profile/profilerdata.h"
#include "profiler/session/lumargparser.h"
#include "profiler/timelines/profilerdataselection.h"
#include "report/model/yardstickdefinitionloader.h"
#include "testing/envsetting.h"
#include "testing/profilegenerator.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// Picks what a generated profile appears to contain. The default is one thread, no GPU and no
// OpenMP regions, so a test sets just what differs from that.
struct Shape
{
    // Gates threadsPerRank: while this is false, profileOf() generates one thread per rank,
    // whatever the count says.
    bool threads = false;
    // This flag and ompRegions reach the profile as constructor arguments. They do not change the
    // generated samples.
    bool gpu = false;
    bool ompRegions = false;
    // Threads of each rank, all active: the cores a process keeps busy.
    int threadsPerRank = 1;
};

// The GPU and OpenMP flags are constructor arguments of ProfilerData, so the profile is put
// together here and then filled sample by sample: 20 samples over a run of two seconds. The caller
// owns the result and must keep it alive while a LUMMainGUI has it.
std::unique_ptr<ProfilerData> profileOf(const Shape &shape)
{
    ProfileGenerator::Options options;
    options.samples = 20;
    // A threaded shape gets at least two threads: the default count of 1 gives qMax(2, 1) = 2,
    // while a count of 4 stays 4. Without threads the result is 1.
    options.threadsPerRank = shape.threads ? qMax(2, shape.threadsPerRank) : 1;
    auto profile = std::make_unique<ProfilerData>(
            options.samples, QStringLiteral("/work/a.out"), QDateTime(), options.ranks, 0,
            QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC), 1,
            QDateTime::fromSecsSinceEpoch(1700000002, Qt::UTC), ProfilerData::SamplerRanToEnd,
            QString(), ProfilerData::SharedSampler, ProfilerData::SharedWrapper,
            ProfileGenerator::definitions(options), QStringLiteral("login1"), QSet<QString>(),
            ProfilerData::GpuProfilingDisabled, ProfilerData::CudaPcSamplingOff,
            ProfilerData::CudaMemcpyAnalysisOff,
            shape.gpu ? ProfilerData::CudaUsed : ProfilerData::CudaNotUsed,
            ProfilerData::RocmNotUsed, IOSummary(),
            shape.ompRegions ? ProfilerData::OmpRegionsUsed : ProfilerData::OmpRegionsNotUsed,
            QSet<OmpRuntime>(), QString(), QHash<QString, QString>());
    // release() gives the sample up to the profile as a raw pointer. The samples are made from the
    // same options as the definitions above, so the two agree on ranks and threads.
    for (int s = 0; s < options.samples; ++s)
        profile->addSample(ProfileGenerator::sample(s, options).release());
    return profile;
}

// Puts the program name in front, as in argv, and parses before returning. The parser must outlive
// the LUMMainGUI that is given its pointer; the tests declare it first, so it is destroyed after
// the logic.
std::unique_ptr<LUMArgParser> parserWith(const QStringList &arguments)
{
    auto parser = std::make_unique<LUMArgParser>(QStringList {QStringLiteral("strix")} + arguments,
                                                 Platform::Other);
    parser->parseAll();
    return parser;
}

// Finds an action by its object name, which is the class name and the member's name:
// "mThreadsViewAction" is looked up as "LUMMainGUI::mThreadsViewAction". The result is null when
// no child has that name, so renaming a member means changing the tests that ask for it.
QAction *actionNamed(const QObject &logic, const char *member)
{
    return logic.findChild<QAction *>(QStringLiteral("LUMMainGUI::") + QLatin1String(member));
}

} // namespace

// Lets a Shape travel through a data column and QFETCH, which store it in a QVariant. The macro
// has to stand at global scope, outside the unnamed namespace that holds the type.
Q_DECLARE_METATYPE(Shape)

class TestLUMMainGUIViewMode : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void defaultViewMode_data();
    void defaultViewMode();
    void setViewModeUsesTheSelectionsProfile();
    void outsideExploreEverythingIsOff();
    void profileReachesTheSelection();
    void definitionErrorCarriesTheRunsMode_data();
    void definitionErrorCarriesTheRunsMode();
    void viewModeActionSetsTheSelectionsMode();
    void threadModeMenuFollowsTheViewMenu();
    void selectionReadsTheSourcesThroughTheWindowsIndex();

private:
    std::unique_ptr<QTemporaryDir> mConfigDir;
    std::unique_ptr<KIVConfig> mConfig;
};

// Runs before each data row. Both configuration locations lie in a new temporary directory, so no
// row sees the settings of the row before.
void TestLUMMainGUIViewMode::init()
{
    mConfigDir = std::make_unique<QTemporaryDir>();
    mConfig = std::make_unique<KIVConfig>(mConfigDir->filePath(QStringLiteral("system")),
                                          mConfigDir->filePath(QStringLiteral("user")));
}

void TestLUMMainGUIViewMode::cleanup()
{
    // The window goes first, then the configuration, then the directory that its paths lie in. The
    // test's LUMMainGUI is a local and is destroyed before this runs.
    MainWindow::destroyWindow();
    mConfig.reset();
    mConfigDir.reset();
}

void TestLUMMainGUIViewMode::defaultViewMode_data()
{
    QTest::addColumn<int>("requested");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("withProfile");
    QTest::addColumn<Shape>("shape");
    // The modes are plain ints, so that a row can also ask for 7, which is outside the range. As
    // the row names show, 0 is unset, 1 threads, 2 OpenMP and 3 the main thread only.
    QTest::addColumn<int>("expected");

    const Shape single;
    Shape threaded;
    threaded.threads = true;
    threaded.threadsPerRank = 2;
    Shape gpuThreaded = threaded;
    gpuThreaded.gpu = true;
    Shape openMP = threaded;
    openMP.ompRegions = true;
    const QStringList none;
    const QStringList viewMain {QStringLiteral("--view=main")};

    // A view given on the command line outranks both the requested mode and the profile's content.
    // Here threads (1) are asked for and the profile has them, yet the answer is 3.
    QTest::newRow("view main wins over threads")
            << 1 << viewMain << true << threaded << 3;
    QTest::newRow("view main wins over openmp") << 2 << viewMain << true << openMP << 3;
    QTest::newRow("view main without a profile") << 0 << viewMain << false << single << 3;
    QTest::newRow("view pthread wins over main")
            << 3 << QStringList {QStringLiteral("--view=pthread")} << true << threaded << 1;
    QTest::newRow("threads asked, one thread") << 1 << none << true << single << 3;
    QTest::newRow("threads asked, threads") << 1 << none << true << threaded << 1;
    QTest::newRow("threads asked, no profile") << 1 << none << false << single << 3;
    QTest::newRow("openmp, regions") << 2 << none << true << openMP << 2;
    // Without OpenMP regions the fallback depends on the rest of the profile: with a GPU it is the
    // main thread (3), with two threads per rank and no GPU it is threads (1), and with a single
    // thread it is the main thread again.
    QTest::newRow("openmp, gpu without regions") << 2 << none << true << gpuThreaded << 3;
    QTest::newRow("openmp, threads on 2 cores") << 2 << none << true << threaded << 1;
    QTest::newRow("openmp, one thread") << 2 << none << true << single << 3;
    QTest::newRow("openmp, no profile") << 2 << none << false << single << 3;
    QTest::newRow("main") << 3 << none << true << openMP << 3;
    // Unset stays unset although the profile has threads: a default is not chosen from the content
    // alone. A number out of range is treated the same way.
    QTest::newRow("unset") << 0 << none << true << threaded << 0;
    QTest::newRow("out of range") << 7 << none << true << threaded << 0;
}

void TestLUMMainGUIViewMode::defaultViewMode()
{
    QFETCH(int, requested);
    QFETCH(QStringList, arguments);
    QFETCH(bool, withProfile);
    QFETCH(Shape, shape);
    QFETCH(int, expected);

    const auto parser = parserWith(arguments);
    // No init() is called: getDefaultViewMode() works from the parser and the profile passed to
    // it, not from the window's actions.
    LUMMainGUI logic(*MainWindow::getWindow(), parser.get());
    const auto profile = withProfile ? profileOf(shape) : nullptr;
    QCOMPARE(int(logic.getDefaultViewMode(LUMViewMode::Enum(requested), profile.get())),
             expected);
}

void TestLUMMainGUIViewMode::setViewModeUsesTheSelectionsProfile()
{
    const auto parser = parserWith({});
    LUMMainGUI logic(*MainWindow::getWindow(), parser.get());
    logic.init();
    Shape threaded;
    threaded.threads = true;
    const auto profile = profileOf(threaded);

    // With no profile set or passed, a request for threads falls back to the main thread. The same
    // request is granted once a profile with two threads per rank comes as the second argument.
    logic.setViewMode(LUMViewMode::Threads);
    QCOMPARE(logic.profilerDataSelection()->viewMode(), LUMViewMode::MainThreadOnly);
    logic.setViewMode(LUMViewMode::Threads, profile.get());
    QCOMPARE(logic.profilerDataSelection()->viewMode(), LUMViewMode::Threads);

    QVERIFY(logic.setProfilerData(profile.get(), nullptr));
    // Moves away from Threads first, so that the next call has to change the mode by itself. No
    // profile is passed any more: the one held by the selection must be used.
    logic.setViewMode(LUMViewMode::MainThreadOnly);
    logic.setViewMode(LUMViewMode::Threads);
    QCOMPARE(logic.profilerDataSelection()->viewMode(), LUMViewMode::Threads);
    // The profile is declared after the logic and so is destroyed before it. The reset drops the
    // selection's pointer while the profile still exists.
    logic.resetProfilerData();
}

void TestLUMMainGUIViewMode::outsideExploreEverythingIsOff()
{
    const auto parser = parserWith({});
    LUMMainGUI logic(*MainWindow::getWindow(), parser.get());
    logic.init();
    Shape threaded;
    threaded.threads = true;
    const auto profile = profileOf(threaded);
    QVERIFY(logic.setProfilerData(profile.get(), nullptr));
    logic.setViewMode(LUMViewMode::Threads);

    QToolButton *button = logic.threadModeButton();
    QVERIFY(button);
    QCOMPARE(button->toolTip(), QStringLiteral("Select how threads are displayed"));
    // A marker text: if it is still there after the update, the update did not write to the
    // button.
    button->setText(QStringLiteral("before"));
    logic.profilerDataSelection()->setViewMode(LUMViewMode::Unset);
    logic.updateViewModeEnabledStatus(true);
    // Mode 0 has no action to copy.
    QCOMPARE(button->text(), QStringLiteral("before"));

    // The mode is set on the selection directly, so the update has to take the button's text and
    // the check mark from there.
    logic.profilerDataSelection()->setViewMode(LUMViewMode::Threads);
    logic.updateViewModeEnabledStatus(true);
    // The update was called with true, yet the actions below are off, because the phase outranks
    // the argument. The check mark still follows the mode on a disabled action.
    QVERIFY(!logic.inExplorePhase());
    for (const char *member :
         {"mMainThreadOnlyAction", "mThreadsViewAction", "mOpenMPViewAction",
          "mProgramDetailsAction", "mMpiCallMetricsAction", "mThreadAffinityAdvisorAction",
          "mMpiCommMatrixAction"}) {
        QAction *action = actionNamed(logic, member);
        QVERIFY2(action, member);
        QVERIFY2(!action->isEnabled(), member);
    }
    QVERIFY(actionNamed(logic, "mThreadsViewAction")->isChecked());
    QVERIFY(!actionNamed(logic, "mMpiCommMatrixAction")->isVisible());
    QVERIFY(!actionNamed(logic, "mThreadAffinityAdvisorAction")->isVisible());
    QCOMPARE(actionNamed(logic, "mMpiCallMetricsAction")->toolTip(),
             QStringLiteral("Show the 'MPI Call Statistics' dialog\n(no MPI calls detected)"));
    QVERIFY(button->isHidden());
    QCOMPARE(button->text(), QStringLiteral("&Threads View"));
    if (QAction *timeDisplay = logic.timeDisplayModeAction())
        QVERIFY(!timeDisplay->isVisible());

    // "&Percentages" shows checked exactly when the time action is not.
    QAction *timeDisplay = logic.timeDisplayModeAction();
    QVERIFY(timeDisplay);
    QMenu *menu = logic.timeDisplayModeMenu();
    QAction *percentages = menu->actions().value(0);
    QCOMPARE(percentages->text(), QStringLiteral("&Percentages"));
    // The Percentages entry is brought in line by the menu's aboutToShow handler, so the signal is
    // emitted by hand for each state instead of opening the menu.
    for (bool checked : {true, false}) {
        timeDisplay->setChecked(checked);
        emit menu->aboutToShow();
        QCOMPARE(percentages->isChecked(), !checked);
    }
    logic.resetProfilerData();
}

void TestLUMMainGUIViewMode::profileReachesTheSelection()
{
    const auto parser = parserWith({});
    LUMMainGUI logic(*MainWindow::getWindow(), parser.get());
    logic.init();
    QVERIFY(logic.yardstickDefinitionLoader());
    QStringList reports;
    // The error becomes a line of text while the handler runs, its number first and then the
    // messages joined by '|', so the test keeps no pointer to the Exception. The connection is
    // made after init(), so errors raised there are not collected.
    connect(&logic, &MainGUI::reportException, this, [&reports](Exception *error) {
        reports.append(QString::number(error->getTraceAsNum()) + QLatin1Char(' ')
                       + error->getMessages().join(QLatin1Char('|')));
    });

    const auto current = profileOf(Shape());
    const auto baseline = profileOf(Shape());
    QVERIFY(logic.setProfilerData(current.get(), baseline.get()));
    QCOMPARE(logic.profilerDataSelection()->currentProfilerData(), current.get());
    QCOMPARE(logic.profilerDataSelection()->baselineProfilerData(), baseline.get());
    // A report definition that cannot be read is told, with the mode's tag
    // after the loader's text, and the profile is shown regardless.
    for (const QString &report : reports) {
        QVERIFY2(report.startsWith(QStringLiteral("22007 ")), qPrintable(report));
        QVERIFY2(report.endsWith(QStringLiteral("[VIEW MODE]")), qPrintable(report));
    }
    // Both outcomes are accepted: with a definition loaded the list may be empty, but without one
    // at least one report must have come.
    if (!logic.yardstickDefinitionLoader()->definition())
        QVERIFY(!reports.isEmpty());

    logic.resetProfilerData();
    QVERIFY(!logic.profilerDataSelection()->currentProfilerData());
    QVERIFY(!logic.profilerDataSelection()->baselineProfilerData());

    // A missing current profile is accepted even when there is a baseline: the call still returns
    // true and the selection's current profile stays null.
    QVERIFY(logic.setProfilerData(nullptr, baseline.get()));
    QVERIFY(!logic.profilerDataSelection()->currentProfilerData());
    logic.resetProfilerData();
}

void TestLUMMainGUIViewMode::definitionErrorCarriesTheRunsMode_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("mode");
    QTest::newRow("with a user") << QStringList() << QStringLiteral("[VIEW MODE]");
    // Asking for an export makes this a run without a user, which changes the tag at the end of
    // the message.
    QTest::newRow("without a user")
        << QStringList {QStringLiteral("--export"), QStringLiteral("p.json")}
        << QStringLiteral("[OFFLINE MODE]");
}

// The window reads the report definition each time it is given a profile,
// and tells an error of it with the mode of the run: a run without a user
// has no view.
void TestLUMMainGUIViewMode::definitionErrorCarriesTheRunsMode()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, mode);
    // Nothing creates this path, so reading the report definition fails with a text known in
    // advance.
    const QString missing = mConfigDir->filePath(QStringLiteral("missing"));
    const EnvSetting source("STRIX_PARTIAL_REPORT_SOURCE", missing.toLocal8Bit());
    const auto parser = parserWith(arguments);
    LUMMainGUI logic(*MainWindow::getWindow(), parser.get());
    logic.init();
    QStringList reports;
    connect(&logic, &MainGUI::reportException, this, [&reports](Exception *error) {
        reports.append(QString::number(error->getTraceAsNum()) + QLatin1Char(' ')
                       + error->getMessages().join(QLatin1Char('|')));
    });
    const auto profile = profileOf(Shape());
    // The tag follows the path with no space between, so the line ends in "/missing[VIEW MODE]" or
    // "/missing[OFFLINE MODE]".
    const QString told = QStringLiteral("22007 Partial report source location specified by "
                                        "STRIX_PARTIAL_REPORT_SOURCE does not exist; location=")
        + missing + mode;
    QVERIFY(logic.setProfilerData(profile.get(), nullptr));
    QCOMPARE(reports, QStringList {told});
    logic.resetProfilerData();
    // The same profile given again must report again: the first failure is not remembered in place
    // of a new read.
    QVERIFY(logic.setProfilerData(profile.get(), nullptr));
    QCOMPARE(reports, (QStringList {told, told}));
    logic.resetProfilerData();
}

void TestLUMMainGUIViewMode::viewModeActionSetsTheSelectionsMode()
{
    const auto parser = parserWith({});
    LUMMainGUI logic(*MainWindow::getWindow(), parser.get());
    logic.init();
    // Enabled by hand, since these actions are off outside exploration.
    actionNamed(logic, "mThreadsViewAction")->setEnabled(true);
    actionNamed(logic, "mThreadsViewAction")->trigger();
    // The action sets Threads as asked, with no profile loaded, whereas setViewMode() in the same
    // situation falls back to the main thread.
    QCOMPARE(logic.profilerDataSelection()->viewMode(), LUMViewMode::Threads);
    QCOMPARE(logic.threadModeButton()->text(), QStringLiteral("&Threads View"));
    // Without OpenMP activity in any sample the OpenMP view is the main
    // thread's.
    actionNamed(logic, "mOpenMPViewAction")->setEnabled(true);
    actionNamed(logic, "mOpenMPViewAction")->trigger();
    QCOMPARE(logic.profilerDataSelection()->viewMode(), LUMViewMode::MainThreadOnly);
    QCOMPARE(logic.threadModeButton()->text(), QStringLiteral("&Main Thread Only"));
    // Outside exploration the handler's refresh turns the actions off again.
    QVERIFY(!actionNamed(logic, "mOpenMPViewAction")->isEnabled());
    QVERIFY(!actionNamed(logic, "mMainThreadOnlyAction")->isEnabled());
}

// The thread-mode button offers the modes in the View menu's order.
void TestLUMMainGUIViewMode::threadModeMenuFollowsTheViewMenu()
{
    const auto parser = parserWith({});
    LUMMainGUI logic(*MainWindow::getWindow(), parser.get());
    logic.init();
    // Comes after init(), which makes the actions that the menus share.
    logic.initMenuBar();
    const QList<QAction *> modes = logic.threadModeButton()->menu()->actions();
    QStringList texts;
    for (const QAction *action : modes)
        texts << action->text();
    QCOMPARE(texts, (QStringList {QStringLiteral("&Main Thread Only"),
                                  QStringLiteral("&Threads View"),
                                  QStringLiteral("&OpenMP View")}));
    QMenu *view = nullptr;
    for (QAction *entry : MainWindow::getWindow()->menuBar()->actions()) {
        if (entry->text() == QLatin1String("&View"))
            view = entry->menu();
    }
    QVERIFY(view);
    // Keeps the View menu's order and drops its other entries. Comparing pointers shows that both
    // menus hold the same QAction objects; a mode that the View menu lacked would make this list
    // shorter and fail the test.
    QList<QAction *> inView;
    for (QAction *action : view->actions()) {
        if (modes.contains(action))
            inView << action;
    }
    QCOMPARE(inView, modes);
}

namespace {

// The source line the tree shows for the first node at that line.
QString sourceLineAt(const PSVModelItem *item, int line)
{
    // Searches depth first, a node before its children. For an item of another kind fromItem()
    // gives null, and the search goes on into its children.
    if (const MultiSamplePSVModelItem *node = MultiSamplePSVModelItem::fromItem(item))
        if (node->position().line == line)
            return node->sourceLine();
    for (int i = 0, n = item->childCount(); i < n; ++i) {
        const QString text = sourceLineAt(item->childAt(i), line);
        // A null string means "not found", while an empty source line would count as found. A
        // matching node whose line is not loaded yet also gives null, so the search then moves on.
        if (!text.isNull())
            return text;
    }
    return QString();
}

} // namespace

// The selection reads the sampled lines of the profile's sources, found
// through the window's project files index, into the call trees.
void TestLUMMainGUIViewMode::selectionReadsTheSourcesThroughTheWindowsIndex()
{
    QTemporaryDir sources;
    const QString path = sources.filePath(QStringLiteral("solve.c"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("int a;\nint solve() { return a; }\n");
    file.close();
    ProfileGenerator::Options options;
    options.stacks = QStringList {QStringLiteral("main@%1:2").arg(path)};
    const auto profile = ProfileGenerator::profile(options);
    const auto parser = parserWith({});
    LUMMainGUI logic(*MainWindow::getWindow(), parser.get());
    logic.init();
    QVERIFY(logic.setProfilerData(profile.get(), nullptr));
    ProfilerDataSelection *selection = logic.profilerDataSelection();
    // Retries with the event loop running, since the text may arrive after setProfilerData() has
    // returned. The tree is searched anew on each try.
    QTRY_COMPARE(sourceLineAt(selection->psvModel(), 2),
                 QStringLiteral("int solve() { return a; }"));
    logic.resetProfilerData();
}

// Creates the application object that the widgets need. The .moc file is included below because
// the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestLUMMainGUIViewMode)
#include "tst_lummainguiviewmode.moc"
