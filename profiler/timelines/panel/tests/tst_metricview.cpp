/*
 * Tests the metrics panel through its public interface: zoom range and undo history, fitted
 * heights, the alignment strip, the details line, and presets with their menus. init() builds
 * fresh settings, two generated profiles, a selection and an unshown view for each test, and
 * cleanup() takes them down in reverse. Most tests call load(), which sets the selection and
 * passes it to the view by hand; a few connect the signals instead, to follow the path of a live
 * change. Tests that need real layout or painting show the widget and wait for the event loop.
 */
#include "common/config/editorconfig.h"
#include "common/config/kivconfig.h"
#include "common/config/lumconfig.h"
#include "common/utils/suiteenv.h"
#include "platform/texteditor/schemes/texteditorconstants.h"
#include "profiler/metrics/metricdefinitions.h"
#include "profiler/profile/profilerdata.h"
#include "profiler/profile/words/lumnomenclature.h"
#include "profiler/timelines/graphs/abstractmetricviewgraph.h"
#include "profiler/timelines/graphs/metrictableview.h"
#include "profiler/timelines/graphs/metricviewtablemodel.h"
#include "profiler/timelines/panel/metricview.h"
#include "profiler/timelines/panel/metricviewdetailslabel.h"
#include "profiler/timelines/panel/metricviewgraphpanel.h"
#include "profiler/timelines/profilerdataselection.h"
#include "profiler/timelines/sampleselectionundohistory.h"
#include "testing/profilegenerator.h"

#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

MetricGroup group(const QString &id, const QString &name, const QStringList &ids)
{
    MetricGroup result(id, name);
    for (const QString &metricId : ids)
        result.addMetricId(metricId);
    return result;
}

// Metrics "a" to "d" sampled on every rank. "G1" (the default group)
// shows "a" and the application row, "G2" shows "b", "c" and "d", and
// "G3" lists only an undefined id.
ProfileGenerator::Options run(const QString &target = QStringLiteral("/work/a.out"))
{
    // Eight samples give the indices 0 to 7, which the zoom tests rely on. The target path is what
    // tells the two profiles of a comparison apart.
    ProfileGenerator::Options options;
    options.samples = 8;
    options.ranks = 2;
    options.target = target;
    options.sampleMetrics = QStringList {"a", "b", "c", "d"};
    options.catalogue = [](MetricDefinitions &definitions) {
        definitions.addGroup(
            group(DEFAULT_METRIC_GROUP_ID, "G1", {"a", METRIC_BIGGLYPH_APPLICATION_ACTIVITY}));
        definitions.addGroup(group("g2", "G2", {"b", "c", "d"}));
        definitions.addGroup(group("g3", "G3", {"undefined"}));
    };
    return options;
}

// Separators become "-", so one list comparison checks both the entries and where the groups of
// entries divide.
QStringList actionTexts(const QMenu *menu)
{
    QStringList texts;
    for (const QAction *action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

} // namespace

class tst_MetricView : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void swappedPairUpdatesInPlace();
    void selectionOutsideSlackResetsZoom();
    void baselineViewConnectedOnce();
    void modifierKeysAnywhere();
    void resetButton();
    void resetButtonEnabledOnlyWithSomethingToReset();
    void undoWithNothingToUndoSelectsAll();
    void noSelectionBuildsNothing();
    void destroyedSelection();
    void cursorReachesShownRows();
    void profileTooltipsAreEscaped();
    void comparedPairIsDrawn();

    void fittedHeight();
    void samePresetSameHeight_data();
    void samePresetSameHeight();
    void selectionFitsOnlyChangedRows_data();
    void selectionFitsOnlyChangedRows();
    void hiddenByWindowStaysHidden();
    void requestIsCapped();
    void shrinkOnlyNeverGrows();
    void baselineViewRowHeight();
    void forcedAlignmentHeight_data();
    void forcedAlignmentHeight();
    void sliderRange();
    void resetWindowLayoutStoresDefaults();

    void alignmentStripVisibility();
    void alignmentButtons();
    void alignmentPointBeforeViewShiftsRange();
    void alignmentPointAfterViewKeepsRange();

    void detailsWithActivityRow();
    void detailsWithoutActivityRows();
    void hoverTextReplacesLine();
    void detailsOfAPair();
    void longDetailsLineEndsInEllipsis();

    void presetsMenu();
    void undoHideOffersEarlierMetric();
    void emptyHideStackOffersDisabledUndo();
    void presetShowsGroupRows();
    void mainThreadFlagHidesRow();
    void withoutGroups();
    void regionsRowWithoutGroups();
    void autoZoomButton();
    void legendQueries();
    void decodeColour();

private:
    void load(ProfilerData *current, ProfilerData *baseline = nullptr, bool all = true);
    LUMConfig *lum() const { return mConfig->getLUMConfig(); }
    int fixedPart() const;

    // Declared in order of dependence: what stands lower uses what stands above it.
    std::unique_ptr<QTemporaryDir> mDir;
    std::unique_ptr<KIVConfig> mConfig;
    std::unique_ptr<LUMNomenclature> mNomenclature;
    std::unique_ptr<ProfilerData> mFirst;
    std::unique_ptr<ProfilerData> mSecond;
    std::unique_ptr<ProfilerDataSelection> mSelection;
    std::unique_ptr<MetricView> mView;
};

void tst_MetricView::init()
{
    // The settings live in a temporary directory made anew for each test, so a changed row height
    // or cap does not carry over to the next one.
    mDir = std::make_unique<QTemporaryDir>();
    mConfig = std::make_unique<KIVConfig>(mDir->filePath(QStringLiteral("system")),
                                          mDir->filePath(QStringLiteral("user")));
    mNomenclature = std::make_unique<LUMNomenclature>();
    mFirst = ProfileGenerator::profile(run(QStringLiteral("/work/first")));
    mSecond = ProfileGenerator::profile(run(QStringLiteral("/work/second")));
    mSelection = std::make_unique<ProfilerDataSelection>();
    mView = std::make_unique<MetricView>(mNomenclature.get(), nullptr);
    // Height tests count from this size, since a resize request holds the difference to the
    // present height.
    mView->resize(800, 300);
}

void tst_MetricView::cleanup()
{
    // The view goes first because it points at the selection and the nomenclature; the selection
    // goes before the two profiles it points at.
    mView.reset();
    mSelection.reset();
    mSecond.reset();
    mFirst.reset();
    mNomenclature.reset();
    mConfig.reset();
    mDir.reset();
}

// Passes "all" for both flags of profilerDataChanged. With false the first load leaves the reset
// button enabled, which two tests need. A failed QVERIFY in here marks the test as failed but
// returns from this helper only, and the test goes on.
void tst_MetricView::load(ProfilerData *current, ProfilerData *baseline, bool all)
{
    QVERIFY(mSelection->setProfilerData(current, baseline));
    mView->profilerDataChanged(mSelection.get(), all, all);
}

// The part of the panel's height that does not depend on rows: both sets of margins and the
// controls row. Expected heights add the rows and 2 pixels to it.
int tst_MetricView::fixedPart() const
{
    const QMargins margins = mView->contentsMargins();
    const QMargins layoutMargins = mView->layout()->contentsMargins();
    return margins.top() + margins.bottom() + layoutMargins.top() + layoutMargins.bottom()
        + mView->controlsRow()->sizeHint().height();
}

// ---- The panel ----

