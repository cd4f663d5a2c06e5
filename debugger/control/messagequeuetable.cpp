#include "debugger/control/messagequeuetable.h"

#include "common/utils/threadhandoff.h"
#include "debugger/control/messagequeuerows.h"
#include "debugger/session/vprocessgroup.h"

#include <QElapsedTimer>
#include <QHeaderView>
#include <QItemSelection>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <optional>

namespace {

// A turn's slice of work ends after this long, checked every few rows, so
// that a turn stays well below what the user notices.
constexpr qint64 TurnBudgetNs = 10 * 1000 * 1000;
constexpr int RowsBetweenChecks = 64;
// Rows are removed in larger batches: each removal costs the view a pass
// over all rows.
constexpr int RowsRemovedAtOnce = 1024;
// The row order of at most this many rows is worked out in the call; a
// larger one on a worker thread.
constexpr int OrderInCallRows = 4096;
// How soon the rows a worker is making are looked at again.
constexpr int WaitForWorkerMs = 2;

bool turnUsedUp(const QElapsedTimer &turn)
{
    return turn.nsecsElapsed() > TurnBudgetNs;
}

} // namespace

MessageQueueTable::MessageQueueTable(QWidget *parent)
    : QTableWidget(0, ColumnCount, parent)
{
    setHorizontalHeaderLabels({tr("Text"), tr("Communicator"), tr("Queue"), tr("Pointer"),
                               tr("From (local)"), tr("From (global)"), tr("To (local)"),
                               tr("To (global)"), tr("Tag"), tr("Length"), tr("Status"),
                               tr("Actual local rank"), tr("Actual global rank"),
                               tr("Actual tag"), tr("Actual length"), tr("System buffer")});
    horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Sized to the rows in view and fifty more: measuring a thousand
    // rows' cells on every change of a large table held the GUI thread for
    // a third of a second each time.
    horizontalHeader()->setResizeContentsPrecision(50);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    mRowShown = [this](int row) { return passesCommunicator(row); };
    mWorkTimer = new QTimer(this);
    mWorkTimer->setSingleShot(true);
    mWorkTimer->setInterval(0);
    connect(mWorkTimer, &QTimer::timeout, this, &MessageQueueTable::doWork);
    // Before the view's own answer, which sorting connects later.
    connect(horizontalHeader(), &QHeaderView::sortIndicatorChanged, this,
            &MessageQueueTable::sortIndicatorChanged);
    connect(model(), &QAbstractItemModel::layoutChanged, this, &MessageQueueTable::sortedByTheView);
}

MessageQueueTable::~MessageQueueTable()
{
    // A worker still making rows keeps its own copy of the entries; its
    // answer goes nowhere.
    if (mJob)
        mJob->cancelled = true;
    releaseOffThread(std::move(mJob));
    // The rows' cells too are deleted on a worker rather than by the view.
    deleteCellsOffThread(std::move(mKept));
    deleteCellsOffThread(std::move(mSpare));
    std::vector<QTableWidgetItem *> cells;
    cells.reserve(size_t(rowCount()) * ColumnCount);
    const QSignalBlocker blocker(model());
    for (int row = 0; row < rowCount(); ++row) {
        for (int column = 0; column < ColumnCount; ++column) {
            if (QTableWidgetItem *cell = takeItem(row, column))
                cells.push_back(cell);
        }
    }
    deleteCellsOffThread(std::move(cells));
}

QString MessageQueueTable::typeText(int type)
{
    switch (type) {
    case Message::Send:
        return tr("Send");
    case Message::Receive:
        return tr("Receive");
    case Message::Unexpected:
        return tr("Unexpected");
    default:
        return tr("unknown");
    }
}

void MessageQueueTable::update(const MessageList &messages)
{
    // The rows and the kept cells show entries of the list going: their
    // cells are given the values of the new rows.
    mSpare.insert(mSpare.end(), mKept.begin(), mKept.end());
    std::vector<QTableWidgetItem *>().swap(mKept);
    if (rowCount() > 0)
        mRowsOfOldList = true;
    mStored = messages;
    repopulateMessages();
}

void MessageQueueTable::clear()
{
    stopFilling();
    mRemoving = true;
    doWork();
}

void MessageQueueTable::setRowsPerTurn(int rows)
{
    mRowsPerTurn = std::max(1, rows);
}

