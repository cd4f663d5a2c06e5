/*
 * Keeps one row per metric id in mMetricIds, in display order, and the texts of each metric in
 * mDisplayData by id, so texts survive resets and moved rows. setProfilerData rebuilds the rows,
 * the text setters store strings and announce the change, and legendData puts a legend together
 * when a view asks for it. A row that receives its id also triggers indexWidgetNeedsSetting for
 * its graph cell. Dragging a row runs through insertRows, setItemData and then removeRows.
 */
#include "profiler/timelines/graphs/metricviewtablemodel.h"

#include "profiler/glyphs/regionscategorisationpolicy.h"
#include "profiler/metrics/metric.h"
#include "profiler/metrics/metricgroup.h"
#include "profiler/profile/metricmodel.h"
#include "profiler/profile/profilerdata.h"
#include "profiler/timelines/profilerdataselection.h"

#include <algorithm>

namespace {

// Columns 0 and 3 have no display data; column 0 is where setItemData accepts a dropped id.
constexpr int LegendColumn = 1;
constexpr int GraphColumn = 2;
constexpr int ColumnCount = 4;

bool hasMetricModel(const ProfilerDataSelection &selection, const QString &metricId)
{
    return selection.metricModel(LumDiffProfile::Current, metricId)
        || selection.metricModel(LumDiffProfile::Baseline, metricId);
}

} // namespace

bool MetricViewLegendData::operator==(const MetricViewLegendData &other) const
{
    return title == other.title && baselineSubtitle == other.baselineSubtitle
        && currentSubtitle == other.currentSubtitle && exteriorTopBound == other.exteriorTopBound
        && interiorTopBound == other.interiorTopBound
        && interiorBottomBound == other.interiorBottomBound
        && exteriorBottomBound == other.exteriorBottomBound
        && useBaselineColourForTopBounds == other.useBaselineColourForTopBounds;
}

MetricViewTableModel::MetricViewTableModel(ProfilerDataSelection *selection, QObject *parent)
    : QAbstractTableModel(parent)
    , mProfilerDataSelection(selection)
{
    qRegisterMetaType<MetricViewLegendData>("MetricViewLegendData");
}

// Activity rows come first, then the time metrics, each in group order. A null selection leaves
// the table empty, and a filter value other than the two tested lets nothing through.
void MetricViewTableModel::setProfilerData(ProfilerDataSelection *selection,
                                           const QSet<QString> &metricIds, FilterType filter)
{
    beginResetModel();
    mProfilerDataSelection = selection;

    QStringList activityRows;
    QStringList metricRows;
    if (mProfilerDataSelection) {
        const QMap<QString, Metric> definitions = mProfilerDataSelection->metricsDefs();
        // An id can occur in several groups; the first one gives it its row.
        QSet<QString> taken;
        const QList<MetricGroup> groups = shownGroupsInDisplayOrder(mProfilerDataSelection);
        for (const MetricGroup &group : groups) {
            const QStringList ids = group.getMetricIds();
            for (const QString &id : ids) {
                if (taken.contains(id) || id == METRIC_BIGGLYPH_ALIGNMENT_POINTS)
                    continue;
                const bool activityRow = isBigGlyphMetricId(id);
                // Other metrics need a definition over time to get a row; activity ids are not
                // looked up in the definitions.
                if (!activityRow) {
                    const auto definition = definitions.constFind(id);
                    if (definition == definitions.constEnd()
                        || definition->getDomain() != QLatin1String("time"))
                        continue;
                }
                const bool listed = metricIds.contains(id);
                if (!(filter == IncludeListed && listed) && !(filter == ExcludeListed && !listed))
                    continue;
                taken.insert(id);
                (activityRow ? activityRows : metricRows).append(id);
            }
        }
    }
    const QStringList order = activityRows + metricRows;
    const QSet<QString> newIds(order.cbegin(), order.cend());
    const QSet<QString> oldIds(mMetricIds.cbegin(), mMetricIds.cend());
    // An unchanged set of ids keeps the present order, so dragged rows stay put: after A, B, C
    // became C, A, B, reloading the same three changes nothing. One added or missing id brings
    // back the default order for all rows. The size is compared too because sets hide duplicates.
    if (newIds != oldIds || order.size() != mMetricIds.size())
        mMetricIds = order;
    endResetModel();

    // Indexes are valid again only after the reset has ended, and views drop their index widgets
    // on a reset, so each row asks for its graph anew even if the order was kept.
    for (int row = 0; row < mMetricIds.size(); ++row)
        sendIndexWidgetNeedsSettingSignal(row);
}

