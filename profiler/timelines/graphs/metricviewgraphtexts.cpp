/*
 * Turns a metric graph's samples and selection statistics into text for the user: detail lines for
 * one sample, a summary of the selected range, a single table row and the full tooltip. Sample
 * lines read the rows of the model, while range texts read the mSelection fields of this graph and
 * of an optional baseline graph. Those fields are only read here, so they must already match the
 * current selection when a text is requested. Table rows all pass through
 * constructTooltipTableRow, which formats each value with the model that belongs to it and works
 * out the difference.
 */
#include "profiler/profile/metricmodel.h"
#include "profiler/profile/words/lumdiffutil.h"
#include "profiler/timelines/graphs/metricviewgraph.h"
#include "profiler/timelines/graphs/metricviewuserguidesnippets.h"

namespace {

// Bold with units: the form of every value of a detail line.
constexpr unsigned detailFlags = MetricDisplayFlags::Bold | MetricDisplayFlags::WithUnits;

// Gives null for a null graph, for a graph with no model and for a model of another class, so
// callers need just one null test.
const MetricModel *metricModelOf(const AbstractMetricViewGraph *graph)
{
    return graph ? qobject_cast<const MetricModel *>(graph->model()) : nullptr;
}

bool hasRows(const MetricModel *model)
{
    // Covers null as well as empty, so a caller that passes this test may dereference the model
    // without a further check.
    return model && model->rowCount() > 0;
}

// One row is one sample. As used below, columns 0 to 3 hold minimum, mean, maximum and standard
// deviation, and columns 4 and 5 hold the ranks of the minimum and maximum. A variant that does
// not convert to a number reads as 0.
SampleValue doubleAt(const MetricModel *model, int row, int column)
{
    return SampleValue(model->data(model->index(row, column)).toDouble());
}

int intAt(const MetricModel *model, int row, int column)
{
    return model->data(model->index(row, column)).toInt();
}

// The model must not be null. Either the collection's flag or a unit of "%" is enough, and
// trimming lets a unit with a leading space, such as " %", match too.
bool isPercentage(const MetricModel *model)
{
    return model->collectionDetails().percentage
        || model->displayOptions().displayUnits.trimmed() == QLatin1String("%");
}

} // namespace

QString MetricViewGraph::detailsString(int sampleIndex, int bin) const
{
    const MetricModel *m = metricModel();
    // The bin only matters when the model holds histograms; otherwise it is dropped. A null model
    // takes the classical path, which answers with an empty string.
    if (m && m->maxHistogramCount > 0)
        return histogramDetailsString(sampleIndex, bin);
    return classicalDetailsString(sampleIndex);
}

QString MetricViewGraph::classicalDetailsString(int sampleIndex) const
{
    const MetricModel *m = metricModel();
    if (!hasRows(m))
        return QString();
    const QString minimum = m->displayMetricDetailValue(doubleAt(m, sampleIndex, 0), detailFlags);
    const QString maximum = m->displayMetricDetailValue(doubleAt(m, sampleIndex, 2), detailFlags);
    QString body;
    // Compares the formatted texts, not the numbers. Values that differ by less than the shown
    // precision therefore count as equal, which avoids a range whose two ends read the same.
    if (minimum == maximum) {
        body = tr(" %1 (all ranks)").arg(minimum);
    } else {
        // All six strings go into one arg() call, which substitutes in a single pass. With chained
        // calls, a percent sign followed by a digit inside an inserted value could be taken for a
        // placeholder.
        body = tr(" ranged from %1 (rank %2) to %3 (rank %4) with mean %5 and s.d. %6")
                   .arg(minimum, QString::number(intAt(m, sampleIndex, 4)), maximum,
                        QString::number(intAt(m, sampleIndex, 5)),
                        m->displayMetricDetailValue(doubleAt(m, sampleIndex, 1), detailFlags),
                        m->displayMetricDetailValue(doubleAt(m, sampleIndex, 3), detailFlags));
    }
    return timeOfSampleString(sampleIndex) + QStringLiteral(": ")
        + m->displayOptions().displayName + body;
}

