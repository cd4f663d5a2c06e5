#include "mdatableitem.h"

#include "mdatable.h"
#include "mdatable_p.h"

#include <QPainter>

int MDATableItem::RTTI = 0;

MDATableItem::MDATableItem(MDATable *table)
    : itemTable(table)
{
}

MDATableItem::MDATableItem(MDATable *table, const QString &text)
    : itemText(text), itemTable(table)
{
}

MDATableItem::~MDATableItem() = default;

QString MDATableItem::text() const
{
    return itemText;
}

void MDATableItem::setText(const QString &text)
{
    itemText = text;
}

// Numbers line up on the right, everything else on the left.
int MDATableItem::alignment() const
{
    bool number = false;
    itemText.toLongLong(&number, 10);
    if (!number)
        itemText.toDouble(&number);
    return (number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
}

QString MDATableItem::key() const
{
    return text();
}

QSize MDATableItem::sizeHint() const
{
    const QString t = text();
    const QFontMetrics fm = itemTable ? itemTable->fontMetrics() : QFontMetrics(QFont());
    if (!t.contains(QLatin1Char('\n')))
        return QSize(fm.horizontalAdvance(t) + 10, fm.height());
    const int columnWidth = itemTable ? itemTable->columnWidth() : 0;
    const QRect bounds =
        fm.boundingRect(QRect(QPoint(2, 0), QPoint(columnWidth - 3, -1)), alignment(), t);
    return QSize(std::max(bounds.width() + 10, columnWidth), bounds.height());
}

void MDATableItem::setRow(qint64 row)
{
    itemRow = row;
}

void MDATableItem::setCol(qint64 column)
{
    itemColumn = column;
}

void MDATableItem::paint(QPainter *painter, const QPalette &palette, const QRect &cellRect, bool selected)
{
    const int w = cellRect.width();
    const int h = cellRect.height();
    painter->fillRect(0, 0, w, h, selected ? palette.brush(QPalette::Highlight) : palette.brush(QPalette::Base));
    painter->setPen(selected ? palette.color(QPalette::HighlightedText) : palette.color(QPalette::Text));
    const QRect textRect(QPoint(2, 0), QPoint(w - 3, h - 1));
    if (itemTable)
        itemTable->drawCellText(painter, textRect, alignment(), text());
    else
        painter->drawText(textRect, alignment(),
                          elideCellText(QFontMetricsF(painter->font()), text(), textRect.width()));
}

void MDATableItem::setEnabled(bool enable)
{
    if (enable == enabled)
        return;
    enabled = enable;
    if (itemTable && itemRow >= 0 && itemColumn >= 0)
        itemTable->updateCell(itemRow, itemColumn);
}

int MDATableItem::rtti() const
{
    return RTTI;
}
