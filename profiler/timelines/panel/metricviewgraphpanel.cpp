/*
 * Runs one metric row of the table: a current graph, a baseline graph when two profiles are
 * compared, and an error page stacked behind each. placeRowWidgetsOnTable builds these widgets and
 * hands them to the table, and createGraphWidget connects each graph to the MetricView and to this
 * panel. The setters pass their values to whichever graphs exist at that moment. Error texts,
 * error flags, the colour scheme and the auto zoom flag are also kept in the panel, so that a row
 * placed later, or placed again, starts with them.
 */
#include "profiler/timelines/panel/metricviewgraphpanel.h"

#include "profiler/analysis/gui/alignmentglyphlineconnector.h"
#include "profiler/analysis/gui/alignmentmetricviewtimeglyph.h"
#include "profiler/profile/metricmodel.h"
#include "profiler/timelines/graphs/metricviewgraph.h"
#include "profiler/timelines/graphs/metricviewtablemodel.h"
#include "profiler/timelines/graphs/metricviewtimeglyph.h"
#include "profiler/timelines/panel/metricview.h"
#include "profiler/timelines/profilerdataselection.h"

#include <QFrame>
#include <QStackedWidget>
#include <QTableView>
#include <QTextEdit>
#include <QVBoxLayout>

#include <limits>

namespace {

bool hasFormats(const TextEditor::ColorScheme &scheme)
{
    // The scheme tells its formats only by style; one without any equals an
    // empty scheme once its name is set aside.
    TextEditor::ColorScheme formatsOnly = scheme;
    // A scheme with a name but no formats would otherwise differ from the empty one and count as
    // having formats.
    formatsOnly.setDisplayName(QString());
    return formatsOnly != TextEditor::ColorScheme();
}

} // namespace

MetricViewGraphPanel::MetricViewGraphPanel(const QString &metricId, const QString &metricType,
                                           const QString &graphColour, MetricView *metricView,
                                           ProfilerDataSelection *selection)
    : mMetricId(metricId)
    , mGraphColour(graphColour)
    , mMetricType(metricType)
    , mMetricView(metricView)
    , mProfilerDataSelection(selection)
    , mAction(metricId, this)
{
    mAction.setCheckable(true);
    // Connected to triggered and not to toggled, because updateVisibilityCheckbox changes the
    // check mark from code and must not send a visibility request back.
    connect(&mAction, &QAction::triggered, this, &MetricViewGraphPanel::doToggleMetricVisibility);
}

MetricViewGraphPanel::~MetricViewGraphPanel() = default;

bool MetricViewGraphPanel::isAlignmentPoints() const
{
    return mMetricId == METRIC_BIGGLYPH_ALIGNMENT_POINTS;
}

bool MetricViewGraphPanel::isTimeGlyph() const
{
    return mMetricType == METRIC_TYPE_GLYPH;
}

bool MetricViewGraphPanel::isMetricGraph() const
{
    return !isTimeGlyph();
}

// Rows in either profile are enough, so a metric found in just one of two compared profiles still
// counts. Glyph rows answer false even when they have data, which keeps them out of the metrics
// part of the details text.
bool MetricViewGraphPanel::isMetricGraphWithData() const
{
    if (isTimeGlyph())
        return false;
    return (mCurrentMetricModel && mCurrentMetricModel->rowCount() > 0)
        || (mBaselineMetricModel && mBaselineMetricModel->rowCount() > 0);
}

// Lists the graphs that exist, the current one first, so that the loops over it need no null
// checks. Before the row is placed the list is empty and those loops do nothing.
QList<AbstractMetricViewGraph *> MetricViewGraphPanel::graphs() const
{
    QList<AbstractMetricViewGraph *> result;
    if (mCurrentGraph)
        result << mCurrentGraph.data();
    if (mBaselineGraph)
        result << mBaselineGraph.data();
    return result;
}

// Gives null for the baseline when no comparison was running at placement, and for both profiles
// before placement, so callers have to check. The three lookups below choose their side in the
// same way.
AbstractMetricViewGraph *MetricViewGraphPanel::graph(LumDiffProfile profile) const
{
    return profile == LumDiffProfile::Baseline ? mBaselineGraph.data() : mCurrentGraph.data();
}

