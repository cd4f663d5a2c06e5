#pragma once

#include <QLineEdit>

// A line edit for an expression: a variable dragged from a pane (or a line
// of text) dropped on it replaces its whole text, and it completes names
// from the current locals.
class VariableLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit VariableLineEdit(QWidget *parent = nullptr, const char *name = nullptr);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
};
