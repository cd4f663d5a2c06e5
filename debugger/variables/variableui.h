#pragma once

class QModelIndex;

// What a variable pane does when the user acts on one of its rows; each pane
// implements it, and its view, menu and controller hand the row over.
class VariableUi
{
public:
    virtual ~VariableUi() = default;

    // Only the Evaluate pane edits expressions; the others ignore the call.
    virtual void editExpression(const QModelIndex &index) = 0;
    virtual void editValue(const QModelIndex &index) = 0;
    virtual void editType(const QModelIndex &index) = 0;
    virtual void viewAsVector(const QModelIndex &index) = 0;
};

// The Locals and Current Line(s) panes' interfaces: the shared one, told
// apart by their types. Virtual, so that a pane's interface object that also
// derives the debugger's own interface object holds one VariableUi.
class LocalsUi : public virtual VariableUi
{
};

class CurrentLineUi : public virtual VariableUi
{
};

// The Evaluate pane's interface: it also asks the user for a new expression,
// and its editExpression lets the user change one.
class EvaluateUi : public virtual VariableUi
{
public:
    virtual void addExpression() = 0;
};