QString MetricViewGraph::histogramDetailsString(int sampleIndex, int bin) const
{
    const MetricModel *m = metricModel();
    if (!hasRows(m))
        return QString();
    QString text =
        tr("mean %1, range %2 (rank %3) to %4 (rank %5)")
            .arg(m->displayMetricDetailValue(doubleAt(m, sampleIndex, 1), detailFlags),
                 m->displayMetricDetailValue(doubleAt(m, sampleIndex, 0), detailFlags),
                 QString::number(intAt(m, sampleIndex, 4)),
                 m->displayMetricDetailValue(doubleAt(m, sampleIndex, 2), detailFlags),
                 QString::number(intAt(m, sampleIndex, 5)));
    // This method is public and can be reached without detailsString, so it tests for histograms
    // itself. Without them the text ends after the range.
    if (m->maxHistogramCount > 0) {
        const MetricHistogram histogram = m->histogramForSample(sampleIndex);
        const int bins = histogram.bins().size();
        text += QStringLiteral(" | ");
        // Bin -1 stands for the area below the lowest bin, and a bin equal to the number of bins
        // falls through to the last branch, above the highest. Both texts state a fixed 0, as no
        // rank lies outside the histogram's own range.
        if (bin == -1) {
            text += tr("<strong>0</strong> ranks less than %1")
                        .arg(m->displayMetricDetailValue(histogram.min(), detailFlags));
        } else if (bin >= 0 && bin < bins) {
            // Bins split the histogram's range evenly. With a minimum of 10, a maximum of 50 and 4
            // bins the width is 10, so bin 2 runs from 30 to 40. The division cannot be by zero,
            // because this branch requires 0 <= bin < bins.
            const SampleValue width = (histogram.max() - histogram.min()) / bins;
            const QString lower =
                m->displayMetricDetailValue(histogram.min() + width * bin, detailFlags);
            const QString upper =
                m->displayMetricDetailValue(histogram.min() + width * (bin + 1), detailFlags);
            const int count = histogram.bins().at(bin).count;
            if (count == 1)
                text += tr("<strong>1</strong> rank from %1 to %2").arg(lower, upper);
            else
                text += tr("<strong>%1</strong> ranks from %2 to %3")
                            .arg(QString::number(count), lower, upper);
        } else {
            text += tr("<strong>0</strong> ranks greater than %1")
                        .arg(m->displayMetricDetailValue(histogram.max(), detailFlags));
        }
    }
    return timeOfSampleString(sampleIndex) + QStringLiteral(": ")
        + m->displayOptions().displayName + QStringLiteral(": ") + text;
}

// Builds one row with a current, a baseline and a difference cell. A model that is null or has no
// rows leaves its cell blank whatever value was passed, which is why callers can hand over -1 as a
// filler. The difference needs rows in both models.
QString MetricViewGraph::constructTooltipTableRow(const QString &label, const SampleValue &current,
                                                  int currentRank, const SampleValue &baseline,
                                                  int baselineRank, unsigned flags,
                                                  const MetricModel *currentModel,
                                                  const MetricModel *baselineModel) const
{
    const unsigned f = flags | MetricDisplayFlags::Bold;
    // Rank 0 is a real rank, so only negative numbers mean that there is none to show.
    const auto withRank = [](const QString &value, int rank) {
        return rank >= 0 ? value + tr(" (rank %1)").arg(rank) : value;
    };
    QString currentText;
    if (hasRows(currentModel))
        currentText = withRank(currentModel->displayMetricDetailValue(current, f), currentRank);
    QString baselineText;
    QString difference;
    if (hasRows(baselineModel)) {
        baselineText = withRank(baselineModel->displayMetricDetailValue(baseline, f), baselineRank);
        if (hasRows(currentModel)) {
            // Subtracts the smaller from the larger so that the formatter gets a magnitude, and
            // puts the sign in front afterwards. A current value of 8 against a baseline of 5
            // gives "+" and 3; 5 against 8 gives "-" and 3.
            const bool larger = current > baseline;
            const SampleValue change = larger ? current - baseline : baseline - current;
            const QString text = currentModel->displayMetricDetailValue(change, f);
            // Compares with zero formatted under the same flags, so a change too small to show at
            // this precision leaves the cell blank instead of reading as a signed zero.
            if (!text.isEmpty() && text != currentModel->displayMetricDetailValue(SampleValue(0), f))
                difference = (larger ? QStringLiteral("+") : QStringLiteral("-")) + text;
        }
    }
    // Whether there is a baseline is decided by the pointer, not by its rows, so a baseline model
    // without data still counts as one and just has an empty cell.
    return LUMDiffUtil::tooltipTableRow(label, currentText, false, baselineModel != nullptr,
                                        baselineText, difference, palette());
}

