#pragma once

#include "common/widgets/modelaction.h"
#include "debugger/variables/variablecontextmenu.h"

class EvaluateController;
class EvaluateUi;
class VariableModel;

// Applies to a top-level row of a model that lets the user edit names.
class EditExpressionAction : public TopLevelModelAction
{
    Q_OBJECT

public:
    using TopLevelModelAction::TopLevelModelAction;

    bool isApplicable(const QModelIndex &index) const override;
};

// The Evaluate pane's menu: the shared entries with, before them, adding and
// editing an expression, and after them taking the address of a row or
// dereferencing it, deleting one expression and deleting them all.
class EvaluateContextMenu : public VariableContextMenu
{
    Q_OBJECT

public:
    static const QString AddExpression; // "AddExpression"
    static const QString EditExpression; // "EditExpression"
    static const QString GetAddress; // "GetAddress"
    static const QString DereferencePointer; // "DereferencePointer"
    static const QString Delete; // "Delete"
    static const QString DeleteAll; // "DeleteAll"

    EvaluateContextMenu(EvaluateUi *ui, EvaluateController *controller, VariableView *view,
                        QObject *parent = nullptr);

    // Null when the interface is not an EvaluateUi, or once it has gone.
    EvaluateUi *ui() const;
    EvaluateController *controller() const;

    Actions createActions() const override;

    // The text without the brackets that enclose all of it: ((a)) and (a)
    // give a, () gives an empty text; (a)+(b) and (a)) stay as they are.
    static QString stripExcessBrackets(const QString &text);

public slots:
    void addExpression();
    void editExpression(const QModelIndex &index);
    void deleteExpression(const QModelIndex &index);
    void deleteAll();
    // A top-level row becomes its address (or the pointer it dereferences);
    // a member row gives a new top-level expression, its parent stays.
    void getAddress(const QModelIndex &index);
    void dereferencePointer(const QModelIndex &index);

private:
    VariableModel *model() const;
    void applyExpression(const QModelIndex &index, const QString &expression);
};
