// The profiler window torn down while an example profile is being
// explored, at each stage of the exploring: the window goes as a tool
// switch deletes it, from the event loop, and its end frees the profiles
// without anything reaching the half-destroyed window, while the views left
// in the main window ask nothing more of what went with it. And a load
// started before the window's first configuration display has come in, as
// a profile opened at once after the start is: the display comes while the
// load page is being set up, and the profile is explored all the same.
// And a profile ended, closed or replaced, after a change of view mode,
// with a region of time selected and the pointer over a graph: no view
// hands on anything of the profile that went.
#include "screenshots/profiler/tests/profilerwindow.h"

#include "common/projectfiles/projectfilesindex.h"
#include "profiler/categories/multisamplepsvmodelprogress.h"
#include "profiler/mainwindow/loadlumfilepage.h"
#include "profiler/mainwindow/lumfilemenu.h"
#include "profiler/profile/profilerdata.h"
#include "profiler/timelines/graphs/abstractmetricviewgraph.h"
#include "profiler/timelines/profilerdataselection.h"
#include "exampleprofiles/examplecomparison.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCursor>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QStatusBar>
#include <QtTest>

#include <memory>
#include <utility>

namespace {

enum Stage {
    LoadStarts,
    DisplayStands,
    ViewsGetTrees,
    ReportMade,
    TreesIn,
    AllDone,
};

// Sees the profile a reader hands to nobody go: the load it was read for
// ended with the window.
class DroppedProfiles : public QObject
{
public:
    DroppedProfiles() { QCoreApplication::instance()->installEventFilter(this); }
    ~DroppedProfiles() override { QCoreApplication::instance()->removeEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::DeferredDelete && qobject_cast<ProfilerData *>(watched))
            ++count;
        return false;
    }
};

} // namespace

class tst_LUMMainGUITeardown : public QObject
{
    Q_OBJECT

private slots:
    void endWhileExploring_data();
    void endWhileExploring();
    void loadBeforeTheFirstConfiguration_data();
    void loadBeforeTheFirstConfiguration();
    void endAfterAViewMode_data();
    void endAfterAViewMode();
};

void tst_LUMMainGUITeardown::endWhileExploring_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("baseline");
    QTest::addColumn<int>("stage");
    // SPE tables: the status bar's label goes with the window.
    const QString spe = QStringLiteral("kivdocs/userguide/screenshot-src/spe/matrix_spe.lum");
    QTest::newRow("as the load starts") << spe << QString() << int(LoadStarts);
    QTest::newRow("as the display stands") << spe << QString() << int(DisplayStands);
    QTest::newRow("while the views get the trees") << spe << QString() << int(ViewsGetTrees);
    QTest::newRow("while the report is made") << spe << QString() << int(ReportMade);
    QTest::newRow("once the trees are in") << spe << QString() << int(TreesIn);
    QTest::newRow("once all is done") << spe << QString() << int(AllDone);
    // The baseline goes first and takes the current profile off the views.
    const QString current = ExampleComparison::currentProfile;
    const QString baseline = QStringLiteral("examples/slow.lum");
    QTest::newRow("comparison, as the display stands") << current << baseline << int(DisplayStands);
    QTest::newRow("comparison, while the views get the trees")
        << current << baseline << int(ViewsGetTrees);
    QTest::newRow("comparison, once all is done") << current << baseline << int(AllDone);
}

