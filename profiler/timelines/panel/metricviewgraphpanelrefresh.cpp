// The refresh of a graph row from the selection: what each graph shows,
// which page each side shows and with which words, the row's means and
// tooltip, and its menu action.

#include "common/config/nomenclature.h"
#include "common/run/ranktext.h"
#include "profiler/analysis/gui/alignmentglyphlineconnector.h"
#include "profiler/analysis/gui/alignmentmetricviewtimeglyph.h"
#include "profiler/glyphs/regionscategorisationpolicy.h"
#include "profiler/glyphs/regionstimeglyphdata.h"
#include "profiler/profile/metricmodel.h"
#include "profiler/profile/profilerdata.h"
#include "profiler/timelines/graphs/metricviewgraph.h"
#include "profiler/timelines/graphs/metricviewtablemodel.h"
#include "profiler/timelines/graphs/metricviewtimeglyph.h"
#include "profiler/timelines/panel/metricview.h"
#include "profiler/timelines/panel/metricviewgraphpanel.h"
#include "profiler/timelines/profilerdataselection.h"

#include <QDebug>

namespace {

// The limit counts the three dots: a first line of 60 characters keeps 47 and gains "...", while
// one of exactly 50 stays whole.
constexpr int BriefErrorLength = 50;
// The one suite warning id that isCounted considers at all; suite warnings with another id are
// dropped before their ranks are looked at.
constexpr int SuiteWarningShownId = -2999;
// Legend value flags of the means.
constexpr unsigned MeanDisplayFlags = 6;

const QString &unavailableText()
{
    static const QString text = QStringLiteral("Metric unavailable in this profile");
    return text;
}

// The first line of a message, shortened to fit a menu entry.
QString briefErrorOf(const QString &message)
{
    const int newline = message.indexOf(QLatin1Char('\n'));
    const QString first = newline < 0 ? message : message.left(newline);
    if (first.size() > BriefErrorLength)
        return first.left(BriefErrorLength - 3) + QStringLiteral("...");
    return first;
}

// Decides whether an error gets a line on the error page: errors do, plain warnings do not, and a
// suite warning depends on its id and on how many ranks report it. With 4 nodes and 64 processes,
// a one-per-node metric needs at least 4 ranks and any other metric exactly 64. Without a model
// the process count applies.
bool isCounted(const MetricError &error, qint64 ranks, const MetricModel *model,
               const ProfilerData &profile)
{
    switch (error.getErrorType()) {
    case MetricError::SuiteError:
    case MetricError::Error:
        return true;
    case MetricError::SuiteWarning:
        // Shown only when it concerns every process of the job.
        if (error.getErrorId() != SuiteWarningShownId)
            return false;
        if (model && model->isOnePerNode())
            return ranks >= profile.numNodes();
        return ranks == profile.numTargetProcs();
    case MetricError::Warning:
        break;
    }
    return false;
}

// Accepts null, so a guarded model pointer whose model was deleted counts as a model without rows.
bool hasRows(const MetricModel *model)
{
    return model && model->rowCount() > 0;
}

} // namespace

// Remembers the selection for the overload without arguments, which can then repeat the refresh.
// The pointer is guarded: once the selection is deleted, or if null is passed, a refresh returns
// early and leaves the row as it stands.
void MetricViewGraphPanel::updateData(ProfilerDataSelection *selection)
{
    mProfilerDataSelection = selection;
    updateData();
}

void MetricViewGraphPanel::updateData()
{
    ProfilerDataSelection *selection = mProfilerDataSelection.data();
    if (!selection)
        return;
    setLumDiffData(selection->lumDiffData());
    // The row's own update has to come before refreshGraphRanges: for a metric row it gives each
    // graph its model, and refreshGraphRanges reads that model back from the graph to choose the
    // display units.
    if (isAlignmentPoints())
        updateDataForAlignmentPointsRow(selection);
    else if (isTimeGlyph())
        updateDataForTimeGlyphRow(selection);
    else
        updateDataForMetricModelRow(selection);

    refreshGraphRanges(selection);
    // One side with a graph and rows is enough, and emitMeans leaves the other side's text empty.
    // With neither side, no signal goes out. The means are read from the graphs, so this follows
    // the step that hands them the selection.
    if (isMetricGraph()
        && ((mCurrentGraph && hasRows(mCurrentMetricModel))
            || (mBaselineGraph && hasRows(mBaselineMetricModel))))
        emitMeans();
    if (!isAlignmentPoints() && mCurrentGraph)
        emit metricToolTipChanged(mMetricId, mCurrentGraph->tooltip(mBaselineGraph.data()));
    markErroring();
}

