// Dragging rows out of a variable model and dropping variables into it.

#include "variablemodel.h"

#include "variabledrag.h"
#include "variabledragdata.h"
#include "variableitem.h"

QStringList VariableModel::mimeTypes() const
{
    return VariableDrag::mimeTypes();
}

Qt::DropActions VariableModel::supportedDropActions() const
{
    return Qt::CopyAction;
}

QMimeData *VariableModel::mimeData(const QModelIndexList &indexes) const
{
    QList<VariableDragData> variables;
    for (const QModelIndex &index : indexes) {
        // Indexes that are invalid or belong to another model are skipped, because variableItem()
        // is asked about rows of this model.
        if (index.isValid() && index.model() == this)
            variables.append(VariableDragData(variableItem(index)));
    }
    // Qt's item views start no drag when they are given null, so a selection without usable rows
    // cannot be dragged.
    if (variables.isEmpty())
        return nullptr;
    return new VariableDrag(variables);
}

bool VariableModel::dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int,
                                 const QModelIndex &parent)
{
    // Qt's convention for an ignored drop: report it as handled and change nothing.
    if (action == Qt::IgnoreAction)
        return true;
    if (!VariableDrag::canDecode(data))
        return false;
    // On an item: after the last top-level row.
    if (parent.isValid())
        row = -1;
    const QList<VariableDragData> variables = VariableDrag::decodedVariableDragData(data);
    for (const VariableDragData &variable : variables) {
        // Advancing the row keeps the dropped order: three variables dropped at row 2 go in at 2,
        // 3 and 4. A row of -1 must stay -1, so that each one is appended after the one before.
        insertExpression(row, variable);
        if (row >= 0)
            ++row;
    }
    return true;
}

void VariableModel::insertExpression(int row, const VariableDragData &data,
                                     const QModelIndex &parent)
{
    // Settings only when one of them is not the default.
    VariablePersistentItemData settings;
    settings.setOverrideLanguage(data.overrideLanguage());
    settings.setOverrideType(data.overrideType());
    settings.setVectorElementCount(data.vectorElementCount());
    settings.setViewMode(data.viewMode());
    // The settings live on this stack frame, so the pointer is good only for the duration of the
    // call.
    insertVariable(row, data.expression(), data.overrideType(), data.overrideLanguage(), parent,
                   data.containsOnlyDefaultData() ? nullptr : &settings);
}
