// The profiler window torn down while an example profile is being
// explored, at each stage of the exploring: the window goes as a tool
// switch deletes it, from the event loop, and its end frees the profiles
// without anything reaching the half-destroyed window, while the views left
// in the main window ask nothing more of what went with it. And a load
// started before the window's first configuration display has come in, as
// a profile opened at once after the start is: the display comes while the
// load page is being set up, and the profile is explored all the same.
#include "screenshots/profiler/tests/profilerwindow.h"

#include "common/projectfiles/projectfilesindex.h"
#include "profiler/categories/multisamplepsvmodelprogress.h"
#include "profiler/mainwindow/loadlumfilepage.h"
#include "profiler/profile/profilerdata.h"
#include "profiler/timelines/profilerdataselection.h"
#include "exampleprofiles/examplecomparison.h"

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

QTEST_MAIN(tst_LUMMainGUITeardown)
#include "tst_lummainguiteardown.moc"
