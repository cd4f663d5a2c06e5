/*
 * Builds and runs the panel that shows metrics as rows of graphs, in a pinned table, a scrolling
 * main table and a table for alignment points, with a row of controls below. New data enters
 * through profilerDataChanged, which either updates the existing row panels or clears everything
 * and refills the table models. The models then ask for row widgets by signal, and
 * setIndexWidgetForMetric creates one panel per metric id and wires it to this view. The visible
 * time range is kept here in display time and in sample indices of both profiles;
 * setVisibleDisplayTimeMsRange changes them together and feeds the undo history. Most user actions
 * leave as signals, and some of these are also connected back to slots of this class.
 */
#include "profiler/timelines/panel/metricview.h"

#include "common/config/editorconfig.h"
#include "common/config/kivconfig.h"
#include "common/utils/htmlutil.h"
#include "common/widgets/visibilitywatcher.h"
#include "platform/texteditor/schemes/colorscheme.h"
#include "platform/texteditor/schemes/texteditorconstants.h"
#include "profiler/profile/profilerdata.h"
#include "profiler/timelines/graphs/abstractmetricviewgraph.h"
#include "profiler/timelines/graphs/metrictableview.h"
#include "profiler/timelines/graphs/metricviewtablemodel.h"
#include "profiler/timelines/panel/metricviewalignmentpointstablemodel.h"
#include "profiler/timelines/panel/metricviewdetailslabel.h"
#include "profiler/timelines/panel/metricviewgraphpanel.h"
#include "profiler/timelines/profilerdataselection.h"
#include "profiler/timelines/sampleselectionundohistory.h"

#include <QApplication>
#include <QCursor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWhatsThis>

#include <algorithm>

namespace {

// Only text goes through nowrap; extra is appended as it is, so a long hint may still break into
// lines.
QString buttonToolTip(const QString &text, const QString &extra = QString())
{
    return HtmlUtil::nowrap(text) + extra;
}

QToolButton *toolButton(QWidget *parent, const QString &icon, const QString &toolTip,
                        const QString &objectName)
{
    auto *button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setIcon(QIcon(icon));
    button->setToolTip(toolTip);
    if (!objectName.isEmpty())
        button->setObjectName(objectName);
    return button;
}

// Null while the configuration, its editor part or the scheme is not there, so callers have to
// check the result. The scheme is not owned by the caller.
const TextEditor::ColorScheme *editorColourScheme()
{
    KIVConfig *config = KIVConfig::getInstance();
    EditorConfig *editor = config ? config->getEditorConfig() : nullptr;
    return editor ? editor->getColorScheme() : nullptr;
}

} // namespace

