/*
 * Serves a comparison's result to table views from pages that may arrive late and in any order. A
 * layout is set first with estimated page sizes. When data() is asked for a cell, it turns the row
 * into a page and a row within it, and either reads the stored row or emits a request for the
 * page. setPageData() later swaps the estimate for real rows inside a model reset, so views read
 * again. The running sums of page sizes tie rows to pages and must be rebuilt with each size
 * change. A sorting proxy orders rank sets by range and other columns by natural text order.
 */
#include "debugger/variables/cpcitemmodel.h"

#include "common/config/kivconfig.h"
#include "common/protocol/exception.h"
#include "common/utils/naturalsortorder.h"
#include "common/widgets/compactnumberlist.h"
#include "debugger/session/vsystem2.h"

#include <QBrush>
#include <QFont>

#include <algorithm>

namespace {

// Longer rank lists are cut, with their total.
constexpr int SetTextLength = 30;

// The values are the table's section numbers. OpenMPColumn stays last because columnCount() drops
// it by returning 3 instead of 4.
enum Column { LocationColumn = 0, ValueColumn, ProcessColumn, OpenMPColumn };

bool hasMember(const CompactSet<int> &set, int value)
{
    return set.intersects(CompactSet<int>(value));
}

} // namespace

CPCItemModel::CPCItemModel(QObject *parent)
    : QAbstractTableModel(parent)
    , mProcessColumnTitle(tr("Processes"))
{
    configChanged();
}

QString CPCItemModel::setText(const CompactSet<int> &set)
{
    return CompactNumberList::toString(set, SetTextLength, 0, true, nullptr, true);
}

void CPCItemModel::updatePageStarts()
{
    // One entry more than there are pages, so last() is the row count even with no pages. Sizes 3,
    // 0, 2 give 0, 3, 3, 5.
    mPageStarts.resize(mPageSizes.size() + 1);
    int sum = 0;
    mPageStarts[0] = 0;
    for (int i = 0; i < mPageSizes.size(); ++i) {
        sum += mPageSizes.at(i);
        mPageStarts[i + 1] = sum;
    }
}

void CPCItemModel::setPageCount(int count, int rowsPerPage)
{
    beginResetModel();
    mPageSizes.clear();
    for (int i = 0; i < count; ++i)
        mPageSizes.append(std::max(0, rowsPerPage));
    mPages.clear();
    mSetTexts.clear();
    // Forgetting the requests lets page numbers be asked for again, since they now stand for pages
    // of the new layout.
    mRequestedPages.clear();
    mReceivedPages.clear();
    updatePageStarts();
    endResetModel();
}

void CPCItemModel::clear()
{
    beginResetModel();
    mPageSizes = QList<int> {0};
    mPages.clear();
    mSetTexts.clear();
    mRequestedPages.clear();
    mReceivedPages.clear();
    // Only clear() drops this flag; setPageCount() leaves it as it was, so a full fetch can lay
    // out its pages without losing it.
    mFull = false;
    updatePageStarts();
    endResetModel();
}

void CPCItemModel::setMode(const CPCMode &mode)
{
    emit layoutAboutToBeChanged();
    // Any other mode is ignored, so mMode keeps a value that columnCount() accepts and does not
    // throw on.
    if (mode == CPCMode::AcrossProcesses || mode == CPCMode::AcrossThreads) {
        mProcessColumnTitle = mode == CPCMode::AcrossProcesses ? tr("Processes") : tr("Threads");
        mMode = mode;
    }
    emit layoutChanged();
    emit headerDataChanged(Qt::Horizontal, ProcessColumn, columnCount() - 1);
}

void CPCItemModel::setPageData(int page, const QList<CPCVariableData> &rows)
{
    // A page the layout does not have has nowhere to go.
    if (page < 0 || page >= mPageSizes.size())
        return;
    beginResetModel();
    mPages.insert(page, rows);
    // Null strings mark texts not made yet; data() fills them on first read. The list must be as
    // long as rows, because data() indexes it by row within the page.
    mSetTexts[page].assign(size_t(rows.size()), QString());
    // The real size replaces the estimate and shifts later pages: with two pages estimated at 10
    // rows, 7 arriving for page 0 make page 1 start at row 7 instead of 10.
    mPageSizes[page] = rows.size();
    // Also marked as requested, so a page that was delivered without a request is not asked for
    // later.
    mRequestedPages.insertRange(Range<int>(page, page + 1));
    mReceivedPages.insertRange(Range<int>(page, page + 1));
    updatePageStarts();
    endResetModel();
    // Emitted after the reset has ended, so that listeners see the new row numbers.
    emit newData(page);
}

