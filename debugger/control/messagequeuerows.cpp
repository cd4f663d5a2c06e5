/*
 * Works out the row order of the message table and makes its cells, arranged so that the heavy
 * part can run on a worker thread. MessageQueueRowJob::run sorts the entry indices through
 * messageQueueRowOrder, publishes the result, then lets a MessageQueueCellMaker fill the cells in
 * steps, reusing spare ones where it can. Atomic flags tell the reader how far it may look. Cells
 * are plain owned pointers: a slot that is not null belongs to the job or the spare holding it,
 * and the two functions that delete off-thread spare the caller the cost of freeing many.
 */
#include "debugger/control/messagequeuerows.h"

#include "common/utils/threadhandoff.h"
#include "debugger/control/messagequeuetable.h"

#include <QHash>
#include <QTableWidgetItem>
#include <QThreadPool>

#include <algorithm>
#include <numeric>
#include <utility>

// Gives the value by which a column is sorted. It must agree, column by column, with what makeRow
// stores, or the computed order would not match the cells on display. An unknown column yields an
// invalid QVariant.
QVariant messageQueueCellData(const Message &m, int column)
{
    switch (column) {
    case MessageQueueTable::TextColumn:
        return m.text;
    case MessageQueueTable::CommunicatorColumn:
        return m.communicator;
    case MessageQueueTable::QueueColumn:
        return MessageQueueTable::typeText(m.type);
    case MessageQueueTable::PointerColumn:
        // The pointer becomes text, so this column sorts as text and not by value: 0x1000 comes
        // before 0x20.
        return QString::asprintf("%p", reinterpret_cast<void *>(quintptr(m.pointer)));
    case MessageQueueTable::FromLocalColumn:
        return qint64(m.fromLocalRank);
    case MessageQueueTable::FromGlobalColumn:
        return qint64(m.fromGlobalRank);
    case MessageQueueTable::ToLocalColumn:
        return qint64(m.toLocalRank);
    case MessageQueueTable::ToGlobalColumn:
        return qint64(m.toGlobalRank);
    case MessageQueueTable::TagColumn:
        return qint64(m.tag);
    case MessageQueueTable::LengthColumn:
        return qint64(m.length);
    case MessageQueueTable::StatusColumn:
        return m.getStatus();
    case MessageQueueTable::ActualLocalRankColumn:
        return qint64(m.actualLocalRank);
    case MessageQueueTable::ActualGlobalRankColumn:
        return qint64(m.actualGlobalRank);
    case MessageQueueTable::ActualTagColumn:
        return qint64(m.actualTag);
    case MessageQueueTable::ActualLengthColumn:
        return qint64(m.actualLength);
    case MessageQueueTable::SystemBufferColumn:
        return qint64(m.systemBuffer);
    default:
        return QVariant();
    }
}

namespace {

// One key per entry: for text columns the place of the entry's text among
// the distinct texts, which are few beside the rows and are compared by the
// table's own item comparison (it is locale aware), each pair once.
std::vector<qint64> sortKeys(const QList<Message> &entries, const std::vector<int> &rows,
                             int column)
{
    // The keys run parallel to rows, not to entries: keys[i] belongs to entry rows[i].
    std::vector<qint64> keys(rows.size());
    // An empty Message is enough to find out the kind of a column, since the type of the value
    // depends on the column alone.
    if (messageQueueCellData(Message(), column).type() != QVariant::String) {
        for (size_t i = 0; i < rows.size(); ++i)
            keys[i] = messageQueueCellData(entries.at(rows[i]), column).toLongLong();
        return keys;
    }
    // Numbers the distinct texts in the order they are first met. Send, Receive, Send gives textOf
    // 0, 1, 0; the places found below are 1 for Send and 0 for Receive, so the keys come out as 1,
    // 0, 1.
    QHash<QString, int> distinct;
    std::vector<int> textOf(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const QString text = messageQueueCellData(entries.at(rows[i]), column).toString();
        auto it = distinct.find(text);
        if (it == distinct.end())
            it = distinct.insert(text, distinct.size());
        textOf[i] = it.value();
    }
    std::vector<QTableWidgetItem> items;
    items.reserve(size_t(distinct.size()));
    for (int i = 0; i < distinct.size(); ++i)
        items.emplace_back();
    // A hash iterates in no particular order, so the stored number decides which item receives the
    // text.
    for (auto it = distinct.cbegin(); it != distinct.cend(); ++it)
        items[size_t(it.value())].setData(Qt::DisplayRole, it.key());
    std::vector<int> byText(items.size());
    std::iota(byText.begin(), byText.end(), 0);
    std::sort(byText.begin(), byText.end(),
              [&](int a, int b) { return items[size_t(a)] < items[size_t(b)]; });
    // Texts the comparison holds equal share a place.
    std::vector<qint64> place(items.size());
    qint64 current = 0;
    // After sorting, equal texts are neighbours, so comparing with the predecessor is enough to
    // decide whether a new place begins.
    for (size_t i = 0; i < byText.size(); ++i) {
        if (i > 0 && items[size_t(byText[i - 1])] < items[size_t(byText[i])])
            ++current;
        place[size_t(byText[i])] = current;
    }
    for (size_t i = 0; i < keys.size(); ++i)
        keys[i] = place[size_t(textOf[i])];
    return keys;
}

} // namespace