MetricView::MetricView(const LUMNomenclature *nomenclature, QWidget *parent)
    : QFrame(parent)
    , mNomenclature(nomenclature)
{
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    setLineWidth(1);

    mMetricsMenu = new QMenu(this);
    mUnavailableGroupsMenu = new QMenu(tr("Unavailable groups"), this);
    setMenuLabelInItalic(*mUnavailableGroupsMenu, true);
    mMetricContextMenu = new QMenu(this);

    mDetailsLabel = new MetricViewDetailsLabel(this);
    // The small explicit minimum replaces the one the label derives from its text, so a long
    // details text does not keep the panel from getting narrower.
    mDetailsLabel->setMinimumWidth(10);
    mDetailsLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    mDetailsLabel->setContextMenuPolicy(Qt::CustomContextMenu);
    mDetailsLabel->setObjectName(QStringLiteral("MetricView::mDetailsLabel"));
    connect(mDetailsLabel, &QLabel::customContextMenuRequested, this,
            &MetricView::showMetricsMenuOverDetailsLabel);

    mSelectAllButton = toolButton(
        this, QStringLiteral(":/metrics/reset.png"),
        buttonToolTip(tr("<p>Reset zoom and selection"),
                      tr("<i>(to change/reset the metrics, use the </i>Metrics<i> button</i>)")),
        QStringLiteral("MetricsView_SelectAllButton"));
    connect(mSelectAllButton, &QToolButton::clicked, this, &MetricView::onSelectAllButtonClicked);
    mAutoZoomSelectionButton = toolButton(
        this, QStringLiteral(":/zoom/viewmag_vertical_button.png"),
        buttonToolTip(tr("<p>Toggle vertical zoom to fit the data in the selected time range"),
                      tr("<i>(see the user guide for manual vertical zoom controls)</i>")),
        QString());
    mAutoZoomSelectionButton->setCheckable(true);
    // released is used because setChecked() does not emit it. updateAutoZoomSelectionButtonState
    // can therefore set the button from the state of the rows without this being taken for a
    // user's toggle.
    connect(mAutoZoomSelectionButton, &QToolButton::released, this,
            &MetricView::onAutoZoomSelectionButtonReleased);
    mChangeMetricsButton = toolButton(this, QStringLiteral(":/metrics/menu.png"),
                                      buttonToolTip(tr("Change the currently displayed metrics")),
                                      QStringLiteral("MetricView_ChangeMetricsButton"));
    mChangeMetricsButton->setPopupMode(QToolButton::InstantPopup);
    // Needs mMetricsMenu, so the menus are created before the buttons.
    mChangeMetricsButton->setMenu(mMetricsMenu);
    mChangeGraphHeightButton = toolButton(this, QStringLiteral(":/metrics/metricgraph_resize.png"),
                                          buttonToolTip(tr("Change graph height")),
                                          QStringLiteral("MetricView::mChangeGraphHeightButton"));
    connect(mChangeGraphHeightButton, &QToolButton::pressed, this,
            &MetricView::onChangeGraphHeightButtonPressed);

    createGraphHeightPopup();

    mHowToZoomLabel = new QLabel(tr("<a href=\"#explainZoom\">Zoom</a>"), this);
    connect(mHowToZoomLabel, &QLabel::linkActivated, this,
            [](const QString &) { MetricView::onHowToZoomLabelClicked(); });

    mControlsRow = new QWidget(this);
    mControlsLayout = new QHBoxLayout(mControlsRow);
    mControlsLayout->setContentsMargins(0, 0, 0, 0);
    mControlsLayout->addWidget(mDetailsLabel);
    mControlsLayout->addWidget(mHowToZoomLabel);
    mControlsLayout->addWidget(mAutoZoomSelectionButton);
    mControlsLayout->addWidget(mChangeMetricsButton);
    mControlsLayout->addWidget(mChangeGraphHeightButton);
    mControlsLayout->addWidget(mSelectAllButton);

    // The models start without a data source; profilerDataChanged gives them one.
    mAlignmentPointsTableModel = new MetricViewAlignmentPointsTableModel(nullptr, this);
    mPinnedMetricsTableModel = new MetricViewTableModel(nullptr, this);
    mMetricsTableModel = new MetricViewTableModel(nullptr, this);
    // All three models share one slot, which finds the right table from the metric itself.
    connect(mAlignmentPointsTableModel,
            &MetricViewAlignmentPointsTableModel::indexWidgetNeedsSetting, this,
            &MetricView::setIndexWidgetForMetric);
    connect(mPinnedMetricsTableModel, &MetricViewTableModel::indexWidgetNeedsSetting, this,
            &MetricView::setIndexWidgetForMetric);
    connect(mMetricsTableModel, &MetricViewTableModel::indexWidgetNeedsSetting, this,
            &MetricView::setIndexWidgetForMetric);

    mAlignmentPointsTableView = createMetricTableView(mAlignmentPointsTableModel);
    mAlignmentPointsTableView->setObjectName(QStringLiteral("MetricView::mAlignmentPointsTableView"));
    mAlignmentPointsTableView->setDragEnabled(false);
    mAlignmentPointsTableView->setDragDropMode(QAbstractItemView::NoDragDrop);
    // The alignment point and pinned tables take the height of their contents and show no vertical
    // scroll bar. Only the main table scrolls.
    mAlignmentPointsTableView->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    mAlignmentPointsTableView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    mAlignmentPointsTableView->setMinimumHeight(10);
    mAlignmentPointsTableView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    mPinnedMetricsTableView = createMetricTableView(mPinnedMetricsTableModel);
    mPinnedMetricsTableView->setObjectName(QStringLiteral("MetricView::mPinnedMetricsTableView"));
    mPinnedMetricsTableView->setDragEnabled(false);
    mPinnedMetricsTableView->setDragDropMode(QAbstractItemView::NoDragDrop);
    mPinnedMetricsTableView->setDrawingHandle(false);
    mPinnedMetricsTableView->setFrameShape(QFrame::NoFrame);
    mPinnedMetricsTableView->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    mPinnedMetricsTableView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    mPinnedMetricsTableView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    mMetricsTableView = createMetricTableView(mMetricsTableModel);
    mMetricsTableView->setObjectName(QStringLiteral("MetricView::mMetricsTableView"));
    mMetricsTableView->setDrawingHandle(true);
    mMetricsTableView->setFrameShape(QFrame::NoFrame);
    // The height follows the contents just for the first show; unlike in the two tables above,
    // later changes of the rows do not alter the size hint by this policy.
    mMetricsTableView->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContentsOnFirstShow);
    mMetricsTableView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    mMetricsTableView->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A scroll area's own minimum keeps a single row's table taller than the
    // row: the fit to the shown rows would leave an empty band below it.
    mMetricsTableView->setMinimumHeight(1);

    // The scroll bar takes width from the main table only. The pinned table is told when the bar
    // comes and goes, so that it can make up for the difference.
    mMetricsScrollBarWatcher = new VisibilityWatcher(this);
    mMetricsTableView->verticalScrollBar()->installEventFilter(mMetricsScrollBarWatcher);
    connect(mMetricsScrollBarWatcher, &VisibilityWatcher::visibilityChanged, this,
            &MetricView::setPinnedTableFakeScrollBarVisible);
    // The watcher reports changes, so the state at the start is passed on by hand.
    setPinnedTableFakeScrollBarVisible(mMetricsTableView->verticalScrollBar()->isVisible());

    createLumDiffPanel();
    mLumDiffPanel->setObjectName(QStringLiteral("MetricView::mLumDiffPanel"));
    applyForcedSizes();

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(2);
    layout->addWidget(mLumDiffPanel, 0);
    layout->addWidget(mPinnedMetricsTableView, 10);
    layout->addWidget(mMetricsTableView, 10);
    layout->addWidget(mControlsRow);

    // The view listens to its own signal, so the button, the reset button and the end of a load
    // all switch the zoom on the same path that outside listeners see.
    connect(this, &MetricView::userSelectedZoomVertical, this,
            &MetricView::onVerticalAutoZoomToggled);
    mDefaultPresetId = DEFAULT_METRIC_GROUP_ID;

    if (KIVConfig *config = KIVConfig::getInstance())
        config->addConfigListener(EditorConfig::EDITOR, this, SLOT(configChanged(QString)));
    applyColourScheme();

    // Installed on the application, the filter sees modifier keys whichever widget has the focus.
    // It runs for every event of the program's main thread, so eventFilter has to stay cheap.
    qApp->installEventFilter(this);

    // The history and this view form a loop: a range restored by the history goes through
    // setVisibleDisplayTimeMsRange, which emits the signal that pushes ranges into the history.
    // Keep this in mind when changing either end, since an undo also arrives at pushVisibleRange.
    mSampleSelectionUndoHistory = new SampleSelectionUndoHistory(this);
    connect(mSampleSelectionUndoHistory, &SampleSelectionUndoHistory::changeVisibleRange, this,
            &MetricView::setVisibleDisplayTimeMsRange);
    connect(mSampleSelectionUndoHistory, &SampleSelectionUndoHistory::undoAvailableChanged, this,
            &MetricView::updateSampleSelectionUndoAvailable);
    connect(this, &MetricView::userVisibleDisplayTimeMsRangeChanged, mSampleSelectionUndoHistory,
            &SampleSelectionUndoHistory::pushVisibleRange);
    connect(this, &MetricView::userSelectionChanged, this,
            &MetricView::userTimeRangeMsSelectionChanged);

    connect(mDeleteAllAlignmentPointsButton, &QToolButton::clicked, this,
            &MetricView::deleteAllAlignmentPoints);
    connect(mUndoLastAlignmentPointChangeButton, &QToolButton::clicked, this,
            &MetricView::undoLastAlignmentPointAlteration);
    connect(mRedoLastAlignmentPointChangeButton, &QToolButton::clicked, this,
            &MetricView::redoLastAlignmentPointAlteration);
}

