#pragma once

#include "debugger/responses/message.h"

#include <QList>
#include <QVariant>

#include <vector>

// The cells of the message queue table as plain values, and the order in
// which the table's own sorting would put its rows, so that a large table
// can be filled already sorted, a slice at a time, instead of being sorted by the
// view in one step. Neither touches a widget: the order of a large table is
// worked out off the GUI thread.

// The display data of one cell: text columns hold strings, number columns
// qint64 values.
QVariant messageQueueCellData(const Message &message, int column);

// The rows, each the index of its entry, in the order of a stable sort by
// the column with the comparison of the table's items: the positions in
// rows, sorted. The identity for a column outside the table.
std::vector<int> messageQueueRowOrder(const QList<Message> &entries, const std::vector<int> &rows,
                                      int column, Qt::SortOrder order);