void tst_LUMMainGUITeardown::endWhileExploring()
{
    QFETCH(QString, profile);
    QFETCH(QString, baseline);
    QFETCH(int, stage);
    // The state machine has started: its configuration display would empty
    // the window under the load page.
    ProfilerWindow window;
    QVERIFY(window.ready());
    LUMMainGUI *gui = window.logic.get();
    ProfilerDataSelection *selection = gui->profilerDataSelection();
    const QPointer<LUMMainGUI> alive(gui);
    QPointer<ProfilerData> explored;
    QPointer<ProfilerData> exploredBaseline;
    DroppedProfiles dropped;
    // What the window shows as its members start to go (its status label
    // goes with them), and what it changes afterwards.
    const QPointer<QLabel> summary = gui->summaryBarText();
    QString summaryAtTheEnd;
    std::unique_ptr<QSignalSpy> laterMessages;
    connect(gui->speStatusLabel(), &QObject::destroyed, this, [&] {
        summaryAtTheEnd = summary->text();
        laterMessages = std::make_unique<QSignalSpy>(MainWindow::getWindow()->statusBar(),
                                                     &QStatusBar::messageChanged);
    });
    bool ended = false;
    bool held = false;
    // As a tool switch ends the window: deleted from the event loop.
    const auto end = [&] {
        if (std::exchange(ended, true))
            return;
        explored = selection->currentProfilerData();
        exploredBaseline = selection->baselineProfilerData();
        held = explored && (baseline.isEmpty() || exploredBaseline);
        window.logic.release()->deleteLater();
    };
    switch (Stage(stage)) {
    case DisplayStands:
        connect(gui, &LUMMainGUI::explorePhaseStarted, this, end);
        break;
    case ViewsGetTrees:
        connect(gui, &LUMMainGUI::explorePhaseStarted, this,
                [&] { connect(selection, &ProfilerDataSelection::psvDataChanged, this, end); });
        break;
    case ReportMade:
        connect(selection, &ProfilerDataSelection::yardstickPending, this, end);
        break;
    case TreesIn:
        connect(selection, &ProfilerDataSelection::selectionBuilt, this, [&](bool completed) {
            if (completed)
                end();
        });
        break;
    case LoadStarts:
    case AllDone:
        break;
    }
    QVERIFY(gui->loadProfileFile(window.path(profile),
                                 baseline.isEmpty() ? QString() : window.path(baseline)));
    if (stage == LoadStarts) {
        end();
    } else if (stage == AllDone) {
        QTRY_VERIFY_WITH_TIMEOUT(
            gui->inExplorePhase() && selection->currentProfilerData() && !selection->isBuilding()
                && selection->hasBackgroundProcessingFinished() && !gui->getFileIndex()->isBusy(),
            60000);
        end();
    }
    QTRY_VERIFY_WITH_TIMEOUT(ended, 60000);
    QTRY_VERIFY(!alive);
    if (stage == LoadStarts) {
        // The reader's late profile is freed with nobody to take it.
        QTRY_COMPARE_WITH_TIMEOUT(dropped.count, 1, 20000);
    } else {
        QVERIFY(held);
    }
    QVERIFY(!explored);
    QVERIFY(!exploredBaseline);
    // The half-destroyed window did nothing while the profiles went.
    QVERIFY(laterMessages);
    QCOMPARE(laterMessages->count(), 0);
    QVERIFY(summary);
    QCOMPARE(summary->text(), summaryAtTheEnd);
}

void tst_LUMMainGUITeardown::loadBeforeTheFirstConfiguration_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("baseline");
    const QString spe = QStringLiteral("kivdocs/userguide/screenshot-src/spe/matrix_spe.lum");
    QTest::newRow("profile") << spe << QString();
    // The baseline's progress bar lets events in once more after the display.
    QTest::newRow("comparison") << ExampleComparison::currentProfile
                                << QStringLiteral("examples/slow.lum");
}

void tst_LUMMainGUITeardown::loadBeforeTheFirstConfiguration()
{
    QFETCH(QString, profile);
    QFETCH(QString, baseline);
    ProfilerWindow window(ProfilerWindow::NotYetShown);
    QVERIFY(window.examplesWritten);
    LUMMainGUI *gui = window.logic.get();
    QVERIFY(gui);
    ProfilerDataSelection *selection = gui->profilerDataSelection();
    QSignalSpy configured(gui, &LUMMainGUI::loadProfilePhaseFinished);
    QSignalSpy explored(gui, &LUMMainGUI::explorePhaseStarted);
    // The state machine starts from the event loop: not yet.
    QCOMPARE(configured.count(), 0);
    QVERIFY(gui->loadProfileFile(window.path(profile),
                                 baseline.isEmpty() ? QString() : window.path(baseline)));
    // Its configuration display came in while the load page took its
    // progress objects, and took the page.
    QVERIFY(configured.count() > 0);
    QVERIFY(!gui->loadLumFilePage());
    QTRY_VERIFY_WITH_TIMEOUT(
        gui->inExplorePhase() && selection->currentProfilerData() && !selection->isBuilding()
            && selection->hasBackgroundProcessingFinished() && !gui->getFileIndex()->isBusy(),
        60000);
    QCOMPARE(explored.count(), 1);
    QCOMPARE(QFileInfo(selection->currentProfilerData()->sourceLumFile()),
             QFileInfo(window.path(profile)));
    if (!baseline.isEmpty()) {
        QVERIFY(selection->baselineProfilerData());
        QCOMPARE(QFileInfo(selection->baselineProfilerData()->sourceLumFile()),
                 QFileInfo(window.path(baseline)));
    }
    QVERIFY(MainWindow::getWindow()->findChildren<LoadLumFilePage *>().isEmpty());
    QVERIFY(!gui->isWelcomePageShowing());
    QVERIFY(!gui->metricsDock()->isHidden());
    QVERIFY(gui->metricsDock()->isEnabled());
}

namespace {

enum End {
    Closed,
    Replaced,
};

// The first graph of the metrics that shows on the screen.
AbstractMetricViewGraph *shownGraph()
{
    for (AbstractMetricViewGraph *graph :
         MainWindow::getWindow()->findChildren<AbstractMetricViewGraph *>()) {
        if (graph->isVisible() && !graph->rect().isEmpty())
            return graph;
    }
    return nullptr;
}

} // namespace

