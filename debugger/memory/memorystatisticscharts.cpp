// The three stacked bar charts of the "Overall Memory Stats" window.
#include "debugger/memory/kdchartutils.h"
#include "debugger/memory/memorystatistics.h"

#include "common/widgets/sortabletable.h"
#include "platform/charts/chart.h"

#include <QApplication>
#include <QStandardItemModel>

#include <algorithm>

namespace {

// At most this many table rows feed the charts.
constexpr int ChartRows = 64;

// One small font and a pen in the palette's text colour, shared by the header, axes and legend of
// all three charts.
Charts::TextAttributes chartText()
{
    Charts::TextAttributes text;
    text.font = QFont(QStringLiteral("Sans"));
    text.font.setPixelSize(8);
    text.pen = QPen(QApplication::palette().brush(QPalette::Current, QPalette::Text), 0);
    text.pen.setStyle(Qt::SolidLine);
    return text;
}

} // namespace

// Called once per chart from the constructor, while the model is still empty. updateGraphicalData
// later refills that same model, so the diagram never needs to be given another one.
void MemoryStatistics::setupChart(Charts::Chart *chart, QStandardItemModel *model,
                                  const QString &headerText)
{
    const QPen black(Qt::black, 0);
    const Charts::TextAttributes text = chartText();
    chart->setHeaderText(headerText);
    chart->setHeaderTextAttributes(text);
    auto *diagram = new Charts::BarDiagram(chart);
    diagram->setType(Charts::BarDiagram::Stacked);
    diagram->setPen(black);
    diagram->setGroupGapFactor(0.15);
    diagram->setModel(model);
    auto *bottom = new Charts::CartesianAxis;
    bottom->setPosition(Charts::CartesianAxis::Bottom);
    auto *left = new Charts::CartesianAxis;
    left->setPosition(Charts::CartesianAxis::Left);
    left->setCustomTickLength(5);
    // The order matters: setChartLabels takes the first axis for the process names and the last
    // for the value scale.
    diagram->addAxis(bottom);
    diagram->addAxis(left);
    for (Charts::CartesianAxis *axis : diagram->axes())
        axis->setTextAttributes(text);
    diagram->setPalette(Charts::PaletteType::Rainbow);
    chart->replaceDiagram(diagram);
    auto *legend = new Charts::Legend(diagram, chart);
    legend->setPosition(Charts::Legend::East);
    chart->addLegend(legend);
    legend->setOrientation(Qt::Horizontal);
    legend->setTitleText(tr("Legend"));
    legend->setTextAttributes(text);
    legend->setTitleTextAttributes(text);
    QPen subGrid(Qt::lightGray, 0);
    subGrid.setDashPattern({2, 1});
    diagram->setSubGridPen(subGrid);
}

// Adds each name twice because a category takes two model rows, one for allocations and one for
// frees. It has to run before buildXAxisLabels, since the mean is category 0.
void MemoryStatistics::buildMeanXAxisLabels(QStringList &longNames, QStringList &shortNames) const
{
    const QString mean = mGroupName.isEmpty() ? tr("Mean") : tr("Mean (%1)").arg(mGroupName);
    longNames << mean << mean;
    shortNames << tr("Mean") << tr("Mean");
}

// Adds two entries as well, so that the names of category n stand at 2n and 2n + 1, the rows its
// bars are written to.
void MemoryStatistics::buildXAxisLabels(QStringList &longNames, QStringList &shortNames,
                                        const QString &process) const
{
    const QString longName = tr("Process %1").arg(process);
    const QString shortName = tr("P.%1").arg(process);
    longNames << longName << longName;
    shortNames << shortName << shortName;
}