QStackedWidget *MetricViewGraphPanel::pageStack(LumDiffProfile profile) const
{
    return profile == LumDiffProfile::Baseline ? mBaselineStack.data() : mCurrentStack.data();
}

QTextEdit *MetricViewGraphPanel::errorPage(LumDiffProfile profile) const
{
    return profile == LumDiffProfile::Baseline ? mBaselineErrorPage.data()
                                               : mCurrentErrorPage.data();
}

MetricModel *MetricViewGraphPanel::metricModel(LumDiffProfile profile) const
{
    return profile == LumDiffProfile::Baseline ? mBaselineMetricModel.data()
                                               : mCurrentMetricModel.data();
}

// One graph that is zoomed, shows part of its range or selects part of it is enough. A panel
// without graphs has nothing to reset.
bool MetricViewGraphPanel::hasChangesToReset() const
{
    for (const AbstractMetricViewGraph *graph : graphs()) {
        if (graph->isVerticallyZoomed() || !graph->isDisplayingAll() || !graph->isSelectingAll())
            return true;
    }
    return false;
}

bool MetricViewGraphPanel::isAnyVerticalAutoZoomEnabled() const
{
    for (const AbstractMetricViewGraph *graph : graphs()) {
        if (graph->isVerticalAutoZoomEnabled())
            return true;
    }
    return false;
}

AbstractMetricViewGraph *MetricViewGraphPanel::currentGraphForSmoketests() const
{
    return mCurrentGraph.data();
}

// The cast lets null through and turns a MetricViewGraph into null, so the result is set only for
// glyph rows, the alignment row among them.
MetricViewTimeGlyph *MetricViewGraphPanel::timeGlyphGraph(LumDiffProfile profile) const
{
    return qobject_cast<MetricViewTimeGlyph *>(graph(profile));
}

// The current graph speaks for both profiles and is handed the baseline graph, which is null when
// there is no comparison. Without a current graph the answer is an empty string, even if a
// baseline graph exists.
QString MetricViewGraphPanel::dataRangeDetailString() const
{
    return mCurrentGraph ? mCurrentGraph->dataRangeDetailString(mBaselineGraph.data()) : QString();
}

QString MetricViewGraphPanel::dataRangeTooltipTableRowString() const
{
    return mCurrentGraph ? mCurrentGraph->dataRangeTooltipTableRowString(mBaselineGraph.data())
                         : QString();
}

QString MetricViewGraphPanel::timeRangeString() const
{
    return mCurrentGraph ? mCurrentGraph->timeRangeString() : QString();
}

// The row counts as erring only when every profile it shows has a detail error. With a baseline
// graph present, an error on the current side alone leaves the menu entry unmarked; without one,
// that same error marks it.
bool MetricViewGraphPanel::shouldShowAsErroringInMenu() const
{
    // The regions row keeps its texts while regions are enabled, so they
    // never mark it.
    return !mCurrentDetailError.isEmpty() && (!mBaselineGraph || !mBaselineDetailError.isEmpty())
        && mMetricId != METRIC_BIGGLYPH_REGIONS;
}

QString MetricViewGraphPanel::briefError(LumDiffProfile profile) const
{
    return profile == LumDiffProfile::Baseline ? mBaselineBriefError : mCurrentBriefError;
}

QString MetricViewGraphPanel::detailError(LumDiffProfile profile) const
{
    return profile == LumDiffProfile::Baseline ? mBaselineDetailError : mCurrentDetailError;
}

void MetricViewGraphPanel::setBriefError(LumDiffProfile profile, const QString &error)
{
    (profile == LumDiffProfile::Baseline ? mBaselineBriefError : mCurrentBriefError) = error;
}

void MetricViewGraphPanel::setDetailError(LumDiffProfile profile, const QString &error)
{
    (profile == LumDiffProfile::Baseline ? mBaselineDetailError : mCurrentDetailError) = error;
    // Before the row is placed there is no page to write to. The text kept in the member is then
    // used when createErrorPage makes one.
    if (QTextEdit *page = errorPage(profile))
        page->setPlainText(error);
}

