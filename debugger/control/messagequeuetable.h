#pragma once

#include "debugger/control/kivmessagequeuesystem.h"
#include "debugger/control/messagequeuerows.h"

#include <QMap>
#include <QSet>
#include <QString>
#include <QTableWidget>

#include <functional>
#include <memory>
#include <vector>

class QElapsedTimer;
class QTimer;

// The MPI message queue entries of the last gather, one row per entry of a
// shown type, narrowed to a communicator and to the processes or groups
// picked in the graph.
//
// A large gather would hold the GUI thread for seconds if its rows were
// made, sorted or filtered in one go, so the rows are removed, made and
// filtered a slice per turn of the event loop, each slice bounded in rows
// and in time; the first slice runs in the call, so a small table is done
// when the call returns. The rows are made already in the order the
// table's sorting gives, so the view never sorts them itself; for a large
// table the order and the cells are made off the GUI thread, which only
// puts them in. A new filling or filter replaces the one under way.
//
// Sorting by another column (a click on the header, or sortByColumn) is
// the table's too: the new order is worked out as the view's stable sort
// would give it, then the rows are moved into it a slice per turn, keeping
// their cells, hidden state and selection, as the view's sort would.
//
// The cells are the table's own: the cells of a row removed while the
// stored entries stay are kept for its entry, and taken back when the
// entry is shown again (a queue hidden and shown); cells no longer needed
// are deleted on a worker thread. Others may read the cells, not replace
// them.
class MessageQueueTable : public QTableWidget
{
    Q_OBJECT

public:
    enum Column {
        TextColumn,
        CommunicatorColumn,
        QueueColumn,
        PointerColumn,
        FromLocalColumn,
        FromGlobalColumn,
        ToLocalColumn,
        ToGlobalColumn,
        TagColumn,
        LengthColumn,
        StatusColumn,
        ActualLocalRankColumn,
        ActualGlobalRankColumn,
        ActualTagColumn,
        ActualLengthColumn,
        SystemBufferColumn,
        ColumnCount
    };

    explicit MessageQueueTable(QWidget *parent);
    ~MessageQueueTable() override;

    // Not owned; null shows every type.
    void setMessageTypeVisibility(const QMap<Message::MessageType, bool> *flags)
    {
        mVisibility = flags;
    }
    void update(const MessageList &messages);
    // Removes the rows; the stored entries stay.
    void clear();
    void repopulateMessages();

    const MessageList &storedMessages() const { return mStored; }
    // The stored entries whose type is shown, in stored order.
    MessageList shownMessages() const;
    QString communicatorFilter() const { return mCommunicator; }
    // "Send", "Receive", "Unexpected" or "unknown".
    static QString typeText(int type);

    // Rows are still being removed, made, moved into a new order or filtered.
    bool isWorking() const;
    // At most this many rows removed, made or filtered per turn (at least 1).
    void setRowsPerTurn(int rows);

signals:
    // The rows are complete and every filter is applied.
    void workFinished();

public slots:
    void clearFilter();
    void filterByCommunicator(const QString &name);
    void filterByGroups(const QSet<int> &groups);
    void filterByProcs(const QSet<int> &procs, bool localRanks);

private:
    void applyFilter(std::function<bool(int)> shown);
    bool passesCommunicator(int row) const;
    int number(int row, int column) const;

    void stopFilling();
    void startJob(std::vector<int> base, std::vector<MessageQueueRowJob::Sort> sorts,
                  bool makeCells);
    void holdSortIndicator();
    void releaseSortIndicator();
    void setSortIndicatorQuietly(int section, Qt::SortOrder order);
    void sortIndicatorChanged(int section, Qt::SortOrder order);
    void startSort();
    void sortAgain(int section, Qt::SortOrder order);
    void sortedByTheView();
    void restoreSelection();
    std::vector<int> selectedRowList() const;
    bool hasWorkNow() const;
    void doWork();
    // Each does its part of one turn; false when the turn is used up.
    bool removeSlice(const QElapsedTimer &turn);
    bool filterSlice(const QElapsedTimer &turn);
    bool fillSlice(const QElapsedTimer &turn);
    bool sortSlice(const QElapsedTimer &turn);
    void moveRow(int from, int to);
    void updateHidden(int row);
    void takeRowCells(int row, std::vector<QTableWidgetItem *> &doomed);

    MessageList mStored;
    // The indexes of the shown entries in mStored: one per row when the
    // rows are made.
    std::vector<int> mShown;
    // The entry each row shows, as the rows stand.
    std::vector<int> mRowEntry;
    // The cells of removed rows while the stored entries stay, ColumnCount
    // per stored entry (null where none are kept): a queue shown again
    // takes its cells back. Freeing a million cells and making them again
    // held up every thread that maps memory, the GUI thread too.
    std::vector<QTableWidgetItem *> mKept;
    // The rows show entries of a list no longer stored: their cells, and
    // those kept for it, become spare cells (ColumnCount a row), given the
    // values of the new rows; the new rows' cells are made once the old
    // rows are out.
    bool mRowsOfOldList = false;
    std::vector<QTableWidgetItem *> mSpare;
    bool mJobPending = false;
    std::vector<MessageQueueRowJob::Sort> mPendingSorts;
    const QMap<Message::MessageType, bool> *mVisibility = nullptr;
    QString mCommunicator;

    std::function<bool(int)> mRowShown;
    // Rows below this one have the current filter applied.
    int mFilteredRows = 0;
    bool mRemoving = false;
    // Rows are being made for the shown entries, or moved into the order
    // of a sort, as mJob works them out.
    bool mFilling = false;
    bool mSorting = false;
    std::shared_ptr<MessageQueueRowJob> mJob;
    // A sort under way: the entry each row is to show once its target is
    // known, the row of each entry, and the first row that may be out of
    // place.
    std::vector<int> mTarget;
    std::vector<int> mRowOf;
    int mFirstUnsorted = 0;
    // The selection as the sort found it, to follow its entries.
    std::vector<int> mSelectedRows;
    std::vector<int> mSelectedEntries;
    int mCurrentRow = -1;
    int mCurrentEntry = -1;
    int mCurrentColumn = 0;
    // The sort indicator stands aside while the rows are made or moved, as
    // the view would otherwise sort each cell of its column into place.
    bool mIndicatorHeld = false;
    bool mRestartPending = false;
    bool mSectionsWereClickable = true;
    int mSortSection = -1;
    Qt::SortOrder mSortOrder = Qt::AscendingOrder;
    int mRowsPerTurn = 4096;
    QTimer *mWorkTimer = nullptr;
};