QList<MetricGroup>
MetricViewTableModel::shownGroupsInDisplayOrder(const ProfilerDataSelection *selection)
{
    if (!selection || !selection->currentProfilerData())
        return {};
    // The selection's own groups win. Without any, a default is built from the activity ids,
    // followed by the time metrics by display name, ignoring case.
    QList<MetricGroup> groups = selection->metricGroupsInDisplayOrder();
    if (!groups.isEmpty())
        return groups;
    QStringList ids {METRIC_BIGGLYPH_APPLICATION_ACTIVITY, METRIC_BIGGLYPH_MAIN_THREAD};
    const std::initializer_list<ProfilerData *> profiles {selection->currentProfilerData(),
                                                          selection->baselineProfilerData()};
    if (std::any_of(profiles.begin(), profiles.end(),
                    [](const ProfilerData *profile) { return profile && profile->gpuUsed(); }))
        ids << METRIC_BIGGLYPH_GPU_KERNEL_ACTIVITY;
    // The row the window shows in every preset of a profile with regions.
    if (std::any_of(profiles.begin(), profiles.end(), [](ProfilerData *profile) {
            return profile && profile->getFootprintsHashTable().numberOfAttributesUsed() != 0;
        }))
        ids << METRIC_BIGGLYPH_REGIONS;
    const QMap<QString, Metric> definitions = selection->metricsDefs();
    QList<Metric> timeMetrics;
    for (const Metric &metric : definitions) {
        if (metric.getDomain() == QLatin1String("time"))
            timeMetrics << metric;
    }
    // The map is walked in key order and the sort is stable, so metrics with equal names keep that
    // order from one load to the next.
    std::stable_sort(timeMetrics.begin(), timeMetrics.end(), [](const Metric &a, const Metric &b) {
        return a.getDisplayName().toLower().localeAwareCompare(b.getDisplayName().toLower()) < 0;
    });
    for (const Metric &metric : qAsConst(timeMetrics))
        ids << metric.getId();
    MetricGroup shown(DEFAULT_METRIC_GROUP_ID, tr("Metrics"));
    MetricGroup toggled(QStringLiteral("allMetrics"), tr("All metrics"));
    for (const QString &id : qAsConst(ids)) {
        shown.addMetricId(id);
        toggled.addMetricId(id);
    }
    return {shown, toggled};
}

// These ids are handled without a metric definition: their rows go first and their graphs get the
// glyph type and no colour. The alignment points count among them, though setProfilerData gives
// them no row.
bool MetricViewTableModel::isBigGlyphMetricId(const QString &metricId)
{
    return metricId == METRIC_BIGGLYPH_APPLICATION_ACTIVITY
        || metricId == METRIC_BIGGLYPH_MAIN_THREAD || metricId == METRIC_BIGGLYPH_REGIONS
        || metricId == METRIC_BIGGLYPH_GPU_KERNEL_ACTIVITY
        || metricId == METRIC_BIGGLYPH_ALIGNMENT_POINTS;
}

