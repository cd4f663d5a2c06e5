// The pie and stacked bar charts of the "Current Memory Usage" window.
#include "debugger/memory/kdchartutils.h"
#include "debugger/memory/memoryusagedialog.h"

#include "common/config/nomenclature.h"
#include "platform/charts/chart.h"

#include <QFrame>
#include <QSpinBox>
#include <QStandardItemModel>

#include <algorithm>
#include <map>

// Gives both chart headers, both legends and the bar diagram's axes the same small font and pen.
// init() calls it once the diagrams, axes and legends exist, because it dereferences them without
// a test.
void MemoryUsageDialog::setChartLabelSettings()
{
    Charts::TextAttributes text;
    text.font = QFont(QStringLiteral("Sans"));
    text.font.setPixelSize(8);
    // Width 0 makes a cosmetic pen, which draws one pixel wide whatever the painter's scale.
    text.pen = QPen(palette().brush(QPalette::Current, QPalette::Text), 0);
    const QString processes = Nomenclature::process(true, true, false, true);
    mOverallChart->setHeaderText(tr("Total Across %1 (in Bytes)").arg(processes));
    mOverallChart->setHeaderTextAttributes(text);
    mStackedChart->setHeaderText(tr("Current Usage Across %1 (in Bytes)").arg(processes));
    mStackedChart->setHeaderTextAttributes(text);
    for (Charts::Legend *legend : {mPieLegend, mBarLegend}) {
        legend->setTextAttributes(text);
        legend->setTitleTextAttributes(text);
    }
    for (Charts::CartesianAxis *axis : mBarDiagram->axes())
        axis->setTextAttributes(text);
}

// Adds one table to totals that may already hold other ranks, so the caller passes the same hash
// for each rank. A key with 100 bytes on one rank and 50 on the next ends up with 150. The pretty
// address is that of the last item merged.
void MemoryUsageDialog::mergeAllocations(const MemoryUsageResponse::UsageTable &table,
                                         QHash<QString, MultipleAllocations> &merged) const
{
    for (const MemoryUsageResponse::UsageItem &item : table.items) {
        MultipleAllocations &entry = merged[item.key];
        entry.key = item.key;
        entry.prettyAddress = item.prettyAddress;
        entry.size += item.size;
    }
}

// Shortens in up to four steps, each tried only while the text is still over 40 characters, so the
// least useful part goes first. "outer_namespace_name::inner_class_name::run(int, int)" has 53
// characters and becomes "...::run(int, int)" in the first step.
QString MemoryUsageDialog::shortenLegendText(QString text)
{
    constexpr int longest = 40;
    if (text.size() > longest) {
        const int paren = text.indexOf(QLatin1Char('('));
        // The qualifier is looked for only before the first parenthesis, so that a "::" inside an
        // argument type is not taken for the function's own.
        const QString head = paren < 0 ? text : text.left(paren);
        const int qualifier = head.lastIndexOf(QLatin1String("::"));
        if (qualifier >= 0)
            text = QStringLiteral("...") + text.mid(qualifier);
    }
    if (text.size() > longest) {
        // A parenthesis after a space begins a suffix. The argument list follows the name directly
        // and survives this step.
        const int suffix = text.indexOf(QLatin1String(" ("));
        if (suffix >= 0)
            text.truncate(suffix);
    }
    if (text.size() > longest) {
        const int arguments = text.indexOf(QLatin1Char('('));
        if (arguments >= 0)
            text = text.left(arguments) + QStringLiteral("(...)");
    }
    // Last resort for a long plain name: 37 characters and three dots make exactly 40.
    if (text.size() > longest)
        text = text.left(longest - 3) + QStringLiteral("...");
    return text;
}

// Each call starts the wait again, so a burst of calls ends in one redraw, 500 ms after the last
// of them. The timer is made single-shot in init().
void MemoryUsageDialog::startUpdateGraphsTimer()
{
    mUpdateGraphsTimer.stop();
    mUpdateGraphsTimer.start(500);
}

// The two lists grow together: the same index in both names the same rank, and it is also that
// rank's row in the bars and slice in the pie.
void MemoryUsageDialog::addSeriesLabels(const QString &longName, const QString &shortName)
{
    mLongNames.append(longName);
    mShortNames.append(shortName);
}

