/*
 * Presents the regions tree to Qt's views without copying it: an index carries a pointer to its
 * row, and cell values are read from that row when asked for. The root row is not shown; its
 * children are the top-level rows. Because indexes hold bare pointers, a change of tree and the
 * tree's destruction both go through a model reset, which makes views drop the indexes they hold.
 * Edits run the other way, from setData to the row.
 */
#include "profiler/glyphs/view/regionsviewitemmodel.h"

#include "profiler/glyphs/regionsmodelitem.h"
#include "profiler/glyphs/regionstimeglyphdata.h"

#include <QColor>
#include <QDebug>

RegionsViewItemModel::RegionsViewItemModel(const LUMNomenclature *nomenclature, QObject *parent)
    : QAbstractItemModel(parent)
    , mNomenclature(nomenclature)
{
}

void RegionsViewItemModel::setRegionsTree(RegionsModelRootItem *regions)
{
    beginResetModel();
    // The old tree is let go first, or its later destruction would empty the table of the new one.
    // Setting the same tree again still leaves a single connection.
    if (mRegions)
        disconnect(mRegions, &QObject::destroyed, this, nullptr);
    mRegions = regions;
    if (regions)
        connect(regions, &QObject::destroyed, this, &RegionsViewItemModel::regionsTreeDestroyed);
    endResetModel();
}

void RegionsViewItemModel::regionsTreeDestroyed()
{
    // The rows behind every index are gone; views must not ask for them.
    beginResetModel();
    mRegions.clear();
    endResetModel();
}

// The way from an index back to its row. An index of another model, such as a proxy on top, yields
// null, since its internal pointer is not a row; callers map it to this model first.
RegionsModelItem *RegionsViewItemModel::modelItem(const QModelIndex &index) const
{
    if (!mRegions || !index.isValid() || index.model() != this)
        return nullptr;
    return static_cast<RegionsModelItem *>(index.internalPointer());
}

int RegionsViewItemModel::columnCount(const QModelIndex &) const
{
    return ColumnCount;
}

int RegionsViewItemModel::rowCount(const QModelIndex &parent) const
{
    if (!mRegions)
        return 0;
    if (!parent.isValid())
        return mRegions->rootRow().childCount();
    // Only column 0 has children, as the tree views ask.
    if (parent.column() != 0)
        return 0;
    const RegionsModelItem *row = modelItem(parent);
    return row ? row->childCount() : 0;
}

QModelIndex RegionsViewItemModel::index(int row, int column, const QModelIndex &parent) const
{
    // A negative row or a column out of range quietly gives an invalid index, while a row past the
    // last child is also logged below.
    if (column >= ColumnCount || column < 0 || row < 0)
        return QModelIndex();
    RegionsModelItem *parentRow = nullptr;
    if (!parent.isValid()) {
        if (!mRegions)
            return QModelIndex();
        parentRow = &mRegions->rootRow();
    } else {
        parentRow = modelItem(parent);
        if (!parentRow)
            return QModelIndex();
    }
    // The cells of one row share its pointer and differ only in column.
    if (row < parentRow->childCount())
        return createIndex(row, column, parentRow->getChildren().at(row));
    qDebug() << "(RegionsViewItemModel::index) Requested row " << row << " but only "
             << parentRow->childCount() << " children available";
    return QModelIndex();
}

// A parent's row number is its place among the grandparent's children. For a row nested in the
// second top-level region, the grandparent is the root row, indexOfChild gives 1, and the result
// is the index at row 1, column 0. Top-level rows answer with an invalid index, which must match
// how index() and rowCount() treat an invalid parent.
QModelIndex RegionsViewItemModel::parent(const QModelIndex &index) const
{
    const RegionsModelItem *row = modelItem(index);
    if (!row)
        return QModelIndex();
    RegionsModelItem *parentRow = row->getParent();
    if (!parentRow || parentRow == &mRegions->rootRow())
        return QModelIndex();
    const RegionsModelItem *grandParent = parentRow->getParent();
    if (!grandParent)
        return QModelIndex();
    return createIndex(grandParent->indexOfChild(parentRow), 0, parentRow);
}

QVariant RegionsViewItemModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        switch (section) {
        // An explicit empty title, as the base class would show the section's number instead.
        case EnabledColumn:
            return QString();
        case ActivityColumn:
            return tr("Activity");
        case LabelColumn:
            return tr("Label");
        case TimeColumn:
            return tr("Time");
        case LegendColumn:
            return tr("Legend");
        default:
            break;
        }
    }
    return QAbstractItemModel::headerData(section, orientation, role);
}

QVariant RegionsViewItemModel::data(const QModelIndex &index, int role) const
{
    const RegionsModelItem *row = modelItem(index);
    if (!row || index.column() < 0 || index.column() >= ColumnCount)
        return QVariant();
    switch (role) {
    // Other columns return a null value rather than Unchecked, since any valid value here would
    // make the item delegate draw a check box.
    case Qt::CheckStateRole:
        if (index.column() == EnabledColumn)
            return row->isEnabled() ? Qt::Checked : Qt::Unchecked;
        return QVariant();
    // The same tool tip serves every column of the row.
    case Qt::ToolTipRole:
        return row->getTimeGlyphData().getToolTip(mNomenclature, mMsSampleDuration,
                                                  mTimeDisplayMode, TimeGlyphData::StackViewRow);
    case Qt::DisplayRole:
        switch (index.column()) {
        case ActivityColumn:
            return QVariant::fromValue(row->getTimeGlyphData());
        case LabelColumn:
            return row->getRegionName();
        case TimeColumn:
            return row->getPercentageOfTime();
        case LegendColumn:
            return row->getColour();
        default:
            return QVariant();
        }
    default:
        return QVariant();
    }
}

bool RegionsViewItemModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // The index's own row, so that a nested row is never mistaken for the
    // top-level row of the same number.
    RegionsModelItem *row = modelItem(index);
    if (!row)
        return false;
    // The value must be Qt::Checked, which is 2, to enable the row: a plain true converts to 1 and
    // would disable it.
    if (role == Qt::CheckStateRole && index.column() == EnabledColumn) {
        row->setEnabled(value.toInt() == Qt::Checked, true);
    } else if (role == Qt::DisplayRole && index.column() == LegendColumn) {
        row->setColour(value.value<QColor>(), true);
    }
    // No dataChanged: the policy refills the table and hands it back.
    return true;
}

Qt::ItemFlags RegionsViewItemModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags result = QAbstractItemModel::flags(index);
    // Without this flag QItemDelegate shows the box but ignores clicks on it, and setData is never
    // asked to toggle the region.
    if (index.isValid() && index.column() == EnabledColumn)
        result |= Qt::ItemIsUserCheckable;
    return result;
}
