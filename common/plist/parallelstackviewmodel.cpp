#include "common/plist/parallelstackviewmodel.h"

#include "common/utils/htmlutil.h"
#include "common/utils/position.h"
#include "debugger/responses/psvmodelitem.h"

#include <QDebug>
#include <QFont>

#include <algorithm>

namespace {
const QList<PSVModelItem *> &emptyList()
{
    static const QList<PSVModelItem *> empty;
    return empty;
}

bool functionKnown(const Position &position)
{
    return !position.function.isEmpty() && position.function != QLatin1String("??");
}

bool hasSource(const Position &position)
{
    return !position.file.isEmpty() && position.line > 0;
}

// Steps 1 to 3 of both function-column orders: unknown frames and frames
// without source last whatever the direction; 1 when a sorts first, -1 when
// b does, 0 when equal, 2 when the direction decides.
int commonOrder(const Position &a, const Position &b)
{
    const bool aKnown = functionKnown(a);
    if (aKnown != functionKnown(b))
        return aKnown ? 1 : -1;
    const bool aSource = hasSource(a);
    if (aSource != hasSource(b))
        return aSource ? 1 : -1;
    if (a.line == b.line && PathString::fileNamesEqual(a.file, b.file))
        return 0;
    return 2;
}

// A stable merge sort that only ever reads inside the list, whatever the
// comparison answers: the function order is not transitive across files,
// which leaves std::stable_sort's behaviour undefined.
void mergeSort(QList<PSVModelItem *> &list, ParallelStackViewModel::ColumnCompareFunction less)
{
    const int n = list.size();
    if (n < 2)
        return;
    std::vector<PSVModelItem *> a(list.begin(), list.end());
    std::vector<PSVModelItem *> b(a.size());
    for (int width = 1; width < n; width *= 2) {
        for (int left = 0; left < n; left += 2 * width) {
            const int mid = std::min(left + width, n);
            const int right = std::min(left + 2 * width, n);
            int i = left;
            int j = mid;
            int k = left;
            while (i < mid && j < right) {
                // Take from the right run only when it sorts strictly first.
                if (less(a[size_t(j)], a[size_t(i)]))
                    b[size_t(k++)] = a[size_t(j++)];
                else
                    b[size_t(k++)] = a[size_t(i++)];
            }
            while (i < mid)
                b[size_t(k++)] = a[size_t(i++)];
            while (j < right)
                b[size_t(k++)] = a[size_t(j++)];
        }
        a.swap(b);
    }
    for (int i = 0; i < n; ++i)
        list[i] = a[size_t(i)];
}

bool positionsMatch(const Position &a, const Position &b)
{
    if (&a == &b)
        return true;
    if (a.function != b.function || a.column != b.column || a.line != b.line)
        return false;
    if (!PathString::fileNamesEqual(a.file, b.file))
        return false;
    return a.address == 0 || b.address == 0 || a.address == b.address;
}
} // namespace

ParallelStackViewModel::ParallelStackViewModel(QObject *parent, const QString &title,
                                               ColumnDataFunction data,
                                               ColumnCompareFunction lessThan,
                                               ColumnCompareFunction greaterThan,
                                               QAbstractItemDelegate *delegate)
    : QAbstractItemModel(parent)
{
    auto column = std::make_unique<Column>();
    column->title = title.isNull() ? tr("Function") : title;
    column->dataFunction = data ? data : &functionNameData;
    column->lessThan = lessThan ? lessThan : &functionNameLessThan;
    column->greaterThan = greaterThan ? greaterThan : &functionNameGreaterThan;
    column->delegate = delegate;
    column->widthSample = QStringLiteral("A_long_class_name::some_long_function_name");
    column->width = -1;
    mColumns.push_back(std::move(column));
}

ParallelStackViewModel::~ParallelStackViewModel() = default;