void tst_MetricView::swappedPairUpdatesInPlace()
{
    load(mFirst.get(), mSecond.get());
    MetricViewGraphPanel *panel = mView->getMetricPanel(QStringLiteral("a"));
    QVERIFY(panel);
    // The slack is the longer sample duration of the two sides. A selection that strays from the
    // visible range by no more than this keeps the zoom.
    const qint64 slack = std::max(mSelection->msCurrentSampleDuration(),
                                  mSelection->msBaselineSampleDuration());
    const qint64 length = mSelection->lumDiffData()->getMaxDisplayTimeMs();
    // The range leaves out two slacks at either end, so a shorter profile would leave nothing to
    // show.
    QVERIFY(length > 4 * slack);
    mView->setVisibleDisplayTimeMsRange(2 * slack, length - 2 * slack);

    // The same two profiles the other way round, selected inside the slack.
    QVERIFY(mSelection->setProfilerData(mSecond.get(), mFirst.get()));
    // Wider than the view by half a slack on both sides. With a slack of 100 the view starts at
    // 200 and the selection at 150, which is near enough to keep the view at 200.
    mSelection->selectTimeRange(2 * slack - slack / 2, length - 2 * slack + slack / 2);
    mView->profilerDataChanged(mSelection.get(), false, false);
    // The same pointer shows that the panel was updated and not built again.
    QCOMPARE(mView->getMetricPanel(QStringLiteral("a")), panel);
    QCOMPARE(mView->visibleDisplayTimeMsStart(), 2 * slack);
    QCOMPARE(mView->visibleDisplayTimeMsEnd(), length - 2 * slack);
    QVERIFY(mView->sampleSelectionUndoHistory()->isUndoAvailable());
}

void tst_MetricView::selectionOutsideSlackResetsZoom()
{
    load(mFirst.get(), mSecond.get());
    const qint64 slack = std::max(mSelection->msCurrentSampleDuration(),
                                  mSelection->msBaselineSampleDuration());
    const qint64 length = mSelection->lumDiffData()->getMaxDisplayTimeMs();
    mView->setVisibleDisplayTimeMsRange(3 * slack, length - 3 * slack);
    QVERIFY(mView->sampleSelectionUndoHistory()->isUndoAvailable());

    // With a slack of 100 the view starts at 300 and the selection at 149, below the limit of 200.
    // The zoom is then dropped for the whole profile and the undo history with it.
    mSelection->selectTimeRange(3 * slack - slack - 1 - slack / 2, length - 3 * slack);
    QVERIFY(mSelection->selectionStartTimeMs() < 3 * slack - slack);
    mView->profilerDataChanged(mSelection.get(), false, false);
    QCOMPARE(mView->visibleDisplayTimeMsStart(), qint64(0));
    // The end of the range is inclusive, hence one less than the length.
    QCOMPARE(mView->visibleDisplayTimeMsEnd(), length - 1);
    QCOMPARE(mView->currentStartIndex(), 0);
    QCOMPARE(mView->currentEndIndex(), 7);
    QVERIFY(!mView->sampleSelectionUndoHistory()->isUndoAvailable());
}

void tst_MetricView::baselineViewConnectedOnce()
{
    load(mFirst.get(), mSecond.get());
    // A second pass with the same selection must not connect its signals again. If it did, the one
    // switch below would ask for the height twice.
    mView->profilerDataChanged(mSelection.get(), true, true);
    QSignalSpy requests(mView.get(), &MetricView::requestAdjustHeight);
    mSelection->setBaselineDataViewEnabled(!mSelection->isBaselineDataViewEnabled());
    QCOMPARE(requests.count(), 1);
}

void tst_MetricView::modifierKeysAnywhere()
{
    // A widget with no relation to the view, to prove that the view notices modifier keys wherever
    // the focus is.
    QWidget elsewhere;
    QSignalSpy changes(mView.get(), &MetricView::signalModifierKeyChanged);
    for (Qt::Key key : {Qt::Key_Shift, Qt::Key_Control, Qt::Key_Meta}) {
        QTest::keyPress(&elsewhere, key);
        QTest::keyRelease(&elsewhere, key);
    }
    // Three modifiers, each pressed and released, make six signals. An ordinary key adds none.
    QCOMPARE(changes.count(), 6);
    QTest::keyClick(&elsewhere, Qt::Key_A);
    QCOMPARE(changes.count(), 6);
}

void tst_MetricView::resetButton()
{
    load(mFirst.get(), nullptr, false);
    // Gives the undo history an entry, so that the last check can see the button clear it.
    mView->setVisibleDisplayTimeMsRange(10, 20);
    QStringList order;
    connect(mView.get(), &MetricView::userSelectedZoomVertical, this,
            [&order](bool on) { order << QStringLiteral("vertical %1").arg(on); });
    connect(mView.get(), &MetricView::userResetZoom, this,
            [&order] { order << QStringLiteral("reset"); });
    connect(mView.get(), &MetricView::userSelectAll, this,
            [&order] { order << QStringLiteral("all"); });
    auto *button = mView->findChild<QToolButton *>(QStringLiteral("MetricsView_SelectAllButton"));
    QVERIFY(button);
    QVERIFY(button->isEnabled());
    button->click();
    // The order matters to the receivers: vertical zoom goes off first, then the zoom resets, then
    // everything is selected. "vertical 0" is the signal with false.
    QCOMPARE(order, (QStringList {"vertical 0", "reset", "all"}));
    QVERIFY(!mView->sampleSelectionUndoHistory()->isUndoAvailable());
}

void tst_MetricView::resetButtonEnabledOnlyWithSomethingToReset()
{
    auto *button = mView->findChild<QToolButton *>(QStringLiteral("MetricsView_SelectAllButton"));
    QVERIFY(button);
    load(mFirst.get(), nullptr, false);
    QVERIFY(button->isEnabled());
    mView->profilerDataChanged(mSelection.get(), true, true);
    // After a full update the button depends on the visible panels, so the expected state is
    // worked out from them and not fixed here.
    bool anyChanges = false;
    for (const QString &id : mView->visibleMetrics()) {
        if (MetricViewGraphPanel *panel = mView->getMetricPanel(id))
            anyChanges = anyChanges || panel->hasChangesToReset();
    }
    QCOMPARE(button->isEnabled(), anyChanges);
}

void tst_MetricView::undoWithNothingToUndoSelectsAll()
{
    load(mFirst.get(), nullptr, true);
    QSignalSpy all(mView.get(), &MetricView::userSelectAll);
    QSignalSpy available(mView.get(), &MetricView::signalSampleSelectionUndoAvailable);
    // With an empty history, undo falls back to selecting everything.
    mView->doUndoSampleSelection();
    QCOMPARE(all.count(), 1);

    // Two ranges in a row, so undo has the first one to return to. The count of select-all signals
    // stays at 1, which shows that the fallback was not taken this time.
    mView->setVisibleDisplayTimeMsRange(100, 200);
    mView->setVisibleDisplayTimeMsRange(150, 180);
    QVERIFY(!available.isEmpty());
    QCOMPARE(available.last().at(0).toBool(), true);
    mView->doUndoSampleSelection();
    QCOMPARE(mView->visibleDisplayTimeMsStart(), qint64(100));
    QCOMPARE(mView->visibleDisplayTimeMsEnd(), qint64(200));
    QCOMPARE(all.count(), 1);

    // All selected and nothing to undo: the graphs hear undo is off.
    mView->profilerDataChanged(mSelection.get(), true, true);
    QCOMPARE(available.last().at(0).toBool(), false);
    // The same selection with both flags off announces undo as available again.
    mView->profilerDataChanged(mSelection.get(), false, false);
    QCOMPARE(available.last().at(0).toBool(), true);
}

void tst_MetricView::noSelectionBuildsNothing()
{
    load(mFirst.get());
    QVERIFY(mView->getMetricPanel(QStringLiteral("a")));
    // A null selection has to remove the panels, the range, the texts and the menu entries of the
    // profile loaded before.
    mView->profilerDataChanged(nullptr, true, true);
    QVERIFY(!mView->getMetricPanel(QStringLiteral("a")));
    QCOMPARE(mView->visibleDisplayTimeMsStart(), qint64(0));
    QCOMPARE(mView->visibleDisplayTimeMsEnd(), qint64(0));
    QCOMPARE(mView->currentEndIndex(), 0);
    QVERIFY(mView->visibleMetrics().isEmpty());
    QVERIFY(mView->detailsLabel()->text().isEmpty());
    QVERIFY(mView->getMetricsMenu()->isEmpty());
    // With no panels left, presets, the cursor and hiding have nothing to act on. These calls must
    // pass quietly.
    mView->doPreset(QStringLiteral("g2"));
    mView->setSampleCursorTimeMs(5);
    mView->hideMetric(QStringLiteral("a"));
    QVERIFY(!mView->isSelectionChanging());
}

