/*
 * Drives a LUMMainGUI inside the application's MainWindow and checks what the user would see: the
 * summary bar, its tooltip and links, the status bar message, the output view and the height of
 * the metrics dock. Qt Test calls init() for the configuration and the parser, the test then calls
 * start(), directly or through showInWindow(), to build the GUI, and cleanup() takes everything
 * down again. Profiles come from profileOf() where the target or the run times matter, and from
 * ProfileGenerator::profile() where the samples do. The test owns the profile and hands the GUI a
 * raw pointer with setProfilerData(). Many checks call the GUI's update methods directly and read
 * the widgets at once; those that depend on queued work wait with the QTRY macros.
 */
#include "profiler/mainwindow/lummaingui.h"

#include "common/config/kivconfig.h"
#include "common/mainwindow/kivoutputview.h"
#include "common/mainwindow/mainwindow.h"
#include "common/protocol/exception.h"
#include "profiler/analysis/gui/processesandcoresdialog.h"
#include "profiler/profile/profilerdata.h"
#include "profiler/session/lumargparser.h"
#include "profiler/timelines/panel/metricview.h"
#include "profiler/timelines/graphs/metricviewtablemodel.h"
#include "profiler/timelines/profilerdataselection.h"
#include "testing/profilegenerator.h"

#include <QDockWidget>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// What the summary tests vary in a profile. The defaults describe four ranks that ran equally
// long, 59.4 s, just under a minute. Nothing ties the length of runtimes to processes, so a test
// that changes one has to keep the other in step.
struct Run
{
    QString target = QStringLiteral("/work/bin/solver");
    int processes = 4;
    // Run time of each rank in milliseconds; none when empty.
    QVector<qint64> runtimes {59400, 59400, 59400, 59400};
};

// Calls the ProfilerData constructor itself, so that the target path and the run times can be
// chosen freely; definitions and samples still come from the generator. The caller owns the result
// and has to keep it while the GUI works with it.
std::unique_ptr<ProfilerData> profileOf(const Run &run)
{
    ProfileGenerator::Options options;
    options.ranks = run.processes;
    // As many ranks per host as there are ranks puts them all on one host, in line with the "1
    // node" that runtimeText() looks for.
    options.ranksPerHost = run.processes;
    auto profile = std::make_unique<ProfilerData>(
            options.samples, run.target, QDateTime(), run.processes, 1,
            QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC), 1,
            QDateTime::fromSecsSinceEpoch(1700000100, Qt::UTC), ProfilerData::SamplerRanToEnd,
            QString(), ProfilerData::SharedSampler, ProfilerData::SharedWrapper,
            ProfileGenerator::definitions(options), QStringLiteral("login1"), QSet<QString>(),
            ProfilerData::GpuProfilingDisabled, ProfilerData::CudaPcSamplingOff,
            ProfilerData::CudaMemcpyAnalysisOff, ProfilerData::CudaNotUsed,
            ProfilerData::RocmNotUsed, IOSummary(), ProfilerData::OmpRegionsNotUsed,
            QSet<OmpRuntime>(), QString(), QHash<QString, QString>());
    // With no run times the metric is left out altogether instead of being added as zero;
    // noRuntimeMetric() depends on that difference.
    if (!run.runtimes.isEmpty()) {
        // One metric carries the values of all ranks: it starts with rank 0 and the others are
        // merged in, hence the loop from 1. For 100000, 20000, 20000, 20000 that makes three
        // merges.
        ScalarMetric runtime(0, QStringLiteral("runtime_ms"), SampleValue(run.runtimes.at(0)));
        for (int r = 1; r < run.runtimes.size(); ++r)
            runtime.merge(
                    ScalarMetric(r, QStringLiteral("runtime_ms"), SampleValue(run.runtimes.at(r))));
        profile->addMetric(runtime);
    }
    // release() ends the unique_ptr's ownership, so nothing here deletes the sample once the
    // profile has it.
    for (int s = 0; s < options.samples; ++s)
        profile->addSample(ProfileGenerator::sample(s, options).release());
    return profile;
}

} // namespace

Q_DECLARE_METATYPE(Run)