void ParallelStackViewModel::addColumn(const QString &title, ColumnDataFunction data,
                                       QAbstractItemDelegate *delegate, const QString &widthSample,
                                       ColumnCompareFunction lessThan,
                                       ColumnCompareFunction greaterThan)
{
    // The width is measured from the sample when the column is first shown.
    addColumn(title, data, delegate, -1, lessThan, greaterThan);
    mColumns.back()->widthSample = widthSample;
}

void ParallelStackViewModel::addColumn(const QString &title, ColumnDataFunction data,
                                       QAbstractItemDelegate *delegate, int width,
                                       ColumnCompareFunction lessThan,
                                       ColumnCompareFunction greaterThan)
{
    auto column = std::make_unique<Column>();
    column->title = title;
    column->dataFunction = data;
    column->delegate = delegate;
    column->width = width;
    column->lessThan = lessThan;
    column->greaterThan = greaterThan;
    mColumns.push_back(std::move(column));
}

void ParallelStackViewModel::clearColumns()
{
    mColumns.resize(1);
    if (mSortColumn >= int(mColumns.size()))
        mSortColumn = -1;
}

QAbstractItemDelegate *ParallelStackViewModel::getItemDelegateForColumn(int column) const
{
    if (column < 0 || column >= int(mColumns.size()))
        return nullptr;
    return mColumns[size_t(column)]->delegate;
}

int ParallelStackViewModel::getColumnWidth(int column, const QFontMetrics &metrics) const
{
    if (column < 0 || column >= int(mColumns.size()))
        return -1;
    const Column &c = *mColumns[size_t(column)];
    return c.widthSample.isEmpty() ? c.width : metrics.horizontalAdvance(c.widthSample);
}

// ---- Tree access ----

const QList<PSVModelItem *> *ParallelStackViewModel::childrenOf(const PSVModelItem *node) const
{
    if (mSortColumn < 0)
        return nullptr;
    auto it = mSortedChildren.constFind(node);
    return it == mSortedChildren.constEnd() ? &emptyList() : &it.value();
}

QModelIndex ParallelStackViewModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column < 0 || column >= int(mColumns.size()) || row < 0)
        return QModelIndex();
    const PSVModelItem *node = parent.isValid() ? modelItem(parent) : mRoot;
    if (!node)
        return QModelIndex();
    if (row >= node->childCount()) {
        qDebug().nospace().noquote() << "(ParallelStackViewModel::index) Requested row " << row
                                     << " but only " << node->childCount()
                                     << " children available";
        return QModelIndex();
    }
    if (const QList<PSVModelItem *> *sorted = childrenOf(node)) {
        if (row >= sorted->size())
            return QModelIndex();
        return createIndex(row, column, sorted->at(row));
    }
    return createIndex(row, column, node->childAt(row));
}

int ParallelStackViewModel::rowOf(const PSVModelItem *item) const
{
    return mRowInParent.value(item, -1);
}

QModelIndex ParallelStackViewModel::parent(const QModelIndex &index) const
{
    const PSVModelItem *item = modelItem(index);
    if (!item)
        return QModelIndex();
    PSVModelItem *parentItem = item->parent();
    if (!parentItem || parentItem == mRoot || !parentItem->parent())
        return QModelIndex();
    const int row = rowOf(parentItem);
    if (row < 0)
        return QModelIndex();
    return createIndex(row, 0, parentItem);
}

int ParallelStackViewModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() && parent.column() != 0)
        return 0;
    const PSVModelItem *node = parent.isValid() ? modelItem(parent) : mRoot;
    if (!node)
        return 0;
    if (const QList<PSVModelItem *> *sorted = childrenOf(node))
        return sorted->size();
    return node->childCount();
}

bool ParallelStackViewModel::hasChildren(const QModelIndex &parent) const
{
    return rowCount(parent) > 0;
}

int ParallelStackViewModel::columnCount(const QModelIndex &) const
{
    return int(mColumns.size());
}

Qt::ItemFlags ParallelStackViewModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

QVariant ParallelStackViewModel::headerData(int section, Qt::Orientation orientation,
                                            int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0
        || section >= int(mColumns.size()))
        return QVariant();
    return mColumns[size_t(section)]->title;
}