// Activity titles need no selection; with one, the application row names the CPU if either profile
// used the GPU. Other metrics take their name from the current profile's model, else from the
// baseline's; with neither, the title is empty.
QString MetricViewTableModel::legendTitle(const QString &metricId,
                                          const ProfilerDataSelection *selection)
{
    if (metricId == METRIC_BIGGLYPH_APPLICATION_ACTIVITY) {
        const bool gpu = selection
            && ((selection->currentProfilerData() && selection->currentProfilerData()->gpuUsed())
                || (selection->baselineProfilerData()
                    && selection->baselineProfilerData()->gpuUsed()));
        return gpu ? tr("Application CPU activity") : tr("Application activity");
    }
    if (metricId == METRIC_BIGGLYPH_MAIN_THREAD)
        return tr("Main thread activity");
    if (metricId == METRIC_BIGGLYPH_REGIONS)
        return tr("Selected regions");
    if (metricId == METRIC_BIGGLYPH_GPU_KERNEL_ACTIVITY)
        return tr("Warp stall reasons");
    if (!selection)
        return QString();
    MetricModel *model = selection->metricModel(LumDiffProfile::Current, metricId);
    if (!model)
        model = selection->metricModel(LumDiffProfile::Baseline, metricId);
    return model ? model->displayOptions().displayName : QString();
}

MetricViewLegendData MetricViewTableModel::legendData(const QString &metricId) const
{
    MetricViewLegendData legend;
    if (!mProfilerDataSelection)
        return legend;
    const ProfilerDataSelection &selection = *mProfilerDataSelection;
    legend.title = legendTitle(metricId, &selection);
    const bool comparing = selection.isBaselineDataViewEnabled();
    if (hasMetricModel(selection, metricId)) {
        // A metric whose setters have not run yet gives empty texts. The baseline mean is taken
        // even when not comparing, so that line disappears only if setSelectionMean was given an
        // empty string for it.
        const DisplayData shown = mDisplayData.value(metricId);
        legend.baselineSubtitle = shown.baselineMean;
        legend.currentSubtitle = shown.currentMean;
        // With a baseline range of 0 to 80 and a current one of 5 to 100, the labels read 80, 0,
        // 100, 5 from top to bottom. In the other branch the interior ones stay empty, which is
        // what lets the legend delegate give the title the full cell width.
        if (comparing) {
            // The baseline's range labels the upper half of the row.
            legend.exteriorTopBound = shown.baselineMax;
            legend.interiorTopBound = shown.baselineMin;
            legend.interiorBottomBound = shown.currentMax;
            legend.exteriorBottomBound = shown.currentMin;
            legend.useBaselineColourForTopBounds = true;
        } else {
            legend.exteriorTopBound = shown.currentMax;
            legend.exteriorBottomBound = shown.currentMin;
        }
        return legend;
    }
    if (metricId == METRIC_BIGGLYPH_REGIONS) {
        if (const RegionsCategorisationPolicy *policy = selection.currentRegionsPolicy())
            legend.currentSubtitle = tr("[%1]").arg(policy->policyName());
    }
    // Rows without a model have no range to show, so the two interior places name the halves
    // instead.
    if (comparing) {
        legend.interiorTopBound = tr("baseline");
        legend.interiorBottomBound = tr("current");
        legend.useBaselineColourForTopBounds = true;
    }
    return legend;
}

QString MetricViewTableModel::legendTitleForRow(int row) const
{
    if (!mProfilerDataSelection || row < 0 || row >= mMetricIds.size())
        return QString();
    return legendTitle(mMetricIds.at(row), mProfilerDataSelection);
}

QString MetricViewTableModel::metricIdForRow(int row) const
{
    return mMetricIds.value(row);
}

int MetricViewTableModel::rowForMetricId(const QString &metricId) const
{
    // Gives -1 for an id without a row, and the first row if a drag has the id in two for a
    // moment.
    return mMetricIds.indexOf(metricId);
}

bool MetricViewTableModel::hasMetric(const QString &metricId) const
{
    return mMetricIds.contains(metricId);
}

void MetricViewTableModel::clear()
{
    beginResetModel();
    // The texts in mDisplayData stay, ready if a metric gets its row back.
    mMetricIds.clear();
    endResetModel();
}

