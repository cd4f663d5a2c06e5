#pragma once

#include "debugger/responses/message.h"

#include <QList>
#include <QVariant>

#include <atomic>
#include <memory>
#include <vector>

// The cells of the message queue table as plain values, and the order in
// which the table's own sorting would put its rows, so that a large table
// can be filled already sorted, a slice at a time, instead of being sorted by the
// view in one step. Nothing here touches a widget: the order and the cells
// of a large table are worked out off the GUI thread.

// The display data of one cell: text columns hold strings, number columns
// qint64 values.
QVariant messageQueueCellData(const Message &message, int column);

// The rows, each the index of its entry, in the order of a stable sort by
// the column with the comparison of the table's items: the positions in
// rows, sorted. The identity for a column outside the table.
std::vector<int> messageQueueRowOrder(const QList<Message> &entries, const std::vector<int> &rows,
                                      int column, Qt::SortOrder order);

class QTableWidgetItem;

// Deletes the cells on a worker thread. A large table's cells are a
// million and more small blocks; freed on the GUI thread, the allocator
// gathers them up in one go on a later large allocation there, a pause of
// a tenth of a second and more. The cells belong to no table any more.
void deleteCellsOffThread(std::vector<QTableWidgetItem *> cells);

// Makes the cells of a row as items with their data in one go, as the
// table shows them. The texts of the queue types and states are made once
// and shared by every row.
class MessageQueueCellMaker
{
public:
    // Cells of the table's rows no longer needed, ColumnCount a row (null
    // where a row has none), to be given new values rather than made anew:
    // freeing a million cells while as many are made held up every thread
    // that maps memory. A spare cell of a column holds that column's type
    // of value, so a new value of it replaces the old exactly.
    struct Spare
    {
        std::vector<QTableWidgetItem *> cells;
        size_t next[16] = {};

        // Null when the column has none left.
        QTableWidgetItem *take(int column);
        ~Spare();
    };

    MessageQueueCellMaker();
    // Fills cells[0] to cells[ColumnCount - 1], from spare where it has
    // cells; the caller owns the items.
    void makeRow(const Message &message, QTableWidgetItem **cells, Spare *spare = nullptr) const;

private:
    QString mTypes[4];
    QString mStates[4];
};

// Rows of the table worked out off the GUI thread, or in the call for a
// small table: the entries in row order, sorted by each of the sorts in
// turn as the table's stable sorting would put them, then, when asked, the
// cells of each row. The GUI thread takes the cells that are ready and
// leaves null behind; those not taken die with the job. Shared by the
// table and its worker; the last one to let go deletes it.
struct MessageQueueRowJob
{
    struct Sort
    {
        int column;
        Qt::SortOrder order;
    };

    QList<Message> entries;
    // The entries as the rows stand before the sorts.
    std::vector<int> base;
    std::vector<Sort> sorts;
    bool makeCells = false;
    // Per entry, when not empty: the table still holds the entry's cells,
    // so none are made for it and its row's cells stay null.
    std::vector<char> kept;
    MessageQueueCellMaker::Spare spare;

    // Written before targetReady.
    std::vector<int> target;
    // ColumnCount per row of target; rows below madeRows are made.
    std::vector<QTableWidgetItem *> cells;
    std::atomic<bool> targetReady {false};
    std::atomic<int> madeRows {0};
    std::atomic<bool> cancelled {false};

    MessageQueueRowJob() = default;
    MessageQueueRowJob(const MessageQueueRowJob &) = delete;
    MessageQueueRowJob &operator=(const MessageQueueRowJob &) = delete;
    ~MessageQueueRowJob();
    void run();
};

// Lets go of the job on a worker thread, so that its arrays, and the cells
// the GUI thread did not take, are freed there, as deleteCellsOffThread.
void releaseOffThread(std::shared_ptr<MessageQueueRowJob> job);