void CPCItemModel::setThreadModelColumn(int page, const QList<CPCVariableData> &rows)
{
    mThreadModelPages.insert(page, rows);
}

void CPCItemModel::setPageRequested(int page)
{
    if (page >= 0)
        mRequestedPages.insertRange(Range<int>(page, page + 1));
}

bool CPCItemModel::isPageRequested(int page) const
{
    return hasMember(mRequestedPages, page);
}

bool CPCItemModel::hasMissingPages() const
{
    return mReceivedPages.storedSize() < pageCount();
}

CompactSet<int> CPCItemModel::missingPages() const
{
    CompactSet<int> missing;
    if (pageCount() > 0)
        missing.insertRange(Range<int>(0, pageCount()));
    return missing.subtracted(mReceivedPages);
}

int CPCItemModel::pageToRow(int page) const
{
    if (page <= 0)
        return 0;
    // A page past the end is clamped to pageCount(), which gives the total row count.
    return mPageStarts.at(std::min(page, pageCount()));
}

int CPCItemModel::rowToPage(int row, int *rowInPage) const
{
    const int total = mPageStarts.last();
    if (row >= total || row < 0) {
        if (rowInPage)
            *rowInPage = row - total;
        return pageCount();
    }
    // The first page whose end lies past the row; empty pages are skipped.
    const auto end = std::upper_bound(mPageStarts.cbegin() + 1, mPageStarts.cend(), row);
    // The search starts at the second entry, so the index found is one past the page. With starts
    // 0, 3, 3, 5, row 3 finds the entry 5 at index 3: page 2, row 0 in it.
    const int page = int(end - mPageStarts.cbegin()) - 1;
    if (rowInPage)
        *rowInPage = row - mPageStarts.at(page);
    return page;
}

CPCVariableData CPCItemModel::getVariableDataForRow(int row) const
{
    int inPage = 0;
    const int page = rowToPage(row, &inPage);
    const auto found = mPages.constFind(page);
    if (found == mPages.constEnd() || inPage < 0 || inPage >= found->size())
        return CPCVariableData();
    return found->at(inPage);
}

CPCVariableData CPCItemModel::getThreadModelDataForRow(int row) const
{
    int inPage = 0;
    const int page = rowToPage(row, &inPage);
    const auto found = mThreadModelPages.constFind(page);
    if (found == mThreadModelPages.constEnd() || inPage < 0 || inPage >= found->size())
        return CPCVariableData();
    return found->at(inPage);
}

QList<CPCVariableData> CPCItemModel::getVariableDataList() const
{
    QList<CPCVariableData> rows;
    // The map runs in page order, whatever the order of arrival. Pages that are absent leave no
    // gap, so a list index equals a table row only if all earlier pages are here.
    for (auto it = mPages.cbegin(); it != mPages.cend(); ++it)
        rows.append(it.value());
    return rows;
}

QColor CPCItemModel::getPointerLocationColour(PointerLocation::Enum location)
{
    // The first match wins, so null is tested before the dangling and heap groups.
    if (location == PointerLocation::NullPointer)
        return QColor(Qt::darkBlue);
    if (PointerLocation::isDanglingPointer(location))
        return QColor(Qt::darkRed);
    if (PointerLocation::isHeapAllocation(location))
        return QColor(Qt::darkGreen);
    return QColor(Qt::black);
}

int CPCItemModel::rowCount(const QModelIndex &parent) const
{
    // A table: cells have no rows of their own, or views would nest the
    // table under every cell.
    if (parent.isValid())
        return 0;
    return mPageStarts.last();
}

int CPCItemModel::columnCount(const QModelIndex &) const
{
    if (mMode == CPCMode::AcrossProcesses)
        return 3;
    if (mMode == CPCMode::AcrossThreads)
        return mOpenMPColumn ? 4 : 3;
    throw Exception(5084, tr("Unknown CPC mode %0").arg(mMode));
}

QVariant CPCItemModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0
        || section >= columnCount())
        return QVariant();
    switch (section) {
    case LocationColumn:
        return tr("Location");
    case ValueColumn:
        return tr("Values");
    case ProcessColumn:
        return mProcessColumnTitle;
    default:
        return tr("OpenMP threads");
    }
}