class TestLUMMainGUISummary : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs init() before and cleanup() after every test function, and for data-driven ones
    // around every row, so no row inherits a window or a configuration from the one before.
    void init();
    void cleanup();
    void dockAndBar();
    void runtimeText_data();
    void runtimeText();
    void noRuntimeMetric();
    void programNameIsEscaped();
    void profiledRanks_data();
    void profiledRanks();
    void samplesSelected_data();
    void samplesSelected();
    void samplesMessageOutlastsMenus_data();
    void samplesMessageOutlastsMenus();
    void clearedWithTheProfile();
    void programOutputFillsTheOutputView();
    void summaryLinks();
    void hideMetricsButtonHidesTheGraphs();
    void metricViewFollowsTheSelection();
    void metricsDockTakesTheFittedHeight();
    void hiddenMetricsStayHiddenThroughTheSelection();

private:
    void start();
    // The profile goes back through the reference because the GUI gets only a raw pointer to it:
    // the caller's unique_ptr has to stay in scope for the whole test. False means that the window
    // was not exposed, in which case the profile is still null, or that the GUI refused the
    // profile.
    bool showInWindow(const QStringList &metrics, std::unique_ptr<ProfilerData> &profile);

    // Declared in order of dependence: the configuration's paths lie in the directory, and the GUI
    // holds the parser's raw pointer. cleanup() releases them in the reverse order.
    std::unique_ptr<QTemporaryDir> mConfigDir;
    std::unique_ptr<KIVConfig> mConfig;
    std::unique_ptr<LUMArgParser> mParser;
    std::unique_ptr<LUMMainGUI> mLogic;
    // Trace numbers of the reported exceptions, as text so that a failing check can print them
    // joined.
    QStringList mReports;
};

// Leaves the GUI to start(). Both configuration paths lie in a new temporary directory, so
// settings written by one row cannot reach the next, and the parser sees a command line with
// nothing after the program name.
void TestLUMMainGUISummary::init()
{
    mConfigDir = std::make_unique<QTemporaryDir>();
    mConfig = std::make_unique<KIVConfig>(mConfigDir->filePath(QStringLiteral("system")),
                                          mConfigDir->filePath(QStringLiteral("user")));
    mParser = std::make_unique<LUMArgParser>(QStringList {QStringLiteral("strix")},
                                             Platform::Other);
    mParser->parseAll();
}

// Builds the GUI on the shared window; mParser must exist by now, as its raw pointer is passed on.
// One test object serves all the tests, so mReports still holds the entries of earlier ones and is
// emptied before the connection is made. Exceptions reported during the GUI's own init() are not
// recorded.
void TestLUMMainGUISummary::start()
{
    mLogic = std::make_unique<LUMMainGUI>(*MainWindow::getWindow(), mParser.get());
    mLogic->init();
    mReports.clear();
    connect(mLogic.get(), &MainGUI::reportException, this, [this](Exception *error) {
        mReports.append(QString::number(error->getTraceAsNum()));
    });
}

// The order matters: the GUI refers to both the window and the parser, so it drops its profile and
// goes first, then the window, and the configuration's directory last. mLogic is null if a row
// ended before start().
void TestLUMMainGUISummary::cleanup()
{
    if (mLogic)
        mLogic->resetProfilerData();
    mLogic.reset();
    MainWindow::destroyWindow();
    mParser.reset();
    mConfig.reset();
    mConfigDir.reset();
}