// Gives each existing graph the time range, the selection and the visible range, then fits the
// model's display units to the values. The row's view may already be gone; the graphs then keep
// their visible range and the units follow the metric's overall maximum.
void MetricViewGraphPanel::refreshGraphRanges(ProfilerDataSelection *selection)
{
    const MetricView *view = mMetricView.data();
    const qint64 selectionStart = selection->selectionStartTimeMs();
    const qint64 selectionEnd = selection->selectionEndTimeMs();
    for (AbstractMetricViewGraph *graph : graphs()) {
        const ProfilerData *profile = selection->profilerData(graph->lumDiffProfile());
        // The time range is common to both graphs, but the start time comes from the graph's own
        // profile, so in a comparison each graph gets the start of its own run. A profile without
        // data gives a null date.
        graph->setTimeRange(selection->msGlobalStart(), selection->msGlobalEnd(),
                            profile ? profile->samplerStartTime() : QDateTime());
        graph->setSelectedDisplayTime(selectionStart, selectionEnd);
        graph->doUserSelectionChanged(selectionStart, selectionEnd);
        if (view)
            graph->setVisibleDisplayTimeMsRange(view->visibleDisplayTimeMsStart(),
                                                view->visibleDisplayTimeMsEnd());
        if (isTimeGlyph())
            continue;
        auto *model = qobject_cast<MetricModel *>(graph->model());
        if (!hasRows(model))
            continue;
        // Units normally follow the maximum of the whole metric. With vertical auto zoom on and
        // only part of the samples selected, they follow the selection's maximum: with 8000
        // overall and 40 in the selection, the scale is 40. A selection maximum of zero keeps
        // 8000, as zero gives nothing to scale by.
        SampleValue scale = model->maximumValue();
        if (auto *metricGraph = qobject_cast<MetricViewGraph *>(graph)) {
            const SampleValue selectionMax = metricGraph->selectionMax();
            if (view && view->isVerticalAutoZoomEnabled() && !view->isSelectingAllSamples()
                && selectionMax > 0)
                scale = selectionMax;
            model->updateDisplayUnitsAndFactor(scale);
            // Sent after the unit change, so that a listener formatting the range finds the new
            // units in the model.
            metricGraph->notifyVisibleVerticalRangeChanged();
        } else {
            model->updateDisplayUnitsAndFactor(scale);
        }
    }
}

// Sends the mean of the selected samples for each side, with an empty text for a side that lacks a
// graph or rows. When both sides have a mean, the current text also carries the difference from
// the baseline.
void MetricViewGraphPanel::emitMeans()
{
    QString currentText;
    QString baselineText;
    auto *current = qobject_cast<MetricViewGraph *>(mCurrentGraph.data());
    auto *baseline = qobject_cast<MetricViewGraph *>(mBaselineGraph.data());
    if (hasRows(mCurrentMetricModel) && current)
        currentText = mCurrentMetricModel->displayMetricLegendValue(current->selectionMean(),
                                                                    MeanDisplayFlags);
    if (hasRows(mBaselineMetricModel) && baseline) {
        baselineText = mBaselineMetricModel->displayMetricLegendValue(baseline->selectionMean(),
                                                                      MeanDisplayFlags);
        if (!currentText.isEmpty()) {
            // Current minus baseline: means of 12 and 10 add "(+2)" to the current text. The plus
            // is written here, while a negative value relies on its own formatted sign. Both the
            // difference and the zero it is compared with are formatted by the current model, so
            // the texts are compared in the same units and rounding.
            const SampleValue difference = current->selectionMean() - baseline->selectionMean();
            const QString shown
                = mCurrentMetricModel->displayMetricLegendValue(difference, MeanDisplayFlags);
            const QString zero
                = mCurrentMetricModel->displayMetricLegendValue(SampleValue(0), MeanDisplayFlags);
            // A difference that reads like zero is no difference.
            if (shown != zero) {
                if (difference < 0)
                    currentText += QStringLiteral(" (%1)").arg(shown);
                else if (difference > 0)
                    currentText += QStringLiteral(" (+%1)").arg(shown);
            }
        }
    }
    emit metricMeanChanged(mMetricId, currentText, baselineText);
}