// Rebuilds both charts from mProcessUsage and mRankOrder without asking the processes again, which
// is why the spin box can be connected straight to it. In the stacked model a row is a rank and a
// column is a location; in the pie's model each rank is a column of the single row.
void MemoryUsageDialog::updateGraphicalData()
{
    // The spin box can fire before any table has come in; the models are then left alone.
    if (mTablesReceived == 0)
        return;
    const int n = mAllocationsSpinBox->value();
    mLongNames.clear();
    mShortNames.clear();
    mCellInfo.clear();

    // Every location over the shown ranks, then ranked by size.
    QHash<QString, MultipleAllocations> all;
    for (int rank : qAsConst(mRankOrder)) {
        const auto found = mProcessUsage.constFind(rank);
        if (found != mProcessUsage.constEnd())
            mergeAllocations(found->table, all);
    }
    // These point into the hash, so it must not be changed while they are in use.
    std::vector<const MultipleAllocations *> ranked;
    ranked.reserve(size_t(all.size()));
    for (const MultipleAllocations &entry : qAsConst(all)) {
        // Items left out here get no column of their own. Their bytes, if they have any, still
        // count in the remainder below.
        if (!entry.key.isEmpty() && entry.size != 0)
            ranked.push_back(&entry);
    }
    // Equal totals in key order, as walking the keys in order would give.
    std::sort(ranked.begin(), ranked.end(), [](const MultipleAllocations *a,
                                               const MultipleAllocations *b) {
        return a->size != b->size ? a->size > b->size : a->key < b->key;
    });
    // With 5 asked for and 3 locations ranked, 3 are shown. The clamp to 0 keeps a negative number
    // from turning into a huge size_t.
    const int shown = int(std::min<size_t>(ranked.size(), size_t(std::max(0, n))));

    mBarLegend->resetTexts();
    QHash<QString, int> columnOf;
    for (int i = 0; i < shown; ++i) {
        columnOf.insert(ranked[size_t(i)]->key, i);
        mBarLegend->setText(i, shortenLegendText(ranked[size_t(i)]->key));
    }

    // Rows follow mRankOrder, not the rank numbers: for the order 3, 0, 1, row 0 is rank 3.
    // dataSelected() needs the map to get from a clicked row back to its rank.
    mRowToRank.clear();
    mRankToRow.clear();
    for (int j = 0; j < mRankOrder.size(); ++j) {
        const int rank = mRankOrder.at(j);
        const ProcessUsage usage = mProcessUsage.value(rank);
        addSeriesLabels(usage.longName, usage.shortName);
        mRankToRow.insert(rank, j);
        mRowToRank.insert(j, rank);
    }
    updatePieChartLabels();
    if (Charts::CartesianAxis *bottom = mBarDiagram->axis(Charts::CartesianAxis::Bottom)) {
        bottom->setLabels(mLongNames);
        bottom->setShortLabels(mShortNames);
    }

    // clear() drops the row and column counts too, so both models are given their size again
    // before data is set.
    mOverallModel->clear();
    mStackedModel->clear();
    mOverallModel->setRowCount(1);
    mOverallModel->setColumnCount(mTablesReceived);
    mStackedModel->setRowCount(mTablesReceived);
    mStackedModel->setColumnCount(std::max(1, shown));
    for (int j = 0; j < mRankOrder.size(); ++j) {
        const auto found = mProcessUsage.constFind(mRankOrder.at(j));
        if (found == mProcessUsage.constEnd())
            continue;
        if (j < mOverallModel->columnCount())
            mOverallModel->setData(mOverallModel->index(0, j), double(found->table.totalSize),
                                   Qt::EditRole);
        // The rank's items summed by location, straight into their
        // columns: one look-up per item.
        QVector<MultipleAllocations> cells(shown);
        // Collects the bytes of this rank's items whose location is not among the shown ones.
        quint64 remainder = 0;
        for (const MemoryUsageResponse::UsageItem &item : found->table.items) {
            const auto column = columnOf.constFind(item.key);
            if (column == columnOf.constEnd()) {
                remainder += item.size;
                continue;
            }
            MultipleAllocations &cell = cells[*column];
            cell.key = item.key;
            cell.prettyAddress = item.prettyAddress;
            cell.size += item.size;
        }
        addToGraphicalView(unsigned(j), cells, remainder);
    }

    // The range as the bars give it, not as the last ticks raised it.
    mBarDiagram->axes().last()->setAnnotations({});
    if (shown > 0) {
        double step = 0;
        double subStep = 0;
        const QMap<double, QString> annotations =
                KDChartUtils::getAnnotations(mBarDiagram->verticalRangeEnd(), step, subStep);
        if (!annotations.isEmpty()) {
            mBarDiagram->axes().last()->setAnnotations(annotations);
            mBarDiagram->setGridSteps(step, subStep);
        }
    }
    mBarLegend->setVisible(shown > 0);
    mPieLegend->setMaximumSize(mPieLegend->minimumSizeHint());
    mBarLegend->setMaximumSize(mBarLegend->minimumSizeHint());
    overallChartFrame->resize(overallChartFrame->width(), overallChartFrame->height() - 1);
    mOverallChart->update();
    mStackedChart->update();
}