MessageList MessageQueueTable::shownMessages() const
{
    MessageList shown;
    shown.reserve(int(mShown.size()));
    for (int index : mShown)
        shown << mStored.at(index);
    return shown;
}

bool MessageQueueTable::isWorking() const
{
    return mRemoving || mFilling || mSorting || mFilteredRows < rowCount();
}

void MessageQueueTable::repopulateMessages()
{
    stopFilling();
    mRemoving = true;
    mShown.clear();
    mShown.reserve(size_t(mStored.size()));
    bool flag[3] = {true, true, true};
    if (mVisibility) {
        for (int type = Message::Send; type <= Message::Unexpected; ++type)
            flag[type - Message::Send] = mVisibility->value(Message::MessageType(type), false);
    }
    for (int i = 0; i < mStored.size(); ++i) {
        const int type = mStored.at(i).type;
        // A type outside the three has no flag, so it is not shown.
        if (!mVisibility
            || (type >= Message::Send && type <= Message::Unexpected && flag[type - Message::Send]))
            mShown.push_back(i);
    }
    // A new filling shows the communicator's rows, as clearFilter().
    mRowShown = [this](int row) { return passesCommunicator(row); };
    mFilteredRows = 0;
    mFilling = true;
    std::vector<MessageQueueRowJob::Sort> sorts;
    if (isSortingEnabled()) {
        holdSortIndicator();
        sorts.push_back({mSortSection, mSortOrder});
    }
    if (mRowsOfOldList && rowCount() > 0) {
        // The cells are made once the rows are out, of their cells.
        mPendingSorts = std::move(sorts);
        mJobPending = true;
    } else {
        startJob(mShown, std::move(sorts), true);
    }
    doWork();
}

void MessageQueueTable::startJob(std::vector<int> base,
                                 std::vector<MessageQueueRowJob::Sort> sorts, bool makeCells)
{
    if (mJob)
        mJob->cancelled = true;
    releaseOffThread(std::move(mJob));
    auto job = std::make_shared<MessageQueueRowJob>();
    job->entries = mStored;
    job->base = std::move(base);
    job->sorts = std::move(sorts);
    job->makeCells = makeCells;
    if (makeCells) {
        job->spare.cells = std::move(mSpare);
        mSpare.clear();
    }
    if (makeCells && (!mKept.empty() || (mRemoving && !mRowEntry.empty()))) {
        // The entries whose cells are kept, or will be once the rows are
        // removed, before the new rows are made.
        job->kept.assign(size_t(mStored.size()), 0);
        for (size_t entry = 0; entry * ColumnCount < mKept.size(); ++entry)
            job->kept[entry] = mKept[entry * ColumnCount] != nullptr;
        if (mRemoving) {
            for (int entry : mRowEntry) {
                if (entry >= 0 && size_t(entry) < job->kept.size())
                    job->kept[size_t(entry)] = 1;
            }
        }
    }
    mJob = job;
    if (job->base.size() <= size_t(OrderInCallRows)) {
        job->run();
        return;
    }
    // The worker keeps the job, and with it its own copy of the entries,
    // until it is done; an answer nobody takes goes nowhere.
    QThreadPool::globalInstance()->start(ThreadHandOff::marked([job] { job->run(); }));
}

void MessageQueueTable::stopFilling()
{
    if (mJob) {
        mJob->cancelled = true;
        releaseOffThread(std::move(mJob));
    }
    mFilling = false;
    mSorting = false;
    mJobPending = false;
    mPendingSorts.clear();
    mTarget.clear();
    mRowOf.clear();
    mRestartPending = false;
    releaseSortIndicator();
}

void MessageQueueTable::holdSortIndicator()
{
    if (mIndicatorHeld)
        return;
    QHeaderView *header = horizontalHeader();
    mSortSection = header->sortIndicatorSection();
    mSortOrder = header->sortIndicatorOrder();
    mSectionsWereClickable = header->sectionsClickable();
    // No column is the sorted one while the rows are made, and the user
    // cannot pick one until they are all in.
    setSortIndicatorQuietly(-1, mSortOrder);
    header->setSectionsClickable(false);
    mIndicatorHeld = true;
}

void MessageQueueTable::releaseSortIndicator()
{
    if (!mIndicatorHeld)
        return;
    mIndicatorHeld = false;
    // The rows are already in this order: the view is not asked to sort.
    setSortIndicatorQuietly(mSortSection, mSortOrder);
    horizontalHeader()->setSectionsClickable(mSectionsWereClickable);
}