void MetricViewTableModel::sendIndexWidgetNeedsSettingSignal(int row)
{
    if (!mProfilerDataSelection || row < 0 || row >= mMetricIds.size())
        return;
    const QString id = mMetricIds.at(row);
    QString type = METRIC_TYPE_GLYPH;
    QString colour;
    if (!isBigGlyphMetricId(id)) {
        // An id without a definition gives a default Metric, and the signal still goes out with
        // that one's type and colour.
        const Metric metric = mProfilerDataSelection->metricsDefs().value(id);
        type = metric.getType();
        colour = metric.getGraphColour();
    }
    emit indexWidgetNeedsSetting(id, type, colour, index(row, GraphColumn));
}

int MetricViewTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : mMetricIds.size();
}

int MetricViewTableModel::columnCount(const QModelIndex &) const
{
    return ColumnCount;
}

QVariant MetricViewTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= mMetricIds.size())
        return QVariant();
    const QString &id = mMetricIds.at(index.row());
    switch (role) {
    case Qt::UserRole:
        return id;
    case Qt::ToolTipRole:
        if (index.column() == GraphColumn)
            return QVariant();
        return mDisplayData.value(id).toolTip;
    case Qt::DisplayRole:
        if (index.column() != LegendColumn)
            return QVariant();
        return QVariant::fromValue(legendData(id));
    default:
        return QVariant();
    }
}

QVariant MetricViewTableModel::headerData(int, Qt::Orientation, int) const
{
    return QVariant();
}

// This is what a drag carries. The base class collects just the roles below Qt::UserRole and so
// would leave out the id, the one thing the target row needs.
QMap<int, QVariant> MetricViewTableModel::itemData(const QModelIndex &index) const
{
    QMap<int, QVariant> roles;
    if (index.isValid() && index.row() < mMetricIds.size())
        roles.insert(Qt::UserRole, mMetricIds.at(index.row()));
    return roles;
}

// A dragged row can arrive with an item for each column, all holding the same id; accepting only
// column 0 writes it once.
bool MetricViewTableModel::setItemData(const QModelIndex &index, const QMap<int, QVariant> &roles)
{
    if (!index.isValid() || index.model() != this || index.row() >= mMetricIds.size()
        || index.column() != 0 || !roles.contains(Qt::UserRole))
        return false;
    mMetricIds[index.row()] = roles.value(Qt::UserRole).toString();
    const QList<int> keys = roles.keys();
    emit dataChanged(index, this->index(index.row(), ColumnCount - 1),
                     QVector<int>(keys.cbegin(), keys.cend()));
    // The row from insertRows was blank and had no signal, so its graph is asked for here.
    sendIndexWidgetNeedsSettingSignal(index.row());
    return true;
}

// A drop onto a cell can come with a valid parent, which the base class may answer by overwriting
// cells. The root parent makes it insert rows, and column 0 keeps the dragged columns aligned for
// setItemData.
bool MetricViewTableModel::dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int,
                                        const QModelIndex &)
{
    // Every drop inserts new rows, also one onto the empty area below the
    // rows (row -1), which lands at the top.
    return QAbstractTableModel::dropMimeData(data, action, qMax(0, row), 0, QModelIndex());
}

// After a move Qt's item views remove the dragged rows through removeRows, so the new row and the
// old one exist side by side until then.
Qt::DropActions MetricViewTableModel::supportedDropActions() const
{
    return Qt::MoveAction;
}

Qt::DropActions MetricViewTableModel::supportedDragActions() const
{
    return Qt::MoveAction;
}

bool MetricViewTableModel::insertRows(int row, int count, const QModelIndex &parent)
{
    if (count < 1 || parent.isValid())
        return false;
    // A row out of range is clamped: 7 in a table of three inserts at 3. The new ids are empty
    // until setItemData fills them.
    const int at = qBound(0, row, mMetricIds.size());
    beginInsertRows(QModelIndex(), at, at + count - 1);
    for (int i = 0; i < count; ++i)
        mMetricIds.insert(at, QString());
    endInsertRows();
    return true;
}