// Returns positions within shown, not entry indices, so the caller has to map them back. A column
// out of range leaves the order unchanged. Keys 5, 3, 5 give 1, 0, 2 ascending and 0, 2, 1
// descending; reversing the ascending result would give 2, 0, 1 and swap the equal pair.
std::vector<int> messageQueueRowOrder(const QList<Message> &entries, const std::vector<int> &shown,
                                      int column, Qt::SortOrder order)
{
    std::vector<int> rows(shown.size());
    std::iota(rows.begin(), rows.end(), 0);
    if (column < 0 || column >= MessageQueueTable::ColumnCount)
        return rows;
    const std::vector<qint64> keys = sortKeys(entries, shown, column);
    // As the table sorts: stable, and descending by the reversed comparison
    // rather than by reversing the ascending order.
    if (order == Qt::AscendingOrder)
        std::stable_sort(rows.begin(), rows.end(),
                         [&](int a, int b) { return keys[size_t(a)] < keys[size_t(b)]; });
    else
        std::stable_sort(rows.begin(), rows.end(),
                         [&](int a, int b) { return keys[size_t(b)] < keys[size_t(a)]; });
    return rows;
}

// Looks up the type and status texts once, so that makeRow does not build them again for each row.
// Slot 3 serves for values outside 0 to 2.
MessageQueueCellMaker::MessageQueueCellMaker()
{
    for (int type = 0; type < 4; ++type)
        mTypes[type] = MessageQueueTable::typeText(type);
    for (int status = 0; status < 4; ++status) {
        Message m;
        m.status = status;
        mStates[status] = m.getStatus();
    }
}

static_assert(MessageQueueTable::ColumnCount == 16, "one spare cursor per column");

// Hands out the next unused cell of a column and gives up ownership by emptying its slot, so the
// destructor will not delete it. Cells lie row by row: with 16 columns, row 3 of column 2 is at 3
// * 16 + 2 = 50. The cursor moves forward past empty slots too, so a whole column is walked once
// at most.
QTableWidgetItem *MessageQueueCellMaker::Spare::take(int column)
{
    size_t &at = next[column];
    const size_t rows = cells.size() / MessageQueueTable::ColumnCount;
    while (at < rows) {
        QTableWidgetItem *&cell = cells[at++ * MessageQueueTable::ColumnCount + size_t(column)];
        if (cell)
            return std::exchange(cell, nullptr);
    }
    return nullptr;
}

MessageQueueCellMaker::Spare::~Spare()
{
    for (QTableWidgetItem *cell : cells)
        delete cell;
}

// Writes one pointer per column, starting at cells[0], without deleting what was there, so the
// slots must be empty. Ownership goes to whoever holds the array. A spare may be null or run out;
// a new cell is then made.
void MessageQueueCellMaker::makeRow(const Message &m, QTableWidgetItem **cells, Spare *spare) const
{
    using T = MessageQueueTable;
    // Text columns hold strings, the others integers as display data, so
    // that sorting by them is numeric. A new cell gets its value as a spare
    // one does: as display data, its only data.
    const auto cell = [&](int column, const QVariant &value) {
        QTableWidgetItem *made = spare ? spare->take(column) : nullptr;
        if (!made)
            made = new QTableWidgetItem;
        made->setData(Qt::DisplayRole, value);
        cells[column] = made;
    };
    cell(T::TextColumn, m.text);
    cell(T::CommunicatorColumn, m.communicator);
    // The range check comes before the lookup because the value is used as an array index: a type
    // outside the known queues falls back to slot 3, as a status of -1 or 7 does below.
    cell(T::QueueColumn, mTypes[m.type >= Message::Send && m.type <= Message::Unexpected ? m.type : 3]);
    cell(T::PointerColumn, QString::asprintf("%p", reinterpret_cast<void *>(quintptr(m.pointer))));
    cell(T::FromLocalColumn, qint64(m.fromLocalRank));
    cell(T::FromGlobalColumn, qint64(m.fromGlobalRank));
    cell(T::ToLocalColumn, qint64(m.toLocalRank));
    cell(T::ToGlobalColumn, qint64(m.toGlobalRank));
    cell(T::TagColumn, qint64(m.tag));
    cell(T::LengthColumn, qint64(m.length));
    cell(T::StatusColumn, mStates[m.status >= 0 && m.status <= 2 ? m.status : 3]);
    cell(T::ActualLocalRankColumn, qint64(m.actualLocalRank));
    cell(T::ActualGlobalRankColumn, qint64(m.actualGlobalRank));
    cell(T::ActualTagColumn, qint64(m.actualTag));
    cell(T::ActualLengthColumn, qint64(m.actualLength));
    cell(T::SystemBufferColumn, qint64(m.systemBuffer));
}

