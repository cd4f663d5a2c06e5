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

// The Locals pane's interface: the shared one, told apart by its type.
class LocalsUi : public VariableUi
{
};