QVariant ParallelStackViewModel::data(const QModelIndex &index, int role) const
{
    const PSVModelItem *item = modelItem(index);
    if (!item || index.column() < 0 || index.column() >= int(mColumns.size()))
        return QVariant();
    switch (role) {
    case Qt::DisplayRole: {
        const ColumnDataFunction function = mColumns[size_t(index.column())]->dataFunction;
        return function ? function(item, mRoot, this) : QVariant();
    }
    case Qt::DecorationRole:
        return getDecoration(index, item);
    case Qt::ToolTipRole:
        return getToolTipText(index, item);
    case Qt::FontRole:
        return getFont(index, item);
    case Qt::BackgroundRole:
        return getBackground(index, item);
    case Qt::ForegroundRole:
        return getForeground(index, item);
    default:
        return QVariant();
    }
}

void ParallelStackViewModel::sort(int column, Qt::SortOrder order)
{
    beginResetModel();
    mSortColumn = column >= -1 && column < int(mColumns.size()) ? column : -1;
    mSortOrder = order;
    resort();
    endResetModel();
}

// ---- Data and lookup ----

void ParallelStackViewModel::setPsvData(PSVModelItem *root, bool allRanks,
                                        const QFontMetrics &metrics)
{
    beginResetModel();
    for (auto &column : mColumns) {
        column->maxTextWidth = 0;
        column->widthPending = false;
    }
    mRoot = root;
    mAllRanks = allRanks;
    if (mWidthsOnDemand && mMeasureWidths) {
        for (auto &column : mColumns)
            column->widthPending = root != nullptr;
        mPendingMetrics.reset();
        if (root)
            mPendingMetrics.emplace(metrics);
    } else {
        recalculateTextWidths(root, metrics);
    }
    resort();
    endResetModel();
}

PSVModelItem *ParallelStackViewModel::modelItem(const QModelIndex &index) const
{
    return index.isValid() ? static_cast<PSVModelItem *>(index.internalPointer()) : nullptr;
}

void ParallelStackViewModel::resort()
{
    mSortedChildren.clear();
    mRowInParent.clear();
    if (!mRoot)
        return;
    if (mSortColumn >= 0 && mSortColumn < int(mColumns.size())) {
        const Column &column = *mColumns[size_t(mSortColumn)];
        sortHelper(mRoot, mSortOrder == Qt::DescendingOrder ? column.greaterThan
                                                             : column.lessThan);
    }
    indexRows(mRoot);
}

void ParallelStackViewModel::sortHelper(const PSVModelItem *root, ColumnCompareFunction compare)
{
    // Iterative, so that deep stacks cannot exhaust the call stack.
    std::vector<const PSVModelItem *> work{root};
    while (!work.empty()) {
        const PSVModelItem *node = work.back();
        work.pop_back();
        QList<PSVModelItem *> children = node->children();
        children.erase(std::remove_if(children.begin(), children.end(),
                                      [this](const PSVModelItem *child) { return !filter(child); }),
                       children.end());
        if (compare)
            mergeSort(children, compare);
        for (auto it = children.crbegin(); it != children.crend(); ++it)
            work.push_back(*it);
        mSortedChildren.insert(node, std::move(children));
    }
}

void ParallelStackViewModel::indexRows(const PSVModelItem *root)
{
    std::vector<const PSVModelItem *> work{root};
    while (!work.empty()) {
        const PSVModelItem *node = work.back();
        work.pop_back();
        const QList<PSVModelItem *> children =
                mSortColumn >= 0 ? mSortedChildren.value(node) : node->children();
        for (int i = 0; i < children.size(); ++i) {
            mRowInParent.insert(children.at(i), i);
            work.push_back(children.at(i));
        }
    }
}

void ParallelStackViewModel::refresh()
{
    sort(mSortColumn, mSortOrder);
}