void TestLUMMainGUISummary::dockAndBar()
{
    start();
    QDockWidget *dock = mLogic->metricsDock();
    QVERIFY(dock);
    QCOMPARE(dock->objectName(), QStringLiteral("MetricsDock"));
    QCOMPARE(dock->windowTitle(), QStringLiteral("Metrics"));
    // Closable is the only feature, so the user can neither drag the dock elsewhere nor float it.
    QCOMPARE(dock->features(), QDockWidget::DockWidgetClosable);
    QVERIFY(dock->isHidden());
    QCOMPARE(MainWindow::getWindow()->dockWidgetArea(dock), Qt::TopDockWidgetArea);
    QCOMPARE(mLogic->summaryBarText()->objectName(), QStringLiteral("LUMMainGUI::mSummaryBarText"));
    auto *toolBar = dock->findChild<QToolBar *>(QStringLiteral("LUMMainGUI::MetricsWidgetsToolBar"));
    QVERIFY(toolBar);
    QStringList texts;
    for (QAction *action : toolBar->actions())
        texts.append(action->text());
    // mid(1) leaves the first action out of the comparison. The rest must match in number, order
    // and mnemonics, so a new toolbar action has to be added here too.
    QCOMPARE(texts.mid(1), (QStringList {QStringLiteral("Pro&gram Details"),
                                         QStringLiteral("M&PI Call Statistics"),
                                         QStringLiteral("MPI Comm Matri&x"),
                                         QStringLiteral("Thread &Affinity Advisor"),
                                         QStringLiteral("&Regions Focused View")}));
    QVERIFY(dock->findChild<QWidget *>(
            QStringLiteral("LUMMainGUI::regionsViewEnabledToolbarButton")));
    QToolButton *button = mLogic->threadModeButton();
    QVERIFY(dock->isAncestorOf(button));
    QCOMPARE(button->menu()->title(), QStringLiteral("Thread display mode"));
    // The button must be wide enough for the width guessed from the first entry of its menu.
    // value(0) gives a null pointer instead of an assertion if the menu has no entries.
    QVERIFY(button->width() >= mLogic->guessThreadModeButtonWidth(
                    button->menu()->actions().value(0)));
}

// The bracket column says whether the tooltip gives the time in minutes with a second form in
// brackets, the meanLine column whether it names a mean as well.
void TestLUMMainGUISummary::runtimeText_data()
{
    QTest::addColumn<QVector<qint64>>("runtimes");
    QTest::addColumn<bool>("bracket");
    QTest::addColumn<bool>("meanLine");

    QTest::newRow("59.4s, equal") << QVector<qint64> {59400, 59400, 59400, 59400} << false
                                  << false;
    // The first value of a full minute: 60000 ms expects the bracket, where 59400 ms above does
    // not.
    QTest::newRow("60s") << QVector<qint64> {60000, 60000, 60000, 60000} << true << false;
    // The mean is (100000 + 3 * 20000) / 4 = 40000 ms, clearly below the longest rank's 100 s, so
    // it gets its own line.
    QTest::newRow("unequal, mean lower")
            << QVector<qint64> {100000, 20000, 20000, 20000} << true << true;
    // The mean is (100000 + 3 * 99900) / 4 = 99925 ms. It differs from the maximum by 75 ms, but
    // in whole seconds both are 100, and no mean line is expected.
    QTest::newRow("unequal, mean rounds to the maximum")
            << QVector<qint64> {100000, 99900, 99900, 99900} << true << false;
}

void TestLUMMainGUISummary::runtimeText()
{
    QFETCH(QVector<qint64>, runtimes);
    QFETCH(bool, bracket);
    QFETCH(bool, meanLine);
    start();
    Run run;
    run.runtimes = runtimes;
    const auto profile = profileOf(run);
    QVERIFY(mLogic->setProfilerData(profile.get(), nullptr));
    // Called directly so that the bar can be read on the next line without running the event loop.
    mLogic->updateMetricSummary();
    const QString text = mLogic->summaryBarText()->text();
    QVERIFY2(text.contains(QStringLiteral(">solver</a>")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("on 4 processes, 1 node for")), qPrintable(text));
    const QString tip = mLogic->summaryBar()->toolTip();
    // Both flags describe the tooltip, so they are compared only when there is one.
    if (!tip.isEmpty()) {
        // Both marks have to be present to count as a bracket; a tooltip with just one of them
        // compares as false.
        QCOMPARE(tip.contains(QStringLiteral("m ")) && tip.contains(QStringLiteral(" (")),
                 bracket);
        QCOMPARE(tip.contains(QStringLiteral("Mean sampled runtime was")), meanLine);
    }
    QVERIFY(mLogic->metricsDock()->findChild<QLabel *>(QStringLiteral("LUMMainGUI::mSampledFromLabel"))
                    ->text()
                    .startsWith(QStringLiteral("Sampled from: ")));
}

