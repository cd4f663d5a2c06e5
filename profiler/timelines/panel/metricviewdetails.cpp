/*
 * Builds the summary line and the longer tool tip of the details label from what the row panels
 * report about the current range. A caller's own text takes precedence; with an empty text, the
 * activity rows are asked first and the metric rows after them, leaving out rows that are not
 * shown. The line holds one activity headline or the joined metric details, while the tool tip
 * gets a section for each group that returned rows.
 */
#include "profiler/timelines/panel/metricview.h"

#include "common/utils/htmlutil.h"
#include "profiler/profile/words/lumdiffutil.h"
#include "profiler/timelines/graphs/metricviewtablemodel.h"
#include "profiler/timelines/panel/metricviewgraphpanel.h"
#include "profiler/timelines/profilerdataselection.h"

#include <QLabel>

void MetricView::doDetailsText(const QString &text)
{
    if (!text.isEmpty()) {
        mDetailsLabel->setText(text);
        mDetailsLabel->setToolTip(QString());
        return;
    }
    const ProfilerDataSelection *selection = mProfilerDataSelection.data();
    if (!selection || mMetricPanels.isEmpty()) {
        mDetailsLabel->setText(QString());
        mDetailsLabel->setToolTip(QString());
        return;
    }

    // The activity rows in the order their tooltip sections come.
    struct Activity
    {
        const QString &metricId;
        QString title;
        QString detail;
        QString rows;
    };
    Activity activities[] = {
        {METRIC_BIGGLYPH_APPLICATION_ACTIVITY, tr("Application Activity:"), {}, {}},
        {METRIC_BIGGLYPH_MAIN_THREAD, tr("Main Thread Activity:"), {}, {}},
        {METRIC_BIGGLYPH_GPU_KERNEL_ACTIVITY, tr("Warp Stall Reasons:"), {}, {}},
        {METRIC_BIGGLYPH_REGIONS, tr("Selected Regions:"), {}, {}},
    };
    // A metric without a panel gives null here and is passed over like a hidden row. Its two
    // strings stay empty, which the loops below read as nothing to show.
    for (Activity &activity : activities) {
        const MetricViewGraphPanel *panel = mMetricPanels.value(activity.metricId);
        if (panel && isRowShown(activity.metricId)) {
            activity.detail = panel->dataRangeDetailString();
            activity.rows = panel->dataRangeTooltipTableRowString();
        }
    }
    // Application, main thread, regions, then warp stalls.
    QString headline;
    // These numbers are positions in the array above, so reordering it for the tool tip changes
    // this priority too. If only regions (3) and warp stalls (2) have a detail, 3 is tried first
    // and gives the headline.
    for (int index : {0, 1, 3, 2}) {
        if (!activities[index].detail.isEmpty()) {
            headline = activities[index].detail;
            break;
        }
    }

    const bool comparing = selection->hasBaselineData();
    QString toolTip;
    if (comparing)
        toolTip += HtmlUtil::BR;
    toolTip += LUMDiffUtil::tooltipTableStartElement(comparing, palette());
    for (const Activity &activity : activities) {
        if (!activity.rows.isEmpty())
            toolTip += LUMDiffUtil::tooltipTableSectionHeaderRow(activity.title) + activity.rows;
    }

    QStringList details;
    QString metricRows;
    for (const MetricViewTableModel *model : {mPinnedMetricsTableModel, mMetricsTableModel}) {
        for (const QString &id : model->metricIdsInOrder()) {
            const MetricViewGraphPanel *panel = mMetricPanels.value(id);
            if (panel && isRowShown(id) && panel->isMetricGraphWithData()) {
                details << panel->dataRangeDetailString();
                metricRows += panel->dataRangeTooltipTableRowString();
            }
        }
    }
    if (!metricRows.isEmpty())
        toolTip += LUMDiffUtil::tooltipTableSectionHeaderRow(tr("Metrics:")) + metricRows;
    // Metric details reach the line only when no activity gave a headline; their tool tip rows are
    // added either way.
    const QString body = !headline.isEmpty() ? headline : details.join(QStringLiteral(", "));
    toolTip += LUMDiffUtil::tooltipTableEndElement();

    QString timeRange;
    // The first panel with a non-empty range speaks for the whole line; panels without a current
    // graph return an empty string and are passed over.
    for (const MetricViewGraphPanel *panel : qAsConst(mMetricPanels)) {
        timeRange = panel->timeRangeString();
        if (!timeRange.isEmpty())
            break;
    }
    mDetailsLabel->setText(timeRange + QStringLiteral(": ") + body);
    mDetailsLabel->setToolTip(tr("Time range: ") + timeRange + toolTip);
}
