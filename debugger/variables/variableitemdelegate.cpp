/*
 * Applies the model's font hints to a copy of the style option, then leaves the drawing to
 * QStyledItemDelegate.
 */
#include "variableitemdelegate.h"

#include "debugger/variables/variablemodel.h"

VariableItemDelegate::VariableItemDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

void VariableItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const
{
    QStyleOptionViewItem styled = option;
    const QVariant look = index.data(Qt::UserRole + 1);
    // VariableModel answers this role in column 1 only; elsewhere the variant is invalid, the test
    // fails and the view's own font stays.
    if (look.canConvert<VariableModel::FontWeightAndStyle>()) {
        const auto weightAndStyle = look.value<VariableModel::FontWeightAndStyle>();
        if (weightAndStyle.bold)
            styled.font.setWeight(QFont::Bold);
        if (weightAndStyle.italic)
            styled.font.setStyle(QFont::StyleItalic);
    }
    if (index.column() != 0)
        styled.state &= ~QStyle::State_Selected;
    QStyledItemDelegate::paint(painter, styled, index);
}