void MetricViewGraphPanel::markErroring()
{
    if (!shouldShowAsErroringInMenu())
        return;
    // The action hands out a copy of its font, so the changed copy has to be set back.
    QFont font = mAction.font();
    font.setItalic(true);
    mAction.setFont(font);
    mAction.setIcon(QIcon(QStringLiteral(":/codedoc/warning.xpm")));
}

// Looks up each side's model, turns the errors recorded for this metric into the side's error page
// text, then gives the models to the graphs and names the menu action. The errors are grouped by
// type and then by id.
void MetricViewGraphPanel::updateDataForMetricModelRow(ProfilerDataSelection *selection)
{
    for (LumDiffProfile profile : {LumDiffProfile::Baseline, LumDiffProfile::Current}) {
        const ProfilerData *data = selection->profilerData(profile);
        if (!data)
            continue;
        MetricModel *model = selection->metricModel(profile, mMetricId);
        (profile == LumDiffProfile::Baseline ? mBaselineMetricModel : mCurrentMetricModel) = model;

        QStringList lines;
        const ProfilerData::MetricErrorTable errorTable = data->getMetricsErrors();
        const auto byType = errorTable.value(mMetricId);
        bool anyError = false;
        for (const auto &byId : byType)
            anyError = anyError || !byId.isEmpty();
        // The general text stands in only when no error of any type is recorded for the metric.
        if (!hasRows(model) && !anyError)
            lines << unavailableText();
        for (auto type = byType.cbegin(); type != byType.cend(); ++type) {
            if (type.key() == MetricError::Warning)
                continue;
            for (const MetricError &error : type.value()) {
                const CompactSet<int> ranks = error.getRankSet();
                const qint64 count = ranks.totalSize();
                if (!isCounted(error, count, model, *data))
                    continue;
                if (briefError(profile).isEmpty())
                    setBriefError(profile, briefErrorOf(error.getMessage()));
                // Each line holds the number of processes, the noun for them, their ranks and the
                // whole message. The message is appended rather than passed to arg(), so a percent
                // sign followed by a digit in it stays as written.
                lines << QStringLiteral("%1 %2").arg(count).arg(
                             Nomenclature::process(false, count > 1, false, true))
                        + QStringLiteral(", ")
                        + CompactNumberList::toRankString(ranks, false, 10, 0, true, nullptr, true)
                        + QStringLiteral(": ") + error.getMessage();
            }
        }
        // Both are set on each refresh of a profile with data: no lines give an empty text and
        // turn the error page off again.
        setDetailError(profile, lines.join(QLatin1Char('\n')));
        setShowingError(profile, !lines.isEmpty());
    }

    if (mCurrentGraph)
        mCurrentGraph->setModel(mCurrentMetricModel.data());
    if (mBaselineGraph)
        mBaselineGraph->setModel(mBaselineMetricModel.data());

    QString name;
    QString brief;
    // The current profile names the row, and the baseline does so only when there is no current
    // model. The brief error is taken from the same side as the name.
    if (mCurrentMetricModel) {
        name = mCurrentMetricModel->displayOptions().displayName;
        brief = mCurrentBriefError;
    } else if (mBaselineMetricModel) {
        name = mBaselineMetricModel->displayOptions().displayName;
        brief = mBaselineBriefError;
    }
    // The arg() call with two strings replaces both places in one pass, so a "%2" inside the name
    // is not mistaken for a place.
    mAction.setText(brief.isEmpty() ? name : QStringLiteral("%1 (%2)").arg(name, brief));
    // A row without rows of data stays enabled while either side has an error page to show.
    mAction.setEnabled(hasRows(mCurrentMetricModel) || hasRows(mBaselineMetricModel)
                       || mShowingCurrentError || mShowingBaselineError);
}

