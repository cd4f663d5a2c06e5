#pragma once

#include <QObject>
#include <QPointer>

class QModelIndex;
class VariableModel;
class VariableUi;

// A variable pane's handle on its model: clears it, refreshes it after an
// expression was edited, and tells the window when a value of the program
// was changed from the pane.
class VariableController : public QObject
{
    Q_OBJECT

public:
    VariableController(VariableModel *model, QObject *parent = nullptr);

    // Null once the model has gone.
    VariableModel *model() const;
    VariableUi *ui() const { return mUi; }
    void setUi(VariableUi *ui) { mUi = ui; }

signals:
    void variableChanged();

public slots:
    void valueEdited(const QModelIndex &index);
    void nameEdited(const QModelIndex &index);
    void clear();
    void clearTopLevelValues();

private:
    QPointer<VariableModel> mModel;
    VariableUi *mUi = nullptr;
};

// The Locals pane's controller.
class LocalsController : public VariableController
{
    Q_OBJECT

public:
    using VariableController::VariableController;
};

// The Current Line(s) pane's controller.
class CurrentLineController : public VariableController
{
    Q_OBJECT

public:
    using VariableController::VariableController;
};

// The Evaluate pane's controller: the pane's rows are the user's expressions,
// which it adds and edits, and every expression added at the top level is
// evaluated at once.
class EvaluateController : public VariableController
{
    Q_OBJECT

public:
    EvaluateController(VariableModel *model, QObject *parent = nullptr);

    // The row's expression becomes the text, as it is.
    virtual void editExpression(const QModelIndex &index, const QString &expression);

public slots:
    // A new top-level row for the expression, trimmed and without line
    // breaks (a pasted or dropped text often has them); nothing for a text
    // that is then empty, which would only ask the debugger for nothing.
    void addExpression(const QString &expression);
    // Rows added at the top level refresh the model; members fetched below
    // an expression do not.
    void rowsInserted(const QModelIndex &parent, int first, int last);
};