// Rebuilds the three models from the table in two passes: the first numbers the processes and
// memory kinds, which fixes the size of the models, the second writes the figures. Labels and
// legends come last, as they need both the numbering and the finished bars.
void MemoryStatistics::updateGraphicalData()
{
    if (mRowCount == 0)
        return;
    // Rows are taken from the top in the current sort order. With 100 rows only the first 64 are
    // drawn, and the mean has bars only if the total row is among them.
    const int used = std::min({mRowCount, ChartRows, mStatsTable->topLevelItemCount()});
    // Without the memory type column each process row counts as the default kind.
    const bool kindColumn = mStatsTable->columnCount() > 7;
    auto kindOf = [&](const QTreeWidgetItem *item) {
        return kindColumn ? item->text(7) : mDefaultText;
    };

    QStringList callsLong, callsShort, bytesLong, bytesShort, currentLong, currentShort;
    buildMeanXAxisLabels(callsLong, callsShort);
    buildMeanXAxisLabels(bytesLong, bytesShort);
    currentLong << tr("Mean");
    currentShort << tr("Mean");

    // Both maps number from 1 in order of appearance, because 0 is kept for the mean among the
    // categories and for mAllText among the stacks.
    QMap<int, int> processIndex;
    QMap<QString, int> memkindToStack;
    for (int row = 0; row < used; ++row) {
        const QTreeWidgetItem *item = mStatsTable->topLevelItem(row);
        if (item == mTotalItem)
            continue;
        const QString process = item->text(0);
        const int rank = process.toInt();
        // A process has one row per memory kind, so its labels are added only when its rank is met
        // for the first time.
        if (!processIndex.contains(rank)) {
            processIndex.insert(rank, processIndex.size() + 1);
            buildXAxisLabels(callsLong, callsShort, process);
            buildXAxisLabels(bytesLong, bytesShort, process);
            currentLong << tr("Process %1").arg(process);
            currentShort << tr("P.%1").arg(process);
        }
        const QString kind = kindOf(item);
        if (!memkindToStack.contains(kind))
            memkindToStack.insert(kind, memkindToStack.size() + 1);
    }
    // Added even when the total row is not among the rows used, so the map has at least one entry.
    memkindToStack.insert(mAllText, 0);
    int width = 2;
    // Two entries mean a single kind beside the total. Both then share stack 0, so the mean and
    // the processes use the same colours and legend entries.
    if (memkindToStack.size() == 2) {
        for (auto it = memkindToStack.begin(); it != memkindToStack.end(); ++it)
            it.value() = 0;
        width = 1;
    }

    const int processes = processIndex.size();
    const int stacks = memkindToStack.size();
    for (QStandardItemModel *model : {mTotalBytesModel, mTotalCallsModel, mCurrentBytesModel})
        model->clear();
    // Two rows per category, with one category more than there are processes: 3 processes and the
    // mean take 2 * 3 + 2 = 8 rows.
    mTotalBytesModel->setRowCount(2 * processes + 2);
    mTotalCallsModel->setRowCount(2 * processes + 2);
    // Two columns per stack, one for allocations and one for frees. Two kinds and the total give 2
    // * 3 = 6 columns. With a single kind the map still has two entries but only stack 0 is used,
    // so a width of 1 gives the 2 columns needed.
    mTotalBytesModel->setColumnCount(width * stacks);
    mTotalCallsModel->setColumnCount(width * stacks);
    mCurrentBytesModel->setRowCount(processes + 1);
    // One column per stack: 3 for two kinds and the total, and 1 * 0.5 * 2 = 1 for a single kind.
    mCurrentBytesModel->setColumnCount(int(width * 0.5 * stacks));

    for (int row = 0; row < used; ++row) {
        const auto *item = static_cast<const SortableTableItem *>(mStatsTable->topLevelItem(row));
        const bool total = item == mTotalItem;
        // The mean of the group's processes: the total over their number.
        const quint64 divisor = total ? std::max<quint64>(1, mGroupSize) : 1;
        // The division drops the remainder: 10 calls over 4 processes show as 2. Process rows are
        // divided by 1 and keep their figures.
        const quint64 allocCalls = item->text(3).toULongLong() / divisor;
        const quint64 freeCalls = item->text(4).toULongLong() / divisor;
        const quint64 allocBytes = item->bytes(1) / divisor;
        const quint64 freeBytes = item->bytes(2) / divisor;
        const quint64 current = item->bytes(5) / divisor;
        const int category = total ? 0 : processIndex.value(item->text(0).toInt());
        const QString kind = total ? mAllText : kindOf(item);
        if (!memkindToStack.contains(kind))
            memkindToStack.insert(kind, 0);
        const int stack = memkindToStack.value(kind);
        // Writes only inside the size set above. QStandardItemModel::index gives an invalid index
        // for a cell beyond it.
        auto put = [](QStandardItemModel *model, int r, int c, const QVariant &value) {
            if (r < model->rowCount() && c < model->columnCount())
                model->setData(model->index(r, c), value, Qt::EditRole);
        };
        // Allocations and frees go to neighbouring rows, so they stand side by side, while the
        // kinds go to separate columns and stack within a bar. Category 1 with stack 2 puts its
        // allocations in row 2, column 4 and its frees in row 3, column 5.
        put(mTotalCallsModel, 2 * category, 2 * stack, allocCalls);
        put(mTotalCallsModel, 2 * category + 1, 2 * stack + 1, freeCalls);
        put(mTotalBytesModel, 2 * category, 2 * stack, double(allocBytes));
        put(mTotalBytesModel, 2 * category + 1, 2 * stack + 1, double(freeBytes));
        // There is only one figure here, so category and stack are used without doubling.
        put(mCurrentBytesModel, category, stack, double(current));
    }

    setChartLabels(memkindToStack, mTotalCallsChart, callsLong, callsShort,
                   tr("allocation calls"), tr("deallocation calls"));
    setChartLabels(memkindToStack, mTotalBytesChart, bytesLong, bytesShort,
                   tr("allocated bytes"), tr("freed bytes"));
    setChartLabels(memkindToStack, mCurrentBytesChart, currentLong, currentShort,
                   tr("currently allocated bytes"), QString());
}

