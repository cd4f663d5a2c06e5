#include "debugger/control/messagequeuetable.h"

#include "debugger/control/messagequeuerows.h"
#include "debugger/session/vprocessgroup.h"

#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QHeaderView>
#include <QTimer>
#include <QtConcurrent>

#include <algorithm>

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
    connect(horizontalHeader(), &QHeaderView::sortIndicatorChanged, this,
            &MessageQueueTable::sortIndicatorChanged);
}

MessageQueueTable::~MessageQueueTable()
{
    // A worker still ordering rows keeps its own copy of the entries; its
    // answer goes nowhere.
    delete mOrderWatcher;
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
    return mRemoving || mFilling || mFilteredRows < rowCount();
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
    if (!isSortingEnabled()) {
        mOrderKnown = true;
    } else {
        holdSortIndicator();
        if (mShown.size() <= size_t(OrderInCallRows)) {
            mOrder = messageQueueRowOrder(mStored, mShown, mSortSection, mSortOrder);
            mOrderKnown = true;
        } else {
            auto *watcher = new QFutureWatcher<std::vector<int>>(this);
            mOrderWatcher = watcher;
            connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
                mOrderWatcher = nullptr;
                watcher->deleteLater();
                orderReady(watcher->result());
            });
            watcher->setFuture(
                    QtConcurrent::run(&messageQueueRowOrder, mStored, mShown, mSortSection,
                                      mSortOrder));
        }
    }
    doWork();
}

void MessageQueueTable::stopFilling()
{
    if (mOrderWatcher) {
        mOrderWatcher->disconnect(this);
        mOrderWatcher->deleteLater();
        mOrderWatcher = nullptr;
    }
    mFilling = false;
    mOrderKnown = false;
    mOrder.clear();
    mRestartPending = false;
    releaseSortIndicator();
}

void MessageQueueTable::orderReady(std::vector<int> order)
{
    mOrder = std::move(order);
    mOrderKnown = true;
    doWork();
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

void MessageQueueTable::sortIndicatorChanged()
{
    // Sorted by another column while the rows are made (sortByColumn): the
    // view sorted the rows made so far; the filling starts again in the new
    // order, once the view is done.
    if (!mFilling || !mIndicatorHeld || mRestartPending)
        return;
    mRestartPending = true;
    QMetaObject::invokeMethod(
            this,
            [this] {
                if (!mRestartPending)
                    return;
                mRestartPending = false;
                // The new order is the one the view now shows.
                mIndicatorHeld = false;
                horizontalHeader()->setSectionsClickable(mSectionsWereClickable);
                repopulateMessages();
            },
            Qt::QueuedConnection);
}

bool MessageQueueTable::hasWorkNow() const
{
    return mRemoving || mFilteredRows < rowCount() || (mFilling && mOrderKnown);
}

void MessageQueueTable::doWork()
{
    mWorkTimer->stop();
    QElapsedTimer turn;
    turn.start();
    // Laid out once per slice, not per row.
    setUpdatesEnabled(false);
    const bool done = removeSlice(turn) && filterSlice(turn) && fillSlice(turn);
    setUpdatesEnabled(true);
    if (!isWorking()) {
        emit workFinished();
        return;
    }
    // Waiting for the worker's order: its answer goes on.
    if (!done || hasWorkNow())
        mWorkTimer->start();
}

bool MessageQueueTable::removeSlice(const QElapsedTimer &turn)
{
    if (!mRemoving)
        return true;
    int left = mRowsPerTurn;
    while (rowCount() > 0) {
        if (left <= 0 || turnUsedUp(turn))
            return false;
        const int n = std::min({rowCount(), left, RowsRemovedAtOnce});
        // From the end: nothing after the removed rows moves.
        model()->removeRows(rowCount() - n, n);
        left -= n;
    }
    mRemoving = false;
    mFilteredRows = 0;
    return true;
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
            const int row = mFilteredRows++;
            const bool hide = !mRowShown(row);
            if (isRowHidden(row) != hide)
                setRowHidden(row, hide);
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

void MessageQueueTable::fillRow(int row, const Message &m)
{
    for (int column = 0; column < ColumnCount; ++column) {
        // Integers as display data, so that sorting by the column is numeric.
        auto *cell = new QTableWidgetItem;
        cell->setData(Qt::DisplayRole, messageQueueCellData(m, column));
        setItem(row, column, cell);
    }
}

bool MessageQueueTable::fillSlice(const QElapsedTimer &turn)
{
    if (!mFilling)
        return true;
    if (!mOrderKnown)
        return false;
    const int first = rowCount();
    int left = mRowsPerTurn;
    bool more = true;
    {
        const QSignalBlocker rowsBlocker(verticalHeader());
        const int total = int(mShown.size());
        while (rowCount() < total) {
            if (left <= 0 || turnUsedUp(turn)) {
                more = false;
                break;
            }
            const int from = rowCount();
            const int n = std::min({total - from, left, RowsBetweenChecks});
            setRowCount(from + n);
            // The views hear of the new cells in one change per slice.
            model()->blockSignals(true);
            for (int row = from; row < from + n; ++row)
                fillRow(row, mStored.at(mShown[size_t(mOrder.empty() ? row : mOrder[size_t(row)])]));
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
    mOrder.clear();
    mOrderKnown = false;
    releaseSortIndicator();
    return true;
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