void tst_MetricView::destroyedSelection()
{
    load(mFirst.get(), mSecond.get());
    // The selection dies while the view still shows its panels. The view's guarded pointer then
    // reads null, and the calls below have to cope with that.
    mSelection.reset();
    // Everything that needs the selection quietly does nothing now.
    mView->onVerticalAutoZoomToggled(true);
    mView->doDetailsText(QString());
    QVERIFY(mView->detailsLabel()->text().isEmpty());
    QVERIFY(!mView->isShowingBaselineGraphs());
    // No panel may be created without a selection, even for a new id.
    mView->setIndexWidgetForMetric(QStringLiteral("z"), QString(), QString(), QModelIndex());
    QVERIFY(!mView->getMetricPanel(QStringLiteral("z")));
    mView->profilerDataChanged(nullptr, false, false);
    QVERIFY(!mView->getMetricPanel(QStringLiteral("a")));
}

void tst_MetricView::cursorReachesShownRows()
{
    load(mFirst.get());
    mView->doPreset(QStringLiteral("g2"));
    const QStringList shown = mView->visibleMetrics();
    // The main-thread row is expected only if the profile gave it a panel: mid(0) keeps the list
    // whole, mid(1) drops its first entry.
    QCOMPARE(shown, (QStringList {METRIC_BIGGLYPH_MAIN_THREAD, "b", "c", "d"}.mid(
                        mView->getMetricPanel(METRIC_BIGGLYPH_MAIN_THREAD) ? 0 : 1)));
    // Nothing is compared afterwards; the test passes if a valid and a negative time both run
    // through the shown rows.
    mView->setSampleCursorTimeMs(120);
    mView->setSampleCursorTimeMs(-1);
}

void tst_MetricView::profileTooltipsAreEscaped()
{
    auto odd = ProfileGenerator::profile(run(QStringLiteral("/work/a&b<c>")));
    // The directory and the file name contain &, < and >, which would be read as markup if they
    // reached the tooltip unescaped.
    QVERIFY(QDir(mDir->path()).mkpath(QStringLiteral("r&d")));
    const QString path = mDir->filePath(QStringLiteral("r&d/<run>.lum"));
    QVERIFY(odd->writeToFile(path, ProfilerData::WriteSavedProfile));
    QCOMPARE(odd->sourceLumFile(), path);
    load(odd.get(), mSecond.get());
    const QString tip = mView->currentLabel()->toolTip();
    QVERIFY2(tip.startsWith(QStringLiteral("<tt>") + path.toHtmlEscaped()
                                 + QStringLiteral("</tt><br/><p>The primary file being examined.")),
             qPrintable(tip));
    QVERIFY(tip.contains(QStringLiteral("<pre>")));
    QVERIFY(tip.contains(QStringLiteral("r&amp;d/&lt;run&gt;.lum")));
    // The raw name must not appear anywhere, including the part after the opening path.
    QVERIFY(!tip.contains(QStringLiteral("<run>")));
    QVERIFY(mView->baselineLabel()->toolTip().contains(
        QStringLiteral("The file against which the 'current' file will be compared.")));
}

void tst_MetricView::comparedPairIsDrawn()
{
    // The window's dock follows the panel's requests, queued.
    MetricView *view = mView.get();
    // Plays the part of the dock. The connection is queued, so the view is resized after it has
    // finished its own update and not in the middle of it.
    connect(view, &MetricView::requestAdjustHeight, view,
            [view](int delta) { view->resize(view->width(), view->height() + delta); },
            Qt::QueuedConnection);
    mView->resize(900, 100);
    mView->show();
    QVERIFY(QTest::qWaitForWindowExposed(mView.get()));
    load(mFirst.get(), mSecond.get());
    mView->doPreset(QStringLiteral("g2"));
    // Two graphs of 35 pixels and 5 more for the row, since both profiles are drawn.
    QCOMPARE(mView->getMetricGraphPanelHeight(), 75);
    QTRY_COMPARE(mView->height(), mView->maximumHeight());
    AbstractMetricViewGraph *graph = mView->getMetricGraph(QStringLiteral("d"));
    QVERIFY(graph);
    // The size arrives through queued requests and layout events, so the check is repeated until
    // it holds.
    QTRY_VERIFY(graph->isVisible() && graph->width() > 100 && graph->height() > 10);
    // All three rows fit: the last row's graph lies inside the main table.
    const QRect area(graph->mapTo(mView.get(), QPoint(0, 0)), graph->size());
    QVERIFY(mView->metricsTableView()->geometry().contains(area));
    // A scroll bar would mean that the fitted height fell short of the rows.
    QVERIFY(!mView->metricsTableView()->verticalScrollBar()->isVisible());
}

// ---- Heights ----

void tst_MetricView::fittedHeight()
{
    load(mFirst.get());
    // Leaves exactly the three rows of the group, which keeps the sum below simple.
    mView->setShowMainThreadBigGlyphInAllPresets(false);
    // Loading has already capped the maximum height at its own fit; without lifting it the resize
    // to 300 might not take effect.
    mView->setMaximumHeight(QWIDGETSIZE_MAX);
    mView->resize(800, 300);
    QSignalSpy requests(mView.get(), &MetricView::requestAdjustHeight);
    mView->doPreset(QStringLiteral("g2"));
    QCOMPARE(mView->visibleMetrics(), (QStringList {"b", "c", "d"}));
    QCOMPARE(mView->getMetricGraphPanelHeight(), 54);
    // Three rows of 54 and 2 pixels make 164, to which the fixed part is added.
    const int fitted = 3 * 54 + 2 + fixedPart();
    QCOMPARE(mView->maximumHeight(), fitted);
    // One fit for the whole preset.
    QCOMPARE(requests.count(), 1);
    // The request holds a difference, not a height, and is negative when the panel has to shrink
    // from 300.
    QCOMPARE(requests.last().at(0).toInt(), fitted - 300);
}

void tst_MetricView::samePresetSameHeight_data()
{
    QTest::addColumn<QString>("profiles");
    QTest::addColumn<QStringList>("presets");
    QTest::newRow("groups") << "groups" << QStringList {"g2", DEFAULT_METRIC_GROUP_ID};
    // Choosing the same preset twice in a row, with no other in between, must not let the height
    // creep.
    QTest::newRow("one preset again") << "groups" << QStringList {DEFAULT_METRIC_GROUP_ID};
    QTest::newRow("no groups") << "no groups"
                               << QStringList {"allMetrics", DEFAULT_METRIC_GROUP_ID};
    QTest::newRow("activity rows only")
        << "activity rows only" << QStringList {"allMetrics", DEFAULT_METRIC_GROUP_ID};
    QTest::newRow("comparison") << "comparison" << QStringList {"g2", DEFAULT_METRIC_GROUP_ID};
}

