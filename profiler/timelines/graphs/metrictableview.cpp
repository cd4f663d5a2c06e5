/*
 * Sets up a table of metrics and answers queries about its rows. The legend queries turn a row, a
 * name or a vertical offset into an index of the legend column and then share one routine that
 * writes the JSON, which also answers for an invalid index. Two further methods convert between
 * model rows and visible rows, the numbering that skips hidden rows, and moving a row relies on
 * that conversion.
 */
#include "profiler/timelines/graphs/metrictableview.h"

#include "profiler/profile/words/lumdiffutil.h"
#include "profiler/timelines/graphs/metricviewhandledelegate.h"
#include "profiler/timelines/graphs/metricviewlegenddelegate.h"
#include "profiler/timelines/graphs/metricviewtablemodel.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {

// Widths, delegates and legend lookups go by these positions, so they have to match the column
// order of the model.
constexpr int HandleColumn = 0;
constexpr int LegendColumn = 1;
constexpr int GraphColumn = 2;
constexpr int SpacerColumn = 3;

MetricViewLegendData legendOf(const QModelIndex &index)
{
    const QVariant value = index.data(Qt::DisplayRole);
    // The type is checked first, so a cell holding anything else yields an empty legend rather
    // than a converted value.
    if (value.userType() == qMetaTypeId<MetricViewLegendData>())
        return value.value<MetricViewLegendData>();
    return MetricViewLegendData();
}

QString trueOrFalse(bool value)
{
    // Clients get these capitalised words as text, not JSON booleans.
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

} // namespace

