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

EvaluateController::EvaluateController(VariableModel *model, QObject *parent)
    : VariableController(model, parent)
{
    if (model)
        connect(model, &VariableModel::rowsInserted, this, &EvaluateController::rowsInserted);
}

void EvaluateController::addExpression(const QString &expression)
{
    QString text = expression.trimmed();
    text.remove(QLatin1Char('\n'));
    text.remove(QLatin1Char('\r'));
    if (VariableModel *variableModel = model(); variableModel && !text.isEmpty())
        variableModel->addExpression(text);
}

void EvaluateController::editExpression(const QModelIndex &index, const QString &expression)
{
    VariableModel *variableModel = model();
    if (variableModel && index.isValid() && index.model() == variableModel)
        variableModel->setExpression(index, expression);
}

void EvaluateController::rowsInserted(const QModelIndex &parent, int, int)
{
    if (VariableModel *variableModel = model(); variableModel && !parent.isValid())
        variableModel->refresh();
}
