#include "debugger/control/messagequeuetable.h"

#include "debugger/session/vprocessgroup.h"

#include <QHeaderView>

namespace {

QTableWidgetItem *textItem(const QString &text)
{
    return new QTableWidgetItem(text);
}

// Integers as display data, so that sorting by the column is numeric.
QTableWidgetItem *numberItem(qint64 value)
{
    auto *item = new QTableWidgetItem;
    item->setData(Qt::DisplayRole, value);
    return item;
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
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
}

MessageQueueTable::~MessageQueueTable() = default;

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
    setRowCount(0);
}

void MessageQueueTable::repopulateMessages()
{
    setRowCount(0);
    mShown.clear();
    if (mVisibility) {
        mShown.reserve(mStored.size());
        for (const Message &message : qAsConst(mStored)) {
            // A type outside the three has no flag, so it is not shown.
            if (message.type >= Message::Send && message.type <= Message::Unexpected
                && mVisibility->value(Message::MessageType(message.type), false))
                mShown.append(message);
        }
    } else {
        mShown = mStored;
    }
    const bool sorting = isSortingEnabled();
    setSortingEnabled(false);
    // Rows laid out once, not per row: the views hear of the new cells in
    // one change when they are all in.
    setUpdatesEnabled(false);
    setRowCount(mShown.size());
    model()->blockSignals(true);
    for (int row = 0; row < mShown.size(); ++row) {
        const Message &m = mShown.at(row);
        setItem(row, TextColumn, textItem(m.text));
        setItem(row, CommunicatorColumn, textItem(m.communicator));
        setItem(row, QueueColumn, textItem(typeText(m.type)));
        setItem(row, PointerColumn,
                textItem(QString::asprintf("%p", reinterpret_cast<void *>(quintptr(m.pointer)))));
        setItem(row, FromLocalColumn, numberItem(m.fromLocalRank));
        setItem(row, FromGlobalColumn, numberItem(m.fromGlobalRank));
        setItem(row, ToLocalColumn, numberItem(m.toLocalRank));
        setItem(row, ToGlobalColumn, numberItem(m.toGlobalRank));
        setItem(row, TagColumn, numberItem(m.tag));
        setItem(row, LengthColumn, numberItem(m.length));
        setItem(row, StatusColumn, textItem(m.getStatus()));
        setItem(row, ActualLocalRankColumn, numberItem(m.actualLocalRank));
        setItem(row, ActualGlobalRankColumn, numberItem(m.actualGlobalRank));
        setItem(row, ActualTagColumn, numberItem(m.actualTag));
        setItem(row, ActualLengthColumn, numberItem(m.actualLength));
        setItem(row, SystemBufferColumn, numberItem(m.systemBuffer));
    }
    model()->blockSignals(false);
    if (!mShown.isEmpty())
        emit model()->dataChanged(model()->index(0, 0),
                                  model()->index(mShown.size() - 1, ColumnCount - 1));
    clearFilter();
    setUpdatesEnabled(true);
    setSortingEnabled(sorting);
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

template<typename Shown> void MessageQueueTable::applyFilter(Shown shown)
{
    // Each hidden row would otherwise lay the whole view out again.
    QHeaderView *rows = verticalHeader();
    const QSignalBlocker blocker(rows);
    setUpdatesEnabled(false);
    for (int row = 0; row < rowCount(); ++row) {
        const bool hide = !shown(row);
        if (isRowHidden(row) != hide)
            setRowHidden(row, hide);
    }
    setUpdatesEnabled(true);
    updateGeometries();
    viewport()->update();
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
    applyFilter([&](int row) {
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
    QList<const VProcessGroup *> found;
    for (int id : groups) {
        if (const VProcessGroup *group = VProcessGroup::getVProcessGroup(id))
            found << group;
    }
    applyFilter([&](int row) {
        if (!passesCommunicator(row))
            return false;
        const int from = number(row, FromGlobalColumn);
        const int to = number(row, ToGlobalColumn);
        for (const VProcessGroup *group : qAsConst(found)) {
            if (group->containsRank(from) || group->containsRank(to))
                return true;
        }
        return false;
    });
}