// The panel shown under a bar, as in the window's dock, which takes the
// height the panel asks for: choosing a preset again gives the height it
// gave the first time, and the rows take all of it.
void tst_MetricView::samePresetSameHeight()
{
    QFETCH(QString, profiles);
    QFETCH(QStringList, presets);
    ProfileGenerator::Options options;
    // An empty list gives a profile with activity rows and no metrics. The cases with groups do
    // not load this profile.
    options.sampleMetrics
        = profiles == QLatin1String("no groups") ? QStringList {"a"} : QStringList();
    const auto plain = ProfileGenerator::profile(options);

    QWidget dock;
    auto *layout = new QVBoxLayout(&dock);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = new QLabel(QStringLiteral("Profiled:"), &dock);
    bar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    layout->addWidget(bar, 1);
    MetricView *view = mView.get();
    // addWidget makes the dock the parent of the view. The guard is declared after the dock and so
    // runs before the dock is destroyed; without it both the dock and mView would delete the view.
    layout->addWidget(view, 100);
    // The fixture owns the panel, not the dock.
    const auto release = qScopeGuard([view] { view->setParent(nullptr); });
    connect(
        view, &MetricView::requestAdjustHeight, &dock,
        [&dock, bar, view] {
            // Uses the fitted height itself and not the requested difference, as the window does
            // when it sets the dock's height.
            dock.resize(dock.width(), bar->sizeHint().height() + view->fittedHeight());
        },
        Qt::QueuedConnection);
    dock.resize(900, 100);
    dock.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dock));
    if (profiles == QLatin1String("groups"))
        load(mFirst.get());
    else if (profiles == QLatin1String("comparison"))
        load(mFirst.get(), mSecond.get());
    else
        load(plain.get());

    // Finds presets by the group id in the action's data. Separators and submenus have no data and
    // share the empty key, which no case looks up.
    QHash<QString, QAction *> actions;
    for (QAction *action : view->getMetricsMenu()->actions())
        actions.insert(action->data().toString(), action);
    QHash<QString, int> heights;
    // The first round records the height for each preset and the other three compare with it. With
    // two presets, each one is reached from the other, so leftovers from the previous preset would
    // show up as a difference.
    for (int round = 0; round < 4; ++round) {
        for (const QString &preset : qAsConst(presets)) {
            QAction *action = actions.value(preset);
            QVERIFY2(action, qPrintable(preset));
            action->trigger();
            if (round == 0)
                heights.insert(preset, view->maximumHeight());
            QVERIFY2(view->maximumHeight() == heights.value(preset),
                     qPrintable(QStringLiteral("choice %1 of %2 fits %3 px, the first %4 px")
                                    .arg(round + 1)
                                    .arg(preset)
                                    .arg(view->maximumHeight())
                                    .arg(heights.value(preset))));
            // Shown, the rows leave the controls row no room to spare.
            QTRY_COMPARE(view->height(), view->fittedHeight());
            // If the rows took less than their share, the controls row would be stretched beyond
            // its size hint.
            QTRY_COMPARE(view->controlsRow()->height(), view->controlsRow()->sizeHint().height());
        }
    }
}

void tst_MetricView::selectionFitsOnlyChangedRows_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("fits");
    QTest::newRow("a range") << "range" << false;
    QTest::newRow("vertical auto zoom") << "auto zoom" << false;
    QTest::newRow("the pair swapped") << "swap" << false;
    // Switching the baseline view changes the row height between 75 and 54, so a new fit is due.
    // The three cases above leave rows and heights alone.
    QTest::newRow("the baseline view switched") << "baseline view" << true;
    QTest::newRow("another pair") << "other pair" << true;
}

// A selection that leaves the shown rows and their height as they were asks
// the dock for nothing: the height the user gave it stays. One that changes
// them still fits.
void tst_MetricView::selectionFitsOnlyChangedRows()
{
    QFETCH(QString, change);
    QFETCH(bool, fits);
    // Connected as in live use, so the changes below reach the view through the selection's signal
    // and not through a direct call.
    connect(mSelection.get(),
            qOverload<ProfilerDataSelection *, bool, bool>(&ProfilerDataSelection::selectionChanged),
            mView.get(), &MetricView::profilerDataChanged);
    load(mFirst.get(), mSecond.get());
    mView->doPreset(QStringLiteral("g2"));
    const int fitted = mView->maximumHeight();
    // The user made the dock shorter than the rows.
    mView->resize(800, fitted - 40);
    // Created after the loading and the manual resize, so that it counts just the requests caused
    // by the change under test.
    QSignalSpy requests(mView.get(), &MetricView::requestAdjustHeight);

    const qint64 step = mSelection->msCurrentSampleDuration();
    if (change == QLatin1String("range")) {
        mSelection->selectTimeRange(step, 3 * step);
        QVERIFY(!mView->isSelectingAllSamples());
    } else if (change == QLatin1String("auto zoom")) {
        mView->toggleAutoZoomSelection();
        QVERIFY(mView->isVerticalAutoZoomEnabled());
    } else if (change == QLatin1String("swap")) {
        QVERIFY(mSelection->setProfilerData(mSecond.get(), mFirst.get()));
    } else if (change == QLatin1String("baseline view")) {
        mSelection->setBaselineDataViewEnabled(!mSelection->isBaselineDataViewEnabled());
    } else {
        // Drops the baseline, which ends the comparison and lowers the rows.
        QVERIFY(mSelection->setProfilerData(mFirst.get(), nullptr));
    }
    QVERIFY2(fits == !requests.isEmpty(),
             qPrintable(QStringLiteral("%1 requests").arg(requests.count())));
    // The limit must stay as well, or the dock could be held to a new height without any request.
    if (!fits)
        QCOMPARE(mView->maximumHeight(), fitted);
}

// While the window hides the graphs they stay hidden through the
// selection's changes, and update behind the bar.
void tst_MetricView::hiddenByWindowStaysHidden()
{
    connect(mSelection.get(),
            qOverload<ProfilerDataSelection *, bool, bool>(&ProfilerDataSelection::selectionChanged),
            mView.get(), &MetricView::profilerDataChanged);
    // The view has to be visible at first, otherwise its hidden state would prove nothing.
    mView->show();
    load(mFirst.get());
    mView->setHiddenByWindow(true);
    QVERIFY(mView->isHidden());
    const qint64 step = mSelection->msCurrentSampleDuration();
    mSelection->selectTimeRange(step, 3 * step);
    // The new range did arrive, so the view goes on updating while it is hidden.
    QVERIFY(!mView->isSelectingAllSamples());
    QVERIFY(mView->isHidden());
    // A different profile rebuilds the rows, a path that could easily show the view again.
    QVERIFY(mSelection->setProfilerData(mSecond.get(), nullptr));
    QVERIFY(mView->isHidden());
    mView->setHiddenByWindow(false);
    QVERIFY(mView->isVisible());
}

void tst_MetricView::requestIsCapped()
{
    load(mFirst.get());
    mView->setShowMainThreadBigGlyphInAllPresets(false);
    // The cap limits what the panel asks of the dock by itself. The user may still pull it up to
    // the full fit, as the maximum height shows.
    lum()->setMetricViewAutoResizeCap(100);
    mView->setMaximumHeight(QWIDGETSIZE_MAX);
    mView->resize(800, 300);
    QSignalSpy requests(mView.get(), &MetricView::requestAdjustHeight);
    mView->doPreset(QStringLiteral("g2"));
    QCOMPARE(mView->maximumHeight(), 3 * 54 + 2 + fixedPart());
    QCOMPARE(requests.count(), 1);
    // The request aims at the capped height of 100 from the present 300, which gives -200.
    QCOMPARE(requests.last().at(0).toInt(), 100 - 300);
}

void tst_MetricView::shrinkOnlyNeverGrows()
{
    load(mFirst.get());
    mView->setShowMainThreadBigGlyphInAllPresets(false);
    // NoResize still sets the maximum height to the fit, which is how the test gets its reference
    // value.
    mView->doPreset(QStringLiteral("g2"), MetricView::NoResize);
    const int fitted = mView->maximumHeight();
    mView->setMaximumHeight(QWIDGETSIZE_MAX);
    QSignalSpy requests(mView.get(), &MetricView::requestAdjustHeight);
    // 20 pixels short of the fit. Growing would be needed here, so ShrinkOnly has to stay silent.
    mView->resize(800, fitted - 20);
    mView->forceResizeHeight(54, MetricView::ShrinkOnly);
    QCOMPARE(requests.count(), 0);
    mView->setMaximumHeight(QWIDGETSIZE_MAX);
    // 20 pixels too tall, so the same call now asks for -20.
    mView->resize(800, fitted + 20);
    mView->forceResizeHeight(54, MetricView::ShrinkOnly);
    QCOMPARE(requests.count(), 1);
    QCOMPARE(requests.last().at(0).toInt(), -20);
    mView->forceResizeHeight(54, MetricView::NoResize);
    QCOMPARE(requests.count(), 1);
    // A row height of 0 with rows shown changes nothing.
    mView->setMaximumHeight(QWIDGETSIZE_MAX);
    mView->forceResizeHeight(0, MetricView::ResizeToFit);
    QCOMPARE(requests.count(), 1);
    QCOMPARE(mView->maximumHeight(), QWIDGETSIZE_MAX);
    // Without shown rows the dock fits the controls row.
    mView->doHideAll();
    // Without rows the 2 extra pixels fall away too, and just the fixed part remains.
    const int controlsOnly = fixedPart();
    mView->forceResizeHeight(0, MetricView::ResizeToFit);
    QCOMPARE(mView->maximumHeight(), controlsOnly);
}

