/*
 * Sets the flags, alignment and tool tips of the cells, and orders count cells by number, so that
 * 9 sorts before 10.
 */
#include "kivbreakpointviewitems.h"

UneditableItem::UneditableItem(const QString &text, const QString &toolTip)
    : QTableWidgetItem(text)
{
    setFlags(flags() & ~Qt::ItemIsEditable);
    setToolTip(toolTip);
}

NumericTableItem::NumericTableItem(const QString &text, bool editable, const QString &toolTip)
    : QTableWidgetItem(text)
{
    // Both branches set the flag outright, so the argument alone decides.
    setFlags(editable ? flags() | Qt::ItemIsEditable : flags() & ~Qt::ItemIsEditable);
    setTextAlignment(Qt::AlignCenter);
    setToolTip(toolTip);
}

bool NumericTableItem::operator<(const QTableWidgetItem &other) const
{
    // toInt gives 0 for a text that is no number.
    return text().toInt() < other.text().toInt();
}