MetricView::~MetricView()
{
    // Done first, so that no event reaches eventFilter while the rows are being torn down.
    qApp->removeEventFilter(this);
    if (KIVConfig *config = KIVConfig::getInstance())
        config->removeConfigListener(EditorConfig::EDITOR, this, SLOT(configChanged(QString)));
    // Has to run in the destructor body: it uses the models and menus, which are children of this
    // widget and are deleted only later, by the base class.
    clearMetricsAndPresets();
}

MetricTableView *MetricView::createMetricTableView(QAbstractTableModel *model)
{
    auto *table = new MetricTableView(model, this);
    connect(table, &MetricTableView::showMetricsMenu, this,
            &MetricView::showMetricsMenuOverMetrics);
    return table;
}

// The one place that decides which metrics are pinned. Both table models get this same set, one to
// include and one to exclude, so a metric lands in one table and not in both. The set is built at
// the first call and lives until the program ends, so handing out a reference is fine.
const QSet<QString> &MetricView::pinnedMetricsIdSet()
{
    static const QSet<QString> ids {METRIC_BIGGLYPH_APPLICATION_ACTIVITY,
                                    METRIC_BIGGLYPH_MAIN_THREAD,
                                    METRIC_BIGGLYPH_GPU_KERNEL_ACTIVITY, METRIC_BIGGLYPH_REGIONS};
    return ids;
}

bool MetricView::isPinned(const QString &metricId)
{
    return pinnedMetricsIdSet().contains(metricId);
}

