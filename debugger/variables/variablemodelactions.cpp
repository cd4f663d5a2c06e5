/*
 * Decides from the current index of a selection model which actions apply and which of the
 * checkable ones show a check. The isApplicable() overrides build on ModelAction's rule and then
 * read the row as a VariableItem through itemAt(), except for the submenu action, which looks at
 * the entries of its menu instead. The checkable actions also override onSelectionChanged(), where
 * the base class runs first and the check is set after it. Every constructor ends by running
 * onSelectionChanged() itself, directly or through init(), because a virtual call made while a
 * base is being constructed does not reach the overrides of the derived class.
 */
#include "variablemodelactions.h"

#include "debugger/variables/variableitem.h"
#include "debugger/variables/variablemodel.h"

#include <QItemSelectionModel>
#include <QMenu>

namespace {

bool isValidIndex(const QModelIndex &index)
{
    return index.row() >= 0 && index.column() >= 0 && index.model();
}

// Without a selection model this gives an invalid index, the same answer as a selection model
// without a current item, so callers have one condition to test.
QModelIndex currentIndexOf(const QItemSelectionModel *selectionModel)
{
    return selectionModel ? selectionModel->currentIndex() : QModelIndex();
}

// The row of a valid index of a variable model; null otherwise.
VariableItem itemAt(const QModelIndex &index)
{
    // The cast may come before the validity test: an invalid index has a null model, and
    // qobject_cast turns null into null. An index of a proxy model fails the cast too, so the
    // index must come from the VariableModel itself.
    const auto *model = qobject_cast<const VariableModel *>(index.model());
    if (!isValidIndex(index) || !model)
        return VariableItem();
    return model->variableItem(index);
}

} // namespace

// The base's constructor applies only the base's rule: each class applies
// its own once it is built.
ValueAction::ValueAction(QItemSelectionModel *selectionModel, QObject *parent)
    : ModelAction(selectionModel, parent)
{
    onSelectionChanged();
}

ValueAction::ValueAction(QItemSelectionModel *selectionModel, const QString &text, QObject *parent)
    : ModelAction(selectionModel, text, parent)
{
    onSelectionChanged();
}

ValueAction::ValueAction(QItemSelectionModel *selectionModel, const QIcon &icon,
                         const QString &text, QObject *parent)
    : ModelAction(selectionModel, icon, text, parent)
{
    onSelectionChanged();
}

bool ValueAction::isApplicable(const QModelIndex &index) const
{
    // The tests stop at the first failure, so an item is only looked up for a valid index that the
    // base class accepts.
    return isValidIndex(index) && ModelAction::isApplicable(index) && itemAt(index).hasValue();
}

EditableItemAction::EditableItemAction(int column, QItemSelectionModel *selectionModel,
                                       QObject *parent)
    : ModelAction(selectionModel, parent)
    , mColumn(column)
{
    // mColumn is set in the initializer list, before this call, because the rule of this class
    // reads it.
    onSelectionChanged();
}

EditableItemAction::EditableItemAction(int column, QItemSelectionModel *selectionModel,
                                       const QString &text, QObject *parent)
    : ModelAction(selectionModel, text, parent)
    , mColumn(column)
{
    onSelectionChanged();
}

EditableItemAction::EditableItemAction(int column, QItemSelectionModel *selectionModel,
                                       const QIcon &icon, const QString &text, QObject *parent)
    : ModelAction(selectionModel, icon, text, parent)
    , mColumn(column)
{
    onSelectionChanged();
}

bool EditableItemAction::isApplicable(const QModelIndex &index) const
{
    if (!isValidIndex(index) || !ModelAction::isApplicable(index))
        return false;
    // The current index may lie in any column, so the test moves to the column this action edits.
    // With mColumn 1 and the current index at row 4, column 0, it is the cell at row 4, column 1,
    // under the same parent, whose flags count.
    const QModelIndex cell = index.sibling(index.row(), mColumn);
    // A column the model does not have gives an invalid sibling, which ends here as not
    // applicable, before its flags are asked for.
    if (!cell.isValid() || !(index.model()->flags(cell) & Qt::ItemIsEditable))
        return false;
    const VariableItem item = itemAt(index);
    // A Python value only has to exist, while a value of another language must also report itself
    // editable.
    return item.hasValue() && (item.actualLanguage() == LanguagePython || item.hasEditableValue());
}