void MessageQueueTable::setSortIndicatorQuietly(int section, Qt::SortOrder order)
{
    QHeaderView *header = horizontalHeader();
    const QSignalBlocker blocker(header);
    header->setSortIndicator(section, order);
}

void MessageQueueTable::sortIndicatorChanged(int section, Qt::SortOrder order)
{
    // The view's own answer to the indicator, a sort of every row in one
    // step, is connected after this one whenever sorting is switched on;
    // taken away here, it is skipped in this very emission. It is a private
    // slot of the view, so only its name reaches it.
    disconnect(horizontalHeader(), SIGNAL(sortIndicatorChanged(int, Qt::SortOrder)), this,
               SLOT(_q_sortIndicatorChanged(int, Qt::SortOrder)));
    // Without sorting the view sorts once, by itself (sortByColumn).
    if (!isSortingEnabled())
        return;
    if (mSorting) {
        sortAgain(section, order);
        return;
    }
    if (!mIndicatorHeld) {
        startSort();
        return;
    }
    // Sorted by another column while the rows are made (sortByColumn): the
    // filling starts again in the new order.
    if (!mFilling || mRestartPending)
        return;
    mRestartPending = true;
    QMetaObject::invokeMethod(
            this,
            [this] {
                if (!mRestartPending)
                    return;
                mRestartPending = false;
                // The new order is the one the header now shows.
                mIndicatorHeld = false;
                horizontalHeader()->setSectionsClickable(mSectionsWereClickable);
                repopulateMessages();
            },
            Qt::QueuedConnection);
}

void MessageQueueTable::startSort()
{
    // Rows on their way out need no order; a filling after them takes the
    // header's.
    if (mRemoving || rowCount() == 0)
        return;
    mSelectedRows = selectedRowList();
    mSelectedEntries.clear();
    for (int row : mSelectedRows)
        mSelectedEntries.push_back(mRowEntry[size_t(row)]);
    const QModelIndex current = currentIndex();
    mCurrentRow = current.row();
    mCurrentEntry = current.isValid() ? mRowEntry[size_t(current.row())] : -1;
    mCurrentColumn = current.column();
    holdSortIndicator();
    mSorting = true;
    startJob(mRowEntry, {{mSortSection, mSortOrder}}, false);
    doWork();
}

void MessageQueueTable::sortAgain(int section, Qt::SortOrder order)
{
    // The view sorts the rows as the sort under way leaves them.
    mSortSection = section;
    mSortOrder = order;
    setSortIndicatorQuietly(-1, order);
    if (!mTarget.empty() || !mJob) {
        startJob(mTarget, {{section, order}}, false);
    } else {
        std::vector<MessageQueueRowJob::Sort> sorts = mJob->sorts;
        sorts.push_back({section, order});
        startJob(mJob->base, std::move(sorts), false);
    }
    mTarget.clear();
    doWork();
}

void MessageQueueTable::sortedByTheView()
{
    // The view sorted every row in one step (sortByColumn without sorting,
    // or sorting switched on): its stable sort is followed to know which
    // entry each row now shows.
    if (mRowsOfOldList) {
        // Rows of the list going: which entry each shows is not followed,
        // and their cells are deleted rather than spared.
        mRowEntry.clear();
    } else {
        MessageQueueRowJob job;
        job.entries = mStored;
        job.base = mRowEntry;
        job.sorts = {{horizontalHeader()->sortIndicatorSection(),
                      horizontalHeader()->sortIndicatorOrder()}};
        job.run();
        mRowEntry = std::move(job.target);
    }
    if (mSorting && !mRowOf.empty()) {
        for (size_t row = 0; row < mRowEntry.size(); ++row)
            mRowOf[size_t(mRowEntry[row])] = int(row);
        mFirstUnsorted = 0;
    } else if (mFilling && isSortingEnabled()) {
        // The rows still to be made would not follow the view's order: the
        // filling starts again in it, once the view is through.
        QMetaObject::invokeMethod(this, &MessageQueueTable::repopulateMessages,
                                  Qt::QueuedConnection);
    }
}