void tst_MetricView::baselineViewRowHeight()
{
    load(mFirst.get(), mSecond.get());
    // A pair opens with the baseline view on: two graphs of 35 share a row.
    QVERIFY(mView->isShowingBaselineGraphs());
    // Two graphs of 35 pixels plus 5 for the row.
    QCOMPARE(mView->getMetricGraphPanelHeight(), 75);
    mSelection->setBaselineDataViewEnabled(false);
    QVERIFY(!mView->isShowingBaselineGraphs());
    // One graph of 50 pixels plus 4.
    QCOMPARE(mView->getMetricGraphPanelHeight(), 54);
    mSelection->setBaselineDataViewEnabled(true);
    QCOMPARE(mView->getMetricGraphPanelHeight(), 75);
}

void tst_MetricView::forcedAlignmentHeight_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("height");
    // The strip holds two graphs and 6 more pixels: 46 is 2 * 20 + 6, and a forced 30 gives 2 * 30
    // + 6 = 66. A value that is not a plain number, such as "30px", falls back to the same 46.
    QTest::newRow("unset") << QByteArray() << 46;
    QTest::newRow("30") << QByteArray("30") << 66;
    QTest::newRow("30px") << QByteArray("30px") << 46;
    // Sizes no widget can take are brought into the range widgets have.
    QTest::newRow("negative") << QByteArray("-5") << 6;
    // The graph height is limited so that two of them and the 6 pixels still fit into
    // QWIDGETSIZE_MAX. With 16777215 that is 8388604 for one graph and 16777214 for the strip. The
    // negative value above is raised to 0 and leaves the 6 pixels.
    QTest::newRow("huge") << QByteArray("1000000000") << 2 * ((QWIDGETSIZE_MAX - 6) / 2) + 6;
    // Too large for a 32-bit int but still a number, so it is limited and does not count as unset.
    QTest::newRow("beyond int") << QByteArray("100000000000") << 2 * ((QWIDGETSIZE_MAX - 6) / 2) + 6;
}

void tst_MetricView::forcedAlignmentHeight()
{
    QFETCH(QByteArray, value);
    QFETCH(int, height);
    // The variable has to be in place before a view is constructed, so the fixture's view is
    // dropped and a local one is built.
    mView.reset();
    if (value.isNull())
        qunsetenv("STRIX_FORCE_ALIGNMENT_GRAPH_HEIGHT");
    else
        qputenv("STRIX_FORCE_ALIGNMENT_GRAPH_HEIGHT", value);
    // Environment values are cached, so the cache has to be discarded after the variable changes,
    // and again after it is removed. Otherwise later tests would see this case's value.
    discardEnvCache();
    MetricView view(mNomenclature.get(), nullptr);
    qunsetenv("STRIX_FORCE_ALIGNMENT_GRAPH_HEIGHT");
    discardEnvCache();
    QCOMPARE(view.alignmentPointsTableView()->height(), height);
    const QHeaderView *header = view.alignmentPointsTableView()->verticalHeader();
    // The header keeps its section size within its own limits, so heights outside them cannot be
    // compared.
    if (height >= header->minimumSectionSize() && height <= header->maximumSectionSize())
        QCOMPARE(view.alignmentPointsTableView()->verticalHeader()->defaultSectionSize(), height);
}

void tst_MetricView::sliderRange()
{
    QSlider *slider = mView->changeGraphHeightSlider();
    QCOMPARE(slider->objectName(), QStringLiteral("MetricView::mChangeGraphHeightSlider"));
    QCOMPARE(slider->minimum(), 25);
    QCOMPARE(slider->maximum(), 120);
    QCOMPARE(slider->pageStep(), 5);
    // Values beyond either end stop at the slider's limits of 25 and 120.
    slider->setValue(-5);
    QCOMPARE(slider->value(), 25);
    slider->setValue(1000000000);
    QCOMPARE(slider->value(), 120);
    // Moving the slider also stores the height. The row is then 120 + 4 pixels high.
    QCOMPARE(lum()->getNormalMetricGraphHeight(), 120);
    QCOMPARE(mView->getMetricGraphPanelHeight(), 124);
}

void tst_MetricView::resetWindowLayoutStoresDefaults()
{
    load(mFirst.get());
    // Moves the height and the cap away from their defaults, or the reset would have nothing
    // visible to do.
    mView->setMetricGraphHeight(80);
    lum()->setMetricViewAutoResizeCap(300);
    QSignalSpy changes(lum(), &LUMConfig::lumConfigChanged);
    mView->resetWindowLayout();
    QCOMPARE(lum()->getNormalMetricGraphHeight(), 50);
    QCOMPARE(lum()->getLumDiffMetricGraphHeight(), 35);
    QCOMPARE(lum()->getMetricViewAutoResizeCap(), 425);
    QVERIFY(!changes.isEmpty());
    // The rows follow at once: the default 50 plus 4.
    QCOMPARE(mView->getMetricGraphPanelHeight(), 54);
}

// ---- The alignment strip ----

void tst_MetricView::alignmentStripVisibility()
{
    for (const char *name : {"MetricView::mDeleteAllAlignmentPointsButton",
                             "MetricView::mUndoLastAlignmentPointChangeButton",
                             "MetricView::mRedoLastAlignmentPointChangeButton"}) {
        auto *button = mView->findChild<QToolButton *>(QLatin1String(name));
        QVERIFY2(button, name);
        // No profile is loaded yet, so there are no alignment points to delete and no changes to
        // undo or redo.
        QVERIFY(!button->isEnabled());
    }
    load(mFirst.get());
    // The view is not on screen here, so isVisible() would be false for any child. isHidden()
    // tells whether the strip itself is switched off.
    QVERIFY(mView->lumDiffPanel()->isHidden());
    QVERIFY(!mView->visibleMetrics().contains(METRIC_BIGGLYPH_ALIGNMENT_POINTS));
    load(mFirst.get(), mSecond.get());
    QVERIFY(!mView->lumDiffPanel()->isHidden());
    // The strip stands below both tables and therefore comes last in the list.
    QCOMPARE(mView->visibleMetrics().last(), METRIC_BIGGLYPH_ALIGNMENT_POINTS);
    QVERIFY(mView->getMetricPanel(METRIC_BIGGLYPH_ALIGNMENT_POINTS));
    // The baseline label is drawn in the baseline colour.
    QVERIFY(mView->baselineLabel()->palette().color(QPalette::WindowText)
            != mView->currentLabel()->palette().color(QPalette::WindowText));
}