bool MetricViewTableModel::removeRows(int row, int count, const QModelIndex &parent)
{
    if (row < 0 || row >= mMetricIds.size() || count < 1 || parent.isValid())
        return false;
    // Clamped to the last row: with six rows, row 3 and count 5 remove rows 3 to 5.
    const int last = qMin(mMetricIds.size() - 1, row + count - 1);
    beginRemoveRows(QModelIndex(), row, last);
    mMetricIds.erase(mMetricIds.begin() + row, mMetricIds.begin() + last + 1);
    endRemoveRows();
    return true;
}

bool MetricViewTableModel::moveRows(const QModelIndex &sourceParent, int sourceRow, int count,
                                    const QModelIndex &destinationParent, int destinationChild)
{
    if (sourceParent.isValid() || destinationParent.isValid() || count < 1 || sourceRow < 0
        || sourceRow + count > mMetricIds.size() || destinationChild < 0
        || destinationChild > mMetricIds.size())
        return false;
    // Refuses a destination inside or directly at either end of the moved block, and has to come
    // before the list changes.
    if (!beginMoveRows(QModelIndex(), sourceRow, sourceRow + count - 1, QModelIndex(),
                       destinationChild))
        return false;
    const QStringList moved = mMetricIds.mid(sourceRow, count);
    mMetricIds.erase(mMetricIds.begin() + sourceRow, mMetricIds.begin() + sourceRow + count);
    // The destination counts rows before the move. Taking A from A, B, C, D to 3 first leaves B,
    // C, D, so it goes in at 3 - 1 = 2: B, C, A, D. A destination above the block needs no
    // correction.
    const int at = destinationChild > sourceRow ? destinationChild - count : destinationChild;
    for (int i = 0; i < count; ++i)
        mMetricIds.insert(at + i, moved.at(i));
    endMoveRows();
    return true;
}

Qt::ItemFlags MetricViewTableModel::flags(const QModelIndex &index) const
{
    // Drops are accepted between rows and on the empty area, not on a row.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsEnabled;
}

void MetricViewTableModel::setMetricToolTip(const QString &metricId, const QString &toolTip)
{
    mDisplayData[metricId].toolTip = toolTip;
    emitLegendChanged(metricId, {Qt::ToolTipRole});
}

void MetricViewTableModel::setSelectionMean(const QString &metricId, const QString &currentMean,
                                            const QString &baselineMean)
{
    DisplayData &shown = mDisplayData[metricId];
    shown.currentMean = currentMean;
    shown.baselineMean = baselineMean;
    emitLegendChanged(metricId, {});
}

void MetricViewTableModel::setCurrentVerticalBounds(const QString &metricId, const QString &minimum,
                                                    const QString &maximum)
{
    DisplayData &shown = mDisplayData[metricId];
    shown.currentMin = minimum;
    shown.currentMax = maximum;
    emitLegendChanged(metricId, {});
}

void MetricViewTableModel::setBaselineVerticalBounds(const QString &metricId,
                                                     const QString &minimum, const QString &maximum)
{
    // Stored even while not comparing; legendData shows these once the baseline view is on.
    DisplayData &shown = mDisplayData[metricId];
    shown.baselineMin = minimum;
    shown.baselineMax = maximum;
    emitLegendChanged(metricId, {});
}

// The flag is ignored because legendData asks the selection itself, so the selection must have
// switched by the time views fetch the legends again.
void MetricViewTableModel::baselineDataViewChanged(bool)
{
    if (mMetricIds.isEmpty())
        return;
    emit dataChanged(index(0, LegendColumn), index(mMetricIds.size() - 1, GraphColumn));
}

void MetricViewTableModel::emitLegendChanged(const QString &metricId, const QVector<int> &roles)
{
    // A metric without a row has nothing to repaint; its texts wait for
    // the row.
    const int row = rowForMetricId(metricId);
    if (row < 0)
        return;
    const QModelIndex legend = index(row, LegendColumn);
    emit dataChanged(legend, legend, roles);
}