// Puts names on the bottom axis, a scale on the value axis and texts in the legend. The legend's
// dataset numbers are the model's column numbers, so the cases below must follow the column layout
// of updateGraphicalData.
void MemoryStatistics::setChartLabels(const QMap<QString, int> &memkindToStack,
                                      Charts::Chart *chart, const QStringList &longNames,
                                      const QStringList &shortNames, const QString &tag1,
                                      const QString &tag2)
{
    auto *diagram = qobject_cast<Charts::BarDiagram *>(chart->diagram());
    Charts::Legend *legend = chart->legend();
    if (!diagram || !legend)
        return;
    if (!diagram->axes().isEmpty()) {
        diagram->axes().first()->setLabels(longNames);
        diagram->axes().first()->setShortLabels(shortNames);
    }
    double step = 0;
    double subStep = 0;
    // The range as the bars give it, before the ticks raised it.
    diagram->axes().last()->setAnnotations({});
    // The range end has to be read after the old annotations are gone. step and subStep come back
    // from this call and are used for the grid only when there are annotations to go with it.
    const QMap<double, QString> annotations =
            KDChartUtils::getAnnotations(diagram->verticalRangeEnd(), step, subStep);
    if (!annotations.isEmpty()) {
        diagram->axes().last()->setAnnotations(annotations);
        diagram->setGridSteps(step, subStep);
    }
    legend->resetTexts();
    // Only the total row was used, so there is stack 0 alone and no kind to name.
    if (memkindToStack.size() == 1) {
        legend->setText(0, QStringLiteral("%1").arg(tag1));
        legend->setText(1, QStringLiteral("%1").arg(tag2));
    } else if (memkindToStack.size() == 2) {
        // Both entries were set to stack 0, so either one gives the right number: allocations are
        // dataset 0 and frees dataset 1. The kind is left out of the text, as there is nothing to
        // tell apart.
        const int s = memkindToStack.first();
        legend->setText(s, tag1);
        if (!tag2.isEmpty())
            legend->setText(s + 1, tag2);
    } else {
        for (auto it = memkindToStack.cbegin(); it != memkindToStack.cend(); ++it) {
            const int s = it.value();
            if (!tag2.isEmpty()) {
                // Kind and tag are filled in by one arg call, so a percent sign in a kind's name
                // is not taken for a place marker. Stack 1 with the kind "Default" gives dataset 2
                // the text "allocated bytes (Default)" and dataset 3 "freed bytes (Default)".
                legend->setText(2 * s, QStringLiteral("%2 (%1)").arg(it.key(), tag1));
                legend->setText(2 * s + 1, QStringLiteral("%2 (%1)").arg(it.key(), tag2));
            } else {
                legend->setText(s, QStringLiteral("%2 (%1)").arg(it.key(), tag1));
            }
        }
    }
    // Taken after the texts are set, so that the legend's size follows the new ones.
    legend->setMaximumSize(legend->minimumSizeHint());
    chart->update();
}

// Lists the texts in dataset order, the numbering setChartLabels uses. An unknown chart number or
// a chart without legend gives an empty list.
QStringList MemoryStatistics::chartLegendTexts(int chart) const
{
    const Charts::Chart *widget = chartAt(chart);
    QStringList texts;
    if (widget && widget->legend()) {
        for (int i = 0; i < widget->legend()->datasetCount(); ++i)
            texts << widget->legend()->text(i);
    }
    return texts;
}

// Reads the first axis, where setChartLabels put the long names. An unknown chart number gives an
// empty list.
QStringList MemoryStatistics::chartLabels(int chart) const
{
    const Charts::Chart *widget = chartAt(chart);
    const auto *diagram = widget ? qobject_cast<Charts::BarDiagram *>(widget->diagram()) : nullptr;
    return diagram && !diagram->axes().isEmpty() ? diagram->axes().first()->labels()
                                                 : QStringList();
}

QString MemoryStatistics::chartHeaderText(int chart) const
{
    const Charts::Chart *widget = chartAt(chart);
    return widget ? widget->headerText() : QString();
}

// The numbers follow the order of the tabs in buildForm. Callers have to check for null, which any
// other number gives.
Charts::Chart *MemoryStatistics::chartAt(int chart) const
{
    switch (chart) {
    case 0:
        return mTotalBytesChart;
    case 1:
        return mTotalCallsChart;
    case 2:
        return mCurrentBytesChart;
    default:
        return nullptr;
    }
}