void TestLUMMainGUISummary::noRuntimeMetric()
{
    start();
    Run run;
    run.runtimes.clear();
    const auto profile = profileOf(run);
    QVERIFY(mLogic->setProfilerData(profile.get(), nullptr));
    // Drops whatever setProfilerData() reported, so that the check below concerns
    // updateMetricSummary() alone.
    mReports.clear();
    // The profile reports exceptions through a signal of its own, which the connection made in
    // start() does not cover.
    connect(profile.get(), &ProfilerData::reportException, this, [this](Exception *error) {
        mReports.append(QString::number(error->getTraceAsNum()));
    });
    mLogic->updateMetricSummary();
    // contains() on a string list compares whole entries, so only this exact trace number fails
    // the test; other reports are tolerated but printed.
    QVERIFY2(!mReports.contains(QStringLiteral("22002")), qPrintable(mReports.join(' ')));
    QVERIFY(mLogic->summaryBarText()->text().contains(QStringLiteral("<strong>0.0s</strong>")));
}

void TestLUMMainGUISummary::programNameIsEscaped()
{
    start();
    Run run;
    // Only the last part of the path is displayed, so the name to escape is a<b>. Unescaped, the
    // label's rich text would take <b> for a tag.
    run.target = QStringLiteral("/work/a<b>");
    const auto profile = profileOf(run);
    QVERIFY(mLogic->setProfilerData(profile.get(), nullptr));
    mLogic->updateMetricSummary();
    const QString text = mLogic->summaryBarText()->text();
    // The leading > and the closing </a> tie the match to the complete link text, not to some part
    // of it.
    QVERIFY2(text.contains(QStringLiteral(">a&lt;b&gt;</a>")), qPrintable(text));
}

void TestLUMMainGUISummary::profiledRanks_data()
{
    QTest::addColumn<QString>("ranks");
    QTest::addColumn<QString>("expected");
    QTest::newRow("none") << QString() << QString();
    QTest::newRow("0-3") << "0-3" << "Profiled ranks: 0-3";
    const QString forty = QStringLiteral("0,2,4,6,8,10,12,14,16,18,20,22,24,26,128");
    // Guards the row's premise: five one-digit numbers with commas make 10 characters, the nine
    // from 10 to 26 make 27, and 128 adds 3. Whoever edits the list has to keep the sum at 40.
    QCOMPARE(forty.size(), 40);
    // The kept part up to 22 is exactly 30 characters long and ends just before a comma, so no
    // rank number is cut in half.
    QTest::newRow("40 characters")
            << forty
            << "Profiled ranks: <a href=\"#metadata_summary\">0,2,4,6,8,10,12,14,16,18,20,22 ...</a>";
    // With no comma to cut at, the text is simply cut after 30 of its 35 characters.
    QTest::newRow("long, no comma") << QString(35, QLatin1Char('1'))
                                    << "Profiled ranks: <a href=\"#metadata_summary\">"
                                               + QString(30, QLatin1Char('1')) + " ...</a>";
    // Short enough to need no link, yet still escaped: escaping does not depend on shortening.
    QTest::newRow("markup escaped") << "<0>" << "Profiled ranks: &lt;0&gt;";
}

void TestLUMMainGUISummary::profiledRanks()
{
    QFETCH(QString, ranks);
    QFETCH(QString, expected);
    start();
    QCOMPARE(mLogic->formatProfiledRanks(ranks), expected);
}

// The expected time is runtimeMs divided by samples: 1000 / 200 gives 5 ms, 990 / 10 gives 99 ms.
// The longer ones appear in seconds with two decimals, so 1000 / 4 = 250 ms reads 0.25s and 6000 /
// 3 reads 2.00s.
void TestLUMMainGUISummary::samplesSelected_data()
{
    QTest::addColumn<int>("samples");
    QTest::addColumn<int>("runtimeMs");
    // The time a sample stands for, as the message shows it.
    QTest::addColumn<QString>("each");
    QTest::newRow("5 ms") << 200 << 1000 << "5ms";
    QTest::newRow("20 ms") << 50 << 1000 << "20ms";
    QTest::newRow("99 ms") << 10 << 990 << "99ms";
    QTest::newRow("250 ms") << 4 << 1000 << "0.25s";
    QTest::newRow("2 s") << 3 << 6000 << "2.00s";
}