QModelIndex ParallelStackViewModel::findItem(const Position &position, QModelIndex start,
                                             FindItemMode mode) const
{
    if ((mode == FindInSelfAndDescendants || mode == FindInSelf) && start.isValid()) {
        if (const PSVModelItem *item = modelItem(start)) {
            if (positionsMatch(item->position(), position))
                return start;
        }
    }
    if (mode == FindInSelf)
        return QModelIndex();
    const int rows = rowCount(start);
    const FindItemMode childMode = mode == FindInChildren ? FindInSelf : FindInSelfAndDescendants;
    for (int row = 0; row < rows; ++row) {
        const QModelIndex found = findItem(position, index(row, 0, start), childMode);
        if (found.isValid())
            return found;
    }
    return QModelIndex();
}

int ParallelStackViewModel::depthOf(const QModelIndex &index) const
{
    if (!index.model())
        return 0;
    int depth = 0;
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
        ++depth;
    return depth;
}

QString ParallelStackViewModel::stringAt(const QModelIndex &index) const
{
    if (!index.model())
        return QString();
    return index.model()->data(index, Qt::DisplayRole).toString();
}

QString ParallelStackViewModel::offlineLogStringAt(const QModelIndex &index) const
{
    return stringAt(index);
}

// ---- Text widths ----

int ParallelStackViewModel::getTextWidth(const QVariant &value, const QFontMetrics &metrics) const
{
    if (value.isNull() || !value.isValid())
        return 0;
    if (value.canConvert<QString>())
        return metrics.horizontalAdvance(value.toString());
    qWarning().nospace().noquote()
            << "(ParallelStackViewModel) Unable to determine text width for QVariant contents of type \""
            << value.typeName()
            << "\". Override ParallelStackViewModel::getTextWidth(QVariant,QFontMetrics)  to handle this type.";
    return 0;
}

void ParallelStackViewModel::recalculateTextWidths(const QFontMetrics &metrics)
{
    recalculateTextWidths(mRoot, metrics);
}

void ParallelStackViewModel::recalculateTextWidths(const PSVModelItem *item,
                                                   const QFontMetrics &metrics)
{
    if (!mMeasureWidths)
        return;
    // Measured now, over what is still to be measured for the tree shown.
    for (size_t c = 0; c < mColumns.size(); ++c)
        measurePendingColumn(c);
    if (!item) {
        for (auto &column : mColumns)
            column->maxTextWidth = 0;
        return;
    }
    measureColumns(item, metrics, std::vector<bool>(mColumns.size(), true));
}

void ParallelStackViewModel::setMeasureWidthsOnDemand(bool onDemand)
{
    if (!onDemand) {
        for (size_t c = 0; c < mColumns.size(); ++c)
            measurePendingColumn(c);
    }
    mWidthsOnDemand = onDemand;
}

void ParallelStackViewModel::measurePendingColumn(size_t column) const
{
    Column &c = *mColumns[column];
    if (!c.widthPending)
        return;
    c.widthPending = false;
    if (!mRoot || !mPendingMetrics)
        return;
    std::vector<bool> columns(mColumns.size(), false);
    columns[column] = true;
    measureColumns(mRoot, *mPendingMetrics, columns);
}

void ParallelStackViewModel::measureColumns(const PSVModelItem *item, const QFontMetrics &metrics,
                                            const std::vector<bool> &measure) const
{
    // A width depends on the value and the font only, and a merged tree
    // repeats its texts (function names, counts) many times over: each
    // distinct text or number of a column is measured once per pass.
    const size_t columns = mColumns.size();
    std::vector<QHash<QString, int>> textWidths(columns);
    std::vector<QHash<qint64, int>> numberWidths(columns);
    auto widthOf = [&](size_t column, const QVariant &value) {
        switch (value.userType()) {
        case QMetaType::QString: {
            const QString &text = *static_cast<const QString *>(value.constData());
            auto it = textWidths[column].constFind(text);
            if (it == textWidths[column].constEnd())
                it = textWidths[column].insert(text, getTextWidth(value, metrics));
            return it.value();
        }
        case QMetaType::Int:
        case QMetaType::LongLong: {
            const qint64 number = value.toLongLong();
            auto it = numberWidths[column].constFind(number);
            if (it == numberWidths[column].constEnd())
                it = numberWidths[column].insert(number, getTextWidth(value, metrics));
            return it.value();
        }
        default:
            return getTextWidth(value, metrics);
        }
    };
    std::vector<const PSVModelItem *> work;
    for (int i = item->childCount() - 1; i >= 0; --i)
        work.push_back(item->childAt(i));
    while (!work.empty()) {
        const PSVModelItem *node = work.back();
        work.pop_back();
        for (size_t c = 0; c < columns; ++c) {
            Column &column = *mColumns[c];
            if (!measure[c] || !column.dataFunction)
                continue;
            const int width = widthOf(c, column.dataFunction(node, mRoot, this));
            column.maxTextWidth = std::max(column.maxTextWidth, width);
        }
        for (int i = node->childCount() - 1; i >= 0; --i)
            work.push_back(node->childAt(i));
    }
}

