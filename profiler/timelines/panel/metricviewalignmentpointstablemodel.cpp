#include "profiler/timelines/panel/metricviewalignmentpointstablemodel.h"

#include "profiler/timelines/graphs/metricviewtablemodel.h"
#include "profiler/timelines/profilerdataselection.h"

MetricViewAlignmentPointsTableModel::MetricViewAlignmentPointsTableModel(
    ProfilerDataSelection *selection, QObject *parent)
    : QAbstractTableModel(parent)
    , mProfilerDataSelection(selection)
{
}

// A cell has no children: a table that claimed one row under every index
// would send a tree walk over it round for ever.
int MetricViewAlignmentPointsTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 1;
}

int MetricViewAlignmentPointsTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant MetricViewAlignmentPointsTableModel::data(const QModelIndex &, int) const
{
    // The cell only hosts the alignment row's widget.
    return QVariant();
}

void MetricViewAlignmentPointsTableModel::setProfilerData(ProfilerDataSelection *selection)
{
    beginResetModel();
    mProfilerDataSelection = selection;
    endResetModel();
    if (selection && selection->currentProfilerData() && selection->baselineProfilerData())
        emit indexWidgetNeedsSetting(METRIC_BIGGLYPH_ALIGNMENT_POINTS, METRIC_TYPE_GLYPH, QString(),
                                     index(0, 0));
}
