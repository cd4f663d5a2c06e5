#pragma once

#include "common/widgets/fixedheightdialog.h"

#include <QPersistentModelIndex>

class QDialogButtonBox;
class QLabel;
class VariableLineEdit;

// Asks for one expression of the Evaluate pane: a new one while its target
// is invalid, else the new text of the target row. OK with an empty field
// closes it without change.
class AddEvaluateDialog : public FixedHeightDialog
{
    Q_OBJECT

public:
    explicit AddEvaluateDialog(QWidget *parent = nullptr);

    QString prompt() const;
    QString text() const;

signals:
    void addExpr(const QString &expression);
    void editExpr(const QModelIndex &index, const QString &expression);

public slots:
    void okClicked();
    void cancelClicked();
    // Edits the target's row: its expression goes into the field, selected.
    void prepare(const QModelIndex &target);
    void setPrompt(const QString &prompt);
    void setText(const QString &text);

protected:
    void changeEvent(QEvent *event) override;

private:
    static QString defaultPrompt();

    QLabel *mPrompt;
    VariableLineEdit *mExpression;
    QDialogButtonBox *mButtons;
    QPersistentModelIndex mTarget;
};