void tst_MetricView::alignmentButtons()
{
    load(mFirst.get(), mSecond.get());
    connect(mSelection.get(), &ProfilerDataSelection::alignmentPointsChanged, mView.get(),
            &MetricView::onAlignmentPointsChanged);
    auto *remove = mView->findChild<QToolButton *>(
        QStringLiteral("MetricView::mDeleteAllAlignmentPointsButton"));
    auto *undo = mView->findChild<QToolButton *>(
        QStringLiteral("MetricView::mUndoLastAlignmentPointChangeButton"));
    auto *redo = mView->findChild<QToolButton *>(
        QStringLiteral("MetricView::mRedoLastAlignmentPointChangeButton"));
    QSignalSpy removes(mView.get(), &MetricView::deleteAllAlignmentPoints);
    QSignalSpy undos(mView.get(), &MetricView::undoLastAlignmentPointAlteration);
    QSignalSpy redos(mView.get(), &MetricView::redoLastAlignmentPointAlteration);
    // Undo is wired through to the selection so that a click really takes the point back. Redo is
    // not wired, so its click is only counted.
    connect(mView.get(), &MetricView::undoLastAlignmentPointAlteration, mSelection.get(),
            &ProfilerDataSelection::undoLastAlignmentPointAlteration);

    mSelection->addAlignmentPoint(3, LumDiffProfile::Current);
    QCOMPARE(mSelection->lumDiffData()->transactionCount(), 1);
    // The index names the last change in force: 0 after the first point, -1 when it has been
    // undone. The change itself stays recorded, which is why redo becomes available.
    QCOMPARE(mSelection->lumDiffData()->getTransactionIndex(), 0);
    QVERIFY(undo->isEnabled());
    QVERIFY(!redo->isEnabled());
    QVERIFY(remove->isEnabled());

    undo->click();
    QCOMPARE(undos.count(), 1);
    QCOMPARE(mSelection->lumDiffData()->getTransactionIndex(), -1);
    QVERIFY(!undo->isEnabled());
    QVERIFY(redo->isEnabled());
    QVERIFY(!remove->isEnabled());
    redo->click();
    QCOMPARE(redos.count(), 1);
    // Null data leaves the buttons as they were.
    mView->onAlignmentPointsChanged(nullptr);
    QVERIFY(redo->isEnabled());
    // Undoing the single point has disabled the button, and click() does nothing on a disabled
    // button. It is enabled by hand so that its signal can be tested.
    remove->setEnabled(true);
    remove->click();
    QCOMPARE(removes.count(), 1);
}

void tst_MetricView::alignmentPointBeforeViewShiftsRange()
{
    load(mFirst.get(), mSecond.get());
    connect(mSelection.get(), &ProfilerDataSelection::alignmentPointsChanged, mView.get(),
            &MetricView::onAlignmentPointsChanged);
    const LumDiffData *diff = mSelection->lumDiffData();
    // The display time at which sample 7 starts, less one, is the last millisecond of sample 6.
    mView->setVisibleDisplayTimeMsRange(diff->displayTimeForCurrentSample(5),
                                        diff->displayTimeForCurrentSample(7) - 1);
    // Sample indices outlast the change of alignment, display times do not. The check below works
    // out the new start from these.
    const int currentStart = mView->currentStartIndex();
    const int baselineStart = mView->baselineStartIndex();
    QVERIFY(mView->sampleSelectionUndoHistory()->isUndoAvailable());
    QSignalSpy refreshed(mView.get(), &MetricView::refreshMetricViewGraphs);
    const LumDiffData *announced = nullptr;
    connect(mView.get(), &MetricView::alignmentPointsChanged, this,
            [&announced](const LumDiffData *data) { announced = data; });

    // Current sample 2 paired with baseline sample 0: a gap before the view.
    mSelection->addAlignmentPoint(2, LumDiffProfile::Current);
    // The baseline end of the point moves from sample 2 to sample 0. The finished call is part of
    // the sequence, as at the end of a drag.
    mSelection->updateAlignmentPoint(2, 0, LumDiffProfile::Baseline);
    mSelection->updateAlignmentPointFinished(0, LumDiffProfile::Baseline);
    QVERIFY(!refreshed.isEmpty());
    QCOMPARE(announced, diff);
    const qint64 start = std::min(diff->displayTimeForCurrentSample(currentStart),
                                  diff->displayTimeForBaselineSample(baselineStart));
    // The view keeps its samples and moves in time, starting at the earlier of the two sides.
    QCOMPARE(mView->visibleDisplayTimeMsStart(), start);
    // One of the bounds moving is enough; without this check the test would pass even if the
    // alignment had no effect.
    QVERIFY(mView->visibleDisplayTimeMsEnd() != diff->displayTimeForCurrentSample(7) - 1
            || start != diff->displayTimeForCurrentSample(5));
    QCOMPARE(mView->currentStartIndex(), currentStart);
    // The stored ranges were in the old display times, so they are gone after the shift.
    QVERIFY(!mView->sampleSelectionUndoHistory()->isUndoAvailable());
}

void tst_MetricView::alignmentPointAfterViewKeepsRange()
{
    load(mFirst.get(), mSecond.get());
    connect(mSelection.get(), &ProfilerDataSelection::alignmentPointsChanged, mView.get(),
            &MetricView::onAlignmentPointsChanged);
    const LumDiffData *diff = mSelection->lumDiffData();
    // Shows samples 1 and 2. The point set below pairs current sample 6 with baseline sample 5,
    // which lies behind the view, so no time in view changes.
    const qint64 start = diff->displayTimeForCurrentSample(1);
    const qint64 end = diff->displayTimeForCurrentSample(3) - 1;
    mView->setVisibleDisplayTimeMsRange(start, end);
    QSignalSpy refreshed(mView.get(), &MetricView::refreshMetricViewGraphs);

    mSelection->addAlignmentPoint(6, LumDiffProfile::Current);
    mSelection->updateAlignmentPoint(6, 5, LumDiffProfile::Baseline);
    mSelection->updateAlignmentPointFinished(5, LumDiffProfile::Baseline);
    QVERIFY(!refreshed.isEmpty());
    QCOMPARE(mView->visibleDisplayTimeMsStart(), start);
    QCOMPARE(mView->visibleDisplayTimeMsEnd(), end);
    // The stored ranges remain available here, unlike after a shift.
    QVERIFY(mView->sampleSelectionUndoHistory()->isUndoAvailable());
}

// ---- The details line ----

void tst_MetricView::detailsWithActivityRow()
{
    load(mFirst.get());
    // Set before the preset is chosen, because doPreset reads the flag to decide which activity
    // rows to show.
    mView->setShowApplicationBigGlyphInAllPresets(true);
    mView->doPreset(QStringLiteral("g2"));
    MetricViewGraphPanel *application = mView->getMetricPanel(METRIC_BIGGLYPH_APPLICATION_ACTIVITY);
    QVERIFY(application);
    QVERIFY(mView->isMetricVisible(METRIC_BIGGLYPH_APPLICATION_ACTIVITY));
    const QString headline = application->dataRangeDetailString();
    QVERIFY(!headline.isEmpty());
    const QString timeRange = mView->getMetricPanel(QStringLiteral("b"))->timeRangeString();
    // With the application row shown, its headline alone follows the time range. The metrics of
    // the group appear in the tooltip instead.
    QCOMPARE(mView->detailsLabel()->text(), timeRange + QStringLiteral(": ") + headline);
    const QString tip = mView->detailsLabel()->toolTip();
    QVERIFY(tip.startsWith(QStringLiteral("Time range: ") + timeRange));
    QVERIFY(tip.contains(QStringLiteral("Application Activity:")));
    QVERIFY(tip.contains(QStringLiteral("Metrics:")));
}

void tst_MetricView::detailsWithoutActivityRows()
{
    load(mFirst.get());
    // Without an activity row the line lists the metrics themselves, in row order and separated by
    // commas.
    mView->setShowMainThreadBigGlyphInAllPresets(false);
    mView->doPreset(QStringLiteral("g2"));
    QStringList details;
    for (const char *id : {"b", "c", "d"}) {
        MetricViewGraphPanel *panel = mView->getMetricPanel(QLatin1String(id));
        QVERIFY(panel->isMetricGraphWithData());
        details << panel->dataRangeDetailString();
    }
    const QString timeRange = mView->getMetricPanel(QStringLiteral("b"))->timeRangeString();
    QCOMPARE(mView->detailsLabel()->text(),
             timeRange + QStringLiteral(": ") + details.join(QStringLiteral(", ")));
    QVERIFY(!mView->detailsLabel()->toolTip().contains(QStringLiteral("Activity:")));

    // Hiding every row leaves the time range and an empty body.
    mView->doHideAll();
    QCOMPARE(mView->detailsLabel()->text(), timeRange + QStringLiteral(": "));
}

