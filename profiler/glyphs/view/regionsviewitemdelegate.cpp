/*
 * Cell values are read through the display role, and a chosen colour goes back through the model's
 * setItemData under that same role, so the delegate touches no region itself and keeps no state
 * between calls. Columns other than time and colour fall through to QItemDelegate, for painting as
 * for events.
 */
#include "profiler/glyphs/view/regionsviewitemdelegate.h"

#include "profiler/glyphs/view/regionsviewitemmodel.h"

#include <QColorDialog>
#include <QMouseEvent>
#include <QPainter>
#include <QPersistentModelIndex>
#include <QPointer>

namespace {

void fillBackground(QPainter *painter, const QStyleOptionViewItem &option)
{
    const bool selected = option.state & QStyle::State_Selected;
    painter->fillRect(option.rect,
                      option.palette.brush(selected ? QPalette::Highlight : QPalette::Base));
}

} // namespace

void RegionsViewItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    switch (index.column()) {
    case RegionsViewItemModel::TimeColumn: {
        fillBackground(painter, option);
        // One decimal place: 12.34 shows as "12.3%". The second percent sign has no digit after
        // it, so arg leaves it in the text.
        const QString text = QStringLiteral("%1%").arg(double(index.data().toFloat()), 0, 'f', 1);
        // The painter is shared with the cells drawn next, so the pen colour must not outlive this
        // one.
        painter->save();
        const bool selected = option.state & QStyle::State_Selected;
        painter->setPen(
            option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        painter->drawText(option.rect, Qt::AlignRight, text);
        painter->restore();
        break;
    }
    case RegionsViewItemModel::LegendColumn: {
        fillBackground(painter, option);
        // A square one pixel short of the row at top and bottom: in a row 20 high at left 100, top
        // 40, it is 18 by 18 at (120, 41).
        const int side = option.rect.height() - 2;
        const QRect swatch(option.rect.left() + 20, option.rect.top() + 1, side, side);
        painter->drawRect(swatch);
        painter->fillRect(swatch, index.data().value<QColor>());
        break;
    }
    default:
        QItemDelegate::paint(painter, option, index);
        break;
    }
}

bool RegionsViewItemDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                          const QStyleOptionViewItem &option,
                                          const QModelIndex &index)
{
    if (!model)
        return true;
    if (index.column() == RegionsViewItemModel::LegendColumn
        && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        // Label and colour are read before the chooser opens, as the plain index may be stale once
        // it closes.
        const QString label
            = index.sibling(index.row(), RegionsViewItemModel::LabelColumn).data().toString();
        const QColor current = index.data().value<QColor>();
        // The chooser runs its own event loop, in which the table may be
        // refilled or the model go: only a cell that is still there is set.
        const QPersistentModelIndex cell(index);
        const QPointer<QAbstractItemModel> guard(model);
        const QColor chosen
            = QColorDialog::getColor(current, nullptr, tr("Color for '%1'").arg(label));
        // A cancelled chooser returns an invalid colour, which leaves the region as it was.
        if (chosen.isValid() && guard && cell.isValid())
            model->setItemData(cell, {{Qt::DisplayRole, chosen}});
        return true;
    }
    return QItemDelegate::editorEvent(event, model, option, index);
}