bool MessageQueueTable::hasWorkNow() const
{
    if (mRemoving || mFilteredRows < rowCount())
        return true;
    if (mSorting)
        return !mTarget.empty() || (mJob && mJob->targetReady.load(std::memory_order_acquire));
    return mFilling && mJob && mJob->targetReady.load(std::memory_order_acquire)
            && mJob->madeRows.load(std::memory_order_acquire) > rowCount();
}

void MessageQueueTable::doWork()
{
    mWorkTimer->stop();
    QElapsedTimer turn;
    turn.start();
    // Laid out once per slice, not per row.
    setUpdatesEnabled(false);
    const bool done = removeSlice(turn) && filterSlice(turn) && fillSlice(turn)
            && sortSlice(turn);
    setUpdatesEnabled(true);
    if (!isWorking()) {
        emit workFinished();
        return;
    }
    // Waiting for the worker: looked at again shortly.
    mWorkTimer->start(!done || hasWorkNow() ? 0 : WaitForWorkerMs);
}

bool MessageQueueTable::removeSlice(const QElapsedTimer &turn)
{
    if (!mRemoving)
        return true;
    int left = mRowsPerTurn;
    // The cells are taken out here and deleted on a worker: the view keeps
    // nothing of them once their rows are gone.
    std::vector<QTableWidgetItem *> taken;
    taken.reserve(size_t(std::min(rowCount(), mRowsPerTurn)) * ColumnCount);
    while (rowCount() > 0) {
        if (left <= 0 || turnUsedUp(turn)) {
            deleteCellsOffThread(std::move(taken));
            return false;
        }
        const int n = std::min({rowCount(), left, RowsRemovedAtOnce});
        // From the end: nothing after the removed rows moves.
        const int first = rowCount() - n;
        {
            // The rows go at once; nobody needs to hear of each cell.
            const QSignalBlocker blocker(model());
            for (int row = first; row < first + n; ++row)
                takeRowCells(row, taken);
        }
        model()->removeRows(first, n);
        if (mRowEntry.size() > size_t(rowCount()))
            mRowEntry.resize(size_t(rowCount()));
        left -= n;
    }
    deleteCellsOffThread(std::move(taken));
    mRemoving = false;
    mRowsOfOldList = false;
    mFilteredRows = 0;
    if (mJobPending) {
        mJobPending = false;
        startJob(mShown, std::move(mPendingSorts), true);
        mPendingSorts.clear();
    }
    return true;
}

void MessageQueueTable::takeRowCells(int row, std::vector<QTableWidgetItem *> &doomed)
{
    QTableWidgetItem *cells[ColumnCount];
    bool whole = true;
    for (int column = 0; column < ColumnCount; ++column) {
        cells[column] = takeItem(row, column);
        whole = whole && cells[column];
    }
    // Rows put in by others are not ours to keep or spare.
    const int entry = size_t(row) < mRowEntry.size() ? mRowEntry[size_t(row)] : -1;
    if (whole && entry >= 0 && mRowsOfOldList) {
        mSpare.insert(mSpare.end(), cells, cells + ColumnCount);
        return;
    }
    if (whole && entry >= 0 && entry < mStored.size()) {
        if (mKept.empty())
            mKept.assign(size_t(mStored.size()) * ColumnCount, nullptr);
        QTableWidgetItem **slot = &mKept[size_t(entry) * ColumnCount];
        if (!slot[0]) {
            std::copy(cells, cells + ColumnCount, slot);
            return;
        }
    }
    for (QTableWidgetItem *cell : cells) {
        if (cell)
            doomed.push_back(cell);
    }
}

bool MessageQueueTable::filterSlice(const QElapsedTimer &turn)
{
    if (mFilteredRows >= rowCount())
        return true;
    bool more = true;
    {
        // Each hidden row would otherwise lay the whole view out again.
        const QSignalBlocker blocker(verticalHeader());
        int left = mRowsPerTurn;
        while (mFilteredRows < rowCount()) {
            if (left <= 0 || (left % RowsBetweenChecks == 0 && turnUsedUp(turn))) {
                more = false;
                break;
            }
            updateHidden(mFilteredRows++);
            --left;
        }
    }
    if (more) {
        // The rows' header kept quiet: the scroll range is set once the
        // pass is through.
        updateGeometries();
    }
    viewport()->update();
    return more;
}

void MessageQueueTable::updateHidden(int row)
{
    const bool hide = !mRowShown(row);
    if (isRowHidden(row) != hide)
        setRowHidden(row, hide);
}