void tst_MetricView::hoverTextReplacesLine()
{
    load(mFirst.get());
    const QString summary = mView->detailsLabel()->text();
    QVERIFY(!mView->detailsLabel()->toolTip().isEmpty());
    // Hover text takes the place of the summary and removes its tooltip. Empty text is the signal
    // to build the summary again, not to show an empty line.
    mView->doDetailsText(QStringLiteral("hovering"));
    QCOMPARE(mView->detailsLabel()->text(), QStringLiteral("hovering"));
    QVERIFY(mView->detailsLabel()->toolTip().isEmpty());
    mView->doDetailsText(QString());
    QCOMPARE(mView->detailsLabel()->text(), summary);
}

void tst_MetricView::detailsOfAPair()
{
    load(mFirst.get(), mSecond.get());
    const QString timeRange = mView->getMetricPanel(QStringLiteral("a"))->timeRangeString();
    QVERIFY(!timeRange.isEmpty());
    // A comparison puts a line break before the table.
    QVERIFY(mView->detailsLabel()->toolTip().startsWith(QStringLiteral("Time range: ") + timeRange
                                                        + QStringLiteral("<br/>")));
    // The single profile is checked for the opening that the comparison had, which must be gone.
    load(mFirst.get());
    QVERIFY(!mView->detailsLabel()->toolTip().startsWith(QStringLiteral("Time range: ")
                                                         + timeRange + QStringLiteral("<br/>")));
}

// A details line longer than its room shows its beginning and an ellipsis,
// the controls beside it whole; with room it shows whole.
void tst_MetricView::longDetailsLineEndsInEllipsis()
{
    const QString line = QStringLiteral(
            "22:13:21-22:13:22 (1.400s): Main thread compute <b>75.0</b> % (<b>+40.0</b> %), "
            "MPI <b>25.0</b> % (<b>-40.0</b> %)");
    // The same text without its tags. Widths are measured on this one, since the tags take no room
    // on screen.
    const QString plain = QStringLiteral(
            "22:13:21-22:13:22 (1.400s): Main thread compute 75.0 % (+40.0 %), MPI 25.0 % "
            "(-40.0 %)");
    load(mFirst.get(), mSecond.get());
    mView->show();
    QVERIFY(QTest::qWaitForWindowExposed(mView.get()));
    mView->doDetailsText(line);
    auto *label = dynamic_cast<MetricViewDetailsLabel *>(mView->detailsLabel());
    QVERIFY(label);
    const int whole = QFontMetrics(label->font()).horizontalAdvance(plain);
    // The size hints give the room that the other controls need. Half the text's width is added to
    // that, so the label is sure to be too narrow.
    mView->resize(whole / 2 + mView->controlsRow()->sizeHint().width() - label->sizeHint().width(),
                  mView->height());
    QTRY_VERIFY(label->width() < whole);
    // Painting the view brings shownText() up to date before it is read.
    mView->grab();
    QVERIFY2(label->shownText().endsWith(QChar(0x2026)), qPrintable(label->shownText()));
    // Less the ellipsis, what is shown has to be an unbroken beginning of the plain text, with no
    // tag left in it.
    QVERIFY(plain.startsWith(label->shownText().chopped(1)));
    QVERIFY(label->shownText().size() > 10);
    // text() keeps the full line with its markup; just the display is shortened.
    QCOMPARE(label->text(), line);
    for (QWidget *control : mView->controlsRow()->findChildren<QWidget *>(
                 QString(), Qt::FindDirectChildrenOnly)) {
        if (control->isVisible())
            QVERIFY(mView->controlsRow()->rect().contains(control->geometry()));
    }

    // Twice the text's width on top of the controls, so that the label has more room than it
    // needs.
    mView->resize(2 * whole + mView->controlsRow()->sizeHint().width(), mView->height());
    QTRY_VERIFY(label->width() > whole);
    mView->grab();
    QCOMPARE(label->shownText(), plain);
}

// ---- Presets and menus ----

void tst_MetricView::presetsMenu()
{
    load(mFirst.get());
    const QMenu *menu = mView->getMetricsMenu();
    // G1 is the default group and has no submenu. G3 lists an id without a panel, so its preset is
    // left out and its submenu moves to the unavailable groups.
    QCOMPARE(actionTexts(menu),
             (QStringList {"Preset: G1", "Preset: G2", "-", "G2", "-", "Unavailable groups"}));
    QCOMPARE(actionTexts(mView->unavailableGroupsMenu()), QStringList {"G3"});
    QVERIFY(mView->unavailableGroupsMenu()->menuAction()->font().italic());
    QVERIFY(mView->unavailableGroupsMenu()->actions().first()->font().italic());
    QCOMPARE(mView->defaultPresetId(), DEFAULT_METRIC_GROUP_ID);
    // Index 3 is the G2 submenu, after two presets and a separator.
    const QMenu *g2 = menu->actions().at(3)->menu();
    QVERIFY(g2);
    QCOMPARE(g2->actions().size(), 3);

    // A preset chosen in the menu shows its group.
    menu->actions().at(1)->trigger();
    QVERIFY(mView->isMetricVisible(QStringLiteral("b")));
    QVERIFY(!mView->isMetricVisible(QStringLiteral("a")));
}

void tst_MetricView::undoHideOffersEarlierMetric()
{
    load(mFirst.get());
    mView->doPreset(QStringLiteral("g2"));
    const QPoint far(-1000, -1000);
    // The menu has to be opened first, because it stores the metric that hideMetricClicked acts
    // on.
    mView->showMetricsMenuOverMetrics(QStringLiteral("b"), far);
    mView->hideMetricClicked();
    mView->showMetricsMenuOverMetrics(QStringLiteral("c"), far);
    mView->hideMetricClicked();
    QVERIFY(!mView->isMetricVisible(QStringLiteral("c")));
    // Shows "c" through its own action and not through undo, so it still lies on top of the stack
    // although it is visible.
    mView->getMetricPanel(QStringLiteral("c"))->action()->trigger();
    QVERIFY(mView->isMetricVisible(QStringLiteral("c")));
    // Opening the menu drops "c" from the stack, and the undo entry then names "b".
    mView->showMetricsMenuOverMetrics(QStringLiteral("d"), far);
    const QStringList texts = actionTexts(mView->metricContextMenu());
    mView->metricContextMenu()->close();
    const QString name = mView->getMetricPanel(QStringLiteral("b"))->action()->text();
    QCOMPARE(texts.mid(0, 3),
             (QStringList {QStringLiteral("Hide metric \"%1\"")
                               .arg(mView->getMetricPanel(QStringLiteral("d"))->action()->text()),
                           QStringLiteral("Undo hide metric \"%1\"").arg(name), "-"}));
    // After the hide and undo entries and the separator comes the whole metrics menu.
    QCOMPARE(texts.mid(3), actionTexts(mView->getMetricsMenu()));
    mView->undoHideMetricClicked();
    QVERIFY(mView->isMetricVisible(QStringLiteral("b")));
}

void tst_MetricView::emptyHideStackOffersDisabledUndo()
{
    load(mFirst.get());
    mView->showMetricsMenuOverMetrics(QStringLiteral("a"), QPoint(-1000, -1000));
    const QList<QAction *> actions = mView->metricContextMenu()->actions();
    mView->metricContextMenu()->close();
    // The undo entry stays in the menu with a general text, so its place does not change from one
    // opening to the next.
    QCOMPARE(actions.at(1)->text(), QStringLiteral("Undo hide metric"));
    QVERIFY(!actions.at(1)->isEnabled());
    // Called directly on an empty stack, where it has to return without doing anything.
    mView->undoHideMetricClicked();
}

