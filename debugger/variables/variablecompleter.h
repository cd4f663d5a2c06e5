#pragma once

#include <QPointer>

class QCompleter;
class QObject;
class VariableModel;

// Completion of variable names in the window's expression fields, from the
// variables of the Locals pane.
class VariableCompleter
{
public:
    // The model of every completer made afterwards.
    static void setLocalCompleterFactory(VariableModel *model);
    // A completer owned by parent; without a model set (or after it has
    // gone) it completes nothing.
    static QCompleter *createLocalCompleter(QObject *parent);

private:
    static QPointer<VariableModel> sModel;
};