// The flag is stored even when there is no stack yet, so an error reported before placement is not
// lost: placeRowWidgetsOnTable calls this again with the stored flags once the stacks exist.
void MetricViewGraphPanel::setShowingError(LumDiffProfile profile, bool showing)
{
    if (QStackedWidget *stack = pageStack(profile)) {
        QTextEdit *page = errorPage(profile);
        AbstractMetricViewGraph *shownGraph = graph(profile);
        if (showing && page)
            stack->setCurrentWidget(page);
        else if (shownGraph)
            stack->setCurrentWidget(shownGraph);
    }
    (profile == LumDiffProfile::Baseline ? mShowingBaselineError : mShowingCurrentError) = showing;
}

void MetricViewGraphPanel::updateVisibilityCheckbox(bool visible)
{
    // setChecked emits toggled only, never triggered.
    mAction.setChecked(visible);
}

void MetricViewGraphPanel::doToggleMetricVisibility()
{
    // A checkable action flips its mark before it emits triggered, so isChecked already holds the
    // state the user asked for.
    emit toggleMetricVisibility(mMetricId, mAction.isChecked());
}

void MetricViewGraphPanel::setSampleCursorTimeMs(qint64 timeMs)
{
    for (AbstractMetricViewGraph *graph : graphs())
        graph->setSampleCursorTimeMs(timeMs);
}

void MetricViewGraphPanel::setVerticalAutoZoomEnabled(bool enabled)
{
    // Kept as well as passed on, because createGraphWidget gives it to metric graphs made later.
    mVerticalAutoZoom = enabled;
    for (AbstractMetricViewGraph *graph : graphs())
        graph->setVerticalAutoZoomEnabled(enabled);
}

void MetricViewGraphPanel::setColourScheme(const TextEditor::ColorScheme &scheme)
{
    // Kept for graphs that are created after this call; createGraphWidget applies it to them if it
    // has any formats.
    mColourScheme = scheme;
    for (AbstractMetricViewGraph *graph : graphs())
        graph->setColourScheme(scheme, mGraphColour);
}

void MetricViewGraphPanel::setLumDiffData(const LumDiffData *lumDiffData)
{
    for (AbstractMetricViewGraph *graph : graphs())
        graph->setLumDiffData(lumDiffData);
}

void MetricViewGraphPanel::setSelectedDisplayTime(qint64 startTimeMs, qint64 endTimeMs)
{
    for (AbstractMetricViewGraph *graph : graphs())
        graph->setSelectedDisplayTime(startTimeMs, endTimeMs);
}

// Both graphs get the same range in milliseconds but each its own start time, which is why this
// does not loop over graphs() as the other setters do.
void MetricViewGraphPanel::setTimeRange(qint64 startMs, qint64 endMs, const QDateTime &currentStart,
                                        const QDateTime &baselineStart)
{
    if (mCurrentGraph)
        mCurrentGraph->setTimeRange(startMs, endMs, currentStart);
    if (mBaselineGraph)
        mBaselineGraph->setTimeRange(startMs, endMs, baselineStart);
}

void MetricViewGraphPanel::updateVisibleRange()
{
    for (AbstractMetricViewGraph *graph : graphs())
        graph->updateVisibleRange();
}