// The name is tried as a text style of the editor first, so such a colour follows the user's
// scheme. A style value of 0 counts as no match. Everything else, as well as a style the scheme
// lacks, is read by QColor, which takes names like "red" or "#ff0000" and yields an invalid colour
// for text it cannot parse.
QColor MetricView::decodeColour(const QString &name)
{
    const TextEditor::TextStyle style = TextEditor::Constants::styleFromName(name.toUtf8());
    const TextEditor::ColorScheme *scheme = editorColourScheme();
    if (style != TextEditor::TextStyle(0) && scheme && scheme->contains(style))
        return scheme->formatFor(style).foreground();
    return QColor(name);
}

// ---- Row registry ----

void MetricView::setIndexWidgetForMetric(const QString &metricId, const QString &metricType,
                                         const QString &graphColour, const QModelIndex &index)
{
    // Requests without a selection or without an id are dropped, since a panel is built on both.
    ProfilerDataSelection *selection = mProfilerDataSelection.data();
    if (!selection || metricId.isEmpty())
        return;
    const bool pinned = isPinned(metricId);
    MetricViewGraphPanel *panel = mMetricPanels.value(metricId);
    // A panel is created and connected only at the first request for its id. Later requests skip
    // this block, so no signal gets connected twice.
    if (!panel) {
        panel = new MetricViewGraphPanel(metricId, metricType, graphColour, this, selection);
        mMetricPanels.insert(metricId, panel);
        connect(panel, &MetricViewGraphPanel::detailsText, this, &MetricView::doDetailsText);
        connect(panel, &MetricViewGraphPanel::userUndoSampleSelection, this,
                &MetricView::doUndoSampleSelection);
        connect(panel, &MetricViewGraphPanel::verticalAutoZoomEnabledChanged, this,
                &MetricView::updateAutoZoomSelectionButtonState);
        connect(panel, &MetricViewGraphPanel::verticalRangeChanged, this,
                &MetricView::updateSelectAllAvailable);
        connect(panel, &MetricViewGraphPanel::userChangedSampleCursorTimeMs, this,
                &MetricView::userChangedCursorTimeMs);
        connect(panel, &MetricViewGraphPanel::toggleMetricVisibility, this,
                &MetricView::doToggleMetricVisibility);
        // The legend values a panel works out go to the model that holds its row, so the choice
        // has to match the split made in profilerDataChanged.
        MetricViewTableModel *model = pinned ? mPinnedMetricsTableModel : mMetricsTableModel;
        connect(panel, &MetricViewGraphPanel::metricToolTipChanged, model,
                &MetricViewTableModel::setMetricToolTip);
        connect(panel, &MetricViewGraphPanel::currentVerticalRangeLabelsChanged, model,
                &MetricViewTableModel::setCurrentVerticalBounds);
        connect(panel, &MetricViewGraphPanel::baselineVerticalRangeLabelsChanged, model,
                &MetricViewTableModel::setBaselineVerticalBounds);
        connect(panel, &MetricViewGraphPanel::metricMeanChanged, model,
                &MetricViewTableModel::setSelectionMean);
    }
    // The alignment point test comes first because that metric is not in the pinned set and would
    // otherwise end up in the main table.
    QTableView *table = panel->isAlignmentPoints() ? mAlignmentPointsTableView
        : pinned                                   ? mPinnedMetricsTableView
                                                   : mMetricsTableView;
    // Done for known panels too, as the row index can differ from the one of the last request.
    panel->placeRowWidgetsOnTable(table, index);
}

MetricViewGraphPanel *MetricView::getMetricPanel(const QString &metricId) const
{
    return mMetricPanels.value(metricId);
}

// The graph of the current profile, not of the baseline. Null for a metric that has no panel yet.
AbstractMetricViewGraph *MetricView::getMetricGraph(const QString &metricId) const
{
    MetricViewGraphPanel *panel = getMetricPanel(metricId);
    return panel ? panel->graph(LumDiffProfile::Current) : nullptr;
}

bool MetricView::isMetricVisible(const QString &metricId) const
{
    return isRowShown(metricId);
}

// A metric counts as shown if a model has a row for it and the table does not hide that row;
// hidden rows stay in the model. A negative row means the model does not know the id. The table of
// alignment points is not consulted.
bool MetricView::isRowShown(const QString &metricId) const
{
    const int pinnedRow = mPinnedMetricsTableModel->rowForMetricId(metricId);
    if (pinnedRow >= 0 && !mPinnedMetricsTableView->isRowHidden(pinnedRow))
        return true;
    const int row = mMetricsTableModel->rowForMetricId(metricId);
    return row >= 0 && !mMetricsTableView->isRowHidden(row);
}

// An id that the pinned model does not have is passed to the main model, whatever that returns for
// an unknown one.
MetricViewLegendData MetricView::getLegendData(const QString &metricId) const
{
    if (mPinnedMetricsTableModel->hasMetric(metricId))
        return mPinnedMetricsTableModel->legendData(metricId);
    return mMetricsTableModel->legendData(metricId);
}