void TestLUMMainGUISummary::samplesSelected()
{
    QFETCH(int, samples);
    QFETCH(int, runtimeMs);
    QFETCH(QString, each);
    start();
    ProfileGenerator::Options options;
    options.samples = samples;
    options.runtimeMs = runtimeMs;
    const auto profile = ProfileGenerator::profile(options);
    QVERIFY(mLogic->setProfilerData(profile.get(), nullptr));
    // setProfilerData() may return while the selection is still being built; the event loop has to
    // run until that has ended.
    QTRY_VERIFY(!mLogic->profilerDataSelection()->isBuilding());
    QStatusBar *status = MainWindow::getWindow()->statusBar();
    // 3000 samples on each of 4 processes make the 12,000 of the message. These counts are
    // independent of the generated profile, from which only the time per sample comes. The total
    // has a thousands separator, the count per process has none.
    mLogic->showNumSamplesSelected(3000, 4, 0, 0);
    QCOMPARE(status->currentMessage(),
             QStringLiteral("Showing data from 12,000 samples taken over 4 processes (3000 per "
                            "process, each representing ~ %1 wallclock time)")
                     .arg(each));
    // Zero processes means that nothing is selected, which clears the message instead of showing a
    // count of 0.
    mLogic->showNumSamplesSelected(3000, 0, 0, 0);
    QVERIFY(status->currentMessage().isEmpty());
}

void TestLUMMainGUISummary::samplesMessageOutlastsMenus_data()
{
    QTest::addColumn<QString>("over");
    QTest::newRow("a menu opened and closed") << "menu";
    QTest::newRow("a status tip shown and ended") << "tip";
    QTest::newRow("a timed message ran out") << "timed";
}

// The samples message has to come back after something else has used the status bar. Each row
// covers it in another way, and the shared check at the end compares with the text saved at the
// start.
void TestLUMMainGUISummary::samplesMessageOutlastsMenus()
{
    QFETCH(QString, over);
    start();
    mLogic->initMenuBar();
    MainWindow *window = MainWindow::getWindow();
    // The menu row needs a window on the screen, as it opens a real popup by mouse.
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QStatusBar *status = window->statusBar();
    mLogic->showNumSamplesSelected(3000, 4, 0, 0);
    const QString samples = status->currentMessage();
    QVERIFY2(samples.startsWith(QStringLiteral("Showing data from 12,000 samples")),
             qPrintable(samples));
    if (over == QLatin1String("timed")) {
        mLogic->setMessage(QStringLiteral("JSON successfully exported to /tmp/x.json"), 50);
        // Read before the event loop runs again, so the 50 ms cannot have run out yet.
        QCOMPARE(status->currentMessage(),
                 QStringLiteral("JSON successfully exported to /tmp/x.json"));
    } else if (over == QLatin1String("menu")) {
        QMenuBar *bar = window->menuBar();
        QAction *file = bar->actions().value(0);
        QVERIFY(file && file->menu());
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(file).center());
        QTRY_VERIFY(file->menu()->isVisible());
        // Resting on an entry is what makes Qt send that entry's status tip, which takes the place
        // of the samples message. Escape then closes the menu without triggering anything.
        QTest::mouseMove(file->menu(),
                         file->menu()->actionGeometry(file->menu()->actions().value(0)).center());
        QTest::keyClick(file->menu(), Qt::Key_Escape);
        QTRY_VERIFY(!file->menu()->isVisible());
    } else {
        QStatusTipEvent tip(QStringLiteral("Opens a profile"));
        QCoreApplication::sendEvent(window, &tip);
        QCOMPARE(status->currentMessage(), QStringLiteral("Opens a profile"));
        // An empty tip is how Qt announces that the last one is over. The braces matter: with
        // round brackets around QString() the line would declare a function.
        QStatusTipEvent ended {QString()};
        QCoreApplication::sendEvent(window, &ended);
    }
    // Waits because the timed message needs its 50 ms to run out; the other two rows may pass at
    // once.
    QTRY_COMPARE(status->currentMessage(), samples);

    // Without selected samples an ended tip leaves the bar empty.
    mLogic->showNumSamplesSelected(3000, 0, 0, 0);
    QStatusTipEvent tip(QStringLiteral("Opens a profile"));
    QCoreApplication::sendEvent(window, &tip);
    QStatusTipEvent ended {QString()};
    QCoreApplication::sendEvent(window, &ended);
    QVERIFY(status->currentMessage().isEmpty());
}