bool MessageQueueTable::fillSlice(const QElapsedTimer &turn)
{
    if (!mFilling)
        return true;
    if (!mJob || !mJob->targetReady.load(std::memory_order_acquire))
        return false;
    MessageQueueRowJob &job = *mJob;
    std::optional<MessageQueueCellMaker> maker;
    const int first = rowCount();
    int left = mRowsPerTurn;
    bool more = true;
    {
        const QSignalBlocker rowsBlocker(verticalHeader());
        const int total = int(job.target.size());
        while (rowCount() < total) {
            const int from = rowCount();
            const int ready = job.madeRows.load(std::memory_order_acquire);
            if (left <= 0 || turnUsedUp(turn) || ready <= from) {
                more = false;
                break;
            }
            const int n = std::min({ready - from, left, RowsBetweenChecks});
            setRowCount(from + n);
            // The views hear of the new cells in one change per slice.
            model()->blockSignals(true);
            for (int row = from; row < from + n; ++row) {
                const int entry = job.target[size_t(row)];
                QTableWidgetItem **cells = &job.cells[size_t(row) * ColumnCount];
                if (!cells[0]) {
                    // None made: the entry's kept cells, or, were they
                    // lost after all, cells made here.
                    QTableWidgetItem **kept = mKept.empty()
                            ? nullptr
                            : &mKept[size_t(entry) * ColumnCount];
                    if (kept && kept[0]) {
                        std::copy(kept, kept + ColumnCount, cells);
                        std::fill(kept, kept + ColumnCount, nullptr);
                    } else {
                        if (!maker)
                            maker.emplace();
                        maker->makeRow(mStored.at(entry), cells);
                    }
                }
                for (int column = 0; column < ColumnCount; ++column) {
                    setItem(row, column, cells[column]);
                    cells[column] = nullptr;
                }
                mRowEntry.push_back(entry);
            }
            model()->blockSignals(false);
            // The filter has been applied to every earlier row.
            for (int row = from; row < from + n; ++row) {
                if (!mRowShown(row))
                    setRowHidden(row, true);
            }
            mFilteredRows = from + n;
            left -= n;
        }
    }
    if (rowCount() > first)
        emit model()->dataChanged(model()->index(first, 0),
                                  model()->index(rowCount() - 1, ColumnCount - 1));
    viewport()->update();
    if (!more)
        return false;
    updateGeometries();
    mFilling = false;
    releaseOffThread(std::move(mJob));
    releaseSortIndicator();
    return true;
}

void MessageQueueTable::moveRow(int from, int to)
{
    for (int column = 0; column < ColumnCount; ++column)
        setItem(to, column, takeItem(from, column));
    const int entry = mRowEntry[size_t(from)];
    mRowEntry[size_t(to)] = entry;
    mRowOf[size_t(entry)] = to;
    updateHidden(to);
}

bool MessageQueueTable::sortSlice(const QElapsedTimer &turn)
{
    if (!mSorting)
        return true;
    if (mTarget.empty()) {
        if (!mJob || !mJob->targetReady.load(std::memory_order_acquire))
            return false;
        mTarget = mJob->target;
        releaseOffThread(std::move(mJob));
        mRowOf.assign(size_t(mStored.size()), -1);
        for (size_t row = 0; row < mRowEntry.size(); ++row)
            mRowOf[size_t(mRowEntry[row])] = int(row);
        mFirstUnsorted = 0;
    }
    const int rows = rowCount();
    int left = mRowsPerTurn;
    bool more = true;
    {
        const QSignalBlocker rowsBlocker(verticalHeader());
        // Its cells go from row to row without being made again; the views
        // hear of them in one change per slice.
        const QSignalBlocker modelBlocker(model());
        QTableWidgetItem *held[ColumnCount];
        while (more) {
            while (mFirstUnsorted < rows
                   && mRowEntry[size_t(mFirstUnsorted)] == mTarget[size_t(mFirstUnsorted)])
                ++mFirstUnsorted;
            if (mFirstUnsorted >= rows)
                break;
            // One cycle of the permutation: the row's own cells are held
            // while each row of the cycle takes the cells meant for it.
            const int start = mFirstUnsorted;
            const int heldEntry = mRowEntry[size_t(start)];
            for (int column = 0; column < ColumnCount; ++column)
                held[column] = takeItem(start, column);
            int empty = start;
            while (mTarget[size_t(empty)] != heldEntry) {
                if (left <= 0 || (left % RowsBetweenChecks == 0 && turnUsedUp(turn))) {
                    more = false;
                    break;
                }
                const int from = mRowOf[size_t(mTarget[size_t(empty)])];
                moveRow(from, empty);
                empty = from;
                --left;
            }
            // The held cells close the cycle, or fill the empty row until
            // the next turn, so that every row is whole between turns.
            for (int column = 0; column < ColumnCount; ++column)
                setItem(empty, column, held[column]);
            mRowEntry[size_t(empty)] = heldEntry;
            mRowOf[size_t(heldEntry)] = empty;
            updateHidden(empty);
        }
    }
    if (rows > 0)
        emit model()->dataChanged(model()->index(0, 0), model()->index(rows - 1, ColumnCount - 1));
    viewport()->update();
    if (!more)
        return false;
    // The rows' header kept quiet about rows hidden or shown: the scroll
    // range is set once the rows are in place.
    updateGeometries();
    mSorting = false;
    releaseSortIndicator();
    restoreSelection();
    mTarget.clear();
    mRowOf.clear();
    return true;
}