// The mean is carried in the subtitle of the legend entry, and the two methods below read its
// outer bounds.
QString MetricView::getLegendMeanString(const QString &metricId) const
{
    return getLegendData(metricId).currentSubtitle;
}

QString MetricView::getLegendMinString(const QString &metricId) const
{
    return getLegendData(metricId).exteriorBottomBound;
}

QString MetricView::getLegendMaxString(const QString &metricId) const
{
    return getLegendData(metricId).exteriorTopBound;
}

// Needs both a loaded baseline and its view switched on; either alone is not enough.
bool MetricView::isShowingBaselineGraphs() const
{
    const ProfilerDataSelection *selection = mProfilerDataSelection.data();
    return selection && selection->hasBaselineData() && selection->isBaselineDataViewEnabled();
}

bool MetricView::isSelectionChanging() const
{
    return mProfilerDataSelection && mProfilerDataSelection->isSelectionChanging();
}

// Lists the ids in the order of the tables, pinned ones first, with the alignment points at the
// end.
QStringList MetricView::visibleMetrics() const
{
    QStringList result;
    const std::pair<const MetricTableView *, const MetricViewTableModel *> tables[] = {
        {mPinnedMetricsTableView, mPinnedMetricsTableModel},
        {mMetricsTableView, mMetricsTableModel},
    };
    for (const auto &[table, model] : tables) {
        // Model order is row order.
        const QStringList ids = model->metricIdsInOrder();
        for (int row = 0; row < ids.size(); ++row) {
            if (!table->isRowHidden(row))
                result << ids.at(row);
        }
    }
    // isHidden() tells whether the panel itself was hidden. Unlike isVisible(), it does not change
    // when a parent window is not on screen, so the list stays the same then.
    if (!mLumDiffPanel->isHidden())
        result << METRIC_BIGGLYPH_ALIGNMENT_POINTS;
    return result;
}

// Goes through the button, so its checked state changes and released is emitted just as for a
// mouse click.
void MetricView::toggleAutoZoomSelection()
{
    mAutoZoomSelectionButton->click();
}

// ---- Selection change ----

void MetricView::resetVisibleRangeToWholeRun(const ProfilerDataSelection *selection)
{
    // Sets the members without emitting the range signals, unlike setVisibleDisplayTimeMsRange.
    const LumDiffData *diff = selection->lumDiffData();
    mVisibleDisplayTimeMsStart = 0;
    // Ends are inclusive, and the lower bound of 1 keeps an empty run at 0 to 0 instead of an end
    // of -1. A run of 1000 ms with 10 samples gives 0 to 999 ms and samples 0 to 9.
    mVisibleDisplayTimeMsEnd = std::max<qint64>(diff ? diff->getMaxDisplayTimeMs() : 0, 1) - 1;
    const ProfilerData *current = selection->currentProfilerData();
    const ProfilerData *baseline = selection->baselineProfilerData();
    mCurrentStartIndex = 0;
    mCurrentEndIndex = std::max(current ? current->numSamples() : 0, 1) - 1;
    mBaselineStartIndex = 0;
    mBaselineEndIndex = std::max(baseline ? baseline->numSamples() : 0, 1) - 1;
    // Steps back into an earlier range make no sense after the reset, so the history restarts from
    // the new end.
    mSampleSelectionUndoHistory->clear(mVisibleDisplayTimeMsEnd);
}

void MetricView::setHiddenByWindow(bool hidden)
{
    // Read before the flag is overwritten: only the change from hidden to shown needs the work
    // below, and a repeated call with false does not.
    const bool shownAgain = mHiddenByWindow && !hidden;
    mHiddenByWindow = hidden;
    setHidden(hidden);
    if (!shownAgain)
        return;
    // The window limits the dock to the summary bar while no graph shows,
    // also when a change of the rows reached it after the graphs went.
    emit metricVisibilityChanged();
    // The height the dock had when the graphs went may have been taken
    // since, or dragged shorter: the graphs come back fitted to their rows.
    forceResizeHeight(getMetricGraphPanelHeight(), ResizeToFit);
}

