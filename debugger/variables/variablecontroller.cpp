#include "variablecontroller.h"

#include "debugger/variables/variablemodel.h"

VariableController::VariableController(VariableModel *model, QObject *parent)
    : QObject(parent)
    , mModel(model)
{
    if (mModel) {
        connect(mModel, &VariableModel::valueEdited, this, &VariableController::valueEdited);
        connect(mModel, &VariableModel::nameEdited, this, &VariableController::nameEdited);
    }
}

VariableModel *VariableController::model() const
{
    return mModel.data();
}

void VariableController::valueEdited(const QModelIndex &)
{
    emit variableChanged();
}

void VariableController::nameEdited(const QModelIndex &)
{
    if (mModel)
        mModel->refresh();
}

void VariableController::clear()
{
    if (mModel)
        mModel->clear();
}

void VariableController::clearTopLevelValues()
{
    if (mModel)
        mModel->clearTopLevelValues();
}