MetricTableView::MetricTableView(QAbstractItemModel *model, QWidget *parent)
    : QTableView(parent)
    , mHandleDelegate(new MetricViewHandleDelegate(this))
    , mLegendDelegate(new MetricViewLegendDelegate(this))
{
    mLegendDelegate->setBaselineTextColour(LUMDiffUtil::baselineTextColour(palette()));
    // A metric title and two wide letters bound the legend's width.
    mLegendDelegate->setMaxWidthTitleExemplar(QStringLiteral("Involuntary context switchesMM"));

    // QAbstractItemView::setModel creates a new selection model and leaves the old one to the
    // caller, so a replaced one is deleted here.
    QItemSelectionModel *previous = selectionModel();
    setModel(model);
    if (previous && previous != selectionModel())
        delete previous;

    setCornerButtonEnabled(false);
    setShowGrid(false);
    setSortingEnabled(false);
    setWordWrap(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->hide();

    QHeaderView *header = horizontalHeader();
    // The handle, legend, graph and spacer layout applies to metric tables; with another model the
    // last column simply fills the width. The model has to be set before this, since a header has
    // no sections to configure without one.
    if (qobject_cast<MetricViewTableModel *>(model)) {
        header->setStretchLastSection(false);
        header->setSectionResizeMode(QHeaderView::Fixed);
        // Comes after the call for all sections, which would otherwise overwrite the graph
        // column's mode.
        header->setSectionResizeMode(GraphColumn, QHeaderView::Stretch);
        // Lowered to admit the 10-pixel handle and spacer columns, which a style's default minimum
        // may exceed.
        header->setMinimumSectionSize(5);
        setColumnWidth(HandleColumn, 10);
        setColumnWidth(SpacerColumn, 10);
        setItemDelegateForColumn(HandleColumn, mHandleDelegate);
        setItemDelegateForColumn(SpacerColumn, mHandleDelegate);
        setItemDelegateForColumn(LegendColumn, mLegendDelegate);
    } else {
        header->setStretchLastSection(true);
    }
    header->hide();
    // Shown by the panel in the pinned table to line up with the main
    // table's scroll bar.
    setColumnHidden(SpacerColumn, true);

    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);

    setDragEnabled(true);
    setDropIndicatorShown(true);
    setDefaultDropAction(Qt::MoveAction);
    setDragDropMode(QAbstractItemView::InternalMove);
    // Drops insert between rows instead of overwriting the row under the mouse.
    setDragDropOverwriteMode(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

bool MetricTableView::isAllRowsHidden() const
{
    const QAbstractItemModel *table = model();
    if (!table)
        return true;
    for (int row = 0, rows = table->rowCount(); row < rows; ++row) {
        if (!isRowHidden(row))
            return false;
    }
    return true;
}

void MetricTableView::setDrawingHandle(bool drawing)
{
    mHandleDelegate->setDrawingHandle(drawing);
    // The flag lives in the delegate, which is no widget, so the cells must be told to repaint.
    viewport()->update();
}

bool MetricTableView::isDrawingHandle() const
{
    return mHandleDelegate->isDrawingHandle();
}

// Asks the delegates directly instead of using QTableView's hint, which looks at the rows in view;
// the result therefore does not change with scrolling. The cost grows with the row count.
int MetricTableView::sizeHintForColumn(int column) const
{
    const QAbstractItemModel *table = model();
    if (!table)
        return 0;
    const QStyleOptionViewItem options = viewOptions();
    int widest = 0;
    for (int row = 0, rows = table->rowCount(); row < rows; ++row) {
        const QModelIndex index = table->index(row, column);
        if (!index.isValid())
            continue;
        if (QAbstractItemDelegate *delegate = itemDelegate(index))
            widest = std::max(widest, delegate->sizeHint(options, index).width());
    }
    return widest;
}

void MetricTableView::contextMenuEvent(QContextMenuEvent *event)
{
    const auto *table = qobject_cast<const MetricViewTableModel *>(model());
    if (!table)
        return;
    // Below the last row rowAt gives -1, which is passed on as it is; an empty id means no menu is
    // requested.
    const QString id = table->metricIdForRow(rowAt(event->pos().y()));
    if (!id.isEmpty())
        emit showMetricsMenu(id, event->globalPos());
}

bool MetricTableView::isLegendColumnShown() const
{
    // With this column hidden or absent no row counts as visible: the list of names is empty and
    // both row conversions give -1.
    return model() && model()->columnCount() > LegendColumn && !isColumnHidden(LegendColumn);
}

bool MetricTableView::isRowVisible(int row) const
{
    // The legend test comes first because it also rules out a null model, which the later tests
    // dereference.
    return isLegendColumnShown() && row >= 0 && row < model()->rowCount() && !isRowHidden(row);
}

QString MetricTableView::legendTitleOfRow(const MetricViewTableModel *table, int row) const
{
    // Searches by name read every row's title: the metric tables give it
    // alone, without building the whole legend.
    if (table)
        return table->legendTitleForRow(row);
    return legendOf(model()->index(row, LegendColumn)).title;
}

QString MetricTableView::visibleMetricNames() const
{
    if (!model())
        return QString();
    const auto *table = qobject_cast<const MetricViewTableModel *>(model());
    QStringList names;
    for (int row = 0, rows = model()->rowCount(); row < rows; ++row) {
        if (!isRowVisible(row))
            continue;
        const QString title = legendTitleOfRow(table, row);
        if (!title.isEmpty())
            names << title;
    }
    return names.join(QStringLiteral(", "));
}

bool MetricTableView::isIndexVisible(const QModelIndex &index) const
{
    // Goes by the hidden flags alone, so a row scrolled out of view still counts as visible.
    return index.isValid() && !isColumnHidden(index.column()) && !isRowHidden(index.row());
}

// The first shown match wins; failing that, the last hidden one is returned. With matches in row
// 2, hidden, and row 5, shown, the answer is row 5, and it is also row 5 if both are hidden. No
// match gives an invalid index.
QModelIndex MetricTableView::legendIndexFor(const QString &metricName) const
{
    if (!model())
        return QModelIndex();
    const auto *table = qobject_cast<const MetricViewTableModel *>(model());
    QModelIndex hiddenMatch;
    for (int row = 0, rows = model()->rowCount(); row < rows; ++row) {
        if (legendTitleOfRow(table, row) != metricName)
            continue;
        const QModelIndex index = model()->index(row, LegendColumn);
        if (isIndexVisible(index))
            return index;
        hiddenMatch = index;
    }
    return hiddenMatch;
}

// An invalid index still gives a complete object: empty legend fields, "False" for visible, and
// "-1" for column, modelRow and visibleRow.
QString MetricTableView::legendDataForIndex(const QModelIndex &modelIndex) const
{
    const MetricViewLegendData legend = model() ? legendOf(modelIndex) : MetricViewLegendData();
    // The client unescapes once more than JSON does.
    QString toolTip = modelIndex.data(Qt::ToolTipRole).toString();
    toolTip.replace(QLatin1Char('"'), QLatin1String("\\\\\""));
    toolTip.replace(QLatin1Char('\n'), QLatin1String("\\\\n"));

    QJsonObject object;
    object.insert(QStringLiteral("title"), legend.title);
    object.insert(QStringLiteral("baselineSubtitle"), legend.baselineSubtitle);
    object.insert(QStringLiteral("currentSubtitle"), legend.currentSubtitle);
    object.insert(QStringLiteral("exteriorTopBound"), legend.exteriorTopBound);
    object.insert(QStringLiteral("interiorTopBound"), legend.interiorTopBound);
    object.insert(QStringLiteral("interiorBottomBound"), legend.interiorBottomBound);
    object.insert(QStringLiteral("exteriorBottomBound"), legend.exteriorBottomBound);
    object.insert(QStringLiteral("useBaselineColourForTopBounds"),
                  legend.useBaselineColourForTopBounds);
    // The table itself must be on screen too, not just the row and column unhidden.
    object.insert(QStringLiteral("visible"),
                  trueOrFalse(isVisible() && isIndexVisible(modelIndex)));
    object.insert(QStringLiteral("column"), QString::number(modelIndex.column()));
    object.insert(QStringLiteral("modelRow"), QString::number(modelIndex.row()));
    object.insert(QStringLiteral("visibleRow"),
                  QString::number(visibleRowForModelRow(modelIndex.row())));
    object.insert(QStringLiteral("table"), objectName());
    object.insert(QStringLiteral("toolTip"), toolTip);
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QString MetricTableView::legendDataForRow(int row) const
{
    return legendDataForIndex(model() ? model()->index(row, LegendColumn) : QModelIndex());
}

QString MetricTableView::legendDataFor(const QString &metricDisplayName) const
{
    return legendDataForIndex(legendIndexFor(metricDisplayName));
}

QString MetricTableView::legendDataAt(int yOffset) const
{
    // The offset is in viewport coordinates, so the answer depends on the scroll position; past
    // the last row it is the object for an invalid index.
    const int row = rowAt(yOffset);
    return legendDataForIndex(model() && row >= 0 ? model()->index(row, LegendColumn)
                                                  : QModelIndex());
}

QString MetricTableView::moveVisibleRow(int targetRow, int destRow)
{
    if (!model())
        return trueOrFalse(false);
    // Both numbers are translated before anything moves, as either may be out of range. With row 1
    // hidden, moving visible row 1 to 3 passes model rows 2 and 4. By Qt's convention the
    // destination names the row to move in front of.
    const int source = modelRowForVisibleRow(targetRow);
    const int destination = modelRowForVisibleRow(destRow);
    if (source < 0 || destination < 0)
        return trueOrFalse(false);
    return trueOrFalse(model()->moveRows(QModelIndex(), source, 1, QModelIndex(), destination));
}

int MetricTableView::modelRowForVisibleRow(int visibleRow) const
{
    if (!isLegendColumnShown() || visibleRow < 0)
        return -1;
    const int rows = model()->rowCount();
    if (verticalHeader()->hiddenSectionCount() == 0)
        return visibleRow < rows ? visibleRow : -1;
    int seen = -1;
    for (int row = 0; row < rows; ++row) {
        // The counter advances on shown rows alone, as the hidden test short-circuits. With row 1
        // of five hidden, visible row 1 is found at model row 2.
        if (!isRowHidden(row) && ++seen == visibleRow)
            return row;
    }
    return -1;
}

int MetricTableView::visibleRowForModelRow(int modelRow) const
{
    if (!model() || modelRow < 0 || modelRow >= model()->rowCount() || !isLegendColumnShown())
        return -1;
    // The legend queries ask this of every answer: without hidden rows it
    // needs no count.
    if (verticalHeader()->hiddenSectionCount() == 0)
        return modelRow;
    int visible = 0;
    for (int row = 0; row <= modelRow; ++row) {
        if (!isRowHidden(row))
            ++visible;
    }
    // A hidden row gets the number of the nearest shown row above it, or -1 if there is none: with
    // row 1 hidden, model rows 1 and 0 both give 0. Converting back is therefore exact for shown
    // rows alone.
    return visible - 1;
}