// Takes in a new selection or a change within the present one. First the visible range is settled,
// then the rows are either updated in place or rebuilt, and last the tooltips, buttons and, after
// a rebuild, the default preset follow. A null selection clears the view.
// onVerticalAutoZoomToggled also calls this with the selection already shown, to refresh the rows.
void MetricView::profilerDataChanged(ProfilerDataSelection *selection,
                                     bool allCurrentSamplesSelected,
                                     bool allBaselineSamplesSelected)
{
    // While the window keeps the graphs hidden, new data must not bring them back;
    // setHiddenByWindow does that later.
    if (!mHiddenByWindow)
        show();
    const bool allSelected = allCurrentSamplesSelected && allBaselineSamplesSelected;
    bool samePair = false;
    if (!selection) {
        mVisibleDisplayTimeMsStart = mVisibleDisplayTimeMsEnd = 0;
        mCurrentStartIndex = mCurrentEndIndex = mBaselineStartIndex = mBaselineEndIndex = 0;
        mSampleSelectionUndoHistory->clear(0);
    } else {
        ProfilerData *current = selection->currentProfilerData();
        ProfilerData *baseline = selection->baselineProfilerData();
        // A swapped pair is the same comparison seen from the other side.
        samePair = (current == mCurrentProfilerData.data()
                    && baseline == mBaselineProfilerData.data())
            || (current == mBaselineProfilerData.data()
                && baseline == mCurrentProfilerData.data());
        // The selection may stick out of the visible range by one sample of the coarser profile
        // before the range is reset. With samples of 100 ms and 250 ms, a selection starting 200
        // ms before the visible start leaves the zoom alone.
        const qint64 slack = std::max(selection->msCurrentSampleDuration(),
                                      selection->msBaselineSampleDuration());
        if (allSelected || !samePair
            || selection->selectionStartTimeMs() < mVisibleDisplayTimeMsStart - slack
            || selection->selectionEndTimeMs() > mVisibleDisplayTimeMsEnd + slack)
            resetVisibleRangeToWholeRun(selection);
    }

    // The selection object has to be the same one too, because the panels were created with it.
    // Updating in place keeps the panels and the rows as they are.
    if (samePair && selection == mProfilerDataSelection.data()) {
        for (MetricViewGraphPanel *panel : qAsConst(mMetricPanels))
            panel->updateData(selection);
    } else {
        // The pair may match while the selection object is new. Clearing the flag makes the steps
        // further down treat this as new data, so the colours and the preset are applied to the
        // new rows.
        samePair = false;
        mCurrentProfilerData = selection ? selection->currentProfilerData() : nullptr;
        mBaselineProfilerData = selection ? selection->baselineProfilerData() : nullptr;
        // Has to be set before the models are filled: their requests for row widgets arrive in
        // setIndexWidgetForMetric, which builds panels on this selection.
        mProfilerDataSelection = selection;
        // The old panels have to go before the models are refilled, otherwise requests for the
        // same ids would find panels of the previous selection.
        clearMetricsAndPresets();
        mAlignmentPointsTableModel->setProfilerData(selection);
        // The same set is passed to both models with opposite modes, which divides the metrics
        // between the two tables.
        mPinnedMetricsTableModel->setProfilerData(selection, pinnedMetricsIdSet(),
                                                  MetricViewTableModel::IncludeListed);
        mMetricsTableModel->setProfilerData(selection, pinnedMetricsIdSet(),
                                            MetricViewTableModel::ExcludeListed);
        rebuildContextMenu();
        // Alignment points relate two profiles, so their panel shows only when both are there.
        mLumDiffPanel->setVisible(selection && selection->currentProfilerData()
                                  && selection->baselineProfilerData());
        updateMetricGraphPanelHeight();
    }

    if (selection) {
        if (const ProfilerData *current = selection->currentProfilerData()) {
            // The tooltip is rich text, so paths and metadata are escaped or a < in them would be
            // read as markup. Passing both values to a single arg() call keeps a %2 inside the
            // path from being replaced.
            mCurrentLabel->setToolTip(
                tr("<tt>%1</tt><br/><p>The primary file being examined. Unless otherwise "
                   "indicated data refers to this file.</p><br/><pre>%2</pre>")
                    .arg(current->sourceLumFile().toHtmlEscaped(),
                         current->metadataSummary().toHtmlEscaped()));
        }
        if (const ProfilerData *baseline = selection->baselineProfilerData()) {
            mBaselineLabel->setToolTip(
                tr("<tt>%1</tt><br/><p>The file against which the 'current' file will be "
                   "compared.</p><br/><pre>%2</pre>")
                    .arg(baseline->sourceLumFile().toHtmlEscaped(),
                         baseline->metadataSummary().toHtmlEscaped()));
        }
    }

    // Set before the signal goes out, because emitSampleSelectionUndoAvailable reads it.
    mSelectingAllSamples = allSelected;
    emitSampleSelectionUndoAvailable();

    if (selection) {
        // This code runs on each change of the selection; the unique connection keeps the slot
        // from being called several times for one signal.
        connect(selection, &ProfilerDataSelection::baselineDataViewChanged, this,
                &MetricView::onBaselineDataViewChanged, Qt::UniqueConnection);
        // The signal connected above reports later changes only, so the present state is handed
        // over here.
        mPinnedMetricsTableModel->baselineDataViewChanged(selection->isBaselineDataViewEnabled());
        mMetricsTableModel->baselineDataViewChanged(selection->isBaselineDataViewEnabled());
        // The rows of the same pair move only with their own changes, each
        // of which fits the dock.
        if (samePair)
            followShownRows();
        else
            updateMetricGraphPanelHeight();
    }

    // Runs after a rebuild. The new panels have not been given the colour scheme yet, and all rows
    // are hidden first so that the default preset alone decides which ones show.
    if (!samePair) {
        applyColourScheme();
        updateLegendWidths();
        doHideAll();
        doPreset(mDefaultPresetId, NoResize);
    }

    // Comes after the preset, because the answer depends on which rows are shown as well as on
    // mSelectingAllSamples.
    updateSelectAllAvailable();
    doDetailsText(QString());
}