// Creates the graph for one profile and makes its connections. The widget comes back without a
// parent, and the caller has to put it into a page stack, which then owns it. Without a MetricView
// the graph is still made, but only the connections to this panel exist.
AbstractMetricViewGraph *MetricViewGraphPanel::createGraphWidget(LumDiffProfile profile)
{
    MetricView *view = mMetricView.data();
    const LUMNomenclature *nomenclature = view ? view->lumNomenclature() : nullptr;
    const QString suffix = profile == LumDiffProfile::Baseline ? QStringLiteral("_baseline")
                                                               : QStringLiteral("_current");
    AbstractMetricViewGraph *graph = nullptr;
    // This test has to come first: the alignment row is requested with the glyph type, so it would
    // pass isTimeGlyph too and get a plain glyph without the signals for editing alignment points.
    if (isAlignmentPoints()) {
        auto *glyph = new AlignmentMetricViewTimeGlyph(nomenclature, profile, nullptr);
        if (view) {
            connect(view, &MetricView::refreshTimeGlyphs, glyph, &MetricViewTimeGlyph::refresh);
            connect(glyph, &AlignmentMetricViewTimeGlyph::addAlignmentPoint, view,
                    &MetricView::addAlignmentPoint);
            connect(glyph, &AlignmentMetricViewTimeGlyph::updateAlignmentPoint, view,
                    &MetricView::updatingAlignmentPoint);
            connect(glyph, &AlignmentMetricViewTimeGlyph::updateAlignmentPointFinished, view,
                    &MetricView::updateAlignmentPointFinished);
            connect(glyph, &AlignmentMetricViewTimeGlyph::deleteAlignmentPoint, view,
                    &MetricView::deleteAlignmentPoint);
        }
        graph = glyph;
    } else if (isTimeGlyph()) {
        auto *glyph = new MetricViewTimeGlyph(nomenclature, nullptr, true);
        glyph->setLumDiffProfile(profile);
        glyph->setObjectName(mMetricId + suffix);
        if (view)
            connect(view, &MetricView::refreshTimeGlyphs, glyph, &MetricViewTimeGlyph::refresh);
        graph = glyph;
    } else {
        auto *metricGraph = new MetricViewGraph(nullptr);
        metricGraph->setLumDiffProfile(profile);
        metricGraph->setObjectName(mMetricId + suffix);
        if (view) {
            connect(view, &MetricView::refreshMetricViewGraphs, metricGraph,
                    &MetricViewGraph::refresh);
            connect(view, &MetricView::userSelectedZoomVertical, metricGraph,
                    &AbstractMetricViewGraph::setVerticalAutoZoomEnabled);
        }
        // The view's signal tells only of later changes, so a new graph has to be given the
        // present setting here.
        metricGraph->setVerticalAutoZoomEnabled(mVerticalAutoZoom);
        graph = metricGraph;
    }

    graph->setContentsMargins(0, 0, 0, 0);
    // Until a scheme with formats has been set, the graph keeps the colours it was created with
    // instead of receiving an empty scheme.
    if (hasFormats(mColourScheme))
        graph->setColourScheme(mColourScheme, mGraphColour);

    connect(graph, &AbstractMetricViewGraph::detailsText, this, &MetricViewGraphPanel::detailsText);
    // For example, 3000000000 ms is passed on as 2147483647, and a time below -1 as -1.
    connect(graph, &AbstractMetricViewGraph::userChangedSampleCursorTimeMs, this,
            [this](qint64 timeMs) {
                // The panel passes the cursor on as an int; a run longer
                // than that holds keeps its cursor at the end, not wrapped
                // round to a time before the start.
                emit userChangedSampleCursorTimeMs(
                    int(qBound<qint64>(-1, timeMs, std::numeric_limits<int>::max())));
            });
    if (view) {
        connect(view, &MetricView::userSelectionChanging, graph,
                &AbstractMetricViewGraph::doUserSelectionChanging);
        connect(view, &MetricView::userSelectionChanged, graph,
                &AbstractMetricViewGraph::doUserSelectionChanged);
        connect(view, &MetricView::userResetZoom, graph, &AbstractMetricViewGraph::resetDisplay);
        // The visible range travels both ways: the view's signal sets it on the graph, and a range
        // the user changes in the graph goes back to the view through the next connection.
        connect(view, &MetricView::userVisibleDisplayTimeMsRangeChanged, graph,
                &AbstractMetricViewGraph::setVisibleDisplayTimeMsRange);
        connect(graph, &AbstractMetricViewGraph::userVisibleDisplayTimeMsRangeChanged, view,
                &MetricView::setVisibleDisplayTimeMsRange);
    }
    // The alignment row follows selections and zoom resets through the connections above, but its
    // own selections are not sent on. It also gets no undo state and no modifier key changes.
    if (!isAlignmentPoints()) {
        connect(graph, &AbstractMetricViewGraph::userUndoSampleSelection, this,
                &MetricViewGraphPanel::userUndoSampleSelection);
        connect(graph, &AbstractMetricViewGraph::verticalRangeChanged, this,
                &MetricViewGraphPanel::verticalRangeChanged);
        connect(graph, &AbstractMetricViewGraph::verticalAutoZoomEnabledChanged, this,
                &MetricViewGraphPanel::verticalAutoZoomEnabledChanged);
        if (view) {
            connect(graph, &AbstractMetricViewGraph::userSelectAll, view,
                    &MetricView::userSelectAll);
            connect(view, &MetricView::signalSampleSelectionUndoAvailable, graph,
                    &AbstractMetricViewGraph::setSampleSelectionUndoAvailable);
            // This joins a signal to a signal. The view's signal is also connected to
            // doUserSelectionChanging of the graphs, so a graph is told of the change it started
            // itself, as are the graphs of the other rows. The finished selection below takes the
            // same round.
            connect(graph, &AbstractMetricViewGraph::userSelectionChanging, view,
                    &MetricView::userSelectionChanging);
            connect(graph, &AbstractMetricViewGraph::userSelectionChanged, view,
                    &MetricView::userSelectionChanged);
            connect(view, &MetricView::signalModifierKeyChanged, graph,
                    &AbstractMetricViewGraph::modifierKeyChanged);
        }
    }
    return graph;
}