EditableTypeItemAction::EditableTypeItemAction(QItemSelectionModel *selectionModel, QObject *parent)
    : ModelAction(selectionModel, parent)
{
    onSelectionChanged();
}

EditableTypeItemAction::EditableTypeItemAction(QItemSelectionModel *selectionModel,
                                               const QString &text, QObject *parent)
    : ModelAction(selectionModel, text, parent)
{
    onSelectionChanged();
}

EditableTypeItemAction::EditableTypeItemAction(QItemSelectionModel *selectionModel,
                                               const QIcon &icon, const QString &text,
                                               QObject *parent)
    : ModelAction(selectionModel, icon, text, parent)
{
    onSelectionChanged();
}

bool EditableTypeItemAction::isApplicable(const QModelIndex &index) const
{
    if (!isValidIndex(index) || !ModelAction::isApplicable(index))
        return false;
    const VariableItem item = itemAt(index);
    // No value is needed here, unlike in the other row rules: a row whose variable has none yet
    // can still be given another type. The null test rejects rows of other models, for which
    // itemAt() has no item.
    return !item.isNull() && item.actualLanguage() != LanguagePython;
}

ScalarValueAction::ScalarValueAction(QItemSelectionModel *selectionModel, QObject *parent)
    : ModelAction(selectionModel, parent)
{
    onSelectionChanged();
}

ScalarValueAction::ScalarValueAction(QItemSelectionModel *selectionModel, const QString &text,
                                     QObject *parent)
    : ModelAction(selectionModel, text, parent)
{
    onSelectionChanged();
}

ScalarValueAction::ScalarValueAction(QItemSelectionModel *selectionModel, const QIcon &icon,
                                     const QString &text, QObject *parent)
    : ModelAction(selectionModel, icon, text, parent)
{
    onSelectionChanged();
}

bool ScalarValueAction::isApplicable(const QModelIndex &index) const
{
    if (!isValidIndex(index) || !ModelAction::isApplicable(index))
        return false;
    const VariableItem item = itemAt(index);
    // The language is the one in effect for the row, so a Python scalar is refused even though it
    // passes the first two tests.
    return item.hasValue() && item.hasScalarValue() && item.actualLanguage() != LanguagePython;
}

ViewAsModeAction::ViewAsModeAction(ViewMode mode, QItemSelectionModel *selectionModel,
                                   QObject *parent)
    : ScalarValueAction(selectionModel, parent)
    , mMode(mode)
{
    // This must come before the call below, since a QAction that is not checkable does not show a
    // check.
    setCheckable(true);
    // The ScalarValueAction constructor has already run its own version; only from this body does
    // the call reach the override below, which needs mMode to be set.
    onSelectionChanged();
}

ViewAsModeAction::ViewAsModeAction(ViewMode mode, QItemSelectionModel *selectionModel,
                                   const QString &text, QObject *parent)
    : ScalarValueAction(selectionModel, text, parent)
    , mMode(mode)
{
    setCheckable(true);
    onSelectionChanged();
}

ViewAsModeAction::ViewAsModeAction(ViewMode mode, QItemSelectionModel *selectionModel,
                                   const QIcon &icon, const QString &text, QObject *parent)
    : ScalarValueAction(selectionModel, icon, text, parent)
    , mMode(mode)
{
    setCheckable(true);
    onSelectionChanged();
}

void ViewAsModeAction::onSelectionChanged()
{
    // The base class decides about enabling; the rest of the method only sets the check, so an
    // action can be disabled and checked at the same time.
    ScalarValueAction::onSelectionChanged();
    const QModelIndex current = currentIndexOf(selectionModel());
    if (!current.isValid()) {
        // With one action per mode, this leaves just the one for the default mode checked when
        // there is no current row.
        setChecked(mMode == ViewModeDefault);
        return;
    }
    const VariableItem item = itemAt(current);
    // A current index of another model has no item and is treated like no current row: the default
    // mode's action is checked. Otherwise the check follows the mode stored for the row, so a row
    // in a non-default mode unchecks the default action.
    setChecked(item.isNull() ? mMode == ViewModeDefault : item.viewMode() == mMode);
}

ViewAsVectorAction::ViewAsVectorAction(VariableModel *model, QItemSelectionModel *selectionModel,
                                       QObject *parent)
    : ValueAction(selectionModel, parent)
{
    init(model);
}

