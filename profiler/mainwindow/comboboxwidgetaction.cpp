/*
 * Offers a list of actions as combo boxes, one item per action, and keeps both sides in step. Each
 * box is filled from the action list when it is created, so actions and the object name have to be
 * set before that. Picking an item checks its action and emits stateChanged; refreshState carries
 * checked and enabled states from the actions back to the boxes. The actions are not owned and may
 * be deleted at any time.
 */
#include "profiler/mainwindow/comboboxwidgetaction.h"

#include <QComboBox>
#include <QStandardItemModel>

namespace {

void setItemEnabled(QComboBox *box, int index, bool enabled)
{
    if (auto *model = qobject_cast<QStandardItemModel *>(box->model())) {
        if (QStandardItem *item = model->item(index))
            item->setEnabled(enabled);
    }
}

} // namespace

QAction *ComboBoxWidgetAction::actionOf(const QComboBox *box, int index) const
{
    // The item holds a plain pointer: an action deleted since has gone from
    // the list and is not followed.
    // Read without a cast: a cast would look into a deleted action.
    const QVariant data = box->itemData(index, Qt::UserRole);
    // The raw read below is valid only if the variant really holds this pointer type.
    if (data.userType() != qMetaTypeId<QAction *>())
        return nullptr;
    QAction *action = *static_cast<QAction *const *>(data.constData());
    for (const QPointer<QAction> &known : mActions) {
        if (known && known.data() == action)
            return action;
    }
    return nullptr;
}

ComboBoxWidgetAction::ComboBoxWidgetAction(QObject *parent) : QWidgetAction(parent) {}

ComboBoxWidgetAction::~ComboBoxWidgetAction() = default;

void ComboBoxWidgetAction::addAction(QAction *action)
{
    if (action)
        mActions.append(action);
}

void ComboBoxWidgetAction::setObjectNameForComboBox(const QString &name)
{
    mObjectName = name;
}

QWidget *ComboBoxWidgetAction::createWidget(QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(mObjectName);
    box->setToolTip(toolTip());
    box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::MinimumExpanding);
    for (const QPointer<QAction> &action : qAsConst(mActions)) {
        // An action deleted since it was added has nothing to offer.
        if (!action)
            continue;
        // text() returns a copy, so removing the mnemonic marks leaves the action's own text
        // alone.
        box->addItem(action->icon(), action->text().remove(QLatin1Char('&')),
                     QVariant::fromValue<QAction *>(action.data()));
        const int index = box->count() - 1;
        box->setItemData(index, action->toolTip(), Qt::ToolTipRole);
        setItemEnabled(box, index, action->isEnabled());
    }
    // Connected only after filling: the first item added moves the current index from -1 to 0,
    // which would otherwise check the first action.
    connect(box, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &ComboBoxWidgetAction::receiveCurrentIndexChanged);
    box->setVisible(mVisible);
    return box;
}

void ComboBoxWidgetAction::receiveCurrentIndexChanged(int index)
{
    auto *box = qobject_cast<QComboBox *>(sender());
    if (!box || index < 0)
        return;
    QAction *action = actionOf(box, index);
    // An action already checked ends the round trip: when refreshState moves the index, this slot
    // runs again and stops here without emitting stateChanged.
    if (!action || action->isChecked())
        return;
    action->setChecked(true);
    emit stateChanged();
}

void ComboBoxWidgetAction::refreshState()
{
    for (QWidget *widget : createdWidgets()) {
        auto *box = qobject_cast<QComboBox *>(widget);
        if (!box)
            continue;
        for (int i = 0; i < box->count(); ++i) {
            QAction *action = actionOf(box, i);
            if (!action)
                continue;
            // If several actions are checked, the box ends on the last of them.
            if (action->isChecked() && box->currentIndex() != i)
                box->setCurrentIndex(i);
            setItemEnabled(box, i, action->isEnabled());
        }
    }
}

void ComboBoxWidgetAction::setVisible(bool visible)
{
    if (visible == mVisible)
        return;
    for (QWidget *widget : createdWidgets())
        widget->setVisible(visible);
    // Remembered for boxes created later, which take it over in createWidget.
    mVisible = visible;
}