AlignmentGlyphLineConnector *MetricViewGraphPanel::createConnector()
{
    auto *connector = new AlignmentGlyphLineConnector(nullptr);
    connector->setContentsMargins(0, 0, 0, 0);
    if (MetricView *view = mMetricView.data()) {
        // setLumDiffData of this panel reaches just the graphs, so the connector depends on this
        // signal for its alignment data.
        connect(view, &MetricView::alignmentPointsChanged, connector,
                &AlignmentGlyphLineConnector::setLumDiffData);
        connect(view, &MetricView::signalVisibleSamplesChanged, connector,
                &AlignmentGlyphLineConnector::setVisibleSamples);
        // Resetting the zoom and selecting all both bring the connector back to its full range of
        // samples.
        connect(view, &MetricView::userResetZoom, connector,
                &AlignmentGlyphLineConnector::resetVisibleSamples);
        connect(view, &MetricView::userSelectAll, connector,
                &AlignmentGlyphLineConnector::resetVisibleSamples);
    }
    return connector;
}

QString MetricViewGraphPanel::errorPageText(const QString &detailError)
{
    return tr("Not available \n(%1)").arg(detailError);
}

QTextEdit *MetricViewGraphPanel::createErrorPage(const QString &detailError,
                                                 const QString &objectName)
{
    auto *page = new QTextEdit(nullptr);
    page->setPlainText(errorPageText(detailError));
    page->setReadOnly(true);
    // The ignored vertical hint keeps a long message from making the row taller; the text edit
    // scrolls instead.
    page->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Ignored);
    page->setObjectName(objectName);
    return page;
}

QStackedWidget *MetricViewGraphPanel::createPageStack(AbstractMetricViewGraph *graph,
                                                      QTextEdit *errorPage)
{
    auto *stack = new QStackedWidget(nullptr);
    stack->setContentsMargins(0, 0, 0, 0);
    // The first widget added becomes the current page, so a new stack shows its graph until
    // setShowingError turns it to the error page.
    stack->addWidget(graph);
    stack->addWidget(errorPage);
    return stack;
}