void TestLUMMainGUISummary::clearedWithTheProfile()
{
    start();
    const auto profile = profileOf(Run());
    QVERIFY(mLogic->setProfilerData(profile.get(), nullptr));
    mLogic->updateMetricSummary();
    QVERIFY(!mLogic->summaryBarText()->text().isEmpty());
    mLogic->resetProfilerData();
    // The summary must also cope with being updated when there is no profile, and leave both the
    // bar and its tooltip empty.
    mLogic->updateMetricSummary();
    QVERIFY(mLogic->summaryBarText()->text().isEmpty());
    QVERIFY(mLogic->summaryBar()->toolTip().isEmpty());
}

void TestLUMMainGUISummary::programOutputFillsTheOutputView()
{
    start();
    KIVOutputView *view = mLogic->getDockOutputView();
    QVERIFY(view);
    IOSummary summary;
    summary.append(QStringLiteral("step 1 of 3"), IOChannel::Stdout);
    mLogic->onIOSummaryChanged(&summary);
    QVERIFY2(view->getAllText().contains(QLatin1String("step 1 of 3")),
             qPrintable(view->getAllText()));
    // The GUI keeps a summary of its own besides the text in the view; only the number of lines is
    // compared.
    QCOMPARE(mLogic->ioSummary().prologue().lines.size(), summary.prologue().lines.size());
    // No summary: the view is emptied.
    mLogic->onIOSummaryChanged(nullptr);
    QVERIFY(!view->getAllText().contains(QLatin1String("step 1 of 3")));

    // A cleared profile empties the summary bar and the output on its own.
    const auto profile = profileOf(Run());
    QVERIFY(mLogic->setProfilerData(profile.get(), nullptr));
    mLogic->updateMetricSummary();
    // The profile was built with an empty IOSummary, so the output is supplied by hand to give the
    // reset something to remove.
    mLogic->onIOSummaryChanged(&summary);
    QVERIFY(!mLogic->summaryBarText()->text().isEmpty());
    mLogic->resetProfilerData();
    // No updateMetricSummary() in between, unlike in clearedWithTheProfile(): the reset alone has
    // to empty the bar.
    QVERIFY(mLogic->summaryBarText()->text().isEmpty());
    QVERIFY(!view->getAllText().contains(QLatin1String("step 1 of 3")));
}

void TestLUMMainGUISummary::summaryLinks()
{
    start();
    const auto profile = profileOf(Run());
    QVERIFY(mLogic->setProfilerData(profile.get(), nullptr));
    // A link the summary bar does not make opens nothing.
    mLogic->on_programNameLinkActivated(QStringLiteral("#nothing"));
    QVERIFY(!MainWindow::getWindow()->findChild<ProcessesAndCoresDialog *>());
    mLogic->on_programNameLinkActivated(QStringLiteral("#process_cores_dialog"));
    // The dialog is looked up among the window's descendants and may appear only after the event
    // loop has run.
    QTRY_VERIFY(MainWindow::getWindow()->findChild<ProcessesAndCoresDialog *>());
}