ViewAsVectorAction::ViewAsVectorAction(VariableModel *model, QItemSelectionModel *selectionModel,
                                       const QString &text, QObject *parent)
    : ValueAction(selectionModel, text, parent)
{
    init(model);
}

ViewAsVectorAction::ViewAsVectorAction(VariableModel *model, QItemSelectionModel *selectionModel,
                                       const QIcon &icon, const QString &text, QObject *parent)
    : ValueAction(selectionModel, icon, text, parent)
{
    init(model);
}

void ViewAsVectorAction::init(VariableModel *model)
{
    // Shared by the three constructors. It must run in their bodies, not in a base class, so that
    // the last call here reaches this class's onSelectionChanged().
    setCheckable(true);
    // A null model is allowed; the check then follows selection changes and clicks, but not
    // changes of the data.
    if (model)
        connect(model, &QAbstractItemModel::dataChanged, this, &ViewAsVectorAction::onDataChanged);
    // A click flips the check before the dialog has even asked; once it has
    // closed (accepted or not) the check shows the row's length again.
    connect(this, &QAction::triggered, this, [this] {
        if (currentIndexOf(selectionModel()).isValid())
            checkFromCurrentItem();
    });
    onSelectionChanged();
}

bool ViewAsVectorAction::isApplicable(const QModelIndex &index) const
{
    if (!ValueAction::isApplicable(index))
        return false;
    const LanguageTag language = itemAt(index).actualLanguage();
    // The language is tested on top of the rule for values, so a row in any language but C and C++
    // is refused even when it has a value.
    return language == LanguageC || language == LanguageCxx;
}

void ViewAsVectorAction::onSelectionChanged()
{
    ValueAction::onSelectionChanged();
    // Without a current index the check is left as it was, since there is no row to read a length
    // from.
    if (currentIndexOf(selectionModel()).isValid())
        checkFromCurrentItem();
}

void ViewAsVectorAction::onDataChanged(const QModelIndex &topLeft, const QModelIndex &)
{
    // Only the row is compared: a change anywhere in that row number
    // re-reads the current row, which is cheap and never wrong.
    const QModelIndex current = currentIndexOf(selectionModel());
    // The row number is compared without the parent, so a change in row 2 under one parent also
    // triggers a re-read when the current row is row 2 under another. That only repeats the
    // lookup, because the check is always taken from the current item.
    if (selectionModel() && topLeft.isValid() && current.isValid()
        && current.row() == topLeft.row())
        checkFromCurrentItem();
}

void ViewAsVectorAction::checkFromCurrentItem()
{
    // Callers first make sure that there is a current index. A count of 0 means the row is not
    // shown as a vector, so a count of 8 checks the action and 0 unchecks it.
    setChecked(itemAt(currentIndexOf(selectionModel())).vectorElementCount() > 0);
}

ViewAsMenuAction::ViewAsMenuAction(QItemSelectionModel *selectionModel, QObject *parent)
    : ModelAction(selectionModel, parent)
{
    onSelectionChanged();
}

ViewAsMenuAction::ViewAsMenuAction(QItemSelectionModel *selectionModel, const QString &text,
                                   QObject *parent)
    : ModelAction(selectionModel, text, parent)
{
    onSelectionChanged();
}

ViewAsMenuAction::ViewAsMenuAction(QItemSelectionModel *selectionModel, const QIcon &icon,
                                   const QString &text, QObject *parent)
    : ModelAction(selectionModel, icon, text, parent)
{
    onSelectionChanged();
}

bool ViewAsMenuAction::isApplicable(const QModelIndex &index) const
{
    // The index matters only to the base rule; everything after it depends on the state the
    // submenu's entries have at this moment. They must therefore have handled a selection change
    // before this action does.
    if (!ModelAction::isApplicable(index))
        return false;
    const QMenu *submenu = menu();
    // The menu is attached after construction, so the call from the constructor ends here and
    // leaves the action not applicable until it is evaluated again.
    if (!submenu)
        return false;
    for (const QAction *entry : submenu->actions()) {
        // Separators are actions too and are enabled by default, so without the second test a
        // submenu of disabled entries and one separator would count as usable.
        if (entry->isEnabled() && !entry->isSeparator())
            return true;
    }
    return false;
}