void tst_MetricView::presetShowsGroupRows()
{
    load(mFirst.get());
    // The default preset after a rebuild: its group and the main-thread row.
    QVERIFY(mView->isMetricVisible(QStringLiteral("a")));
    QVERIFY(mView->isMetricVisible(METRIC_BIGGLYPH_APPLICATION_ACTIVITY));
    QVERIFY(!mView->isMetricVisible(QStringLiteral("b")));
    // The checkbox in the menu has to agree with the row, whichever way the row was shown or
    // hidden.
    QVERIFY(mView->getMetricPanel(QStringLiteral("a"))->action()->isChecked());
    QVERIFY(!mView->getMetricPanel(QStringLiteral("b"))->action()->isChecked());
    mView->doPreset(QStringLiteral("g2"));
    QVERIFY(!mView->isMetricVisible(QStringLiteral("a")));
    QVERIFY(mView->isMetricVisible(QStringLiteral("d")));
    // An unknown preset shows only the rows every preset keeps.
    mView->doPreset(QStringLiteral("nothing"));
    QVERIFY(!mView->isMetricVisible(QStringLiteral("d")));
    // No row is left in the main table, so the table hides as well and gives up its room.
    QVERIFY(mView->metricsTableView()->isHidden());
}

void tst_MetricView::mainThreadFlagHidesRow()
{
    load(mFirst.get());
    mView->setShowApplicationBigGlyphInAllPresets(true);
    QVERIFY(mView->isMetricVisible(METRIC_BIGGLYPH_APPLICATION_ACTIVITY));
    // Switching the flag off hides the row at once, although the default group lists it.
    mView->setShowApplicationBigGlyphInAllPresets(false);
    QVERIFY(!mView->isMetricVisible(METRIC_BIGGLYPH_APPLICATION_ACTIVITY));
    mView->doPreset(QStringLiteral("g2"));
    QVERIFY(!mView->isMetricVisible(METRIC_BIGGLYPH_APPLICATION_ACTIVITY));
    // The group lists the application row itself, so its preset shows the row even with the flag
    // off.
    mView->doPreset(DEFAULT_METRIC_GROUP_ID);
    QVERIFY(mView->isMetricVisible(METRIC_BIGGLYPH_APPLICATION_ACTIVITY));
}

void tst_MetricView::withoutGroups()
{
    ProfileGenerator::Options options;
    options.sampleMetrics = QStringList {"a"};
    auto plain = ProfileGenerator::profile(options);
    load(plain.get());
    QVERIFY(mSelection->metricGroupsInDisplayOrder().isEmpty());
    // A catalogue without groups still gives the time line: a default preset
    // of the activity rows and the time metrics, and the same rows to toggle.
    QCOMPARE(actionTexts(mView->getMetricsMenu()),
             (QStringList {"Preset: Metrics", "Preset: All metrics", "-", "All metrics"}));
    QCOMPARE(mView->defaultPresetId(), DEFAULT_METRIC_GROUP_ID);
    QCOMPARE(mView->visibleMetrics(),
             (QStringList {METRIC_BIGGLYPH_APPLICATION_ACTIVITY, METRIC_BIGGLYPH_MAIN_THREAD,
                           QStringLiteral("a")}));
    // The unavailable groups are added to the menu only if there are some.
    QVERIFY(!mView->getMetricsMenu()->actions().contains(
        mView->unavailableGroupsMenu()->menuAction()));
    // No panel has this id, so the menu offers no hide entry, but the id is stored all the same.
    // Hiding then records it on the stack without changing a row.
    mView->showMetricsMenuOverMetrics(QStringLiteral("nothing"), QPoint(-1000, -1000));
    mView->metricContextMenu()->close();
    mView->hideMetricClicked();
    QCOMPARE(mView->hiddenMetricsStack().size(), size_t(1));
}

// A profile without groups that uses regions has its regions row, which
// the window shows in every preset, and lists it with the other rows.
void tst_MetricView::regionsRowWithoutGroups()
{
    ProfileGenerator::Options options;
    options.sampleMetrics = QStringList {"a"};
    // One region name in the footprints is enough for the profile to get a regions row.
    options.footprints = {QStringList {QStringLiteral("solve")}};
    auto regions = ProfileGenerator::profile(options);
    load(regions.get());
    QVERIFY(mSelection->metricGroupsInDisplayOrder().isEmpty());
    MetricViewGraphPanel *row = mView->getMetricPanel(METRIC_BIGGLYPH_REGIONS);
    QVERIFY(row);
    QVERIFY(mView->pinnedMetricsTableModel()->hasMetric(METRIC_BIGGLYPH_REGIONS));
    // The row exists after loading but waits for its flag to be switched on.
    QVERIFY(!mView->isMetricVisible(METRIC_BIGGLYPH_REGIONS));
    mView->setShowRegionsBigGlyphInAllPresets(true);
    // Expected between the main-thread row and the metric: the pinned rows come before those of
    // the main table.
    QCOMPARE(mView->visibleMetrics(),
             (QStringList {METRIC_BIGGLYPH_APPLICATION_ACTIVITY, METRIC_BIGGLYPH_MAIN_THREAD,
                           METRIC_BIGGLYPH_REGIONS, QStringLiteral("a")}));
    const QMenu *all = mView->getMetricsMenu()->actions().at(3)->menu();
    QVERIFY(all);
    QVERIFY(all->actions().contains(row->action()));
}

void tst_MetricView::autoZoomButton()
{
    load(mFirst.get());
    QSignalSpy vertical(mView.get(), &MetricView::userSelectedZoomVertical);
    mView->toggleAutoZoomSelection();
    QCOMPARE(vertical.count(), 1);
    QCOMPARE(vertical.last().at(0).toBool(), true);
    QVERIFY(mView->isVerticalAutoZoomEnabled());
    // The end of the loading phase switches the vertical zoom off and announces it, even if it was
    // switched on before.
    mView->onLoadProfilePhaseFinished();
    QCOMPARE(vertical.last().at(0).toBool(), false);
    QVERIFY(!mView->isVerticalAutoZoomEnabled());
}

void tst_MetricView::legendQueries()
{
    load(mFirst.get());
    const MetricViewLegendData legend = mView->getLegendData(QStringLiteral("a"));
    QVERIFY(!legend.currentSubtitle.isEmpty());
    // The three string queries return fields of the legend data: the subtitle is the mean, and the
    // outer bounds are the minimum and maximum.
    QCOMPARE(mView->getLegendMeanString(QStringLiteral("a")), legend.currentSubtitle);
    QCOMPARE(mView->getLegendMinString(QStringLiteral("a")), legend.exteriorBottomBound);
    QCOMPARE(mView->getLegendMaxString(QStringLiteral("a")), legend.exteriorTopBound);
    QVERIFY(!mView->getLegendMaxString(QStringLiteral("a")).isEmpty());
    // An unknown id gives empty text and a null graph, so callers need not check the id first.
    QVERIFY(mView->getLegendMeanString(QStringLiteral("none")).isEmpty());
    QVERIFY(!mView->getMetricGraph(QStringLiteral("none")));
    QVERIFY(mView->getMetricGraph(QStringLiteral("a")));
}

void tst_MetricView::decodeColour()
{
    QCOMPARE(MetricView::decodeColour(QStringLiteral("red")), QColor(Qt::red));
    QVERIFY(!MetricView::decodeColour(QStringLiteral("no such colour")).isValid());
    const TextEditor::ColorScheme *scheme = mConfig->getEditorConfig()->getColorScheme();
    QVERIFY(scheme);
    const TextEditor::TextStyle style
        = TextEditor::Constants::styleFromName(QByteArrayLiteral("SpecialLine5"));
    // The name itself is a known style. The invalid colour at the end therefore comes from the
    // scheme and not from a misspelt name.
    QVERIFY(style != TextEditor::TextStyle(0));
    // The scheme of a bare store has no special lines: the name is read as a
    // colour then, and it names none.
    QVERIFY(!scheme->contains(style));
    QVERIFY(!MetricView::decodeColour(QStringLiteral("SpecialLine5")).isValid());
}

QTEST_MAIN(tst_MetricView)
#include "tst_metricview.moc"
