/*
 * Decides for each row whether it is drawn in disabled colours, and paints it so without disabling
 * the item itself. paint asks isDisabled, which combines the owner's check with the debug-info
 * test as the stored behaviour says. Rows judged enabled go to the base class untouched.
 */
#include "common/plist/parallelstackviewitemdelegate.h"

#include "common/plist/parallelstackviewmodel.h"

ParallelStackViewItemDelegate::ParallelStackViewItemDelegate() : QStyledItemDelegate(nullptr) {}

void ParallelStackViewItemDelegate::setCustomDisableCheckFunction(CheckFunction check,
                                                                  DisableCheckBehaviour behaviour)
{
    mCheck = check;
    mBehaviour = behaviour;
}

bool ParallelStackViewItemDelegate::isDisabled(const QModelIndex &index) const
{
    // An invalid index gives a null item, which counts as having no debug info; the check is then
    // called with null too, so it must accept that.
    const auto *item = index.isValid() ? static_cast<const PSVModelItem *>(index.internalPointer())
                                       : nullptr;
    const bool noDebugInfo = !ParallelStackViewModel::hasDebugInfo(item);
    const bool checked = mCheck ? mCheck(item) : false;
    switch (mBehaviour) {
    case DisableWithoutDebugInfo:
        return noDebugInfo;
    case DisableByCheck:
        return checked;
    case DisableByCheckOrWithoutDebugInfo:
        return checked || noDebugInfo;
    case DisableByCheckAndWithoutDebugInfo:
        return checked && noDebugInfo;
    }
    return false;
}

void ParallelStackViewItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                          const QModelIndex &index) const
{
    if (!isDisabled(index)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem disabled(option);
    QPalette palette = disabled.palette;
    palette.setCurrentColorGroup(QPalette::Disabled);
    const QColor text = palette.color(QPalette::Disabled, QPalette::Text);
    const QColor highlighted = palette.color(QPalette::Disabled, QPalette::HighlightedText);
    // All three groups get the disabled colours, since the base class picks the group from the
    // option's state, which may still say enabled.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setBrush(group, QPalette::Text, QBrush(text));
        palette.setBrush(group, QPalette::HighlightedText, QBrush(highlighted));
    }
    disabled.palette = palette;
    QStyledItemDelegate::paint(painter, disabled, index);
}