// ---- Visible range and its history ----

void MetricView::setVisibleDisplayTimeMsRange(qint64 startTimeMs, qint64 endTimeMs)
{
    mVisibleDisplayTimeMsStart = startTimeMs;
    mVisibleDisplayTimeMsEnd = endTimeMs;
    // The panel never converts times itself: the shared time line knows the
    // sample of each side at a display time.
    if (mProfilerDataSelection && mProfilerDataSelection->lumDiffData()) {
        // The two profiles can differ in length and sample duration, so each bound is looked up
        // once per side.
        const LumDiffData *diff = mProfilerDataSelection->lumDiffData();
        mCurrentStartIndex = diff->currentSampleIndexAtDisplayTime(startTimeMs);
        mCurrentEndIndex = diff->currentSampleIndexAtDisplayTime(endTimeMs);
        mBaselineStartIndex = diff->baselineSampleIndexAtDisplayTime(startTimeMs);
        mBaselineEndIndex = diff->baselineSampleIndexAtDisplayTime(endTimeMs);
    }
    emit userVisibleDisplayTimeMsRangeChanged(startTimeMs, endTimeMs);
    // The baseline indices come before the current ones, and the parameters are all plain indices,
    // so the compiler would not notice a swap.
    emit signalVisibleSamplesChanged(mBaselineStartIndex, mBaselineEndIndex, mCurrentStartIndex,
                                     mCurrentEndIndex, true);
}

// With no step left in the history, undo falls back to selecting the whole run.
void MetricView::doUndoSampleSelection()
{
    if (mSampleSelectionUndoHistory->isUndoAvailable())
        mSampleSelectionUndoHistory->undo();
    else
        emit userSelectAll();
}

// Undo is offered when there is a step to go back or when only a part is selected. The second case
// works with an empty history because doUndoSampleSelection then selects everything.
void MetricView::emitSampleSelectionUndoAvailable()
{
    emit signalSampleSelectionUndoAvailable(!mSelectingAllSamples
                                            || mSampleSelectionUndoHistory->isUndoAvailable());
}

// Works the answer out anew instead of passing on the state of the history, which is only half of
// the condition.
void MetricView::updateSampleSelectionUndoAvailable()
{
    emitSampleSelectionUndoAvailable();
}

// The zoom and the history are dropped before the whole run is selected, so no earlier range is
// left to step back to when the selection changes.
void MetricView::onSelectAllButtonClicked()
{
    emit userSelectedZoomVertical(false);
    emit userResetZoom();
    mSampleSelectionUndoHistory->clear();
    emit userSelectAll();
}

// Reset is offered when a part is selected or when a shown row has something to reset. Changes in
// hidden rows do not count, as the user could not see what the button does. The loop ends at the
// first hit.
void MetricView::updateSelectAllAvailable()
{
    bool available = !mSelectingAllSamples;
    if (!available) {
        for (auto it = mMetricPanels.cbegin(); it != mMetricPanels.cend() && !available; ++it) {
            available = it.value()->hasChangesToReset() && isRowShown(it.key());
        }
    }
    mSelectAllButton->setEnabled(available);
}

// ---- Vertical auto zoom ----

void MetricView::onAutoZoomSelectionButtonReleased()
{
    emit userSelectedZoomVertical(mAutoZoomSelectionButton->isChecked());
}

// The comparison stops repeated signals with the same value from refreshing all rows. A real
// change runs profilerDataChanged on the present selection with its present state, which normally
// ends in the update in place.
void MetricView::onVerticalAutoZoomToggled(bool enabled)
{
    if (enabled == mVerticalAutoZoomEnabled)
        return;
    mVerticalAutoZoomEnabled = enabled;
    if (ProfilerDataSelection *selection = mProfilerDataSelection.data()) {
        profilerDataChanged(selection, selection->isSelectingAll(LumDiffProfile::Current),
                            selection->isSelectingAll(LumDiffProfile::Baseline));
    }
}

void MetricView::onLoadProfilePhaseFinished()
{
    // Each load ends with the vertical zoom off; if it is off already, onVerticalAutoZoomToggled
    // returns at once.
    emit userSelectedZoomVertical(false);
}

