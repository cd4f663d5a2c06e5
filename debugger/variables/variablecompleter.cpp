#include "variablecompleter.h"

#include "debugger/variables/variablemodel.h"

#include <QCompleter>

QPointer<VariableModel> VariableCompleter::sModel;

void VariableCompleter::setLocalCompleterFactory(VariableModel *model)
{
    sModel = model;
}

QCompleter *VariableCompleter::createLocalCompleter(QObject *parent)
{
    auto *completer = new QCompleter(parent);
    completer->setModel(sModel.data());
    completer->setCaseSensitivity(Qt::CaseSensitive);
    completer->setModelSorting(QCompleter::CaseSensitivelySortedModel);
    return completer;
}