// Frees the cells nobody has collected. Whoever takes one out must null its slot, otherwise it
// would be deleted twice; deleting a null slot does nothing.
MessageQueueRowJob::~MessageQueueRowJob()
{
    for (QTableWidgetItem *cell : cells)
        delete cell;
}

// The cells must already be out of their table, because the destructor of an item that still
// belongs to one reaches into the table's model from the wrong thread.
void deleteCellsOffThread(std::vector<QTableWidgetItem *> cells)
{
    if (cells.empty())
        return;
    // The pool keeps the task, and with it the cells, until it has run,
    // also when the table is gone by then.
    QThreadPool::globalInstance()->start(ThreadHandOff::marked([cells = std::move(cells)]() mutable {
        for (QTableWidgetItem *cell : cells)
            delete cell;
        std::vector<QTableWidgetItem *>().swap(cells);
    }));
}

// Moves the job's destruction, which may free a great many cells, to the pool. That works if the
// caller moves its pointer in; a copy kept elsewhere could still be the last one and destroy the
// job there.
void releaseOffThread(std::shared_ptr<MessageQueueRowJob> job)
{
    if (!job)
        return;
    // A worker still running it holds it too; whichever lets go last, it is
    // a worker.
    QThreadPool::globalInstance()->start(ThreadHandOff::marked([job = std::move(job)]() mutable { job.reset(); }));
}

void MessageQueueRowJob::run()
{
    std::vector<int> rows = base;
    // Sorts are applied in turn and are stable, so the last one dominates and earlier ones settle
    // its ties. Cancelling is noticed between sorts, not within one.
    for (const Sort &sort : sorts) {
        if (cancelled.load(std::memory_order_relaxed))
            return;
        const std::vector<int> positions = messageQueueRowOrder(entries, rows, sort.column,
                                                                sort.order);
        std::vector<int> sorted(rows.size());
        // The positions refer to the present rows: rows 7, 4, 9 with positions 2, 0, 1 become 9,
        // 7, 4.
        for (size_t i = 0; i < rows.size(); ++i)
            sorted[i] = rows[size_t(positions[i])];
        rows.swap(sorted);
    }
    target = std::move(rows);
    // Sized in full before the flag below is set, so the array never moves while another thread
    // reads finished rows from it.
    if (makeCells)
        cells.assign(target.size() * size_t(MessageQueueTable::ColumnCount), nullptr);
    // The release store makes target and the sized cells visible to a thread that sees the flag
    // with an acquire load. Neither vector may be resized by this thread afterwards.
    targetReady.store(true, std::memory_order_release);
    if (!makeCells)
        return;
    // Published a step at a time, so that the GUI thread puts rows in while
    // later ones are made.
    constexpr size_t RowsPerStep = 256;
    const MessageQueueCellMaker maker;
    size_t row = 0;
    while (row < target.size()) {
        // On cancelling, the cells made so far stay in the job and its destructor frees them.
        if (cancelled.load(std::memory_order_relaxed))
            return;
        const size_t end = std::min(target.size(), row + RowsPerStep);
        for (; row < end; ++row) {
            const int entry = target[row];
            // The kept flags are indexed by entry, not by row, and an empty vector means that all
            // rows are made. A kept row leaves its slots null but still counts as done, so a
            // reader must expect null cells.
            if (!kept.empty() && kept[size_t(entry)])
                continue;
            maker.makeRow(entries.at(entry), &cells[row * size_t(MessageQueueTable::ColumnCount)],
                          &spare);
        }
        // Rows below this count are complete and are not touched again here. For 600 rows the
        // values are 256, 512 and 600.
        madeRows.store(int(row), std::memory_order_release);
    }
}
