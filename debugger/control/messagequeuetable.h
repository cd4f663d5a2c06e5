#pragma once

#include "debugger/control/kivmessagequeuesystem.h"

#include <QMap>
#include <QSet>
#include <QString>
#include <QTableWidget>

#include <functional>
#include <vector>

class QElapsedTimer;
class QTimer;
template<typename T> class QFutureWatcher;

// The MPI message queue entries of the last gather, one row per entry of a
// shown type, narrowed to a communicator and to the processes or groups
// picked in the graph.
//
// A large gather would hold the GUI thread for seconds if its rows were
// made, sorted or filtered in one go, so the rows are removed, made and
// filtered a slice per turn of the event loop, each slice bounded in rows
// and in time; the first slice runs in the call, so a small table is done
// when the call returns. The rows are made already in the order the
// table's sorting gives (worked out off the GUI thread for a large table),
// so the view never sorts them itself. A new filling or filter replaces the
// one under way.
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

    // Rows are still being removed, made or filtered.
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
    void holdSortIndicator();
    void releaseSortIndicator();
    void setSortIndicatorQuietly(int section, Qt::SortOrder order);
    void sortIndicatorChanged();
    void orderReady(std::vector<int> order);
    bool hasWorkNow() const;
    void doWork();
    // Each does its part of one turn; false when the turn is used up.
    bool removeSlice(const QElapsedTimer &turn);
    bool filterSlice(const QElapsedTimer &turn);
    bool fillSlice(const QElapsedTimer &turn);
    void fillRow(int row, const Message &m);

    MessageList mStored;
    // The indexes of the shown entries in mStored: one per row when the
    // rows are made.
    std::vector<int> mShown;
    const QMap<Message::MessageType, bool> *mVisibility = nullptr;
    QString mCommunicator;

    std::function<bool(int)> mRowShown;
    // Rows below this one have the current filter applied.
    int mFilteredRows = 0;
    bool mRemoving = false;
    bool mFilling = false;
    // The row order of the filling; empty until worked out.
    std::vector<int> mOrder;
    bool mOrderKnown = false;
    QFutureWatcher<std::vector<int>> *mOrderWatcher = nullptr;
    // The sort indicator stands aside while the rows are made, as the view
    // would otherwise sort each cell of its column into place.
    bool mIndicatorHeld = false;
    bool mRestartPending = false;
    bool mSectionsWereClickable = true;
    int mSortSection = -1;
    Qt::SortOrder mSortOrder = Qt::AscendingOrder;
    int mRowsPerTurn = 4096;
    QTimer *mWorkTimer = nullptr;
};