void TestLUMMainGUISummary::hideMetricsButtonHidesTheGraphs()
{
    start();
    // The window's Metrics menu is the one the metric view fills.
    QVERIFY(mLogic->metricView()->getMetricsMenu());
    mLogic->initMenuBar();
    bool found = false;
    for (QAction *action : MainWindow::getWindow()->menuBar()->actions())
        found = found || action->menu() == mLogic->metricView()->getMetricsMenu();
    QVERIFY(found);
    QDockWidget *dock = mLogic->metricsDock();
    MetricView *view = mLogic->metricView();
    QToolButton *button = mLogic->hideMetricsButton();
    QVERIFY(view);
    QVERIFY(button);
    QVERIFY(dock->widget()->isAncestorOf(view));
    QVERIFY(mLogic->summaryBar()->isAncestorOf(button));
    QCOMPARE(button->text(), QStringLiteral("Hide Metrics"));
    QCOMPARE(button->toolTip(), QStringLiteral("Hide the metric graphs"));
    QVERIFY(button->isCheckable());
    QVERIFY(!button->isChecked());
    MainWindow::getWindow()->show();
    MainWindow::getWindow()->setDockWidgetVisible(dock, true);
    QTRY_VERIFY(view->isVisible());

    button->setChecked(true);
    QVERIFY(view->isHidden());
    // Called directly to apply the limit now. With the graphs hidden the dock may be no taller
    // than its content's size hint; once they are back the limit is lifted to QWIDGETSIZE_MAX,
    // Qt's value for no limit.
    mLogic->doMetricDetailsSizeChanged();
    QCOMPARE(dock->maximumHeight(), dock->widget()->sizeHint().height());

    // Shown from the window, the button follows.
    mLogic->setMetricViewHidden(false);
    QVERIFY(!button->isChecked());
    QTRY_VERIFY(view->isVisible());
    mLogic->doMetricDetailsSizeChanged();
    QCOMPARE(dock->maximumHeight(), QWIDGETSIZE_MAX);
    mLogic->setMetricViewHidden(true);
    QVERIFY(button->isChecked());
    QVERIFY(view->isHidden());
}

void TestLUMMainGUISummary::metricViewFollowsTheSelection()
{
    start();
    ProfileGenerator::Options options;
    options.samples = 8;
    options.sampleMetrics = QStringList {QStringLiteral("cpu_load")};
    const auto profile = ProfileGenerator::profile(options);
    QVERIFY(mLogic->setProfilerData(profile.get(), nullptr));
    MetricView *view = mLogic->metricView();
    ProfilerDataSelection *selection = mLogic->profilerDataSelection();
    QCOMPARE(view->currentEndIndex(), selection->currentEndSampleIndex());

    // A range chosen on the graphs becomes the selection, and the view
    // hears of it; then back to all.
    emit view->userTimeRangeMsSelectionChanged(selection->msGlobalStart(),
                                               selection->msCurrentSampleDuration() * 2);
    QVERIFY(!selection->isSelectingAll());
    QVERIFY(!view->isSelectingAllSamples());
    emit view->userSelectAll();
    QVERIFY(selection->isSelectingAll());
    QVERIFY(view->isSelectingAllSamples());

    // The end of exploration deletes the graph rows.
    view->setIndexWidgetForMetric(QStringLiteral("cpu_load"), QStringLiteral("metric"),
                                  QString(), QModelIndex());
    QVERIFY(view->getMetricPanel(QStringLiteral("cpu_load")));
    mLogic->endExplorationPhase();
    QVERIFY(!view->getMetricPanel(QStringLiteral("cpu_load")));
}

// The window at a desktop's size with its metrics dock, exploring a profile
// of the metrics.
bool TestLUMMainGUISummary::showInWindow(const QStringList &metrics,
                                         std::unique_ptr<ProfilerData> &profile)
{
    start();
    MainWindow *window = MainWindow::getWindow();
    window->resize(1200, 900);
    window->show();
    if (!QTest::qWaitForWindowExposed(window))
        return false;
    // The dock is on the screen before the profile arrives, so the height requests that follow
    // meet a visible dock.
    window->setDockWidgetVisible(mLogic->metricsDock(), true);
    ProfileGenerator::Options options;
    options.samples = 8;
    options.sampleMetrics = metrics;
    profile = ProfileGenerator::profile(options);
    return mLogic->setProfilerData(profile.get(), nullptr);
}