// Writes one rank's row. The cells must come in the column order of the legend, as their index is
// used as the column.
void MemoryUsageDialog::addToGraphicalView(unsigned series,
                                           const QVector<MultipleAllocations> &cellInfo,
                                           quint64 remainder)
{
    const int row = int(series);
    if (row >= mStackedModel->rowCount())
        mStackedModel->setRowCount(row + 1);
    const int n = cellInfo.size();
    if (mStackedModel->columnCount() < n)
        mStackedModel->setColumnCount(n);
    for (int i = 0; i < n; ++i) {
        // A double holds byte counts exactly up to 2^53; the getters below cast back to an
        // integer.
        mStackedModel->setData(mStackedModel->index(row, i), double(cellInfo.at(i).size),
                               Qt::EditRole);
        // The pair is column first, then row, and dataSelected() must look it up the same way
        // round. A location this rank lacks is entered as well, with an empty key.
        mCellInfo.insert(qMakePair(i, row), cellInfo.at(i));
    }
    if (remainder != 0) {
        // The first rank with a remainder adds the extra column and its legend text, and later
        // ranks find it there. With 0 locations shown the model already has one column, so the
        // remainder goes into column 0 and no text is set.
        if (mStackedModel->columnCount() == n) {
            mStackedModel->insertColumn(n);
            mBarLegend->setText(n, tr("Other allocations"));
        }
        mStackedModel->setData(mStackedModel->index(row, n), double(remainder), Qt::EditRole);
    }
}

// Slice i belongs to mLongNames[i], so the series labels must be filled before this runs. Every
// second slice, from the first, is pulled out.
void MemoryUsageDialog::updatePieChartLabels()
{
    const int n = mLongNames.size();
    for (int i = 0; i < n; ++i) {
        mPieDiagram->setExploded(i, i % 2 == 0);
        mPieLegend->setText(i, mLongNames.at(i));
    }
}

// The remainder column has no entry in mCellInfo, so a click on it asks with an empty key. A row
// without a known rank falls back to rank 0.
void MemoryUsageDialog::dataSelected(const QModelIndex &index)
{
    const auto cell = mCellInfo.constFind(qMakePair(index.column(), index.row()));
    const QString key = cell != mCellInfo.constEnd() ? cell->key : QString();
    const int rank = mRowToRank.value(index.row(), 0);
    requestAddressInfo(rank, key);
}

// Outside the model the value is 0, and so it is for a cell that was never set, since an invalid
// variant converts to 0.
quint64 MemoryUsageDialog::getStackedChartCellValue(int column, int row) const
{
    if (row < 0 || column < 0 || row >= mStackedModel->rowCount()
        || column >= mStackedModel->columnCount())
        return 0;
    return quint64(mStackedModel->index(row, column).data(Qt::EditRole).toDouble());
}

QString MemoryUsageDialog::getStackedChartLegendText(int i) const
{
    return mBarLegend->text(i);
}

int MemoryUsageDialog::getStackedChartLegendTextCount() const
{
    return mBarLegend->datasetCount();
}

quint64 MemoryUsageDialog::getOverallChartDataValue(int i) const
{
    if (i < 0 || i >= mOverallModel->columnCount() || mOverallModel->rowCount() < 1)
        return 0;
    return quint64(mOverallModel->index(0, i).data(Qt::EditRole).toDouble());
}

bool MemoryUsageDialog::isStackedLegendVisible() const
{
    return mBarLegend->isVisible();
}

QStringList MemoryUsageDialog::stackedChartLabels() const
{
    const Charts::CartesianAxis *bottom = mBarDiagram->axis(Charts::CartesianAxis::Bottom);
    return bottom ? bottom->labels() : QStringList();
}

bool MemoryUsageDialog::isPieSliceExploded(int i) const
{
    return mPieDiagram->isExploded(i);
}

QString MemoryUsageDialog::getPieLegendText(int i) const
{
    return mPieLegend->text(i);
}

// These are the ticks set by updateGraphicalData(), which reaches the left axis as the last one;
// init() therefore has to add it after the bottom axis.
QMap<double, QString> MemoryUsageDialog::stackedChartAnnotations() const
{
    const Charts::CartesianAxis *left = mBarDiagram->axis(Charts::CartesianAxis::Left);
    return left ? left->annotations() : QMap<double, QString>();
}