QString MetricViewGraph::tooltip(const AbstractMetricViewGraph *baseline) const
{
    const MetricModel *current = metricModel();
    const MetricModel *base = metricModelOf(baseline);
    if (!current && !base)
        return QString();
    // The current model takes precedence for the description, the metric id and the choice of
    // rows; the baseline's stands in when the graph has no model.
    const MetricModel *m = current ? current : base;
    const auto *baselineGraph = qobject_cast<const MetricViewGraph *>(baseline);
    const QString header =
        QStringLiteral("<nobr>") + m->displayOptions().description + QStringLiteral("</nobr>");
    QString text =
        MetricViewUserguideSnippets::instance()->snippetForMetric(m->displayOptions().metricId,
                                                                  header);
    // Returns before the table is opened, so the message never leaves an unclosed table behind.
    if (!hasRows(current) && !(baselineGraph && hasRows(base)))
        return text + QStringLiteral("<br/><br/>") + tr("No data is available for this metric.");

    const bool perNode = (current && current->isOnePerNode()) || (base && base->isOnePerNode());
    const QString unitWord = perNode ? tr("nodes") : tr("ranks");
    const bool someUnits = (current && !current->displayOptions().displayUnits.isEmpty())
        || (base && !base->displayOptions().displayUnits.isEmpty());
    // Totals are sums over ranks or nodes, which mean nothing for percentages: four ranks at 50 %
    // would add up to 200 %. They also need a unit in at least one of the models.
    const bool totals = someUnits && !isPercentage(m);
    const MetricModel *currentIntegral = current ? current->getIntegralModel() : nullptr;
    const MetricModel *baseIntegral = base ? base->getIntegralModel() : nullptr;
    // The cumulative rows depend on the naming model having an integral model. The overall figure
    // is that model's largest sum, the selected one comes from mSelectionCumulativeTotal.
    const bool cumulative = m->getIntegralModel() != nullptr;
    const SampleValue none(-1);
    const unsigned totalFlags = MetricDisplayFlags::WithUnits | MetricDisplayFlags::StripPerNodeSuffix;
    const QString peakLabel = tr("Peak total summed over all %1").arg(unitWord);
    const QString cumulativeLabel = tr("Cumulative total summed over all %1").arg(unitWord);

    if (base)
        text += QStringLiteral("<br/>");
    text += LUMDiffUtil::tooltipTableStartElement(base != nullptr, palette());
    // When everything is selected, the selection rows already describe the whole range, so the
    // overall block and both section headings are left out.
    if (!isSelectingAll()) {
        text += LUMDiffUtil::tooltipTableSectionHeaderRow(tr("Overall:"));
        text += constructTooltipTableRow(
            tr("Minimum"), current ? current->minimumValue() : none,
            current ? current->rankOfMin() : -1, base ? base->minimumValue() : none,
            base ? base->rankOfMin() : -1, MetricDisplayFlags::WithUnits, current, base);
        text += constructTooltipTableRow(
            tr("Maximum"), current ? current->maximumValue() : none,
            current ? current->rankOfMax() : -1, base ? base->maximumValue() : none,
            base ? base->rankOfMax() : -1, MetricDisplayFlags::WithUnits, current, base);
        text += constructTooltipTableRow(tr("Mean"), current ? current->mean() : none, -1,
                                         base ? base->mean() : none, -1,
                                         MetricDisplayFlags::WithUnits, current, base);
        if (totals)
            text += constructTooltipTableRow(peakLabel, current ? current->maximumSum() : none, -1,
                                             base ? base->maximumSum() : none, -1, totalFlags,
                                             current, base);
        if (cumulative)
            text += constructTooltipTableRow(
                cumulativeLabel, currentIntegral ? currentIntegral->maximumSum() : none, -1,
                baseIntegral ? baseIntegral->maximumSum() : none, -1, totalFlags,
                currentIntegral, baseIntegral);
        text += QStringLiteral("<tr/>");
        text += LUMDiffUtil::tooltipTableSectionHeaderRow(tr("Selection:"));
    }
    // Reads one statistic from the baseline graph through a member pointer, or gives the filler if
    // there is no such graph. Private fields are accessible because both graphs are of this class.
    const auto selected = [&](SampleValue MetricViewGraph::*member) {
        return baselineGraph ? baselineGraph->*member : none;
    };
    text += constructTooltipTableRow(tr("Minimum"), current ? mSelectionMin : none,
                                     current ? mSelectionMinRank : -1,
                                     selected(&MetricViewGraph::mSelectionMin),
                                     baselineGraph ? baselineGraph->mSelectionMinRank : -1,
                                     MetricDisplayFlags::WithUnits, current, base);
    text += constructTooltipTableRow(tr("Maximum"), current ? mSelectionMax : none,
                                     current ? mSelectionMaxRank : -1,
                                     selected(&MetricViewGraph::mSelectionMax),
                                     baselineGraph ? baselineGraph->mSelectionMaxRank : -1,
                                     MetricDisplayFlags::WithUnits, current, base);
    text += constructTooltipTableRow(tr("Mean"), current ? mSelectionMean : none, -1,
                                     selected(&MetricViewGraph::mSelectionMean), -1,
                                     MetricDisplayFlags::WithUnits, current, base);
    if (totals)
        text += constructTooltipTableRow(peakLabel, current ? mSelectionPeakTotal : none, -1,
                                         selected(&MetricViewGraph::mSelectionPeakTotal), -1,
                                         totalFlags, current, base);
    // Passes the integral models instead of the metric's own, so accumulated values are formatted
    // with the display options that belong to them.
    if (cumulative)
        text += constructTooltipTableRow(cumulativeLabel,
                                         current ? mSelectionCumulativeTotal : none, -1,
                                         selected(&MetricViewGraph::mSelectionCumulativeTotal),
                                         -1, totalFlags, currentIntegral, baseIntegral);
    text += LUMDiffUtil::tooltipTableEndElement();
    return text;
}

