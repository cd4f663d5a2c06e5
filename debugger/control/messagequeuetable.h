#pragma once

#include "debugger/control/kivmessagequeuesystem.h"

#include <QMap>
#include <QSet>
#include <QString>
#include <QTableWidget>

// The MPI message queue entries of the last gather, one row per entry of a
// shown type, narrowed to a communicator and to the processes or groups
// picked in the graph.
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
    const MessageList &shownMessages() const { return mShown; }
    QString communicatorFilter() const { return mCommunicator; }
    // "Send", "Receive", "Unexpected" or "unknown".
    static QString typeText(int type);

public slots:
    void clearFilter();
    void filterByCommunicator(const QString &name);
    void filterByGroups(const QSet<int> &groups);
    void filterByProcs(const QSet<int> &procs, bool localRanks);

private:
    template<typename Shown> void applyFilter(Shown shown);
    bool passesCommunicator(int row) const;
    int number(int row, int column) const;

    MessageList mStored;
    MessageList mShown;
    const QMap<Message::MessageType, bool> *mVisibility = nullptr;
    QString mCommunicator;
};