void MessageQueueTable::restoreSelection()
{
    // As the view's sort, the selection and the current cell follow their
    // entries, unless the user chose others meanwhile.
    if (selectedRowList() != mSelectedRows || currentIndex().row() != mCurrentRow)
        return;
    if (mCurrentEntry >= 0)
        selectionModel()->setCurrentIndex(
                model()->index(mRowOf[size_t(mCurrentEntry)], mCurrentColumn),
                QItemSelectionModel::NoUpdate);
    if (mSelectedEntries.empty())
        return;
    QItemSelection selection;
    for (int entry : mSelectedEntries) {
        const int row = mRowOf[size_t(entry)];
        selection.select(model()->index(row, 0), model()->index(row, ColumnCount - 1));
    }
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

std::vector<int> MessageQueueTable::selectedRowList() const
{
    std::vector<int> rows;
    for (const QModelIndex &index : selectionModel()->selectedRows())
        rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

bool MessageQueueTable::passesCommunicator(int row) const
{
    if (mCommunicator.isNull())
        return true;
    const QTableWidgetItem *cell = item(row, CommunicatorColumn);
    return cell && cell->text() == mCommunicator;
}

int MessageQueueTable::number(int row, int column) const
{
    const QTableWidgetItem *cell = item(row, column);
    return cell ? cell->data(Qt::DisplayRole).toInt() : -1;
}

void MessageQueueTable::applyFilter(std::function<bool(int)> shown)
{
    // Replaces the filter under way; rows still to be made get it too.
    mRowShown = std::move(shown);
    mFilteredRows = 0;
    doWork();
}

void MessageQueueTable::clearFilter()
{
    applyFilter([this](int row) { return passesCommunicator(row); });
}

void MessageQueueTable::filterByCommunicator(const QString &name)
{
    mCommunicator = name;
    clearFilter();
}

void MessageQueueTable::filterByProcs(const QSet<int> &procs, bool localRanks)
{
    if (procs.isEmpty()) {
        clearFilter();
        return;
    }
    const int from = localRanks ? FromLocalColumn : FromGlobalColumn;
    const int to = localRanks ? ToLocalColumn : ToGlobalColumn;
    applyFilter([this, procs, from, to](int row) {
        return passesCommunicator(row)
                && (procs.contains(number(row, from)) || procs.contains(number(row, to)));
    });
}

void MessageQueueTable::filterByGroups(const QSet<int> &groups)
{
    if (groups.isEmpty()) {
        clearFilter();
        return;
    }
    // The members as they are now: the filter may outlive a group while
    // it goes through the rows.
    QList<ProcessSet> members;
    for (int id : groups) {
        if (const VProcessGroup *group = VProcessGroup::getVProcessGroup(id))
            members << group->getMemberRanks();
    }
    applyFilter([this, members](int row) {
        if (!passesCommunicator(row))
            return false;
        const ProcessSet from(number(row, FromGlobalColumn));
        const ProcessSet to(number(row, ToGlobalColumn));
        for (const ProcessSet &ranks : members) {
            if (ranks.contains(from) || ranks.contains(to))
                return true;
        }
        return false;
    });
}