QString MetricViewGraph::dataRangeDetailString(const AbstractMetricViewGraph *baseline) const
{
    const MetricModel *current = metricModel();
    const MetricModel *base = metricModelOf(baseline);
    if (!hasRows(current) && !hasRows(base))
        return QString();
    // Reached when at least one model has rows, so one of the two pointers is set. The value reads
    // "N/A" when only the baseline has a model.
    const MetricModel *naming = current ? current : base;
    const QString value =
        current ? current->displayMetricDetailValue(mSelectionMean, detailFlags) : tr("N/A");
    QString text = QStringLiteral("%1 %2").arg(naming->displayOptions().name, value);
    if (const auto *baselineGraph = qobject_cast<const MetricViewGraph *>(baseline)) {
        // Unlike in the table row, the change keeps its sign here and goes to the formatter as it
        // is; only a "+" is added for an increase. A change that prints like zero is left out.
        const SampleValue change = mSelectionMean - baselineGraph->mSelectionMean;
        const QString changeText = naming->displayMetricDetailValue(change, detailFlags);
        if (!changeText.isEmpty()
            && changeText != naming->displayMetricDetailValue(SampleValue(0), detailFlags))
            text += QStringLiteral(" (%1)").arg(change > 0 ? QStringLiteral("+") + changeText
                                                           : changeText);
    }
    return text;
}

// Returns a bare row without the table's start and end elements, which the caller has to supply.
// Only missing models are tested for here; models without rows lead to blank cells.
QString MetricViewGraph::dataRangeTooltipTableRowString(const AbstractMetricViewGraph *baseline) const
{
    const MetricModel *current = metricModel();
    const MetricModel *base = metricModelOf(baseline);
    if (!current && !base)
        return QString();
    const auto *baselineGraph = qobject_cast<const MetricViewGraph *>(baseline);
    const MetricModel *naming = current ? current : base;
    return constructTooltipTableRow(
        naming->displayOptions().name, current ? mSelectionMean : SampleValue(-1), -1,
        baselineGraph ? baselineGraph->mSelectionMean : SampleValue(-1), -1,
        MetricDisplayFlags::Bold | MetricDisplayFlags::WithUnits | MetricDisplayFlags::FixedDecimals,
        current, base);
}