// However late the panel's requests arrive, the dock ends as tall as the
// bar and the panel's shown rows, and stays at the bar while the graphs are
// hidden.
void TestLUMMainGUISummary::metricsDockTakesTheFittedHeight()
{
    std::unique_ptr<ProfilerData> profile;
    QVERIFY(showInWindow({QStringLiteral("m1"), QStringLiteral("m2"), QStringLiteral("m3")},
                         profile));
    MainWindow *window = MainWindow::getWindow();
    QDockWidget *dock = mLogic->metricsDock();
    MetricView *view = mLogic->metricView();
    // Three metrics were asked for and two more are shown besides them, 3 + 2 = 5.
    QCOMPARE(view->visibleMetrics().size(), 5);
    const int bar = mLogic->summaryBar()->sizeHint().height();
    QTRY_COMPARE(dock->height(), bar + view->fittedHeight());
    QTRY_COMPARE(view->height(), view->fittedHeight());

    // A request reckoned from the panel's height before the dock followed
    // it: the dock keeps the rows whole.
    const int fitted = dock->height();
    mLogic->adjustMetricWidgetsDockHeight(-80);
    // Applies pending layout changes at once; without it the height read next could be the one
    // from before the request.
    window->layout()->activate();
    QCOMPARE(dock->height(), fitted);

    // Behind the bar the graphs take no room, whatever they ask for.
    mLogic->setMetricViewHidden(true);
    window->layout()->activate();
    const int hidden = dock->height();
    QVERIFY(hidden < fitted);
    // While the graphs are hidden even a request to grow must leave the height alone.
    mLogic->adjustMetricWidgetsDockHeight(100);
    window->layout()->activate();
    QCOMPARE(dock->height(), hidden);
}

// With Hide Metrics checked, a range chosen on the time line and a return to
// all samples update the graphs behind the bar: they stay hidden, the dock
// stays at the bar and the button stays checked.
void TestLUMMainGUISummary::hiddenMetricsStayHiddenThroughTheSelection()
{
    std::unique_ptr<ProfilerData> profile;
    QVERIFY(showInWindow({QStringLiteral("m1"), QStringLiteral("m2")}, profile));
    MainWindow *window = MainWindow::getWindow();
    QDockWidget *dock = mLogic->metricsDock();
    MetricView *view = mLogic->metricView();
    // The height must have settled first, as the next line takes it as the mark that the hidden
    // dock has to fall below.
    QTRY_COMPARE(dock->height(), mLogic->summaryBar()->sizeHint().height() + view->fittedHeight());

    const int fitted = dock->height();
    QToolButton *button = mLogic->hideMetricsButton();
    button->click();
    QVERIFY(view->isHidden());
    QTRY_VERIFY(dock->height() < fitted);
    const int hidden = dock->height();

    ProfilerDataSelection *selection = mLogic->profilerDataSelection();
    emit view->userTimeRangeMsSelectionChanged(selection->msGlobalStart(),
                                               selection->msCurrentSampleDuration() * 2);
    QVERIFY(!view->isSelectingAllSamples());
    emit view->userSelectAll();
    QVERIFY(view->isSelectingAllSamples());
    // The dock's requests travel queued: what stands once they have.
    bool ran = false;
    // Two queued calls, one inside the other: the first runs after all that is already waiting for
    // this thread, the second after what that work has posted in turn. A single call could run
    // ahead of such a follow-up request.
    QMetaObject::invokeMethod(
        window, [&ran, window] {
            QMetaObject::invokeMethod(window, [&ran] { ran = true; }, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
    QTRY_VERIFY(ran);
    window->layout()->activate();
    QVERIFY(view->isHidden());
    QVERIFY(button->isChecked());
    QCOMPARE(dock->height(), hidden);

    // The second click unchecks the button, showing that the graphs were only hidden and can still
    // return after the selection has changed.
    button->click();
    QTRY_VERIFY(view->isVisible());
}

// Provides a main() with a QApplication, which the widgets need. As the Q_OBJECT class is declared
// in a .cpp, its moc output has to be included after it.
QTEST_MAIN(TestLUMMainGUISummary)
#include "tst_lummainguisummary.moc"