// Builds the row's widgets afresh and gives them to the table, which owns the row once
// setIndexWidget has taken it. The order matters: old pointers are cleared, graphs are created,
// stacks are laid out, and only then are the data and the error state applied. It may be called
// again for a new placement.
void MetricViewGraphPanel::placeRowWidgetsOnTable(QTableView *table, const QModelIndex &index)
{
    auto *row = new QWidget(nullptr);
    row->setContentsMargins(0, 0, 0, 0);
    row->setAutoFillBackground(true);
    row->setBackgroundRole(QPalette::Window);
    auto *layout = new QVBoxLayout(row);
    if (isAlignmentPoints())
        layout->setContentsMargins(0, 0, 0, 0);
    else
        layout->setContentsMargins(0, 2, 0, 2);
    layout->setSpacing(0);
    mRowWidget = row;
    mRowLayout = layout;

    // The widgets of an earlier placement stay with the table that holds
    // them; these replace them in the row.
    mCurrentGraph = nullptr;
    mBaselineGraph = nullptr;
    mConnector = nullptr;
    mCurrentStack = nullptr;
    mBaselineStack = nullptr;
    mCurrentErrorPage = nullptr;
    mBaselineErrorPage = nullptr;
    // Whatever the chosen branch does not create stays null, and the rest of the class goes by
    // that. If a comparison has ended, for instance, graphs() must no longer hand out the baseline
    // graph of the earlier placement.
    if (isAlignmentPoints()) {
        // Both graphs are made without asking the selection, because the alignment table requests
        // this row only when a current and a baseline profile are present.
        mBaselineGraph = createGraphWidget(LumDiffProfile::Baseline);
        mCurrentGraph = createGraphWidget(LumDiffProfile::Current);
        mConnector = createConnector();
        mBaselineGraph->setObjectName(QStringLiteral("AlignmentMetricViewTimeGlyphBaseline"));
        mCurrentGraph->setObjectName(QStringLiteral("AlignmentMetricViewTimeGlyphCurrent"));
        mConnector->setObjectName(QStringLiteral("AlignmentMetricViewTimeGlyphsConnectionPainter"));
        mConnector->setFixedHeight(6);
        row->setObjectName(QStringLiteral("MetricViewAlignmentGraphsPanel"));
    } else {
        mCurrentGraph = createGraphWidget(LumDiffProfile::Current);
        if (mProfilerDataSelection && mProfilerDataSelection->hasBaselineData())
            mBaselineGraph = createGraphWidget(LumDiffProfile::Baseline);
        if (isMetricGraph()) {
            // The two sides go to separate signals, so that a listener can tell whose labels
            // changed. The cast of a missing baseline graph gives null, and its connection is left
            // out.
            if (auto *current = qobject_cast<MetricViewGraph *>(mCurrentGraph.data()))
                connect(current, &MetricViewGraph::verticalRangeLabelsChanged, this,
                        &MetricViewGraphPanel::currentVerticalRangeLabelsChanged);
            if (auto *baseline = qobject_cast<MetricViewGraph *>(mBaselineGraph.data()))
                connect(baseline, &MetricViewGraph::verticalRangeLabelsChanged, this,
                        &MetricViewGraphPanel::baselineVerticalRangeLabelsChanged);
        }
        row->setObjectName(mMetricId + QStringLiteral("_graphs"));
    }
    for (AbstractMetricViewGraph *graph : graphs())
        graph->setFrameShape(QFrame::NoFrame);

    // The layout fills from top to bottom: baseline, then the connector or a separator, then
    // current. The connector has to be added between the two glyphs whose alignment points it
    // joins.
    if (mBaselineGraph) {
        mBaselineErrorPage
            = createErrorPage(mBaselineDetailError, mMetricId + QStringLiteral("_error_baseline"));
        mBaselineStack = createPageStack(mBaselineGraph, mBaselineErrorPage);
        layout->addWidget(mBaselineStack);
    }
    if (mConnector) {
        layout->addWidget(mConnector);
    } else if (mBaselineGraph) {
        // An ordinary row with two graphs gets a line one pixel high in place of the connector; a
        // row with a single graph gets neither.
        auto *separator = new QFrame(nullptr);
        separator->setFrameStyle(QFrame::HLine | QFrame::Plain);
        separator->setLineWidth(0);
        separator->setMidLineWidth(0);
        separator->setContentsMargins(0, 0, 0, 0);
        separator->setFixedHeight(1);
        QPalette palette = separator->palette();
        // A plain frame line is drawn in the WindowText colour, so the darker shade has to be set
        // under that role to show.
        palette.setBrush(QPalette::All, QPalette::WindowText,
                         QBrush(palette.color(QPalette::Dark), Qt::SolidPattern));
        separator->setPalette(palette);
        layout->addWidget(separator);
    }
    if (mCurrentGraph) {
        // Uses the error text stored so far, so an error set before this placement is already on
        // the new page.
        mCurrentErrorPage
            = createErrorPage(mCurrentDetailError, mMetricId + QStringLiteral("_error_current"));
        mCurrentStack = createPageStack(mCurrentGraph, mCurrentErrorPage);
        layout->addWidget(mCurrentStack);
    }

    // A table takes the row only at a cell it has; else nothing would.
    if (table && index.isValid() && index.model() == table->model())
        table->setIndexWidget(index, row);
    else
        delete row;

    updateData();
    // New stacks start on their graph page, so the remembered flags are applied to them here. This
    // comes after updateData so that the flags are read as they stand once it has run.
    setShowingError(LumDiffProfile::Current, mShowingCurrentError);
    setShowingError(LumDiffProfile::Baseline, mShowingBaselineError);
}