const CPCVariableData *CPCItemModel::rowData(int page, int rowInPage,
                                             const QMap<int, QList<CPCVariableData>> &pages) const
{
    const auto found = pages.constFind(page);
    if (found == pages.constEnd()) {
        if (!hasMember(mRequestedPages, page)) {
            // Marked before the signal goes out, so a directly connected slot that reads the model
            // does not cause a second request.
            mRequestedPages.insertRange(Range<int>(page, page + 1));
            emit const_cast<CPCItemModel *>(this)->requestPage(page);
        }
        return nullptr;
    }
    if (rowInPage < 0 || rowInPage >= found->size())
        return nullptr;
    return &found->at(rowInPage);
}

QVariant CPCItemModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole && role != Qt::FontRole
        && role != Qt::ForegroundRole)
        return QVariant();
    if (!index.isValid() || index.row() < 0 || index.column() < 0
        || index.column() >= columnCount())
        return QVariant();
    int inPage = 0;
    const int page = rowToPage(index.row(), &inPage);
    // Stops rows beyond the layout here, before rowData() could request a page that does not
    // exist.
    if (page >= pageCount())
        return QVariant();
    const CPCVariableData *row = rowData(page, inPage, mPages);
    if (!row)
        return QVariant();
    // Font, colour and tooltip apply to the whole row and depend only on its pointer location;
    // rows that are not pointers get none.
    if (role != Qt::DisplayRole) {
        if (row->location == PointerLocation::NotPointer)
            return QVariant();
        const bool dangling = PointerLocation::isDanglingPointer(row->location);
        if (role == Qt::ToolTipRole)
            return dangling ? tr("Dangling pointer") : tr("Pointer");
        if (role == Qt::ForegroundRole)
            return QBrush(getPointerLocationColour(row->location));
        if (!dangling)
            return QVariant();
        QFont font;
        font.setItalic(true);
        return font;
    }
    switch (index.column()) {
    case LocationColumn:
        return PointerLocation::toString(row->location);
    case ValueColumn:
        return row->value;
    case ProcessColumn: {
        // The index is valid because rowData() returned a row, which means inPage lies within the
        // page's size.
        QString &text = mSetTexts[page][size_t(inPage)];
        if (text.isNull())
            text = setText(row->processSet);
        return text;
    }
    default: {
        // The counterpart is found by the same page and position, so both lists must have the same
        // row order. Without one the cell stays empty, and no request goes out as the page is
        // already marked.
        const CPCVariableData *modelRow = rowData(page, inPage, mThreadModelPages);
        return modelRow ? setText(modelRow->processSet) : QVariant();
    }
    }
}

void CPCItemModel::configChanged()
{
    const VSystem2 *session = VSystem2::getVSystem2();
    // No session means no column.
    const bool column = session && (session->isMpcApplication() || session->getNumOpenMPThreads() > 0);
    if (column == mOpenMPColumn)
        return;
    // Views learn of the added or removed column through a layout change.
    if (mMode == CPCMode::AcrossThreads)
        beginResetModel();
    mOpenMPColumn = column;
    if (mMode == CPCMode::AcrossThreads)
        endResetModel();
}

CPCSortFilterProxyModel::CPCSortFilterProxyModel(QObject *parent)
    : QSortFilterProxyModel(parent)
{
}

int CPCSortFilterProxyModel::compareSets(const CompactSet<int> &left, const CompactSet<int> &right)
{
    auto l = left.begin();
    auto r = right.begin();
    for (; l != left.end() && r != right.end(); ++l, ++r) {
        const Range<int> a = *l;
        const Range<int> b = *r;
        if (a.first != b.first)
            return a.first < b.first ? -1 : 1;
        if (a.end != b.end)
            return a.end < b.end ? -1 : 1;
    }
    // All shared ranges were equal, so length decides: ranks 0-3 come before 0-3,8. An empty set
    // comes before any other.
    if (l == left.end())
        return r == right.end() ? 0 : -1;
    return 1;
}

bool CPCSortFilterProxyModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const auto *model = qobject_cast<const CPCItemModel *>(sourceModel());
    // Sorting by the shown text would compare shortened lists, so the full sets are fetched from
    // the source model.
    if (model && left.column() == 2) {
        return compareSets(model->getVariableDataForRow(left.row()).processSet,
                           model->getVariableDataForRow(right.row()).processSet)
                < 0;
    }
    return NaturalSortOrder::compare(left.data().toString(), right.data().toString()) < 0;
}