// Chooses the glyph data by metric id. The menu action is enabled in each case, since even a row
// without a graph to show can explain why.
void MetricViewGraphPanel::updateDataForTimeGlyphRow(ProfilerDataSelection *selection)
{
    const QString title = MetricViewTableModel::legendTitle(mMetricId, selection);
    mAction.setEnabled(true);
    mAction.setText(title);
    const LumDiffProfile order[] = {LumDiffProfile::Baseline, LumDiffProfile::Current};

    if (mMetricId == METRIC_BIGGLYPH_APPLICATION_ACTIVITY
        || mMetricId == METRIC_BIGGLYPH_MAIN_THREAD) {
        const bool core = mMetricId == METRIC_BIGGLYPH_APPLICATION_ACTIVITY;
        for (LumDiffProfile profile : order) {
            if (MetricViewTimeGlyph *glyph = timeGlyphGraph(profile))
                glyph->setTimeGlyph(core ? selection->coreUsageTimeGlyph(profile)
                                         : selection->mainThreadTimeGlyph(profile),
                                    mMetricId);
        }
    } else if (mMetricId == METRIC_BIGGLYPH_REGIONS) {
        const RegionsCategorisationPolicy *policy = selection->currentRegionsPolicy();
        const QString description = policy ? policy->htmlPolicyDescription() : QString();
        // Without a policy nothing can be enabled, so the row explains how
        // to enable regions.
        const bool enabled = policy && policy->isAnyRegionEnabled();
        for (LumDiffProfile profile : order) {
            if (MetricViewTimeGlyph *glyph = timeGlyphGraph(profile)) {
                // The glyph data depends on the view mode, so it is fetched anew from the
                // selection at each refresh.
                glyph->setTimeGlyph(
                    selection->getRegionsTimeGlyphData(selection->viewMode(), profile), mMetricId);
                glyph->setToolTip(description);
            }
            setBriefError(profile, tr("no regions enabled"));
            setDetailError(profile,
                           tr("Enable one or more regions under the Regions tab to view graph"));
            // The two texts are stored even when regions are enabled; this flag follows the
            // policy, so enabling a region turns the error off at the next refresh.
            setShowingError(profile, !enabled);
        }
    } else if (mMetricId == METRIC_BIGGLYPH_GPU_KERNEL_ACTIVITY) {
        for (LumDiffProfile profile : order) {
            // Profiling comes first: when it is disabled, the absence of kernels says nothing
            // about the program, so that reason is not given.
            if (!selection->isGpuProfilingEnabled(profile)) {
                setBriefError(profile, tr("disabled"));
                setDetailError(profile, tr("GPU profiling disabled or unavailable"));
                setShowingError(profile, true);
            } else if (!selection->hasGpuKernelInAnySample(profile)) {
                setBriefError(profile, tr("GPU not used"));
                setDetailError(profile, tr("No GPU kernel was launched by this program"));
                setShowingError(profile, true);
            }
            if (MetricViewTimeGlyph *glyph = timeGlyphGraph(profile))
                glyph->setTimeGlyph(selection->gpuActivityTimeGlyph(profile), mMetricId);
        }
        // The current side's reason wins, giving for example the title followed by "(disabled)".
        // The loop above also visits the baseline when there is none, so its reason counts only
        // when baseline data exists.
        QString suffix = mCurrentBriefError;
        if (suffix.isEmpty() && selection->hasBaselineData())
            suffix = mBaselineBriefError;
        if (!suffix.isEmpty())
            mAction.setText(QStringLiteral("%1 (%2)").arg(title, suffix));
    } else {
        // An unknown id leaves the glyphs untouched and is only logged; the action keeps the title
        // set above.
        qWarning().noquote() << Q_FUNC_INFO
                             << QStringLiteral("Unknown timeglyph graph in metric view: ")
                + mMetricId;
    }
}

void MetricViewGraphPanel::updateDataForAlignmentPointsRow(ProfilerDataSelection *selection)
{
    mAction.setEnabled(true);
    mAction.setText(tr("Alignment points"));
    for (LumDiffProfile profile : {LumDiffProfile::Baseline, LumDiffProfile::Current}) {
        // The cast gives null for a missing graph or one of another type, and that side is then
        // skipped.
        if (auto *glyph = qobject_cast<AlignmentMetricViewTimeGlyph *>(graph(profile)))
            glyph->setTimeGlyph(selection->getTimeGlyphData(selection->viewMode(), profile),
                                mMetricId);
    }
    if (mConnector)
        mConnector->setLumDiffData(selection->lumDiffData());
}
