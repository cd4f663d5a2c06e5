/*
 * Serves a tree of PSVModelItem nodes to Qt views, with columns made of function pointers for
 * text, order and sort keys. setPsvData and sort both end in resort, which lays the rows out in
 * mRows and then hashes each node to its place there in mPlaces. With a sort column set, rows are
 * read from mRows, filtered and ordered; without one they come from the nodes' own child lists,
 * and mRows only tells a node's row. A change to the tree therefore needs a new resort within a
 * model reset. Column widths are a separate pass over the nodes.
 */
#include "common/plist/parallelstackviewmodel.h"

#include "common/utils/htmlutil.h"
#include "common/utils/position.h"
#include "debugger/responses/psvmodelitem.h"

#include <QDebug>
#include <QFont>

#include <algorithm>

namespace {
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
    // The same file and line count as equal even when the function names differ; the stable sort
    // then leaves such rows in tree order.
    if (a.line == b.line && PathString::fileNamesEqual(a.file, b.file))
        return 0;
    return 2;
}

// A stable merge sort that only ever reads inside the list, whatever the
// comparison answers: the function order is not transitive across files,
// which leaves std::stable_sort's behaviour undefined. Sorts a, with b as
// room of its own.
template<typename T, typename Less>
void mergeSort(std::vector<T> &a, std::vector<T> &b, Less less)
{
    // Runs of width 1, 2, 4 and so on are merged from a into b, and the two are swapped after each
    // pass, so the result is in a at the end. With 3, 1, 2 the first pass gives 1, 3, 2 and the
    // second 1, 2, 3.
    const int n = int(a.size());
    b.resize(a.size());
    for (int width = 1; width < n; width *= 2) {
        for (int left = 0; left < n; left += 2 * width) {
            // With n = 5 and width 2, the run at left = 4 has mid = right = 5, so its one element
            // is just copied. Without that copy the swap would lose it.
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
}

// Rank decides before value: rank 0 with value 9 sorts ahead of rank 1 with value 2. Equal keys
// are less in neither direction, which lets mergeSort keep their order.
template<typename Row>
bool keyLess(const Row &a, const Row &b)
{
    return a.key.rank < b.key.rank || (a.key.rank == b.key.rank && a.key.value < b.key.value);
}

template<typename Row>
bool keyGreater(const Row &a, const Row &b)
{
    return a.key.rank > b.key.rank || (a.key.rank == b.key.rank && a.key.value > b.key.value);
}

// Address 0 matches any address: 0x10 matches 0 but not 0x20. The match is therefore not
// transitive, so positions cannot be grouped by it. The cheaper tests come before the comparison
// of file names.
bool positionsMatch(const Position &a, const Position &b)
{
    if (&a == &b)
        return true;
    if (a.line != b.line || a.column != b.column || a.function != b.function)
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
    // Column 0 is made here and kept by clearColumns. Only a null title gives the default one; an
    // empty but non-null title is used as it is.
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
                                       ColumnCompareFunction greaterThan,
                                       ColumnKeyFunction sortKey)
{
    // The width is measured from the sample when the column is first shown.
    addColumn(title, data, delegate, -1, lessThan, greaterThan, sortKey);
    mColumns.back()->widthSample = widthSample;
}

// Takes the functions as given, null included: a column without a data function has no display
// text, one without a comparison keeps tree order, and a sort key is used only along with a
// comparison. No column signals are sent, so views learn of the column at the next model reset.
void ParallelStackViewModel::addColumn(const QString &title, ColumnDataFunction data,
                                       QAbstractItemDelegate *delegate, int width,
                                       ColumnCompareFunction lessThan,
                                       ColumnCompareFunction greaterThan,
                                       ColumnKeyFunction sortKey)
{
    auto column = std::make_unique<Column>();
    column->title = title;
    column->dataFunction = data;
    column->delegate = delegate;
    column->width = width;
    column->lessThan = lessThan;
    column->greaterThan = greaterThan;
    column->sortKey = sortKey;
    mColumns.push_back(std::move(column));
}

void ParallelStackViewModel::clearColumns()
{
    // The sort column stays while the columns are made anew: the next
    // resort forgets it only when it is not among them again.
    mColumns.resize(1);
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

int ParallelStackViewModel::placeOf(const PSVModelItem *item) const
{
    // Finds the node by open addressing: the top bits of the product give the first slot, and the
    // search steps on, wrapping round, until it meets the node or an empty slot. The hash must
    // stay the same as in indexRows, or placed nodes are not found.
    if (mPlaces.empty() || !item)
        return -1;
    const size_t mask = mPlaces.size() - 1;
    size_t slot = size_t((quint64(quintptr(item)) * 0x9E3779B97F4A7C15ull) >> mPlaceShift);
    for (;; slot = (slot + 1) & mask) {
        // Slots hold the place plus one, so 0 can mean empty. indexRows keeps at least half of the
        // slots empty, which is what ends this loop for a node that was not placed.
        const int place = mPlaces[slot];
        if (place == 0)
            return -1;
        if (mRows[size_t(place - 1)].item == item)
            return place - 1;
    }
}

// Tells callers where to read rows from: false means the node's own child list, true means count
// entries of mRows from first. A node that filter left out is not in the table, so it gets true
// with a count of 0.
bool ParallelStackViewModel::shownRows(const PSVModelItem *node, int &first, int &count) const
{
    if (mSortColumn < 0)
        return false;
    first = 0;
    count = 0;
    if (node == mRoot) {
        count = mTopCount;
    } else if (const int place = placeOf(node); place >= 0) {
        first = mRows[size_t(place)].first;
        count = mRows[size_t(place)].count;
    }
    return true;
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
    int first = 0;
    int count = 0;
    if (shownRows(node, first, count)) {
        if (row >= count)
            return QModelIndex();
        return createIndex(row, column, mRows[size_t(first + row)].item);
    }
    return createIndex(row, column, node->childAt(row));
}

// Gives the row among the shown siblings, or -1 for a node not placed. It works without a sort
// column too, because resort places the rows either way.
int ParallelStackViewModel::rowOf(const PSVModelItem *item) const
{
    const int place = placeOf(item);
    return place < 0 ? -1 : mRows[size_t(place)].row;
}

QModelIndex ParallelStackViewModel::parent(const QModelIndex &index) const
{
    const PSVModelItem *item = modelItem(index);
    if (!item)
        return QModelIndex();
    PSVModelItem *parentItem = item->parent();
    // Top-level rows have an invalid parent: their node's parent is the root, or a node with no
    // parent itself.
    if (!parentItem || parentItem == mRoot || !parentItem->parent())
        return QModelIndex();
    const int row = rowOf(parentItem);
    if (row < 0)
        return QModelIndex();
    return createIndex(row, 0, parentItem);
}

QModelIndex ParallelStackViewModel::sibling(int row, int column, const QModelIndex &index) const
{
    // Within the same row the node is already in the index, so no parent lookup is needed.
    if (index.isValid() && index.model() == this && row == index.row()) {
        if (column < 0 || column >= int(mColumns.size()))
            return QModelIndex();
        return createIndex(row, column, index.internalPointer());
    }
    return QAbstractItemModel::sibling(row, column, index);
}

int ParallelStackViewModel::rowCount(const QModelIndex &parent) const
{
    // Qt's convention is that only column 0 has children; without this each cell of a row would
    // offer the same subtree.
    if (parent.isValid() && parent.column() != 0)
        return 0;
    const PSVModelItem *node = parent.isValid() ? modelItem(parent) : mRoot;
    if (!node)
        return 0;
    int first = 0;
    int count = 0;
    if (shownRows(node, first, count))
        return count;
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

// Rows can move anywhere, so the work is wrapped in a model reset, which drops selections and
// persistent indexes held by views. Column -1, or one out of range, switches sorting and filtering
// off.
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
    // The order matters: the columns' figures are cleared first, mRoot is set before widths are
    // measured because column functions receive it, and resort comes last but inside the reset, so
    // views do not see the new root with old rows.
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

// The pointer is cast without a check of the model, so the index must come from this model, not
// from a proxy.
PSVModelItem *ParallelStackViewModel::modelItem(const QModelIndex &index) const
{
    return index.isValid() ? static_cast<PSVModelItem *>(index.internalPointer()) : nullptr;
}

void ParallelStackViewModel::resort()
{
    mRows.clear();
    mPlaces.clear();
    mTopCount = 0;
    if (mSortColumn >= int(mColumns.size()))
        mSortColumn = -1;
    if (!mRoot)
        return;
    const bool ordered = mSortColumn >= 0 && mSortColumn < int(mColumns.size());
    placeRows(ordered ? mColumns[size_t(mSortColumn)].get() : nullptr);
    indexRows();
}

void ParallelStackViewModel::placeRows(const Column *sortColumn)
{
    // A column without a comparison counts as sorted too: filter still applies there, but rows
    // keep the tree's order.
    const bool sorted = mSortColumn >= 0;
    const bool descending = mSortOrder == Qt::DescendingOrder;
    const ColumnCompareFunction compare = !sortColumn ? nullptr
        : descending                                  ? sortColumn->greaterThan
                                                      : sortColumn->lessThan;
    const ColumnKeyFunction sortKey = compare ? sortColumn->sortKey : nullptr;
    // Rows without a key; their siblings are ordered by comparison.
    std::vector<bool> keyless;

    // First every row is placed, breadth first: the rows below the node at
    // a place follow all those placed before it, and no recursion can
    // exhaust the stack. A child is read once, for the filter and its key
    // together, and its node later only for its children: a large tree is
    // read from memory, not cache.
    const auto place = [&](const PSVModelItem *node, int &count) {
        const int first = int(mRows.size());
        const int children = node->childCount();
        for (int i = 0; i < children; ++i) {
            // The next children's figures arrive while this one is read; a
            // prefetch past an object's end never faults.
            if (i + 4 < children) {
                const char *ahead = reinterpret_cast<const char *>(node->childAt(i + 4));
                for (int line = 0; line < 512; line += 64)
                    __builtin_prefetch(ahead + line);
            }
            PSVModelItem *child = node->childAt(i);
            if (sorted && !filter(child))
                continue;
            SortKey key;
            if (sortKey && !sortKey(child, key)) {
                // keyless grows only up to the last row without a key, so it stays empty when all
                // rows have one. A place past its end has a key.
                keyless.resize(mRows.size() + 1);
                keyless[mRows.size()] = true;
            }
            // The row number counts placed siblings, not i: if the middle of three children is
            // filtered out, the others get rows 0 and 1. Nothing below a filtered child is placed
            // either.
            mRows.push_back({child, key, int(mRows.size()) - first, 0, 0});
        }
        count = int(mRows.size()) - first;
        return first;
    };
    place(mRoot, mTopCount);
    // mRows serves as the queue and grows while it is walked, so its size is read anew each time.
    // With A above a1 and a2, and B above b1, it becomes A, B, a1, a2, b1; A gets first 2 and
    // count 2, B first 4 and count 1.
    for (size_t at = 0; at < mRows.size(); ++at) {
        // Asked ahead in two steps: the nodes further on, where a node
        // keeps its children, and once those have come, the first children
        // of nodes nearer, which place reads next. Most nodes have one or
        // two children, which the look-ahead inside place never reaches.
        if (at + 16 < mRows.size())
            __builtin_prefetch(mRows[at + 16].item);
        if (at + 8 < mRows.size()) {
            const PSVModelItem *node = mRows[at + 8].item;
            for (int i = 0, n = std::min(node->childCount(), 4); i < n; ++i) {
                const char *ahead = reinterpret_cast<const char *>(node->childAt(i));
                for (int line = 0; line < 192; line += 64)
                    __builtin_prefetch(ahead + line);
            }
        }
        int count = 0;
        const int first = place(mRows[at].item, count);
        // Taken only after place, whose push_back can move the vector's storage and leave an
        // earlier reference dangling. For the same reason count is a local.
        Row &row = mRows[at];
        row.first = first;
        row.count = count;
    }
    if (!compare)
        return;

    // Then the rows below each node are put in order. A row moves with the
    // span of its own rows, and each span lies after its node, so every
    // span is ordered once.
    std::vector<Row> room;
    std::vector<Row> rows;
    const auto order = [&](int first, int count) {
        if (count < 2)
            return;
        // One row without a key sends the whole span to the comparison, so that a single order
        // holds among siblings. keyless goes by places before the move, which still hold here
        // because a span is checked before it is put in order, and only once.
        bool keys = sortKey != nullptr;
        for (int i = 0; i < count && keys && !keyless.empty(); ++i)
            keys = size_t(first + i) >= keyless.size() || !keyless[size_t(first + i)];
        rows.assign(mRows.begin() + first, mRows.begin() + first + count);
        if (keys)
            mergeSort(rows, room, descending ? &keyGreater<Row> : &keyLess<Row>);
        else
            mergeSort(rows, room, [compare](const Row &a, const Row &b) {
                return compare(a.item, b.item);
            });
        // Row numbers are given anew to fit the sorted order; first and count travel with each
        // row, so the spans below need no change.
        for (int i = 0; i < count; ++i) {
            rows[size_t(i)].row = i;
            mRows[size_t(first + i)] = rows[size_t(i)];
        }
    };
    order(0, mTopCount);
    for (size_t at = 0; at < mRows.size(); ++at)
        order(mRows[at].first, mRows[at].count);
}

void ParallelStackViewModel::indexRows()
{
    // The size is a power of two at least twice the rows: 20 rows need 40 slots, so it goes 16,
    // 32, 64 with bits = 6 and a shift of 58, which leaves slots 0 to 63.
    size_t size = 16;
    int bits = 4;
    while (size < 2 * mRows.size()) {
        size *= 2;
        ++bits;
    }
    mPlaces.assign(size, 0);
    mPlaceShift = 64 - bits;
    const size_t mask = size - 1;
    const auto slotOf = [this](const PSVModelItem *item) {
        return size_t((quint64(quintptr(item)) * 0x9E3779B97F4A7C15ull) >> mPlaceShift);
    };
    for (size_t at = 0; at < mRows.size(); ++at) {
        // The table is larger than the cache and each row lands at random:
        // its slot is asked for some rows ahead.
        if (at + 16 < mRows.size())
            __builtin_prefetch(&mPlaces[slotOf(mRows[at + 16].item)], 1);
        size_t slot = slotOf(mRows[at].item);
        // On a collision the row takes the next free slot, the same steps placeOf follows. This
        // must run after the rows are ordered, since it stores places that ordering changes.
        while (mPlaces[slot] != 0)
            slot = (slot + 1) & mask;
        mPlaces[slot] = int(at) + 1;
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
    if (mode == FindInSelf || (start.isValid() && start.column() != 0))
        return QModelIndex();
    int first = 0;
    int count = 0;
    if (shownRows(start.isValid() ? modelItem(start) : mRoot, first, count)) {
        // Over the rows as placed, depth first in row order.
        std::vector<int> pending;
        // Pushing in reverse makes the first row come off first, so the topmost match wins. Rows
        // that filter left out are not in mRows and cannot be found.
        for (int at = first + count - 1; at >= first; --at)
            pending.push_back(at);
        while (!pending.empty()) {
            const Row &row = mRows[size_t(pending.back())];
            pending.pop_back();
            if (positionsMatch(row.item->position(), position))
                return createIndex(row.row, 0, row.item);
            if (mode == FindInChildren)
                continue;
            for (int at = row.first + row.count - 1; at >= row.first; --at)
                pending.push_back(at);
        }
        return QModelIndex();
    }
    const int rows = rowCount(start);
    // Each child is tested by the recursive call itself: for children only, it looks at the child
    // alone, otherwise at the child and what is below.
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

// Asks the index's own model, so the text of a proxy's index comes through the proxy. An index
// without a model gives an empty string.
QString ParallelStackViewModel::stringAt(const QModelIndex &index) const
{
    if (!index.model())
        return QString();
    return index.model()->data(index, Qt::DisplayRole).toString();
}

void ParallelStackViewModel::appendStringAt(QString &text, const QModelIndex &index) const
{
    text += stringAt(index);
}

QString ParallelStackViewModel::offlineLogStringAt(const QModelIndex &index) const
{
    return stringAt(index);
}

void ParallelStackViewModel::visitRows(const QModelIndex &parent, const RowVisitor &visit) const
{
    // Only column 0 has rows below it, and an index of another model would have its pointer
    // misread, so both visit nothing.
    if (parent.isValid() && (parent.model() != this || parent.column() != 0))
        return;
    int first = 0;
    int count = 0;
    if (shownRows(parent.isValid() ? modelItem(parent) : mRoot, first, count)) {
        // The order of the visit first, as places in mRows and depths, so
        // that the nodes visited some rows on are asked for ahead: a visit
        // reads every row's node, and a large tree lies in memory, not
        // cache.
        std::vector<std::pair<int, int>> order;
        std::vector<std::pair<int, int>> pending;
        for (int at = first + count - 1; at >= first; --at)
            pending.emplace_back(at, 0);
        // The last entry is taken first, and children are pushed in reverse, so a node comes
        // before its children and siblings keep row order: A with child a1, then B, gives (A, 0),
        // (a1, 1), (B, 0). Depths count from the rows directly below parent.
        while (!pending.empty()) {
            const std::pair<int, int> next = pending.back();
            pending.pop_back();
            order.push_back(next);
            const Row &row = mRows[size_t(next.first)];
            for (int child = row.first + row.count - 1; child >= row.first; --child)
                pending.emplace_back(child, next.second + 1);
        }
        constexpr size_t nodesAhead = 8;
        constexpr size_t dataAhead = 4;
        for (size_t i = 0; i < order.size(); ++i) {
            if (i + nodesAhead < order.size()) {
                const char *ahead =
                    reinterpret_cast<const char *>(mRows[size_t(order[i + nodesAhead].first)].item);
                // A profiler node spans some 700 bytes, its texts' pointers
                // among the last.
                for (int line = 0; line < 768; line += 64)
                    __builtin_prefetch(ahead + line);
            }
            // The node was asked for four rows earlier, which gives it time to arrive before its
            // data is asked for.
            if (i + dataAhead < order.size())
                prefetchRowData(mRows[size_t(order[i + dataAhead].first)].item);
            const Row &row = mRows[size_t(order[i].first)];
            // visit must not sort or reset the model: order holds places in mRows, which a resort
            // would replace in the middle of the loop.
            visit(createIndex(row.row, 0, row.item), order[i].second);
        }
        return;
    }
    std::vector<std::pair<QModelIndex, int>> pending;
    for (int row = rowCount(parent) - 1; row >= 0; --row)
        pending.emplace_back(index(row, 0, parent), 0);
    while (!pending.empty()) {
        const auto [at, depth] = pending.back();
        pending.pop_back();
        visit(at, depth);
        for (int row = rowCount(at) - 1; row >= 0; --row)
            pending.emplace_back(index(row, 0, at), depth + 1);
    }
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
    // A null item clears the widths. Otherwise they are only raised: measuring goes on from the
    // present maximum, so a second item can widen a column but does not narrow it.
    if (!item) {
        for (auto &column : mColumns)
            column->maxTextWidth = 0;
        return;
    }
    measureColumns(item, metrics, std::vector<bool>(mColumns.size(), true));
}

// Turning it off settles the pending columns at once. Turning it on changes nothing for the tree
// shown; the next setPsvData is the first to put measuring off.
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
    // Cleared before measuring, so a column function that asks the model for this width gets the
    // maximum so far, not an endless recursion.
    c.widthPending = false;
    if (!mRoot || !mPendingMetrics)
        return;
    std::vector<bool> columns(mColumns.size(), false);
    columns[column] = true;
    measureColumns(mRoot, *mPendingMetrics, columns);
}

// Raises maxTextWidth of the chosen columns to the widest value below item; item itself is not
// measured. It walks the nodes, not mRows, so rows hidden by filter count too and a new sort needs
// no new widths.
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
        // Both integer types share one cache, as a number's text is the same in either: 42 as Int
        // and as LongLong is measured once.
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

// With measuring off or a column out of range the answer is a fixed 80. Otherwise a pending column
// is measured first, so the first call after setPsvData can be slow on a large tree.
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
    // The shorter of the two lists sets the end: 3 widths for 5 columns leave columns 3 and 4 as
    // they were.
    for (int i = 0; i < widths.size() && i < int(mColumns.size()); ++i) {
        mColumns[size_t(i)]->maxTextWidth = widths.at(i);
        // Without this a later request would measure the tree and could raise the width just
        // given.
        mColumns[size_t(i)]->widthPending = false;
    }
}

// ---- Hooks ----

bool ParallelStackViewModel::filter(const PSVModelItem *) const
{
    // Asked only while a sort column is set. Returning false for a node hides it and all below it,
    // and a changed answer takes effect at the next sort, refresh or setPsvData.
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
    // A default QFont sets no attribute of its own, so the standard delegate keeps the view's
    // font.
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
    // Null counts as no debug info; ParallelStackViewItemDelegate relies on this for invalid
    // indexes.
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

// Not the plain reverse of functionNameLessThan: commonOrder's answer is used unchanged, so
// unknown and sourceless frames stay last, while line and name are turned round.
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
