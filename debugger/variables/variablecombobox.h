#pragma once

#include <QComboBox>

// An editable combo box of expressions with a history: a variable dragged
// from a pane (or a line of text) dropped on it becomes the edit text, and
// its line edit completes names from the current locals.
class VariableComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit VariableComboBox(QWidget *parent = nullptr, const char *name = nullptr);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
};