void tst_LUMMainGUITeardown::endAfterAViewMode_data()
{
    QTest::addColumn<QStringList>("modes");
    QTest::addColumn<int>("end");
    QTest::addColumn<int>("mode");
    const QStringList main {QStringLiteral("mMainThreadOnlyAction")};
    const QStringList threads {QStringLiteral("mThreadsViewAction")};
    // The example opens in the OpenMP view: back to it from another.
    const QStringList openMp {QStringLiteral("mThreadsViewAction"),
                              QStringLiteral("mOpenMPViewAction")};
    QTest::newRow("main thread only, closed")
        << main << int(Closed) << int(LUMViewMode::MainThreadOnly);
    QTest::newRow("main thread only, replaced")
        << main << int(Replaced) << int(LUMViewMode::MainThreadOnly);
    QTest::newRow("threads view, closed") << threads << int(Closed) << int(LUMViewMode::Threads);
    QTest::newRow("threads view, replaced")
        << threads << int(Replaced) << int(LUMViewMode::Threads);
    QTest::newRow("openmp view, closed") << openMp << int(Closed) << int(LUMViewMode::OpenMP);
    QTest::newRow("openmp view, replaced") << openMp << int(Replaced) << int(LUMViewMode::OpenMP);
}

// Each view that paints time glyphs is handed the selection's comparison
// data, which goes with the profile. What a view keeps of it for later (a
// move of the cursor, a change of the time display, a repaint) must not
// outlive it: in the sanitizer build a view that hands on freed data fails
// the run.
void tst_LUMMainGUITeardown::endAfterAViewMode()
{
    QFETCH(QStringList, modes);
    QFETCH(int, end);
    QFETCH(int, mode);
    ProfilerWindow window(ProfilerWindow::Started, ProfilerWindow::SharedTree);
    QVERIFY(window.ready());
    LUMMainGUI *gui = window.logic.get();
    ProfilerDataSelection *selection = gui->profilerDataSelection();
    const QString profile = window.path(QStringLiteral("lum/frontend/screenshots/wave_openmp.lum"));
    const QString other = window.path(QStringLiteral("examples/slow.lum"));
    QVERIFY(gui->loadProfileFile(profile, QString()));
    QTRY_VERIFY_WITH_TIMEOUT(window.explored(profile), 60000);

    for (const QString &member : qAsConst(modes)) {
        auto *action = gui->findChild<QAction *>(QStringLiteral("LUMMainGUI::") + member);
        QVERIFY2(action && action->isEnabled(), qPrintable(member));
        action->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(window.explored(profile), 60000);
    }
    QCOMPARE(int(selection->viewMode()), mode);

    // A region of time, then the pointer at rest over a graph inside it:
    // the graphs tell the cursor's time whenever they are redrawn.
    const qint64 length = selection->msGlobalEnd();
    QVERIFY(length > 10);
    selection->selectTimeRange(length / 4, length / 2);
    QTRY_VERIFY_WITH_TIMEOUT(window.explored(profile), 60000);
    QVERIFY(!selection->isSelectingAll());
    AbstractMetricViewGraph *graph = shownGraph();
    QVERIFY(graph);
    QCursor::setPos(graph->mapToGlobal(graph->rect().center()));
    QTRY_COMPARE(graph->mapFromGlobal(QCursor::pos()), graph->rect().center());
    selection->setAbsoluteCursorTimeMs(length / 3);

    const QPointer<ProfilerData> ended = selection->currentProfilerData();
    QVERIFY(ended);
    if (end == Closed) {
        QAction *close = gui->lumFileMenu()->closeAction();
        QVERIFY(close->isEnabled());
        close->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!ended && !selection->currentProfilerData(), 60000);
    } else {
        QVERIFY(gui->loadProfileFile(other, QString()));
        QTRY_VERIFY_WITH_TIMEOUT(window.explored(other), 60000);
        QVERIFY(!ended);
    }

    // What the views hold is used again: the cursor moves over the graphs
    // and leaves them, the time display changes, and every view paints.
    selection->setAbsoluteCursorTimeMs(length / 5);
    selection->setAbsoluteCursorTimeMs(-1);
    QAction *timeDisplay = gui->timeDisplayModeAction();
    QVERIFY(timeDisplay);
    timeDisplay->toggle();
    timeDisplay->toggle();
    int painted = 0;
    for (QAbstractItemView *view : MainWindow::getWindow()->findChildren<QAbstractItemView *>()) {
        view->grab();
        ++painted;
    }
    QVERIFY(painted > 0);
    QCOMPARE(selection->currentProfilerData() != nullptr, end == Replaced);
}

QTEST_MAIN(tst_LUMMainGUITeardown)
#include "tst_lummainguiteardown.moc"
