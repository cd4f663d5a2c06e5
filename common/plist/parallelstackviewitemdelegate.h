#pragma once

#include <QStyledItemDelegate>

class PSVModelItem;

// Draws a stack-view row in the disabled colours when its frame has no debug
// information, or when the owning view's check says so.
class ParallelStackViewItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using CheckFunction = bool (*)(const PSVModelItem *);

    enum DisableCheckBehaviour {
        DisableWithoutDebugInfo = 0,
        DisableByCheck = 1,
        DisableByCheckOrWithoutDebugInfo = 2,
        DisableByCheckAndWithoutDebugInfo = 3,
    };

    ParallelStackViewItemDelegate();

    void setCustomDisableCheckFunction(CheckFunction check, DisableCheckBehaviour behaviour);
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

    // Whether the row of the index is drawn disabled.
    bool isDisabled(const QModelIndex &index) const;

private:
    CheckFunction mCheck = nullptr;
    DisableCheckBehaviour mBehaviour = DisableWithoutDebugInfo;
};