int ParallelStackViewModel::getMaxTextWidthForColumn(int column) const
{
    constexpr int DefaultWidth = 80;
    if (!mMeasureWidths || column < 0 || column >= int(mColumns.size()))
        return DefaultWidth;
    measurePendingColumn(size_t(column));
    return mColumns[size_t(column)]->maxTextWidth;
}

void ParallelStackViewModel::setMaxTextWidths(const QVector<int> &widths)
{
    for (int i = 0; i < widths.size() && i < int(mColumns.size()); ++i) {
        mColumns[size_t(i)]->maxTextWidth = widths.at(i);
        mColumns[size_t(i)]->widthPending = false;
    }
}

// ---- Hooks ----

bool ParallelStackViewModel::filter(const PSVModelItem *) const
{
    return true;
}

QString ParallelStackViewModel::getToolTipText(const QModelIndex &, const PSVModelItem *item) const
{
    if (hasDebugInfo(item)) {
        const Position &position = item->position();
        return HtmlUtil::tt(position.file.toString() + QLatin1Char(':')
                            + QString::number(position.line));
    }
    return tr("(no debug info)");
}

QVariant ParallelStackViewModel::getFont(const QModelIndex &, const PSVModelItem *) const
{
    return QFont();
}

QVariant ParallelStackViewModel::getForeground(const QModelIndex &, const PSVModelItem *) const
{
    return QVariant();
}

QVariant ParallelStackViewModel::getBackground(const QModelIndex &, const PSVModelItem *) const
{
    return QVariant();
}

QVariant ParallelStackViewModel::getDecoration(const QModelIndex &, const PSVModelItem *) const
{
    return QVariant();
}

// ---- Column functions ----

bool ParallelStackViewModel::hasDebugInfo(const PSVModelItem *item)
{
    return item && hasSource(item->position());
}

QVariant ParallelStackViewModel::functionNameData(const PSVModelItem *item, const PSVModelItem *,
                                                  const ParallelStackViewModel *)
{
    if (!item)
        return QVariant();
    return item->mergeIgnoresAddress() ? item->position().displayName()
                                       : item->position().displayNameWithAddress();
}

bool ParallelStackViewModel::functionNameLessThan(const PSVModelItem *a, const PSVModelItem *b)
{
    const Position &pa = a->position();
    const Position &pb = b->position();
    const int order = commonOrder(pa, pb);
    if (order != 2)
        return order == 1;
    if (PathString::fileNamesEqual(pa.file, pb.file))
        return pa.line < pb.line;
    return QString::localeAwareCompare(pa.displayName(), pb.displayName()) < 0;
}

bool ParallelStackViewModel::functionNameGreaterThan(const PSVModelItem *a, const PSVModelItem *b)
{
    const Position &pa = a->position();
    const Position &pb = b->position();
    const int order = commonOrder(pa, pb);
    if (order != 2)
        return order == 1;
    if (PathString::fileNamesEqual(pa.file, pb.file))
        return pa.line > pb.line;
    return QString::localeAwareCompare(pa.displayName(), pb.displayName()) > 0;
}