// Derives the button from the rows: it is checked if at least one shown row has the automatic zoom
// on. Time glyph rows are left out, so one of them alone does not check the button.
void MetricView::updateAutoZoomSelectionButtonState()
{
    bool checked = false;
    for (auto it = mMetricPanels.cbegin(); it != mMetricPanels.cend() && !checked; ++it) {
        const MetricViewGraphPanel *panel = it.value();
        checked = !panel->isTimeGlyph() && panel->isAnyVerticalAutoZoomEnabled()
            && isRowShown(it.key());
    }
    mAutoZoomSelectionButton->setChecked(checked);
}

void MetricView::onHowToZoomLabelClicked()
{
    // Shown as a "What's This" popup at the mouse position; this needs no state of the view, so
    // the method can be called without an object.
    QWhatsThis::showText(
        QCursor::pos(),
        tr("<span style=\"padding:5px; border:1px;\"><table cellpadding=5><tr>  <td>Click and "
           "drag</td>  <td>Select a time region</td></tr><tr>  <td>Left click</td>  <td>Zoom in "
           "to selected region</td></tr><tr>  <td>Right click</td>  <td>Zoom out</td></tr><tr>  "
           "<td><img src=\":/zoom/viewmag_vertical_button.png\"/></td>  <td>Toggle automatic "
           "vertical zoom</td></tr><tr>  <td>Hold Ctrl and drag</td>  <td>Zoom "
           "vertically</td></tr><tr>  <td>Hold Shift and drag</td>  <td>Pan vertically when "
           "zoomed vertically</td></tr></table></span>"));
}

// ---- Cursor, keys, colours ----

void MetricView::setSampleCursorTimeMs(qint64 timeMs)
{
    for (const QString &id : visibleMetrics()) {
        // The list comes from the models and the alignment panel, while panels are created on
        // request, so an id in it may have no panel.
        if (MetricViewGraphPanel *panel = mMetricPanels.value(id))
            panel->setSampleCursorTimeMs(timeMs);
    }
}

// Gets the events of the whole application. The two cases handled here return false, so the event
// still reaches its receiver.
bool MetricView::eventFilter(QObject *watched, QEvent *event)
{
    // A layout request of this window means that the room for the graphs may have changed.
    if (watched == mRoomWindow && event->type() == QEvent::LayoutRequest) {
        followWindowRoom(false, false);
        return false;
    }
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Ctrl and Shift change what a drag does, so listeners are told on press and on release.
        // An application filter can see one key press for several objects in turn, so they may be
        // told more than once.
        if (key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Meta) {
            emit signalModifierKeyChanged();
            return false;
        }
    }
    return QFrame::eventFilter(watched, event);
}

// Passes the editor's colours to the existing panels. Panels created later do not get them from
// here, which is why profilerDataChanged calls this again after a rebuild. Without a scheme the
// rows keep their colours.
void MetricView::applyColourScheme()
{
    const TextEditor::ColorScheme *scheme = editorColourScheme();
    if (!scheme)
        return;
    for (MetricViewGraphPanel *panel : qAsConst(mMetricPanels))
        panel->setColourScheme(*scheme);
}

void MetricView::configChanged(const QString &key)
{
    // The listener is handed the name of the changed section, and only the editor's one affects
    // the colours.
    if (key == EditorConfig::EDITOR)
        applyColourScheme();
}

void MetricView::glyphColoursChanged()
{
    emit refreshTimeGlyphs();
}

void MetricView::onBaselineDataViewChanged(bool enabled)
{
    // Both models take the new state before the height is worked out, so that it is fitted to the
    // rows as they will be shown.
    mPinnedMetricsTableModel->baselineDataViewChanged(enabled);
    mMetricsTableModel->baselineDataViewChanged(enabled);
    updateMetricGraphPanelHeight();
}

// ---- Clearing ----

void MetricView::clearMetricsAndPresets()
{
    // The panels are taken out of the map before they are deleted. Should a slot run during the
    // deletion, such as updateSelectAllAvailable, it finds an empty map and no dangling pointers.
    const QList<MetricViewGraphPanel *> panels = mMetricPanels.values();
    mMetricPanels.clear();
    qDeleteAll(panels);
    mPinnedMetricsTableModel->clear();
    mMetricsTableModel->clear();
    mPresetPanels.clear();
    // The group menus and preset actions are deleted here explicitly. Deleting an action also
    // removes it from the menus it was added to, so the two clear() calls at the end do not meet
    // deleted entries.
    qDeleteAll(mGroupMenus);
    mGroupMenus.clear();
    qDeleteAll(mPresetActions);
    mPresetActions.clear();
    mUnavailableGroupsMenu->clear();
    mMetricsMenu->clear();
}
